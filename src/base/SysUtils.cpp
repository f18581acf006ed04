/*
 * Wraps calloc and free, turning a failed allocation into an exception, and formats integers.
 */
#include "base/SysUtils.h"

#include <charconv>
#include <cstdlib>

namespace cl {

void* AllocMemZeroed(std::size_t size) {
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr)
    throw EOutOfMemory();
  return block;
}

void FreeMem(void* block) noexcept {
  std::free(block);
}

std::string IntToStr(std::int64_t value) {
  // The longest value, INT64_MIN, takes 20 characters, so to_chars cannot fail.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace cl
