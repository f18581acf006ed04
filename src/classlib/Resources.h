// Resources linked into the program at build time (see cmake/Resources.cmake):
// blocks of bytes found by type and name, as the platform's resource section
// would hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cl {

enum class TResourceType { RCData, Icon };

struct TResource {
  TResourceType Type;
  const char* Name;
  const std::uint8_t* Data;
  std::size_t Size;
};

// The resource of that type and name (case-insensitive), or null.
const TResource* FindResource(TResourceType type, std::string_view name);

// Adds a resource; the generated tables call it during static
// initialisation. The bytes must live for the whole run.
void RegisterResource(const TResource& resource);

}  // namespace cl
