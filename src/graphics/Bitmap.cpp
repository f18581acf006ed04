/*
 * Stores, resizes, copies and fills rectangles of 32-bit pixels whose rows may be spaced wider
 * than the visible width. FData is the pointer that row access goes through; it points into
 * FPixels or into the memory of FStore, so a change of storage has to update it together with
 * FRowPixels and FRows. Growth past the room copies the old rows through Scanline into a new
 * vector, then hands that vector to Own. Scanline depends on the old row spacing, so the capacity
 * fields change last.
 */
#include "graphics/Bitmap.h"

#include <cstring>
#include <cwchar>
#include <utility>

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
  // Both halves hold the same value, so the byte order of the machine does not matter; memcpy also
  // avoids needing 8-byte alignment.
  const std::uint64_t pair = (std::uint64_t{value} << 32) | value;
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::memcpy(pixels + i, &pair, sizeof pair);
  }
  // An odd count leaves one pixel: with 5, the loop writes 0 to 3 and this writes 4.
  if (i < count) {
    pixels[i] = value;
  }
}

TBitmap32::TBitmap32(int width, int height, std::uint32_t fill)
    : FWidth(std::max(width, 0)),
      FHeight(std::max(height, 0)),
      FPixels(static_cast<std::size_t>(FWidth) * FHeight, fill) {
  // A size such as 5 x 0 becomes 0 x 0, before the capacity is taken from it.
  if (FPixels.empty()) {
    FWidth = FHeight = 0;
  }
  FRowPixels = FWidth;
  FRows = FHeight;
  FData = FPixels.data();
}

TBitmap32::TBitmap32(int width, int height, int rowPixels, int rows,
                     std::shared_ptr<TPixelStore> store, std::uint32_t fill)
    : FWidth(std::clamp(width, 0, rowPixels)),
      FHeight(std::clamp(height, 0, rows)),
      FRowPixels(rowPixels),
      FRows(rows),
      FData(store->Pixels()),
      FStore(std::move(store)) {
  // Only the size collapses to 0 x 0; the store's room stays available to a later SetSize.
  if (FWidth == 0 || FHeight == 0) {
    FWidth = FHeight = 0;
  }
  Fill(fill);
}

TBitmap32::TBitmap32(const TBitmap32& other)
    : FWidth(other.FWidth),
      FHeight(other.FHeight),
      FRowPixels(other.FWidth),
      FRows(other.FHeight),
      FPixels(static_cast<std::size_t>(other.FWidth) * other.FHeight) {
  // FData is declared before FPixels, so it can only be set once the vector exists.
  FData = FPixels.data();
  for (int y = 0; y < FHeight; ++y) {
    std::copy_n(other.Scanline(y), FWidth, Scanline(y));
  }
}

TBitmap32& TBitmap32::operator=(const TBitmap32& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation leaves this bitmap unchanged.
    TBitmap32 copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TBitmap32::TBitmap32(TBitmap32&& other) noexcept
    : FWidth(std::exchange(other.FWidth, 0)),
      FHeight(std::exchange(other.FHeight, 0)),
      FRowPixels(std::exchange(other.FRowPixels, 0)),
      FRows(std::exchange(other.FRows, 0)),
      FData(std::exchange(other.FData, nullptr)),
      FPixels(std::move(other.FPixels)),
      FStore(std::move(other.FStore)) {
  // Moving a vector keeps its buffer, so the FData taken above still points at the pixels.
  other.FPixels.clear();
}

TBitmap32& TBitmap32::operator=(TBitmap32&& other) noexcept {
  if (this != &other) {
    FWidth = std::exchange(other.FWidth, 0);
    FHeight = std::exchange(other.FHeight, 0);
    FRowPixels = std::exchange(other.FRowPixels, 0);
    FRows = std::exchange(other.FRows, 0);
    FData = std::exchange(other.FData, nullptr);
    FPixels = std::move(other.FPixels);
    FStore = std::move(other.FStore);
    other.FPixels.clear();
  }
  return *this;
}

// The old storage may be released here, so callers must have copied what they need from it, and
// must set FRowPixels and FRows afterwards.
void TBitmap32::Own(std::vector<std::uint32_t> pixels) {
  FPixels = std::move(pixels);
  FData = FPixels.data();
  FStore.reset();
}

bool operator==(const TBitmap32& a, const TBitmap32& b) {
  if (a.FWidth != b.FWidth || a.FHeight != b.FHeight) {
    return false;
  }
  for (int y = 0; y < a.FHeight; ++y) {
    if (!std::equal(a.Scanline(y), a.Scanline(y) + a.FWidth, b.Scanline(y))) {
      return false;
    }
  }
  return true;
}

// The new room must be at least the current size, or the row copies would overrun it; Reserve
// ensures this by never passing less than the present capacity.
void TBitmap32::Reallocate(int rowPixels, int rows) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rowPixels) * rows);
  for (int y = 0; y < FHeight; ++y) {
    std::copy_n(Scanline(y), FWidth, pixels.data() + static_cast<std::size_t>(y) * rowPixels);
  }
  Own(std::move(pixels));
  FRowPixels = rowPixels;
  FRows = rows;
}

void TBitmap32::Reserve(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width <= FRowPixels && height <= FRows) {
    return;
  }
  // Each dimension grows separately: room of 100 x 50 asked for 80 x 60 becomes 100 x 60.
  Reallocate(std::max(width, FRowPixels), std::max(height, FRows));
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
  // One dimension too large is enough to reallocate, and the other may then lose room: 100 x 50
  // set to 120 x 10 ends with room for 120 x 10.
  if (width > FRowPixels || height > FRows) {
    // Room for the new size exactly; the shared part is copied over, the
    // rest is filled below.
    const int keepWidth = std::min(width, FWidth);
    const int keepHeight = std::min(height, FHeight);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, fill);
    for (int y = 0; y < keepHeight; ++y) {
      std::copy_n(Scanline(y), keepWidth, pixels.data() + static_cast<std::size_t>(y) * width);
    }
    Own(std::move(pixels));
    FWidth = FRowPixels = width;
    FHeight = FRows = height;
    return;
  }
  // Within the capacity: the rows stay, and only the pixels that the new
  // size adds are written (right of the old width in the old rows, then
  // the new rows whole); what lies beyond the old size may be left over
  // from a larger size, so it is filled rather than trusted.
  const int oldWidth = FWidth;
  const int oldHeight = FHeight;
  FWidth = width;
  FHeight = height;
  // Going from 4 x 3 to 6 x 5 fills columns 4 and 5 of rows 0 to 2, then rows 3 and 4 whole.
  const int sharedHeight = std::min(oldHeight, height);
  if (width > oldWidth) {
    for (int y = 0; y < sharedHeight; ++y) {
      FillPixels(Scanline(y) + oldWidth, static_cast<std::size_t>(width - oldWidth), fill);
    }
  }
  for (int y = sharedHeight; y < height; ++y) {
    FillPixels(Scanline(y), static_cast<std::size_t>(width), fill);
  }
}

void TBitmap32::Fill(std::uint32_t value) {
  // Without spare width the rows are contiguous, so one run covers them all.
  if (FRowPixels == FWidth) {
    FillPixels(FData, static_cast<std::size_t>(FWidth) * FHeight, value);
    return;
  }
  for (int y = 0; y < FHeight; ++y) {
    FillPixels(Scanline(y), static_cast<std::size_t>(FWidth), value);
  }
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
  // A source rectangle starting at -2 is cut to 0, so x moves right by 2.
  x += s.Left - srcRect.Left;
  y += s.Top - srcRect.Top;
  const TRect d = IntersectRect(Bounds(x, y, s.Width(), s.Height()), BoundsRect());
  if (d.IsEmpty()) {
    return;
  }
  // If x is -3, d.Left is 0 and reading starts 3 pixels further into the source.
  const int sx = s.Left + (d.Left - x);
  const int sy = s.Top + (d.Top - y);
  for (int row = 0; row < d.Height(); ++row) {
    std::copy_n(src.Scanline(sy + row) + sx, d.Width(), Scanline(d.Top + row) + d.Left);
  }
}

}  // namespace cl
