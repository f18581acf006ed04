#include "backends/sdl/WaylandSeatProbe.h"

#include <wayland-client.h>

#include <cstring>

#include "backends/sdl/VideoStart.h"
#include "backends/sdl/WaylandRoundtrip.h"

namespace cl {

namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0)
    *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener GRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

TWaylandSeat ProbeWaylandSeat(const std::string& display) {
  wl_display* connection = wl_display_connect(display.empty() ? nullptr : display.c_str());
  if (connection == nullptr)
    return TWaylandSeat::NoCompositor;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(connection);
  wl_registry_add_listener(registry, &GRegistryListener, &seat);
  // Every global is announced in answer to the registry request, so one
  // round trip has seen them all. A compositor that fails it, or does not
  // answer it in time, is as good as none.
  bool answered = WaylandRoundtrip(connection, DisplayAnswerMs);
  wl_registry_destroy(registry);
  wl_display_disconnect(connection);
  if (!answered)
    return TWaylandSeat::NoCompositor;
  return seat ? TWaylandSeat::Present : TWaylandSeat::NoSeat;
}

}  // namespace cl
