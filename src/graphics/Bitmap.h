// A 32-bit pixel buffer.
//
// TBitmap32 owns its pixels: width * height values of 0xAARRGGBB, row-major,
// with no padding between rows, so the buffer can be handed to a window
// system as it is (a stride of Width() * 4 bytes; in memory the bytes of a
// pixel read B, G, R, A on a little-endian machine). Forms paint into one
// through TCanvas; backends present it and tools save it with SavePng.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Types.h"  // TPoint, TSize, TRect

namespace cl {

// Sets `count` pixels from `pixels` on to `value`. This is the inner loop of
// every fill; it stores in wide steps, which a plain loop does not get from
// the compiler at the project's optimisation level.
void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value);

class TBitmap32 {
 public:
  TBitmap32() = default;
  // A bitmap of the given size, every pixel `fill`. Negative sizes count as 0.
  TBitmap32(int width, int height, std::uint32_t fill = 0xFF000000u);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }
  // Bytes from one row to the next.
  int Stride() const { return FWidth * 4; }

  // Changes the size. The part that old and new size share keeps its
  // pixels; new pixels are `fill`. A form resized by the user repaints
  // everything anyway, but keeping the old pixels avoids a flash of the
  // fill colour if the backend presents before the repaint.
  void SetSize(int width, int height, std::uint32_t fill = 0xFF000000u);

  // All pixels, row after row; null for an empty bitmap.
  std::uint32_t* Bits() { return FPixels.empty() ? nullptr : FPixels.data(); }
  const std::uint32_t* Bits() const { return FPixels.empty() ? nullptr : FPixels.data(); }
  // Row `y`, which must lie inside the bitmap.
  std::uint32_t* Scanline(int y) { return FPixels.data() + static_cast<std::size_t>(y) * FWidth; }
  const std::uint32_t* Scanline(int y) const {
    return FPixels.data() + static_cast<std::size_t>(y) * FWidth;
  }

  // One pixel. Reading outside the bitmap gives 0; writing there is ignored,
  // so probing code need not clip.
  std::uint32_t Pixel(int x, int y) const { return Inside(x, y) ? FPixels[Index(x, y)] : 0; }
  void SetPixel(int x, int y, std::uint32_t value) {
    if (Inside(x, y)) {
      FPixels[Index(x, y)] = value;
    }
  }

  void Fill(std::uint32_t value);
  // Fills the part of `r` that lies inside the bitmap.
  void FillRect(const TRect& r, std::uint32_t value);

  // A new bitmap holding the part of `r` inside this one (empty if none).
  TBitmap32 CopyRect(const TRect& r) const;
  // Copies `srcRect` of `src` so that its top-left lands at (x, y), clipped
  // to both bitmaps. `src` must not be this bitmap.
  void Draw(int x, int y, const TBitmap32& src, const TRect& srcRect);
  void Draw(int x, int y, const TBitmap32& src) { Draw(x, y, src, src.BoundsRect()); }

  friend bool operator==(const TBitmap32&, const TBitmap32&) = default;

 private:
  bool Inside(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(FWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(FHeight);
  }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * FWidth + x; }

  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint32_t> FPixels;
};

}  // namespace cl
