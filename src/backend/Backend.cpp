#include "backend/Backend.h"

#include "graphics/Bitmap.h"

namespace cl {

namespace {
std::unique_ptr<TBackend>& Current() {
  static std::unique_ptr<TBackend> current;
  return current;
}
}  // namespace

TBitmap32 TBackend::NewFrame(int width, int height) {
  return TBitmap32(width, height);
}

TBackend& Backend() {
  auto& current = Current();
  if (!current)
    current = CreatePlatformBackend();
  return *current;
}

std::unique_ptr<TBackend> SetBackend(std::unique_ptr<TBackend> backend) {
  std::swap(Current(), backend);
  return backend;
}

}  // namespace cl
