// Thinning out the events an X11 display connection holds before SDL's
// X11 driver reads them.
//
// SDL answers every ConfigureNotify with requests that wait for the server
// (where the window now is on the screen), and every crossing and keymap
// event as well (grabs, the keyboard's state). A program that is resized
// as fast as the server can resize it therefore reads its events more
// slowly than they come, and they pile up in the connection without
// bound. Only the last ConfigureNotify of a window says where it is and
// how large, only the last crossing of a window whether the pointer is in
// it, only the last keymap event what SDL then asks for, and SDL makes of
// every Expose the same request to present the whole window again: the
// earlier ones are dropped before SDL reads them. The backend thins the
// queue before each pump and again whenever SDL reports a window event,
// since SDL's pump goes on reading while events keep coming.
#pragma once

struct SDL_Window;
struct _XDisplay;

namespace cl {

// The X11 display connection of `window`, or null for a window of another
// of SDL's drivers.
_XDisplay* X11DisplayOf(SDL_Window* window);

// Reads what the connection has received (when Xlib holds no event yet;
// otherwise it takes what Xlib holds, which SDL's requests keep filling
// while they wait for replies) and drops every event of these kinds that a
// later one of the same kind follows: a ConfigureNotify of the same window;
// an EnterNotify or LeaveNotify of the same window made by the pointer's
// own moves, not by a grab (entering and leaving count as one kind); an
// Expose of the same window; any KeymapNotify. Everything else keeps its
// place and order. Events past the first generic event (an extension's,
// whose data Xlib keeps apart) are left as they are.
void ThinX11Events(_XDisplay* display);

}  // namespace cl
