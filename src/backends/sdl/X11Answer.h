// Asking an X server, before SDL's X11 driver opens the display, whether it
// answers at all.
//
// Xlib waits for the server's answer to a new connection without a limit.
// A server that takes the connection and never answers (most often an X
// connection forwarded over a network whose other end is gone) would hold
// the program inside that wait for ever, before any window or message. So
// the backend makes a connection of its own first, as Xlib would make it,
// sends the setup of an X connection and waits a few seconds for the first
// byte of the answer, whatever it says; then it closes the connection
// again, and SDL opens the display. A server that answers, refuses or
// hangs up is left to Xlib, which says why it cannot be used.
#pragma once

#include <optional>
#include <string>

namespace cl {

// Where a display name (DISPLAY's syntax, [protocol/][host]:number[.screen])
// reaches its X server, as Xlib finds it.
struct TX11Address {
  // The server's own socket on this machine (the abstract one, then the
  // file /tmp/.X11-unix/X<number>); otherwise TCP to Host.
  bool Local = false;
  // Local, and then TCP on this machine when no socket serves, as Xlib
  // does for a name with neither protocol nor host (":0").
  bool TcpToo = false;
  // For TCP: a host name or a numeric address (an IPv6 one without its
  // brackets); empty for this machine.
  std::string Host;
  // For TCP: AF_UNSPEC, or AF_INET or AF_INET6 as the protocol says.
  int Family = 0;
  // The display: socket X<number>, TCP port 6000 + number.
  int Number = 0;

  friend bool operator==(const TX11Address&, const TX11Address&) = default;
};

// The address `display` names, where the protocol is unix, tcp, inet or
// inet6 or none is given. None for every other name, which is then not
// probed: an empty one, DECnet's host::number, a path to a socket, an
// unknown protocol, a number that is not one.
std::optional<TX11Address> ParseX11Display(const std::string& display);

enum class TX11Answer {
  Answers,    // the server answered the setup (or hung up): Xlib may open it
  Silent,     // it took the connection, or never completed it, and said nothing
  Unreached,  // nothing serves there, or the name is not probed: Xlib says why
};

// Connects to the server `display` names, sends the setup of an X
// connection (with the cookie the user's authority file holds for that
// display, as Xlib sends it, so that the server takes it for an ordinary
// client) and waits for the first byte of the answer, all within timeoutMs
// milliseconds; closes the connection again. Looking up a TCP host's name
// is the resolver's own business, outside the limit. Never raises.
TX11Answer ProbeX11Display(const std::string& display, int timeoutMs);

}  // namespace cl
