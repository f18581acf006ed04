// Choosing the display the program shows its windows on, and starting and
// stopping SDL's video subsystem on it.
//
// Only real display drivers serve the program: SDL's X11 driver (DISPLAY)
// and its Wayland driver (WAYLAND_DISPLAY). SDL by itself would fall back
// to its "offscreen" or "dummy" driver when neither opens, and the program
// would then run invisibly for ever; here no display means an exception
// that names the display, and the program says so and ends.
//
// The order is SDL's own (X11, then Wayland), or the one SDL_VIDEODRIVER
// names (a comma-separated list; names other than x11 and wayland are not
// used). A Wayland compositor is asked for an input seat first
// (WaylandSeatProbe.h says why); without one, or when it does not answer,
// X11 serves when DISPLAY is set.
//
// A display that takes the connection and does not answer it within
// DisplayAnswerMs counts as none: an X server that says nothing to the
// setup of a connection (X11Answer.h), a Wayland compositor that does not
// answer the first round trip (WaylandRoundtrip.h).
//
// A lost connection ends the program at once, with exit code 1 and one
// line: on X11 through X11FatalError.h, on Wayland through the backend's
// loop (WaylandLoop.h), which catches the signals there as well, so that
// SDL installs no signal handlers of its own on Wayland. On every driver
// SIGHUP, the terminal that started the program closing, ends it as
// SIGTERM does, unless it was started with SIGHUP ignored (nohup), and a
// closed standard error never ends it: SIGPIPE is ignored, so that a write
// to it fails instead.
#pragma once

#include <vector>

namespace cl {

enum class TVideoDriver { X11, Wayland };

// How long a display may take to answer a new connection: a few seconds,
// which even a display across a slow network answers within.
inline constexpr int DisplayAnswerMs = 5000;

// The drivers to try, in order, as the environment says; nothing is opened
// yet. Raises cl::Exception with a one-line message when the environment
// names no display at all.
std::vector<TVideoDriver> VideoDriverOrder();

// Starts SDL's video subsystem on the first driver of `order` whose display
// opens (a Wayland one only with a seat), with the hints that driver needs,
// installs the fatal-error and signal handling described above, and says
// which driver runs. Raises cl::Exception, in one line naming every display
// tried, when none opens; nothing is left started then.
TVideoDriver StartVideo(const std::vector<TVideoDriver>& order);

// Shuts SDL down and gives SIGHUP back the handling it had before
// StartVideo. Only after a StartVideo that returned.
void StopVideo();

}  // namespace cl
