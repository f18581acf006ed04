// One round trip to a Wayland compositor, with a time limit.
//
// wl_display_roundtrip waits for the compositor's answer without a limit,
// and a socket that takes the connection and never answers (a compositor
// that hangs, a stale socket someone else listens on) would hold the
// program there for ever, before any window or message.
#pragma once

struct wl_display;

namespace cl {

// Sends what `display` has queued with a sync request after it, and reads
// and dispatches events until the compositor has answered the sync, within
// timeoutMs milliseconds. False when it did not answer in that time or the
// connection failed.
bool WaylandRoundtrip(wl_display* display, int timeoutMs);

}  // namespace cl
