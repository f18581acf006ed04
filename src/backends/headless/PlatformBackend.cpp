// The program's backend when the build chooses the headless one.
#include "backends/headless/HeadlessBackend.h"

namespace cl {

std::unique_ptr<TBackend> CreatePlatformBackend() {
  return std::make_unique<THeadlessBackend>();
}

}  // namespace cl
