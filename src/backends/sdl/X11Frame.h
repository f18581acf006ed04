// Learning the frame an X11 window manager will draw around a window before
// the window is mapped.
//
// A window manager that frames windows reports each frame in the window's
// _NET_FRAME_EXTENTS property, normally once the window is mapped; by then
// the window already has the client size it was made with, and the frame
// can only grow the outer size around it. EWMH lets a client ask first: a
// _NET_REQUEST_FRAME_EXTENTS message for a window that is not mapped yet,
// which the window manager answers by setting the property with the frame
// it will use. The backend asks, waits a short bounded time, and makes the
// client area as the outer size less that frame.
#pragma once

#include "backend/Backend.h"

struct SDL_Window;

namespace cl {

// The frame the window manager will put around `window`, a window of SDL's
// X11 driver that is not mapped yet. Asks the window manager and waits up
// to `timeoutMs` milliseconds for its answer. All zero for a window of
// another driver, when no window manager runs, when the one that runs does
// not offer the request, and when it does not answer in time. The answer's
// PropertyNotify is left in the display's queue for SDL, which reads the
// frame from it as well.
TFrameExtents RequestX11FrameExtents(SDL_Window* window, int timeoutMs);

}  // namespace cl
