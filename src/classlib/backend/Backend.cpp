/*
 * Keeps one backend for the program, made by CreatePlatformBackend at first use unless SetBackend
 * installed one earlier.
 */
#include "classlib/backend/Backend.h"

namespace cl {

namespace {
std::unique_ptr<TBackend>& Current() {
  static std::unique_ptr<TBackend> current;
  return current;
}
}  // namespace

TBackend& Backend() {
  auto& current = Current();
  if (!current)
    current = CreatePlatformBackend();
  return *current;
}

std::unique_ptr<TBackend> SetBackend(std::unique_ptr<TBackend> backend) {
  // The caller receives the previous backend, possibly null.
  std::swap(Current(), backend);
  return backend;
}

}  // namespace cl
