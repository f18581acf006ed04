// The program's backend when the build chooses SDL.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "backends/sdl/SdlBackend.h"
#include "base/SysUtils.h"

namespace cl {

std::unique_ptr<TBackend> CreatePlatformBackend() {
  try {
    return std::make_unique<TSdlBackend>();
  } catch (const Exception& e) {
    // Without a display the program cannot show its one window, and no
    // message box can say so either: one line on standard error tells the
    // user, and the program ends before any form exists.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, e.Message().c_str());
    std::exit(1);
  }
}

}  // namespace cl
