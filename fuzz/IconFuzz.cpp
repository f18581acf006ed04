// Any bytes given to the icon decoder either decode to an image of the size
// its header names or raise the read error; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/SysUtils.h"
#include "classlib/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    cl::TIconImage icon = cl::DecodeIcon(data, size);
    if (icon.Width <= 0 || icon.Height <= 0 ||
        icon.Pixels.size() != static_cast<std::size_t>(icon.Width) * icon.Height)
      std::abort();
  } catch (const cl::EReadError&) {
  }
  return 0;
}
