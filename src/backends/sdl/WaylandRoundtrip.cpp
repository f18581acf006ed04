#include "backends/sdl/WaylandRoundtrip.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace cl {

namespace {

void OnDone(void* data, wl_callback*, std::uint32_t) {
  *static_cast<bool*>(data) = true;
}

const wl_callback_listener GDoneListener = {OnDone};

}  // namespace

bool WaylandRoundtrip(wl_display* display, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto msLeft = [&] {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
  };
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  if (sync == nullptr)
    return false;
  wl_callback_add_listener(sync, &GDoneListener, &done);
  const int fd = wl_display_get_fd(display);
  bool failed = false;
  while (!done && !failed) {
    // Events already read are dispatched before the socket is read again,
    // as the library asks of a reader.
    if (wl_display_prepare_read(display) != 0) {
      failed = wl_display_dispatch_pending(display) < 0;
      continue;
    }
    // The requests go out first; a full socket is waited on too.
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, msLeft()) <= 0)
        break;
    }
    pollfd in{fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&in, 1, msLeft())) < 0 && errno == EINTR) {
    }
    if (ready <= 0) {
      wl_display_cancel_read(display);
      failed = true;
      break;
    }
    failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
  }
  wl_callback_destroy(sync);
  return done;
}

}  // namespace cl
