// Asking a Wayland compositor, before SDL starts its Wayland driver, whether
// it offers an input seat.
//
// The SDL 2 release this program is built against crashes inside its own
// video start when the compositor announces no wl_seat (a headless
// compositor, for instance), so the backend looks first, over a connection
// of its own that it closes again, and uses another display or ends with a
// clear message instead.
#pragma once

#include <string>

namespace cl {

enum class TWaylandSeat {
  NoCompositor,  // no compositor answers on that display
  NoSeat,        // the compositor announces no wl_seat
  Present,       // at least one wl_seat is announced
};

// Connects to the compositor `display` names (as WAYLAND_DISPLAY does: a
// socket name in XDG_RUNTIME_DIR or an absolute path; empty for the
// default), reads its globals in one round trip and disconnects; a
// compositor that does not answer that round trip within DisplayAnswerMs
// (VideoStart.h) counts as none. Never raises.
TWaylandSeat ProbeWaylandSeat(const std::string& display);

}  // namespace cl
