#include "graphics/Bitmap.h"

#include <cstring>
#include <cwchar>

namespace cl {

void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
  // Where wide characters are 32 bits, the C library's wmemset is a
  // vectorised 32-bit fill; it pays off once a row is a few cache lines.
  if constexpr (sizeof(wchar_t) == sizeof(std::uint32_t)) {
    if (count >= 32) {
      std::wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(value), count);
      return;
    }
  }
  const std::uint64_t pair = (std::uint64_t{value} << 32) | value;
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::memcpy(pixels + i, &pair, sizeof pair);
  }
  if (i < count) {
    pixels[i] = value;
  }
}

TBitmap32::TBitmap32(int width, int height, std::uint32_t fill)
    : FWidth(std::max(width, 0)),
      FHeight(std::max(height, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * FHeight, fill) {
  if (FPixels.empty()) {
    FWidth = FHeight = 0;
  }
}

void TBitmap32::SetSize(int width, int height, std::uint32_t fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) {
    width = height = 0;
  }
  if (width == FWidth && height == FHeight) {
    return;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, fill);
  const int keepWidth = std::min(width, FWidth);
  const int keepHeight = std::min(height, FHeight);
  for (int y = 0; y < keepHeight; ++y) {
    std::copy_n(Scanline(y), keepWidth, pixels.data() + static_cast<std::size_t>(y) * width);
  }
  FPixels = std::move(pixels);
  FWidth = width;
  FHeight = height;
}

void TBitmap32::Fill(std::uint32_t value) {
  FillPixels(FPixels.data(), FPixels.size(), value);
}

void TBitmap32::FillRect(const TRect& r, std::uint32_t value) {
  const TRect c = IntersectRect(r, BoundsRect());
  const int w = c.Width();
  for (int y = c.Top; y < c.Bottom; ++y) {
    FillPixels(Scanline(y) + c.Left, static_cast<std::size_t>(w), value);
  }
}

TBitmap32 TBitmap32::CopyRect(const TRect& r) const {
  const TRect c = IntersectRect(r, BoundsRect());
  TBitmap32 result(c.Width(), c.Height());
  for (int y = 0; y < result.FHeight; ++y) {
    std::copy_n(Scanline(c.Top + y) + c.Left, result.FWidth, result.Scanline(y));
  }
  return result;
}

void TBitmap32::Draw(int x, int y, const TBitmap32& src, const TRect& srcRect) {
  // Clip the source to itself, then the destination to this bitmap, and
  // carry each cut back to the other side.
  TRect s = IntersectRect(srcRect, src.BoundsRect());
  if (s.IsEmpty()) {
    return;
  }
  x += s.Left - srcRect.Left;
  y += s.Top - srcRect.Top;
  const TRect d = IntersectRect(Bounds(x, y, s.Width(), s.Height()), BoundsRect());
  if (d.IsEmpty()) {
    return;
  }
  const int sx = s.Left + (d.Left - x);
  const int sy = s.Top + (d.Top - y);
  for (int row = 0; row < d.Height(); ++row) {
    std::copy_n(src.Scanline(sy + row) + sx, d.Width(), Scanline(d.Top + row) + d.Left);
  }
}

}  // namespace cl
