#include "backends/sdl/X11FatalError.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cl {

namespace {

// The whole line, made when the handler is installed: nothing is formatted
// or allocated once the connection is gone.
char GLine[512];
int GLineLength = 0;

[[noreturn]] int OnIOError(Display*) {
  const char* p = GLine;
  int left = GLineLength;
  while (left > 0) {
    ssize_t n = write(STDERR_FILENO, p, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR)
      continue;
    // A closed or full standard error loses the line, not the exit code.
    if (n <= 0)
      break;
    p += n;
    left -= static_cast<int>(n);
  }
  _exit(1);
}

}  // namespace

void InstallX11FatalErrorHandler(const std::string& display) {
  int n =
      std::snprintf(GLine, sizeof GLine, "%s: the connection to the X display \"%s\" was lost\n",
                    program_invocation_short_name, display.c_str());
  GLineLength = n < 0                                 ? 0
                : n >= static_cast<int>(sizeof GLine) ? static_cast<int>(sizeof GLine) - 1
                                                      : n;
  if (GLineLength > 0)
    GLine[GLineLength - 1] = '\n';
  XSetIOErrorHandler(OnIOError);
}

}  // namespace cl
