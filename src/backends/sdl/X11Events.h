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
//
// Input is bounded before that: Xlib reads whatever the server has sent
// while it waits for the answer to any request, and while the program
// works through its events (a repaint waits for the server) a flood of
// clicks or keys fills Xlib's queue without limit, whose memory Xlib
// keeps for as long as the connection lasts. Input that comes in while the
// queue is long is dropped as Xlib reads it, a press with its release, so
// that the program sees whole clicks and keystrokes and nothing stays
// pressed; the backend's own queue bounds what it has taken from here
// (PendingEvents.h).
#pragma once

struct SDL_Window;
struct _XDisplay;

namespace cl {

// The X11 display connection of `window`, or null for a window of another
// of SDL's drivers.
_XDisplay* X11DisplayOf(SDL_Window* window);

// The most events Xlib's queue of `display` may hold before the input
// that comes in is dropped (BoundX11Input).
inline constexpr int MaxQueuedX11Events = 1024;

// From now on, drops the pointer motion, button presses and key presses
// that Xlib reads from `display` while its queue holds MaxQueuedX11Events
// events or more, together with what belongs to each dropped press: its
// release, and a key's repeated presses before it. A release whose press
// was queued is never dropped, and nothing but input is. From now on as
// well, each event of the kinds ThinX11Events merges takes the one of the
// same kind that is queued already out of Xlib's queue as it is read, so
// that a program that falls behind a storm of resizes holds one size and
// one expose of a window however many the server sent (Xlib keeps the
// memory of its longest queue for as long as the connection lasts). These are the
// newest events, as Xlib can only refuse what it reads; a move dropped so
// is set right by the pointer's next one. It also stops the XInput
// extension's raw events, which SDL asks for on the root window and the
// backend never reads, and which Xlib would queue whatever is done as it
// reads them. The server time of each input event queued is noted for
// LastX11InputTime. One display at a time: installing on another one
// forgets the first.
void BoundX11Input(_XDisplay* display);

// The server time of the newest key, button or pointer event of the
// display BoundX11Input bounds that has left Xlib's queue (SDL has read
// it), or 0 before the first one. The program's handlers run on what SDL
// has read, so this is the time of the input they answer; what is still
// queued came after it. The selections are taken and asked for with it
// (X11Clipboard.h), which SDL's system events would carry at a cost for
// every event of the connection.
unsigned long LastX11InputTime();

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
