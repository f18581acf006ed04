// The canvas on graphics alone: its text takes the built-in layout of one
// glyph per code point (TextShaper.h), which these pixels are checked
// against; the shaped text of programs is tested in tests/text.
#include "graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace cl {
namespace {

const std::uint32_t White = ColorToRGB(clWhite);
const std::uint32_t Red = ColorToRGB(clRed);

// The pixels of `r` as text, one character a pixel, so that a pattern can be
// compared as a picture. Colours missing from the legend show as '?'.
std::string Picture(const TBitmap32& b, const TRect& r,
                    const std::map<std::uint32_t, char>& legend) {
  std::string s;
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      const auto it = legend.find(b.Pixel(x, y));
      s += it == legend.end() ? '?' : it->second;
    }
    s += '\n';
  }
  return s;
}

std::string Lines(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* row : rows) {
    s += row;
    s += '\n';
  }
  return s;
}

// The smallest rectangle holding every pixel that differs from `background`.
TRect InkBounds(const TBitmap32& b, std::uint32_t background) {
  TRect ink{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) != background) {
        ink = Rect(std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                   std::max(ink.Bottom, y + 1));
      }
    }
  }
  return ink.IsEmpty() ? TRect{} : ink;
}

int CountPixels(const TBitmap32& b, std::uint32_t value) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      n += b.Scanline(y)[x] == value;
    }
  }
  return n;
}

TEST(CanvasTest, FillRectHonoursOriginClipAndNestedStates) {
  TBitmap32 b(20, 12, White);
  TCanvas c(b);
  c.SetOrigin(TPoint{10, 5});
  c.IntersectClipRect(Rect(0, 0, 8, 6));
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 8, 6));
  c.Brush().Color = clRed;
  c.FillRect(Rect(-5, -5, 100, 100));
  EXPECT_EQ(InkBounds(b, White), Rect(10, 5, 18, 11));
  EXPECT_EQ(CountPixels(b, Red), 8 * 6);

  // A child inside the parent: its clip can only narrow the parent's.
  const TCanvasState parent = c.SaveState();
  c.MoveOrigin(6, 4);
  c.IntersectClipRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 2, 2));
  c.Brush().Color = clBlue;
  c.FillRect(Rect(-1, -1, 50, 50));
  EXPECT_EQ(CountPixels(b, ColorToRGB(clBlue)), 4);
  EXPECT_EQ(b.Pixel(16, 9), ColorToRGB(clBlue));
  EXPECT_EQ(b.Pixel(17, 10), ColorToRGB(clBlue));
  c.RestoreState(parent);
  EXPECT_EQ(c.Origin(), (TPoint{10, 5}));
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 8, 6));

  // SetClipRect replaces the clip, but never beyond the bitmap.
  c.SetClipRect(Rect(-100, -100, 100, 100));
  EXPECT_EQ(c.ClipRect(), Rect(-10, -5, 10, 7));
  c.ResetClip();
  EXPECT_EQ(c.ClipRect(), Rect(-10, -5, 10, 7));
}

TEST(CanvasTest, ABitmapResizedUnderTheCanvasLimitsItsClip) {
  TBitmap32 b(10, 10, White);
  TCanvas c(b);
  c.Brush().Color = clRed;
  b.SetSize(4, 3);
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 4, 3));
  c.FillRect(Rect(0, 0, 10, 10));
  c.MoveTo(0, 9);
  c.LineTo(9, 0);
  EXPECT_EQ(CountPixels(b, Red), 12);
  b.SetSize(10, 10, White);
  c.FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(CountPixels(b, Red), 100);
}

TEST(CanvasTest, ClearBrushesAndMarkerColoursPaintNothing) {
  TBitmap32 b(8, 8, White);
  TCanvas c(b);
  c.Brush().Style = TBrushStyle::Clear;
  c.Brush().Color = clRed;
  c.FillRect(Rect(0, 0, 8, 8));
  c.FrameRect(Rect(0, 0, 8, 8));
  c.Brush().Style = TBrushStyle::Solid;
  for (TColor marker : {clNone, clDefault}) {
    c.Brush().Color = marker;
    c.FillRect(Rect(0, 0, 8, 8));
    c.Pen().Color = marker;
    c.MoveTo(0, 0);
    c.LineTo(7, 5);
    TRect r = Rect(0, 0, 8, 8);
    c.Frame3D(r, marker, marker, 2);
  }
  EXPECT_EQ(InkBounds(b, White), TRect{});
}

TEST(CanvasTest, CoordinatesFarOutsideTheIntRangeDoNotWrap) {
  TBitmap32 b(8, 8, White);
  TCanvas c(b);
  c.SetOrigin(TPoint{5, 5});
  c.Brush().Color = clRed;
  c.FillRect(Rect(INT32_MAX - 3, INT32_MAX - 3, INT32_MAX, INT32_MAX));
  c.FillRect(Rect(INT32_MIN, INT32_MIN, INT32_MIN + 2, INT32_MIN + 2));
  EXPECT_EQ(InkBounds(b, White), TRect{});
  c.FillRect(Rect(INT32_MIN, INT32_MIN, -4, -4));
  EXPECT_EQ(InkBounds(b, White), Rect(0, 0, 1, 1));
}

TEST(CanvasTest, FrameRectAndRectangleDrawJustInside) {
  TBitmap32 b(7, 5, White);
  TCanvas c(b);
  c.Brush().Color = clBlack;
  c.FrameRect(Rect(1, 1, 6, 4));
  const std::map<std::uint32_t, char> legend = {
      {White, '.'}, {ColorToRGB(clBlack), '#'}, {Red, 'r'}};
  EXPECT_EQ(Picture(b, b.BoundsRect(), legend), Lines({
                                                    ".......",
                                                    ".#####.",
                                                    ".#...#.",
                                                    ".#####.",
                                                    ".......",
                                                }));
  b.Fill(White);
  c.Pen().Color = clBlack;
  c.Brush().Color = clRed;
  c.Rectangle(Rect(0, 0, 7, 5));
  EXPECT_EQ(Picture(b, b.BoundsRect(), legend), Lines({
                                                    "#######",
                                                    "#rrrrr#",
                                                    "#rrrrr#",
                                                    "#rrrrr#",
                                                    "#######",
                                                }));
}

TEST(CanvasTest, Frame3DDrawsRaisedAndLoweredRingsAndShrinksTheRect) {
  const std::map<std::uint32_t, char> legend = {{ColorToRGB(clBtnFace), '.'},
                                                {ColorToRGB(clBtnHighlight), 'W'},
                                                {ColorToRGB(clBtnShadow), 'S'}};
  struct Case {
    TColor TopLeft;
    TColor BottomRight;
    std::string Expected;
  };
  const Case cases[] = {
      {clBtnHighlight, clBtnShadow,
       Lines({"WWWWWWWS", "WWWWWWSS", "WW....SS", "WW....SS", "WW....SS", "WSSSSSSS", "SSSSSSSS"})},
      {clBtnShadow, clBtnHighlight,
       Lines({"SSSSSSSW", "SSSSSSWW", "SS....WW", "SS....WW", "SS....WW", "SWWWWWWW", "WWWWWWWW"})},
  };
  for (const Case& k : cases) {
    TBitmap32 b(8, 7, ColorToRGB(clBtnFace));
    TCanvas c(b);
    TRect r = b.BoundsRect();
    c.Frame3D(r, k.TopLeft, k.BottomRight, 2);
    EXPECT_EQ(Picture(b, b.BoundsRect(), legend), k.Expected);
    EXPECT_EQ(r, Rect(2, 2, 6, 5));
  }
}

TEST(CanvasTest, Frame3DStopsWhenTheRectIsUsedUp) {
  TBitmap32 b(3, 3, White);
  TCanvas c(b);
  TRect r = b.BoundsRect();
  c.Frame3D(r, clBlack, clRed, 5);
  EXPECT_EQ(r, Rect(2, 2, 1, 1));
  // The second ring is the single centre pixel, which like every ring's
  // bottom-right corner takes the dark colour; the rings after it are empty.
  EXPECT_EQ(b.Pixel(1, 1), Red);
  EXPECT_EQ(CountPixels(b, White), 0);
  EXPECT_EQ(CountPixels(b, ColorToRGB(clBlack)), 3);
}

// Rings of every small shape and count, moved by an origin, match a model
// of the rings pixel by pixel: each ring's right column and bottom row are
// dark, the rest of its top row and left column light. It holds both where
// every ring fits (written straight) and where the inner ones run out of
// room (taken ring by ring), and the rectangle left is the same either way.
TEST(CanvasTest, Frame3DMatchesTheRingModelForEveryShapeAndWidth) {
  const TPoint origin{3, 2};
  for (int w = 1; w <= 7; ++w) {
    for (int h = 1; h <= 7; ++h) {
      for (int width = 1; width <= 4; ++width) {
        TBitmap32 got(12, 12, White);
        TCanvas c(got);
        c.SetOrigin(origin);
        const TRect shape = Bounds(1, 2, w, h);
        TRect r = shape;
        c.Frame3D(r, clBlue, clRed, width);
        TBitmap32 want(12, 12, White);
        TRect ring = shape;
        int drawn = 0;
        for (; drawn < width && !ring.IsEmpty(); ++drawn) {
          for (int y = ring.Top; y < ring.Bottom; ++y) {
            for (int x = ring.Left; x < ring.Right; ++x) {
              const bool edge =
                  x == ring.Left || y == ring.Top || x == ring.Right - 1 || y == ring.Bottom - 1;
              if (edge) {
                const bool dark = x == ring.Right - 1 || y == ring.Bottom - 1;
                want.SetPixel(x + origin.X, y + origin.Y, dark ? Red : ColorToRGB(clBlue));
              }
            }
          }
          ring = InflateRect(ring, -1, -1);
        }
        EXPECT_EQ(got, want) << w << "x" << h << " width " << width;
        EXPECT_EQ(r, InflateRect(shape, -drawn, -drawn)) << w << "x" << h << " width " << width;
      }
    }
  }
}

// A clipped bevel is the unclipped one seen through the clip, for rings
// of every shape (one pixel wide or high included) and clips that cut any
// of their edges, the corners' colours included.
TEST(CanvasTest, Frame3DThroughAClipIsTheWholeBevelCut) {
  const TRect shapes[] = {Rect(1, 1, 9, 8), Rect(2, 1, 3, 9), Rect(1, 4, 9, 5), Rect(3, 3, 5, 5)};
  for (const TRect& shape : shapes) {
    TBitmap32 whole(10, 10, White);
    TCanvas w(whole);
    TRect all = shape;
    w.Frame3D(all, clBlue, clRed, 3);
    for (int left = 0; left < 10; left += 3) {
      for (int top = 0; top < 10; top += 2) {
        for (const TSize size : {TSize{1, 10}, TSize{10, 1}, TSize{4, 5}, TSize{10, 10}}) {
          const TRect clip = Bounds(left, top, size.cx, size.cy);
          TBitmap32 got(10, 10, White);
          TCanvas c(got);
          c.SetClipRect(clip);
          TRect r = shape;
          c.Frame3D(r, clBlue, clRed, 3);
          EXPECT_EQ(r, all);
          TBitmap32 want(10, 10, White);
          for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
              if (clip.Contains(x, y)) {
                want.SetPixel(x, y, whole.Pixel(x, y));
              }
            }
          }
          EXPECT_EQ(got, want) << "ring " << shape.Left << "," << shape.Top << " clip " << left
                               << "," << top << " " << size.cx << "x" << size.cy;
        }
      }
    }
  }
}

TEST(CanvasTest, FocusRectIsDottedAndErasesItself) {
  TBitmap32 b(8, 6, White);
  TCanvas c(b);
  c.SetOrigin(TPoint{1, 1});
  c.DrawFocusRect(Rect(0, 0, 6, 4));
  const std::map<std::uint32_t, char> legend = {{White, '.'}, {ColorToRGB(clBlack), '#'}};
  EXPECT_EQ(Picture(b, b.BoundsRect(), legend), Lines({
                                                    "........",
                                                    ".#.#.#..",
                                                    "......#.",
                                                    ".#......",
                                                    "..#.#.#.",
                                                    "........",
                                                }));
  c.DrawFocusRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(CountPixels(b, White), 8 * 6);

  // Clipped, it still inverts each visible pixel once and in the same
  // pattern as the unclipped frame.
  c.IntersectClipRect(Rect(0, 0, 3, 2));
  c.DrawFocusRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(Picture(b, b.BoundsRect(), legend), Lines({
                                                    "........",
                                                    ".#.#....",
                                                    "........",
                                                    "........",
                                                    "........",
                                                    "........",
                                                }));
}

std::vector<TPoint> Drawn(const TBitmap32& b, std::uint32_t ink) {
  std::vector<TPoint> points;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) == ink) {
        points.push_back(TPoint{x, y});
      }
    }
  }
  return points;
}

TEST(CanvasTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    TPoint From;
    TPoint To;
    std::vector<TPoint> Pixels;  // in row order
  };
  const Case cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{5, 2}, {1, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
      {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
      {{2, 3}, {2, 0}, {{2, 1}, {2, 2}, {2, 3}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
      {{4, 4}, {4, 4}, {}},
  };
  for (const Case& k : cases) {
    TBitmap32 b(8, 8, White);
    TCanvas c(b);
    c.MoveTo(k.From.X, k.From.Y);
    c.LineTo(k.To.X, k.To.Y);
    EXPECT_EQ(Drawn(b, ColorToRGB(clBlack)), k.Pixels)
        << k.From.X << "," << k.From.Y << " -> " << k.To.X << "," << k.To.Y;
    EXPECT_EQ(c.PenPos(), k.To);
  }
}

TEST(CanvasTest, SlopedLinesStepOnePixelPerMajorStepAndHugTheTrueLine) {
  // Every end point on a square around the start covers all octants.
  const TPoint start{12, 12};
  std::vector<TPoint> ends;
  for (int i = -9; i <= 9; ++i) {
    ends.push_back({start.X + i, start.Y - 9});
    ends.push_back({start.X + i, start.Y + 9});
    ends.push_back({start.X - 9, start.Y + i});
    ends.push_back({start.X + 9, start.Y + i});
  }
  for (const TPoint end : ends) {
    TBitmap32 b(25, 25, White);
    TCanvas c(b);
    c.MoveTo(start.X, start.Y);
    c.LineTo(end.X, end.Y);
    const int dx = end.X - start.X;
    const int dy = end.Y - start.Y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int n = std::max(std::abs(dx), std::abs(dy));
    const std::vector<TPoint> pixels = Drawn(b, ColorToRGB(clBlack));
    ASSERT_EQ(static_cast<int>(pixels.size()), n) << end.X << "," << end.Y;
    EXPECT_EQ(b.Pixel(start.X, start.Y), ColorToRGB(clBlack));
    EXPECT_EQ(b.Pixel(end.X, end.Y), White);
    std::map<int, int> perMajor;
    for (const TPoint p : pixels) {
      const double along = xMajor ? p.X - start.X : p.Y - start.Y;
      const double across = xMajor ? p.Y - start.Y : p.X - start.X;
      const double ideal =
          along * (xMajor ? static_cast<double>(dy) / dx : static_cast<double>(dx) / dy);
      EXPECT_LE(std::abs(across - ideal), 0.5 + 1e-9) << end.X << "," << end.Y;
      ++perMajor[xMajor ? p.X : p.Y];
    }
    EXPECT_EQ(static_cast<int>(perMajor.size()), n) << end.X << "," << end.Y;
  }
}

TEST(CanvasTest, ClippedLinesArePiecesOfTheUnclippedOnes) {
  // Deterministic pseudo-random lines that start and end well outside the
  // clip rectangle, in every direction.
  std::uint32_t seed = 12345;
  const auto next = [&](int lo, int hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
  };
  const TRect clip = Rect(10, 13, 50, 41);
  for (int i = 0; i < 300; ++i) {
    const int x0 = next(-60, 120), y0 = next(-60, 120), x1 = next(-60, 120), y1 = next(-60, 120);
    TBitmap32 whole(64, 64, White);
    TBitmap32 clipped(64, 64, White);
    TCanvas a(whole);
    TCanvas b(clipped);
    b.SetClipRect(clip);
    for (TCanvas* c : {&a, &b}) {
      c->MoveTo(x0, y0);
      c->LineTo(x1, y1);
    }
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::uint32_t expected = clip.Contains(x, y) ? whole.Pixel(x, y) : White;
        ASSERT_EQ(clipped.Pixel(x, y), expected)
            << "line " << x0 << "," << y0 << " -> " << x1 << "," << y1 << " at " << x << "," << y;
      }
    }
  }
}

TEST(CanvasTest, HugeLinesCostOnlyTheirVisiblePart) {
  TBitmap32 b(16, 16, White);
  TCanvas c(b);
  c.MoveTo(-1000000000, -1000000000);
  c.LineTo(1000000000, 1000000000);
  const std::vector<TPoint> pixels = Drawn(b, ColorToRGB(clBlack));
  ASSERT_EQ(pixels.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pixels[i], (TPoint{i, i}));
  }
}

// Text tests need a font; without one the canvas draws no text by design,
// which FontEngineTest covers.
// What writing `text` with `face`, its cell's top-left at (x, y), in the
// opaque colour `rgb` must make of `b` inside `clip`: each glyph in turn,
// each of its pixels the source over the destination by its coverage,
// every channel rounded to the nearest value. Worked out here pixel by
// pixel, apart from the canvas's way of doing it.
void ReferenceText(TBitmap32& b, TFontFace& face, int x, int y, const std::string& text,
                   std::uint32_t rgb, const TRect& clip) {
  const int baseline = y + face.Metrics().Ascent;
  int pen = x;
  const TGlyph* previous = nullptr;
  for (std::size_t pos = 0; pos < text.size();) {
    const TGlyph& g = face.Glyph(DecodeUtf8(text, pos));
    if (previous != nullptr) {
      pen += face.Kerning(*previous, g);
    }
    previous = &g;
    for (int j = 0; j < g.Height; ++j) {
      for (int i = 0; i < g.Width; ++i) {
        const int px = pen + g.Left + i;
        const int py = baseline - g.Top + j;
        if (!clip.Contains(px, py)) {
          continue;
        }
        const unsigned a = g.Coverage[static_cast<std::size_t>(j) * g.Width + i];
        std::uint32_t& d = b.Scanline(py)[px];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const unsigned src = (rgb >> shift) & 0xFF;
          const unsigned dst = (d >> shift) & 0xFF;
          out |= ((src * a + dst * (255 - a) + 127) / 255) << shift;
        }
        d = out;
      }
    }
    pen += g.Advance;
  }
}

// Whether two glyphs of `text` ink a common column: then one is drawn over
// the other.
bool GlyphsShareColumns(TFontFace& face, const std::string& text) {
  int pen = 0;
  int inkEnd = INT32_MIN;
  bool shared = false;
  const TGlyph* previous = nullptr;
  for (std::size_t pos = 0; pos < text.size();) {
    const TGlyph& g = face.Glyph(DecodeUtf8(text, pos));
    if (previous != nullptr) {
      pen += face.Kerning(*previous, g);
    }
    previous = &g;
    if (g.Width > 0) {
      shared = shared || pen + g.Left < inkEnd;
      inkEnd = std::max(inkEnd, pen + g.Left + g.Width);
    }
    pen += g.Advance;
  }
  return shared;
}

// A background of every value, alpha included, that blending could meet.
TBitmap32 Noise(int width, int height) {
  TBitmap32 b(width, height);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      b.Scanline(y)[x] = state;
    }
  }
  return b;
}

class CanvasTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TFontEngine::Default().Face("MS Sans Serif", -13, false, false).HasGlyphs()) {
      GTEST_SKIP() << "no font installed";
    }
  }

  static void UseFont(TCanvas& c) {
    c.Font().Name = "MS Sans Serif";
    c.Font().Height = -13;
    c.Font().Color = clRed;
  }
};

TEST_F(CanvasTextTest, TextOutInksOnlyInsideItsExtentInTheFontColour) {
  TBitmap32 b(160, 40, White);
  TCanvas c(b);
  UseFont(c);
  c.Brush().Style = TBrushStyle::Clear;
  const std::string text = "Hello, World";
  const TSize extent = c.TextExtent(text);
  c.TextOut(10, 8, text);
  const TRect ink = InkBounds(b, White);
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_EQ(IntersectRect(ink, Bounds(10, 8, extent.cx, extent.cy)), ink);
  // Full-coverage stems are exactly the font colour; partial coverage over
  // white blends toward it (red stays full, green and blue drop together).
  EXPECT_GT(CountPixels(b, Red), 10);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint32_t p = b.Pixel(x, y);
      EXPECT_EQ(p & 0xFFFF0000u, 0xFFFF0000u);
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
  }
}

TEST_F(CanvasTextTest, ExtentGrowsWithTheTextAndKeepsOneLineHeight) {
  TBitmap32 b(1, 1);
  TCanvas c(b);
  UseFont(c);
  const TSize none = c.TextExtent("");
  EXPECT_EQ(none.cx, 0);
  int previous = 0;
  for (const char* text : {"i", "ii", "iii", "iiiW", "iiiWW"}) {
    const TSize size = c.TextExtent(text);
    EXPECT_GT(size.cx, previous) << text;
    EXPECT_EQ(size.cy, none.cy) << text;
    previous = size.cx;
  }
  EXPECT_GT(c.TextWidth("W"), c.TextWidth("i"));
  EXPECT_GE(c.TextHeight("x"), 13);
  const int regular = c.TextWidth("Bold text");
  c.Font().Bold = true;
  EXPECT_GT(c.TextWidth("Bold text"), regular);
}

TEST_F(CanvasTextTest, OpaqueTextFillsItsCell) {
  TBitmap32 b(100, 30, White);
  TCanvas c(b);
  UseFont(c);
  c.Brush().Color = clYellow;
  c.TextOut(5, 4, "Opaque");
  const TSize extent = c.TextExtent("Opaque");
  EXPECT_EQ(InkBounds(b, White), Bounds(5, 4, extent.cx, extent.cy));
  EXPECT_EQ(b.Pixel(5, 4), ColorToRGB(clYellow));
  EXPECT_GT(CountPixels(b, Red), 0);
}

TEST_F(CanvasTextTest, TextRectAlignsLikeTextOutAtTheAlignedPointAndClips) {
  const std::string text = "Caption";
  const TRect r = Rect(7, 5, 107, 45);
  struct Case {
    TTextFlags Flags;
    int X;  // -1: centre, -2: right
    int Y;  // -1: centre, -2: bottom
  };
  const Case cases[] = {{tfLeft | tfTop, 0, 0},         {tfCenter | tfTop, -1, 0},
                        {tfRight | tfTop, -2, 0},       {tfLeft | tfVCenter, 0, -1},
                        {tfCenter | tfVCenter, -1, -1}, {tfRight | tfBottom, -2, -2}};
  for (const Case& k : cases) {
    TBitmap32 got(120, 50, White);
    TCanvas c(got);
    UseFont(c);
    c.Brush().Style = TBrushStyle::Clear;
    c.TextRect(r, text, k.Flags);
    const TSize e = c.TextExtent(text);
    const int x = k.X == 0 ? r.Left : k.X == -1 ? r.Left + (r.Width() - e.cx) / 2 : r.Right - e.cx;
    const int y = k.Y == 0 ? r.Top : k.Y == -1 ? r.Top + (r.Height() - e.cy) / 2 : r.Bottom - e.cy;
    TBitmap32 want(120, 50, White);
    TCanvas w(want);
    UseFont(w);
    w.Brush().Style = TBrushStyle::Clear;
    w.TextOut(x, y, text);
    EXPECT_EQ(got, want) << "flags " << k.Flags;
    const TRect ink = InkBounds(got, White);
    if (k.X == -2) {
      EXPECT_GE(ink.Right, r.Right - 3) << "flags " << k.Flags;
    }
    if (k.X == -1) {
      EXPECT_LE(std::abs((ink.Left + ink.Right) - (r.Left + r.Right)), 4) << "flags " << k.Flags;
    }
  }

  // Text wider than its rectangle stays inside it unless told otherwise.
  const TRect narrow = Rect(20, 10, 40, 30);
  for (const TTextFlags flags : {tfCenter | tfVCenter, tfCenter | tfVCenter | tfNoClip}) {
    TBitmap32 b(120, 50, White);
    TCanvas c(b);
    UseFont(c);
    c.Brush().Color = clWhite;
    c.TextRect(narrow, "A much longer caption", flags);
    const TRect ink = InkBounds(b, White);
    ASSERT_FALSE(ink.IsEmpty());
    if ((flags & tfNoClip) != 0) {
      EXPECT_LT(ink.Left, narrow.Left);
      EXPECT_GT(ink.Right, narrow.Right);
    } else {
      EXPECT_EQ(IntersectRect(ink, narrow), ink);
    }
  }
}

TEST_F(CanvasTextTest, DisabledTextIsEmbossedInTheBevelColours) {
  const std::uint32_t face = ColorToRGB(clBtnFace);
  TBitmap32 b(100, 30, face);
  TCanvas c(b);
  UseFont(c);
  c.Brush().Color = clBtnFace;
  c.TextRect(b.BoundsRect(), "Disabled", tfCenter | tfVCenter | tfDisabled);
  EXPECT_GT(CountPixels(b, ColorToRGB(clBtnHighlight)), 0);
  EXPECT_GT(CountPixels(b, ColorToRGB(clBtnShadow)), 0);
  EXPECT_EQ(CountPixels(b, Red), 0);
  // The highlight copy is offset down and right, so it shows below the
  // shadow's lowest ink.
  int lowestShadow = 0;
  int lowestHighlight = 0;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) == ColorToRGB(clBtnShadow)) {
        lowestShadow = y;
      }
      if (b.Pixel(x, y) == ColorToRGB(clBtnHighlight)) {
        lowestHighlight = y;
      }
    }
  }
  EXPECT_EQ(lowestHighlight, lowestShadow + 1);
}

// Glyphs over a background of any colours, with no overlap, over each
// other (italic, kerned pairs, a slash into its neighbours), and cut by
// the bitmap's edges: every pixel is the exactly rounded blend.
TEST_F(CanvasTextTest, GlyphsBlendExactlyOverAnyBackground) {
  const std::string texts[] = {"0123456789", "AVAWTo fj//", "Wolf"};
  for (const bool italic : {false, true}) {
    TFontFace& face = TFontEngine::Default().Face("MS Sans Serif", -13, false, italic);
    for (const std::string& text : texts) {
      for (const TPoint at : {TPoint{3, 5}, TPoint{-4, -6}, TPoint{150, 30}}) {
        TBitmap32 got = Noise(180, 40);
        TBitmap32 want = got;
        TCanvas c(got);
        UseFont(c);
        c.Font().Italic = italic;
        c.Brush().Style = TBrushStyle::Clear;
        c.TextOut(at.X, at.Y, text);
        ReferenceText(want, face, at.X, at.Y, text, Red, want.BoundsRect());
        EXPECT_EQ(got, want) << text << (italic ? " italic" : "") << " at " << at.X;
      }
    }
  }
}

// TextRect fills its rectangle and then writes on a background it knows;
// the pixels are the same as blending over that fill, for text whose
// glyphs overlap and text whose glyphs do not, for embossed text (whose
// second copy lies over the first), and where the rectangle cuts glyphs.
TEST_F(CanvasTextTest, TextOverItsOwnFillIsTheBlendOverThatFill) {
  const std::string texts[] = {"0123456789", "AVAWTo fj//"};
  TFontFace& italic = TFontEngine::Default().Face("MS Sans Serif", -13, false, true);
  bool overlapMet = false;
  for (const std::string& text : texts) {
    overlapMet = overlapMet || GlyphsShareColumns(italic, text);
  }
  EXPECT_TRUE(overlapMet) << "no text of the test draws one glyph over another";
  for (const bool isItalic : {false, true}) {
    TFontFace& face = TFontEngine::Default().Face("MS Sans Serif", -13, false, isItalic);
    for (const std::string& text : texts) {
      for (const TTextFlags flags : {TTextFlags{tfLeft}, TTextFlags{tfLeft | tfDisabled}}) {
        for (const TRect& r : {Rect(2, 3, 170, 35), Rect(6, 7, 40, 14)}) {
          TBitmap32 got = Noise(180, 40);
          TBitmap32 want = got;
          TCanvas c(got);
          UseFont(c);
          c.Font().Italic = isItalic;
          c.Brush().Color = clYellow;
          c.TextRect(r, text, flags);
          want.FillRect(r, ColorToRGB(clYellow));
          if ((flags & tfDisabled) != 0) {
            ReferenceText(want, face, r.Left + 1, r.Top + 1, text, ColorToRGB(clBtnHighlight), r);
            ReferenceText(want, face, r.Left, r.Top, text, ColorToRGB(clBtnShadow), r);
          } else {
            ReferenceText(want, face, r.Left, r.Top, text, Red, r);
          }
          EXPECT_EQ(got, want) << text << (isItalic ? " italic" : "") << " flags " << flags
                               << " width " << r.Width();
        }
      }
    }
  }
}

TEST_F(CanvasTextTest, UnderlineAndStrikeOutRunTheWholeExtent) {
  for (const bool underline : {true, false}) {
    TBitmap32 b(100, 30, White);
    TCanvas c(b);
    UseFont(c);
    c.Font().Underline = underline;
    c.Font().StrikeOut = !underline;
    c.Brush().Style = TBrushStyle::Clear;
    c.TextOut(4, 3, "a b");
    const int width = c.TextWidth("a b");
    // Some row is solid font colour from the first to the last pixel of the
    // extent (the space in the middle has no ink of its own).
    bool found = false;
    for (int y = 0; y < b.Height() && !found; ++y) {
      bool solid = true;
      for (int x = 4; x < 4 + width; ++x) {
        solid = solid && b.Pixel(x, y) == Red;
      }
      found = solid && b.Pixel(3, y) == White && b.Pixel(4 + width, y) == White;
    }
    EXPECT_TRUE(found) << (underline ? "underline" : "strike-out");
  }
}

// The accelerator's underline runs under its character: from the width of
// the text before it to the width through it, as the face measures them
// on their own, whatever bytes the text holds around it.
TEST_F(CanvasTextTest, AcceleratorUnderlineSpansItsCharacterAsTheFaceMeasuresIt) {
  struct TCase {
    const char* Text;
    std::size_t Accel;
  };
  const TCase cases[] = {
      {"Label", 0},          // the first character
      {"Open file", 5},      // one inside
      {"Exit", 3},           // the last
      {"AVAWAT", 2},         // between kerned pairs
      {"\xC3\xA9tat", 2},    // after a two-byte character
      {"A\xE2\x82\xAC", 1},  // a three-byte character itself
      {"\xC3"
       "AB",
       1},  // after a broken sequence
      {"\xE2\x82\xAC"
       "B",
       1},  // inside a character's bytes
  };
  for (const TCase& k : cases) {
    const std::string text = k.Text;
    TBitmap32 plain(200, 30, White), marked(200, 30, White);
    for (TBitmap32* b : {&plain, &marked}) {
      TCanvas c(*b);
      UseFont(c);
      c.Brush().Color = clWhite;
      if (b == &plain)
        c.TextRect(Rect(10, 5, 190, 25), text, tfLeft | tfVCenter);
      else
        c.TextRectAccel(Rect(10, 5, 190, 25), text, tfLeft | tfVCenter, k.Accel);
    }
    TBitmap32 measure(1, 1);
    TCanvas m(measure);
    UseFont(m);
    std::size_t end = k.Accel + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
    const int left = 10 + m.TextWidth(text.substr(0, k.Accel));
    const int right = 10 + m.TextWidth(text.substr(0, end));
    int first = INT32_MAX, last = INT32_MIN;
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) {
        if (plain.Pixel(x, y) != marked.Pixel(x, y)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    // A span the measures leave empty (a cut character measured as the
    // replacement box) draws nothing.
    if (right <= left) {
      EXPECT_EQ(first, INT32_MAX) << k.Text;
      continue;
    }
    EXPECT_EQ(first, left) << k.Text;
    EXPECT_EQ(last, right - 1) << k.Text;
  }
}

// Text placed at the left is laid out only as far as the clip reaches; what
// shows must be what the whole text laid out shows: with the clip at the
// text's start or far into it, embossed or not, underlined by the font or
// at an accelerator inside or past the clip.
TEST_F(CanvasTextTest, LeftPlacedTextCutAtTheClipShowsWhatTheWholeTextShows) {
  std::string text;
  while (text.size() < 100000)
    text += "Wavy jolt AVA fix ";
  struct TCase {
    const char* Name;
    int Scroll;  // how far left of the bitmap the text starts
    TTextFlags Flags;
    bool Underline;
    std::size_t Accel;
  };
  const TCase cases[] = {
      {"at the start", 0, tfLeft, false, std::string::npos},
      {"far in", 700, tfLeft | tfVCenter, false, std::string::npos},
      {"embossed, far in", 700, tfLeft | tfDisabled, false, std::string::npos},
      {"underlined, far in", 700, tfLeft, true, std::string::npos},
      {"accelerator in the clip", 700, tfLeft, false, 130},
      {"accelerator past the clip", 0, tfLeft, false, 5000},
      {"not clipped to the rectangle", 700, tfLeft | tfNoClip, false, 130},
  };
  TBitmap32 measure(1, 1);
  TCanvas m(measure);
  UseFont(m);
  // The text's own width: centred in a rectangle of it, the text starts
  // at the rectangle's left as the left-placed one does, and is laid out
  // whole, as a centred text is placed by its width.
  const TRect r = Rect(0, 2, m.TextWidth(text), 22);
  for (const TCase& k : cases) {
    TBitmap32 whole(120, 24, White), cut(120, 24, White);
    for (TBitmap32* b : {&whole, &cut}) {
      TCanvas c(*b);
      UseFont(c);
      c.Font().Underline = k.Underline;
      c.Brush().Color = clWhite;
      c.MoveOrigin(-k.Scroll, 0);
      c.TextRectAccel(r, text, b == &whole ? (k.Flags & ~tfLeft) | tfCenter : k.Flags, k.Accel);
    }
    int wrong = 0;
    for (int y = 0; y < cut.Height(); ++y)
      for (int x = 0; x < cut.Width(); ++x)
        wrong += cut.Pixel(x, y) != whole.Pixel(x, y);
    EXPECT_EQ(wrong, 0) << k.Name;
  }
}

}  // namespace
}  // namespace cl
