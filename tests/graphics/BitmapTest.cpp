#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cl {
namespace {

// A bitmap whose every pixel tells its position, so copies can be checked.
TBitmap32 Numbered(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      b.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x));
    }
  }
  return b;
}

std::uint32_t At(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
}

TEST(BitmapTest, HoldsRowMajorPixelsAndIgnoresAccessOutside) {
  TBitmap32 b(3, 2, 0xFF112233u);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Stride(), 12);
  b.SetPixel(2, 1, 0xFFABCDEFu);
  EXPECT_EQ(b.Bits()[5], 0xFFABCDEFu);
  EXPECT_EQ(b.Scanline(1)[2], 0xFFABCDEFu);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF112233u);
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    b.SetPixel(x, y, 1);
    EXPECT_EQ(b.Pixel(x, y), 0u);
  }
  TBitmap32 empty(-4, 5);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  EXPECT_EQ(empty.Bits(), nullptr);
}

TEST(BitmapTest, ResizeKeepsTheSharedPartAndFillsTheRest) {
  TBitmap32 b = Numbered(4, 3);
  b.SetSize(6, 2, 0xFF00FF00u);
  ASSERT_EQ(b.Width(), 6);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(b.Pixel(x, y), x < 4 ? At(x, y) : 0xFF00FF00u) << x << "," << y;
    }
  }
  b.SetSize(0, 10);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 0);
}

// A frame with room to grow: sizes within the capacity keep every row in
// place and allocate nothing, pixels the new size adds are the fill even
// where a larger size left others behind, and neither equality, copies nor
// the PNG writer see the spare room.
TEST(BitmapTest, SizesWithinTheCapacityKeepTheRowsInPlace) {
  TBitmap32 b = Numbered(4, 3);
  b.Reserve(8, 6);
  ASSERT_EQ(b.CapacityWidth(), 8);
  ASSERT_EQ(b.CapacityHeight(), 6);
  EXPECT_EQ(b.Stride(), 32);
  EXPECT_EQ(b, Numbered(4, 3));
  const std::uint32_t* const rows = b.Scanline(0);

  b.SetSize(7, 5, 0xFF00FF00u);  // grows within the room
  b.SetSize(3, 2);               // shrinks: the cut pixels stay behind the size
  b.SetSize(5, 4, 0xFF0000FFu);  // grows over them again
  EXPECT_EQ(b.Scanline(0), rows);
  EXPECT_EQ(b.Stride(), 32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(b.Pixel(x, y), x < 3 && y < 2 ? At(x, y) : 0xFF0000FFu) << x << "," << y;
    }
  }
  EXPECT_EQ(b.Pixel(5, 0), 0u);  // beyond the size, inside the room

  TBitmap32 copy = b;
  EXPECT_EQ(copy.Stride(), 20);
  EXPECT_EQ(copy, b);
  b.Fill(0xFF123456u);
  EXPECT_EQ(b, TBitmap32(5, 4, 0xFF123456u));
  EXPECT_NE(copy, b);

  // Past the capacity the bitmap is allocated anew, to the size exactly.
  b.SetSize(9, 2);
  EXPECT_EQ(b.Stride(), 36);
  EXPECT_EQ(b.Pixel(4, 1), 0xFF123456u);
  EXPECT_EQ(b.Pixel(5, 1), 0xFF000000u);

  TBitmap32 moved = std::move(b);
  EXPECT_EQ(moved.Width(), 9);
  EXPECT_TRUE(b.Empty());  // NOLINT(bugprone-use-after-move): a moved-from bitmap is empty
}

// Pixels a backend keeps: the bitmap paints into them where they are and
// holds their store while it uses them, and only while it does.
TEST(BitmapTest, ABitmapOverAStoreUsesItsPixelsUntilItOutgrowsThem) {
  class TVectorStore : public TPixelStore {
   public:
    std::uint32_t* Pixels() override { return FPixels.data(); }
    std::vector<std::uint32_t> FPixels = std::vector<std::uint32_t>(8 * 4, 7u);
  };
  auto store = std::make_shared<TVectorStore>();
  std::weak_ptr<TVectorStore> held = store;
  std::uint32_t* const pixels = store->Pixels();
  TBitmap32 b(5, 3, 8, 4, std::move(store), 0xFF112233u);
  EXPECT_EQ(b.Store(), held.lock().get());
  EXPECT_EQ(b.Scanline(1), pixels + 8);
  EXPECT_EQ(b, TBitmap32(5, 3, 0xFF112233u));
  EXPECT_EQ(pixels[5], 7u);  // beyond the size: untouched
  b.SetPixel(4, 2, 1);
  EXPECT_EQ(pixels[2 * 8 + 4], 1u);
  b.SetSize(8, 4);
  EXPECT_EQ(b.Scanline(3), pixels + 24);
  EXPECT_EQ(TBitmap32(b).Store(), nullptr);  // a copy's pixels are its own

  TBitmap32 moved = std::move(b);
  EXPECT_FALSE(held.expired());
  moved.SetSize(9, 4);  // past the room: pixels of its own, the store let go
  EXPECT_EQ(moved.Store(), nullptr);
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(moved.Pixel(4, 2), 1u);
}

TEST(BitmapTest, FillRectIsClippedToTheBitmap) {
  TBitmap32 b(5, 4, 0);
  b.FillRect(Rect(3, -2, 9, 2), 7);
  int filled = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool inside = x >= 3 && y < 2;
      EXPECT_EQ(b.Pixel(x, y), inside ? 7u : 0u) << x << "," << y;
      filled += inside;
    }
  }
  EXPECT_EQ(filled, 4);
  b.FillRect(Rect(4, 3, 2, 1), 9);  // inverted: empty
  EXPECT_EQ(b.Pixel(3, 2), 0u);
}

TEST(BitmapTest, CopyRectAndDrawClipBothSides) {
  const TBitmap32 src = Numbered(6, 5);
  const TBitmap32 part = src.CopyRect(Rect(4, 3, 10, 10));
  ASSERT_EQ(part.Width(), 2);
  ASSERT_EQ(part.Height(), 2);
  EXPECT_EQ(part.Pixel(0, 0), At(4, 3));
  EXPECT_EQ(part.Pixel(1, 1), At(5, 4));
  EXPECT_TRUE(src.CopyRect(Rect(7, 0, 9, 2)).Empty());

  // The source rectangle starts left of and above the source, and the
  // destination runs off the right edge: what lands must still line up.
  TBitmap32 dst(4, 4, 0);
  dst.Draw(2, 1, src, Rect(-1, -1, 3, 2));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Destination (x, y) shows source (x - 3, y - 2) where that exists.
      const int sx = x - 3;
      const int sy = y - 2;
      const bool copied = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
      EXPECT_EQ(dst.Pixel(x, y), copied ? At(sx, sy) : 0u) << x << "," << y;
    }
  }
}

TEST(BitmapTest, IntersectRectNormalisesEmptyResults) {
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(5, -5, 20, 3)), Rect(5, 0, 10, 3));
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)), TRect{});
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(3, 3, 2, 8)), TRect{});
}

}  // namespace
}  // namespace cl
