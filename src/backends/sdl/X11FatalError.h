// What the program does when its X server goes away (the user logs out, the
// server is killed): it ends at once, with exit code 1 and one line on
// standard error.
//
// Xlib's default handler for a lost connection calls exit(), whose static
// destructors and atexit handlers then tear SDL down over the dead
// connection: that can spin for ever or free SDL's shared-memory image
// twice. This handler runs no teardown at all. It writes its line with
// write(2), which needs no locks (the connection may be lost while any
// lock is held), and calls _exit(1).
#pragma once

#include <string>

namespace cl {

// Installs the handler for every X connection of the process (Xlib keeps one
// handler for all), naming `display` in its message. Install it after SDL's
// X11 driver has started, so that nothing SDL sets up replaces it; calling
// it again updates the message.
void InstallX11FatalErrorHandler(const std::string& display);

}  // namespace cl
