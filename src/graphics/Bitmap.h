// A 32-bit pixel buffer.
//
// TBitmap32 owns its pixels: Width() * Height() values of 0xAARRGGBB, row
// after row, Stride() bytes from the start of one row to the next (in
// memory the bytes of a pixel read B, G, R, A on a little-endian machine),
// so rows can be handed to a window system as they are. A bitmap can have
// room for more than its size (its capacity): the stride is then larger
// than Width() * 4, and a change of size within the capacity keeps every
// row where it is and allocates nothing, which is what a window's frame
// needs while the window is resized. A bitmap made with a size, a copy and
// the result of CopyRect have no spare room (a stride of Width() * 4).
// Whatever reaches pixels goes through Scanline and Stride, never through
// Bits() as one run of Width() * Height() values. The pixels are the
// bitmap's own, or a store's that a backend provides (PixelStore.h): a
// frame in memory the display server reads, which is then shown without a
// copy; such a bitmap holds its store until it allocates pixels of its own
// (past its room) or goes. Forms paint into one
// through TCanvas; backends present it and tools save it with SavePng.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Types.h"  // TPoint, TSize, TRect
#include "graphics/PixelStore.h"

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
  // A bitmap of width x height over `store`'s pixels, which have room for
  // rowPixels x rows (at least the size), every pixel of the size `fill`.
  TBitmap32(int width, int height, int rowPixels, int rows, std::shared_ptr<TPixelStore> store,
            std::uint32_t fill = 0xFF000000u);
  // A copy has the same size and pixels, its own, and no spare room.
  TBitmap32(const TBitmap32& other);
  TBitmap32& operator=(const TBitmap32& other);
  // Moving takes the pixels and the capacity along; the source is empty.
  TBitmap32(TBitmap32&& other) noexcept;
  TBitmap32& operator=(TBitmap32&& other) noexcept;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }
  // Bytes from one row to the next: Width() * 4, or more when the bitmap
  // has room for wider rows.
  int Stride() const { return FRowPixels * 4; }
  // The largest size the bitmap takes without allocating: its rows' room
  // and how many of them there is room for. At least Width() by Height().
  int CapacityWidth() const { return FRowPixels; }
  int CapacityHeight() const { return FRows; }

  // Changes the size. The part that old and new size share keeps its
  // pixels; new pixels are `fill`. Within the capacity the rows stay in
  // place and nothing is allocated (only the new pixels are written);
  // beyond it the bitmap is allocated anew with room for the new size
  // exactly. A form resized by the user keeps its picture this way, and
  // paints again only what changed.
  void SetSize(int width, int height, std::uint32_t fill = 0xFF000000u);
  // Makes room for at least width x height without changing the size or
  // any pixel; allocates, so raises std::bad_alloc when the memory cannot
  // be had, and then leaves the bitmap as it was. Room it has already is
  // kept.
  void Reserve(int width, int height);

  // The first row, the others following Stride() bytes apart; null for an
  // empty bitmap.
  std::uint32_t* Bits() { return Empty() ? nullptr : FData; }
  const std::uint32_t* Bits() const { return Empty() ? nullptr : FData; }
  // The store the pixels are in; null while they are the bitmap's own.
  TPixelStore* Store() const { return FStore.get(); }
  // Row `y`, which must lie inside the bitmap.
  std::uint32_t* Scanline(int y) { return FData + static_cast<std::size_t>(y) * FRowPixels; }
  const std::uint32_t* Scanline(int y) const {
    return FData + static_cast<std::size_t>(y) * FRowPixels;
  }

  // One pixel. Reading outside the bitmap gives 0; writing there is ignored,
  // so probing code need not clip.
  std::uint32_t Pixel(int x, int y) const { return Inside(x, y) ? FData[Index(x, y)] : 0; }
  void SetPixel(int x, int y, std::uint32_t value) {
    if (Inside(x, y)) {
      FData[Index(x, y)] = value;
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

  // Equal when the sizes and every pixel inside them are; the capacity
  // and what lies beyond the size do not count.
  friend bool operator==(const TBitmap32& a, const TBitmap32& b);

 private:
  bool Inside(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(FWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(FHeight);
  }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * FRowPixels + x; }
  // Allocates room for rowPixels x rows, copies the pixels of the current
  // size into it and takes it; the size stays.
  void Reallocate(int rowPixels, int rows);
  // Takes `pixels` as the bitmap's own, letting go of any store.
  void Own(std::vector<std::uint32_t> pixels);

  int FWidth = 0;
  int FHeight = 0;
  // The capacity: pixels from one row to the next, and rows.
  int FRowPixels = 0;
  int FRows = 0;
  // The pixels: FPixels' own, or FStore's.
  std::uint32_t* FData = nullptr;
  std::vector<std::uint32_t> FPixels;
  std::shared_ptr<TPixelStore> FStore;
};

}  // namespace cl
