#include "graphics/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cl {

namespace {

bool Visible(std::uint32_t rgb) {
  return (rgb >> 24) != 0;
}

// Source over destination with `a` (0..255) as the source's coverage; the
// source is opaque. Two channels share one 32-bit word, each in 16 bits, and
// (t + (t >> 8)) >> 8 with t = x + 128 is x / 255 rounded, exactly.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((src >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return ag | rb;
}

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The common part of two rectangles, left as it comes out when empty: the
// fills only ask whether it is, and this runs several times for each control
// painted.
TRect Meet(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// Puts the opaque colour `rgb` over the `count` pixels from `dst` on, pixel i
// with the coverage cov[i]: the same as Blend for each of them. Blend gives
// the destination itself for coverage 0 and the source for 255, so the four
// pixels a step takes need no test of their own; steps with no coverage or
// full coverage only skip the arithmetic.
void BlendSpan(std::uint32_t* dst, const std::uint8_t* cov, int count, std::uint32_t rgb) {
  int i = 0;
#if defined(__SSE2__)
  // Each channel in a 16-bit lane, two pixels to a register, with the same
  // arithmetic as Blend's: no lane can carry into the next, as the largest
  // sum, 255 * 255 + 128 + 254, is below 65536.
  const __m128i zero = _mm_setzero_si128();
  const __m128i solid = _mm_set1_epi32(static_cast<int>(rgb));
  const __m128i src = _mm_unpacklo_epi8(solid, zero);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i half = _mm_set1_epi16(128);
  const auto mix = [&](__m128i d, __m128i a) {
    const __m128i t = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, cov + i, sizeof four);
    if (four == 0) {
      continue;
    }
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    if (four == 0xFFFFFFFFu) {
      _mm_storeu_si128(p, solid);
      continue;
    }
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);  // each coverage byte four times, pixel by pixel
    const __m128i d = _mm_loadu_si128(p);
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < count; ++i) {
    if (cov[i] == 255) {
      dst[i] = rgb;
    } else if (cov[i] != 0) {
      dst[i] = Blend(dst[i], rgb, cov[i]);
    }
  }
}

// Sets the `count` pixels from `row` on to `rgb`. The edges of small
// controls are a dozen pixels or so: four a store, the last store
// overlapping the one before it (it writes the same value again), and no
// call out.
inline void FillRow(std::uint32_t* row, int count, std::uint32_t rgb) {
#if defined(__SSE2__)
  if (count >= 4) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(rgb));
    for (int x = 0; x < count - 4; x += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + count - 4), four);
    return;
  }
#endif
  for (int x = 0; x < count; ++x)
    row[x] = rgb;
}

// One ring of a 3D frame whose top-left pixel is `row`, `w` by `h` pixels
// (both at least two), rows `stride` pixels apart, all inside the bitmap.
// Everything it reads is a value of its own: a store to the pixels could
// otherwise alias a rectangle passed by reference (int and uint32_t may
// alias), and the compiler would load its sides again after every row.
inline void RingInside(std::uint32_t* row, std::size_t stride, int w, int h, std::uint32_t light,
                       std::uint32_t dark) {
  // The top edge up to the top-right corner, which is dark.
  FillRow(row, w, light);
  row[w - 1] = dark;
  row += stride;
  for (int y = h - 2; y > 0; --y, row += stride) {
    row[0] = light;
    row[w - 1] = dark;
  }
  // The bottom edge, dark from the bottom-left corner on.
  FillRow(row, w, dark);
}

}  // namespace

TCanvas::TCanvas(TBitmap32& bitmap, TFontEngine& fonts)
    : FBitmap(&bitmap), FFonts(&fonts), FClip(bitmap.BoundsRect()) {}

TRect TCanvas::ClipRect() const {
  return OffsetRect(Clip(), -FOrigin.X, -FOrigin.Y);
}

void TCanvas::SetClipRect(const TRect& r) {
  const TRect c = Meet(ToDeviceUnclipped(r), FBitmap->BoundsRect());
  FClip = c.IsEmpty() ? TRect{} : c;
}

void TCanvas::IntersectClipRect(const TRect& r) {
  FClip = ToDevice(r);
}

void TCanvas::ResetClip() {
  FClip = FBitmap->BoundsRect();
}

TRect TCanvas::ToDevice(const TRect& r) const {
  const TRect c = Meet(ToDeviceUnclipped(r), Clip());
  return c.IsEmpty() ? TRect{} : c;
}

void TCanvas::FillDevice(const TRect& d, std::uint32_t rgb) {
  if (d.IsEmpty() || !Visible(rgb)) {
    return;
  }
  const int w = d.Width();
  const std::size_t stride = static_cast<std::size_t>(FBitmap->Stride()) / sizeof(std::uint32_t);
  std::uint32_t* row = FBitmap->Scanline(d.Top) + d.Left;
  std::uint32_t* const end = row + static_cast<std::size_t>(d.Height()) * stride;
  // Bevels and frames are mostly one-pixel columns and short rows; calling
  // out for each of their rows would cost more than the stores.
  if (w == 1) {
    for (; row != end; row += stride) {
      *row = rgb;
    }
  } else if (w <= 16) {
#if defined(__SSE2__)
    // Four pixels a store; the last store of a row may overlap the one
    // before it, which writes the same value again.
    if (w >= 4) {
      const __m128i four = _mm_set1_epi32(static_cast<int>(rgb));
      for (; row != end; row += stride) {
        for (int x = 0; x < w - 4; x += 4) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + w - 4), four);
      }
      return;
    }
#endif
    for (; row != end; row += stride) {
      for (int x = 0; x < w; ++x) {
        row[x] = rgb;
      }
    }
  } else {
    for (; row != end; row += stride) {
      FillPixels(row, static_cast<std::size_t>(w), rgb);
    }
  }
}

std::uint32_t TCanvas::Pixel(int x, int y) const {
  return FBitmap->Pixel(ClampToInt(std::int64_t{x} + FOrigin.X),
                        ClampToInt(std::int64_t{y} + FOrigin.Y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  FillColor(Bounds(x, y, 1, 1), ColorToRGB(color));
}

void TCanvas::FillRect(const TRect& r) {
  if (FBrush.Style == TBrushStyle::Solid) {
    FillColor(r, ColorToRGB(FBrush.Color));
  }
}

void TCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty() || FBrush.Style != TBrushStyle::Solid) {
    return;
  }
  const std::uint32_t rgb = ColorToRGB(FBrush.Color);
  FillColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), rgb);
  FillColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), rgb);
  FillColor(Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), rgb);
  FillColor(Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), rgb);
}

void TCanvas::Rectangle(const TRect& r) {
  if (r.IsEmpty()) {
    return;
  }
  FillRect(InflateRect(r, -1, -1));
  if (FPen.Style == TPenStyle::Solid) {
    const std::uint32_t rgb = ColorToRGB(FPen.Color);
    FillColor(Rect(r.Left, r.Top, r.Right, r.Top + 1), rgb);
    FillColor(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), rgb);
    FillColor(Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), rgb);
    FillColor(Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), rgb);
  } else {
    FillRect(r);
  }
}

void TCanvas::LineTo(int x, int y) {
  if (FPen.Style == TPenStyle::Solid) {
    DeviceLine(std::int64_t{FPenPos.X} + FOrigin.X, std::int64_t{FPenPos.Y} + FOrigin.Y,
               std::int64_t{x} + FOrigin.X, std::int64_t{y} + FOrigin.Y, ColorToRGB(FPen.Color));
  }
  FPenPos = TPoint{x, y};
}

void TCanvas::DeviceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                         std::uint32_t rgb) {
  const TRect clip = Clip();
  if (!Visible(rgb) || clip.IsEmpty()) {
    return;
  }
  const std::int64_t dx = x1 - x0;
  const std::int64_t dy = y1 - y0;
  if (dx == 0 && dy == 0) {
    return;
  }
  // Horizontal and vertical lines are most of what controls draw; they are
  // clipped as rectangles and filled as rows.
  const auto span = [](std::int64_t from, std::int64_t to) {
    // The half-open run of pixels from `from` towards `to`, `to` excluded.
    return from < to ? std::pair{from, to} : std::pair{to + 1, from + 1};
  };
  const auto clampRect = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return IntersectRect(TRect{ClampToInt(l), ClampToInt(t), ClampToInt(r), ClampToInt(b)}, clip);
  };
  if (dy == 0) {
    const auto [from, to] = span(x0, x1);
    FillDevice(clampRect(from, y0, to, y0 + 1), rgb);
    return;
  }
  if (dx == 0) {
    const auto [from, to] = span(y0, y1);
    FillDevice(clampRect(x0, from, x0 + 1, to), rgb);
    return;
  }
  // General case: step along the major axis; the minor coordinate of step i
  // is the nearest pixel to the true line (halves round away from the
  // start), which is what an incremental Bresenham produces. Computing it
  // directly lets the loop start where the line enters the clip rectangle,
  // so a line that is mostly off-screen costs only its visible part.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t m = xMajor ? std::llabs(dy) : std::llabs(dx);
  const std::int64_t majorStart = xMajor ? x0 : y0;
  const std::int64_t minorStart = xMajor ? y0 : x0;
  const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int minorStep = (xMajor ? dy : dx) > 0 ? 1 : -1;
  const std::int64_t lo = xMajor ? clip.Left : clip.Top;
  const std::int64_t hi = xMajor ? clip.Right : clip.Bottom;  // exclusive
  std::int64_t first = 0;
  std::int64_t last = n - 1;
  if (majorStep > 0) {
    first = std::max(first, lo - majorStart);
    last = std::min(last, hi - 1 - majorStart);
  } else {
    first = std::max(first, majorStart - (hi - 1));
    last = std::min(last, majorStart - lo);
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = majorStart + i * majorStep;
    const std::int64_t minor = minorStart + minorStep * ((2 * i * m + n) / (2 * n));
    const std::int64_t px = xMajor ? major : minor;
    const std::int64_t py = xMajor ? minor : major;
    if (px >= clip.Left && px < clip.Right && py >= clip.Top && py < clip.Bottom) {
      FBitmap->Scanline(static_cast<int>(py))[px] = rgb;
    }
  }
}

void TCanvas::Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width) {
  const std::uint32_t light = ColorToRGB(topLeft);
  const std::uint32_t dark = ColorToRGB(bottomRight);
  // The clip is taken once for all rings, and each edge is moved to the
  // bitmap as a whole ring is: an edge's ends lie one pixel inside the
  // ring's, which is the same in bitmap coordinates wherever the ring
  // reaches into the bitmap (and the clip drops the rest).
  const TRect clip = Clip();
  if (width <= 0 || rect.IsEmpty()) {
    return;
  }
  // All rings wholly inside the clip (a control inside the area painted,
  // the common case), each at least two pixels each way: they are written
  // straight, with no clip of each edge and no move of each ring. Inside
  // the clip the device rectangle is the canvas one moved without
  // saturation, so shrinking it by all rings at once is what shrinking
  // it ring by ring gives. The sums are taken in 64 bits, so that a
  // rectangle far outside the int range fails the test rather than wraps.
  const std::int64_t left = std::int64_t{rect.Left} + FOrigin.X;
  const std::int64_t top = std::int64_t{rect.Top} + FOrigin.Y;
  const std::int64_t right = std::int64_t{rect.Right} + FOrigin.X;
  const std::int64_t bottom = std::int64_t{rect.Bottom} + FOrigin.Y;
  if (left >= clip.Left && top >= clip.Top && right <= clip.Right && bottom <= clip.Bottom &&
      width <= (right - left) / 2 && width <= (bottom - top) / 2 && Visible(light) &&
      Visible(dark)) {
    const std::size_t stride = static_cast<std::size_t>(FBitmap->Stride()) / sizeof(std::uint32_t);
    std::uint32_t* corner =
        FBitmap->Scanline(static_cast<int>(top)) + static_cast<std::size_t>(left);
    const int w = static_cast<int>(right - left);
    const int h = static_cast<int>(bottom - top);
    for (int ring = 0; ring < width; ++ring) {
      RingInside(corner + ring * (stride + 1), stride, w - 2 * ring, h - 2 * ring, light, dark);
    }
    rect = TRect{rect.Left + width, rect.Top + width, rect.Right - width, rect.Bottom - width};
    return;
  }
  for (int ring = 0; ring < width && !rect.IsEmpty(); ++ring) {
    const TRect r = ToDeviceUnclipped(rect);
    // Every edge lies inside the ring; a ring the clip misses (or one that
    // the int range squeezed to nothing) has nothing to draw.
    if (Meet(r, clip).IsEmpty()) {
      rect = InflateRect(rect, -1, -1);
      continue;
    }
    FillDevice(Meet(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), clip), light);
    FillDevice(Meet(Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), clip), light);
    FillDevice(Meet(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), clip), dark);
    FillDevice(Meet(Rect(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom), clip), dark);
    rect = InflateRect(rect, -1, -1);
  }
}

void TCanvas::DrawFocusRect(const TRect& r, int width) {
  // Each ring starts its dots at its own top-left, which lies on the same
  // diagonal as the outer one's, so the rings' dots form a checkered band.
  if (width > 1) {
    TRect ring = r;
    for (int i = 0; i < width && !ring.IsEmpty(); ++i) {
      DrawFocusRect(ring, 1);
      ring = InflateRect(ring, -1, -1);
    }
    return;
  }
  const TRect clip = Clip();
  if (r.IsEmpty()) {
    return;
  }
  const auto invert = [&](int x, int y) {
    if (((x - r.Left) + (y - r.Top)) % 2 != 0) {
      return;
    }
    const std::int64_t dx = std::int64_t{x} + FOrigin.X;
    const std::int64_t dy = std::int64_t{y} + FOrigin.Y;
    if (dx >= clip.Left && dx < clip.Right && dy >= clip.Top && dy < clip.Bottom) {
      std::uint32_t& p = FBitmap->Scanline(static_cast<int>(dy))[dx];
      p ^= 0x00FFFFFFu;
    }
  };
  // Each border pixel is visited once, so corners are not inverted twice.
  // Only the part inside the clip rectangle is walked.
  const TRect visible = IntersectRect(r, ClipRect());
  if (visible.IsEmpty()) {
    return;
  }
  const auto row = [&](int y) {
    if (y >= visible.Top && y < visible.Bottom) {
      for (int x = visible.Left; x < visible.Right; ++x) {
        invert(x, y);
      }
    }
  };
  const auto column = [&](int x) {
    if (x >= visible.Left && x < visible.Right) {
      for (int y = std::max(visible.Top, r.Top + 1); y < std::min(visible.Bottom, r.Bottom - 1);
           ++y) {
        invert(x, y);
      }
    }
  };
  row(r.Top);
  if (r.Bottom - 1 > r.Top) {
    row(r.Bottom - 1);
  }
  column(r.Left);
  if (r.Right - 1 > r.Left) {
    column(r.Right - 1);
  }
}

TFontFace& TCanvas::CurrentFace() {
  if (FFace == nullptr || FFaceHeight != FFont.Height || FFaceBold != FFont.Bold ||
      FFaceItalic != FFont.Italic || FFaceName != FFont.Name) {
    FFace = &FFonts->Face(FFont.Name, FFont.Height, FFont.Bold, FFont.Italic);
    FFaceName = FFont.Name;
    FFaceHeight = FFont.Height;
    FFaceBold = FFont.Bold;
    FFaceItalic = FFont.Italic;
  }
  return *FFace;
}

TSize TCanvas::TextExtent(std::string_view text) {
  return CurrentFace().TextExtent(text);
}

int TCanvas::LayOut(TFontFace& face, std::string_view text, std::int64_t stop) {
  FLine = &face.Shaper().Shape(face, text, stop);
  // TFontFace::TextExtent gives the same width in an int.
  return static_cast<int>(static_cast<std::uint32_t>(FLine->Width));
}

bool TCanvas::ClusterSpan(std::size_t start, std::int64_t& left, std::int64_t& right) const {
  const std::vector<TShapedGlyph>& glyphs = FLine->Glyphs;
  bool found = false;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].Cluster != start) {
      continue;
    }
    const std::int64_t end = glyphs[i].Pen + glyphs[i].Advance;
    if (!found) {
      left = i == 0 ? 0 : glyphs[i - 1].Pen + glyphs[i - 1].Advance;
      right = end;
      found = true;
    } else {
      right = std::max(right, end);
    }
  }
  return found;
}

const TCanvas::TBlendTable& TCanvas::BlendTable(std::uint32_t background, std::uint32_t rgb) {
  constexpr std::size_t Tables = 4;
  for (const TBlendTable& table : FBlendTables) {
    if (table.Color == rgb && table.Background == background) {
      return table;
    }
  }
  if (FBlendTables.size() < Tables) {
    FBlendTables.reserve(Tables);
    FBlendTables.emplace_back();
    FNextBlendTable = FBlendTables.size() - 1;
  }
  TBlendTable& table = FBlendTables[FNextBlendTable];
  FNextBlendTable = (FNextBlendTable + 1) % Tables;
  table.Background = background;
  table.Color = rgb;
  for (std::uint32_t a = 0; a < table.Pixel.size(); ++a) {
    table.Pixel[a] = Blend(background, rgb, a);
  }
  return table;
}

void TCanvas::DrawRun(TFontFace& face, int x, int y, std::uint32_t rgb, std::uint32_t background) {
  const TRect clip = Clip();
  if (!Visible(rgb) || clip.IsEmpty() || FLine == nullptr || FLine->Glyphs.empty()) {
    return;
  }
  // Without a font there is nothing to draw, not even an underline: a line
  // with no letters on it would only look like a rendering fault.
  if (!face.HasGlyphs()) {
    return;
  }
  const TFontMetrics& metrics = face.Metrics();
  const std::int64_t baseline = std::int64_t{y} + FOrigin.Y + metrics.Ascent;
  const std::int64_t startX = std::int64_t{x} + FOrigin.X;
  // Over a background of one colour, with no glyph over another, every pixel
  // a glyph touches still has the background colour: blending it is looking
  // its coverage up, with no test of the coverage and no arithmetic.
  const std::uint32_t* table =
      background != 0 && FLine->Apart ? BlendTable(background, rgb).Pixel.data() : nullptr;
  for (const TShapedGlyph& placed : FLine->Glyphs) {
    const TGlyph& g = *placed.Glyph;
    const std::int64_t gx = startX + placed.Pen + placed.X + g.Left;
    const std::int64_t gy = baseline - g.Top - placed.Rise;
    if (g.Width == 0 || gx >= clip.Right || gy >= clip.Bottom || gx + g.Width <= clip.Left ||
        gy + g.Height <= clip.Top) {
      continue;
    }
    const int x0 = static_cast<int>(std::max<std::int64_t>(gx, clip.Left));
    const int x1 = static_cast<int>(std::min<std::int64_t>(gx + g.Width, clip.Right));
    const int y0 = static_cast<int>(std::max<std::int64_t>(gy, clip.Top));
    const int y1 = static_cast<int>(std::min<std::int64_t>(gy + g.Height, clip.Bottom));
    const std::uint8_t* cov = g.Coverage.data() + (y0 - gy) * g.Width + (x0 - gx);
    const int n = x1 - x0;
    if (table != nullptr) {
      // The row step and the glyph's width are values of their own: a
      // store to the pixels may alias the ints they are read from, and the
      // compiler would load them again after every row.
      const std::size_t stride =
          static_cast<std::size_t>(FBitmap->Stride()) / sizeof(std::uint32_t);
      const int coverageStep = g.Width;
      std::uint32_t* dst = FBitmap->Scanline(y0) + x0;
      for (int rows = y1 - y0; rows > 0; --rows, cov += coverageStep, dst += stride) {
        // Two pixels a step: the rows of a glyph are a few pixels long, and
        // the loop's own count costs as much as a look-up. Four a step,
        // with the tails of two and one it then needs, costs more.
        int i = 0;
        for (; i + 2 <= n; i += 2) {
          dst[i] = table[cov[i]];
          dst[i + 1] = table[cov[i + 1]];
        }
        if (i < n) {
          dst[i] = table[cov[i]];
        }
      }
      continue;
    }
    for (int py = y0; py < y1; ++py, cov += g.Width) {
      BlendSpan(FBitmap->Scanline(py) + x0, cov, n, rgb);
    }
  }
  const std::int64_t pen = startX + FLine->Width;
  const auto decoration = [&](std::int64_t top) {
    FillDevice(IntersectRect(TRect{ClampToInt(startX), ClampToInt(top), ClampToInt(pen),
                                   ClampToInt(top + metrics.UnderlineThickness)},
                             clip),
               rgb);
  };
  if (FFont.Underline) {
    decoration(baseline + metrics.UnderlinePosition);
  }
  if (FFont.StrikeOut) {
    decoration(baseline - metrics.StrikeOutPosition);
  }
}

void TCanvas::DrawText(int x, int y, std::string_view text, std::uint32_t rgb) {
  if (!Visible(rgb) || text.empty()) {
    return;
  }
  TFontFace& face = CurrentFace();
  LayOut(face, text);
  DrawRun(face, x, y, rgb);
}

void TCanvas::DrawShaped(int x, int y, const TShapedLine& line) {
  const std::uint32_t rgb = ColorToRGB(FFont.Color);
  if (!Visible(rgb) || line.Glyphs.empty()) {
    return;
  }
  FLine = &line;
  DrawRun(CurrentFace(), x, y, rgb);
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (FBrush.Style == TBrushStyle::Solid) {
    const TSize extent = TextExtent(text);
    FillRect(Bounds(x, y, extent.cx, extent.cy));
  }
  DrawText(x, y, text, ColorToRGB(FFont.Color));
}

std::int64_t TCanvas::LayOutStop(const TRect& r, TTextFlags flags, TFontFace& face) const {
  // Centred or right-aligned text is placed by its width, and so laid out
  // whole.
  if ((flags & (tfCenter | tfRight)) != 0) {
    return INT64_MAX;
  }
  // No glyph reaches further left of its pen than a line is high, and an
  // embossed copy lies one pixel to the right.
  return std::int64_t{ClipRect().Right} - r.Left + 1 + face.Metrics().LineHeight;
}

void TCanvas::TextRect(const TRect& r, std::string_view text, TTextFlags flags) {
  const TCanvasState saved = SaveState();
  if ((flags & tfNoClip) == 0) {
    IntersectClipRect(r);
  }
  FillRect(r);
  // The text is laid out once, for its extent and for drawing it.
  TFontFace& face = CurrentFace();
  const TSize extent{LayOut(face, text, LayOutStop(r, flags, face)), face.Metrics().LineHeight};
  int x = r.Left;
  if ((flags & tfCenter) != 0) {
    x = r.Left + (r.Width() - extent.cx) / 2;
  } else if ((flags & tfRight) != 0) {
    x = r.Right - extent.cx;
  }
  int y = r.Top;
  if ((flags & tfVCenter) != 0) {
    y = r.Top + (r.Height() - extent.cy) / 2;
  } else if ((flags & tfBottom) != 0) {
    y = r.Bottom - extent.cy;
  }
  // Clipped to `r` and filled, the clip rectangle has the brush colour all
  // over until the first text is drawn.
  const std::uint32_t background =
      (flags & tfNoClip) == 0 && FBrush.Style == TBrushStyle::Solid ? ColorToRGB(FBrush.Color) : 0;
  if ((flags & tfDisabled) != 0) {
    DrawRun(face, x + 1, y + 1, ColorToRGB(clBtnHighlight), background);
    DrawRun(face, x, y, ColorToRGB(clBtnShadow));
  } else {
    DrawRun(face, x, y, ColorToRGB(FFont.Color), background);
  }
  RestoreState(saved);
}

void TCanvas::TextRectAccel(const TRect& r, std::string_view text, TTextFlags flags,
                            std::size_t accel) {
  TextRect(r, text, flags);
  if (accel >= text.size()) {
    return;
  }
  TFontFace& face = CurrentFace();
  if (!face.HasGlyphs()) {
    return;
  }
  const TCanvasState saved = SaveState();
  if ((flags & tfNoClip) == 0) {
    IntersectClipRect(r);
  }
  // Placed as TextRect placed the text, from the layout it left in FLine.
  const TFontMetrics& metrics = face.Metrics();
  const int width = static_cast<int>(static_cast<std::uint32_t>(FLine->Width));
  int x = r.Left;
  if ((flags & tfCenter) != 0) {
    x = r.Left + (r.Width() - width) / 2;
  } else if ((flags & tfRight) != 0) {
    x = r.Right - width;
  }
  int y = r.Top;
  if ((flags & tfVCenter) != 0) {
    y = r.Top + (r.Height() - metrics.LineHeight) / 2;
  } else if ((flags & tfBottom) != 0) {
    y = r.Bottom - metrics.LineHeight;
  }
  // Under the glyphs of the cluster that starts at `accel`, from the
  // layout TextRect made. A mark inside a cluster, or inside a
  // character's bytes, is underlined from the width of the text before it
  // to the width through its character, each measured on its own.
  std::int64_t spanLeft = 0;
  std::int64_t spanRight = 0;
  int before = 0;
  int through = 0;
  if (ClusterSpan(accel, spanLeft, spanRight)) {
    before = static_cast<int>(static_cast<std::uint32_t>(spanLeft));
    through = static_cast<int>(static_cast<std::uint32_t>(spanRight));
  } else if (FLine->Whole || (!FLine->Glyphs.empty() && accel < FLine->Glyphs.back().Cluster)) {
    std::size_t end = accel + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    before = face.TextExtent(text.substr(0, accel)).cx;
    through = face.TextExtent(text.substr(0, end)).cx;
  } else {
    // Laid out as far as the text was: a character past that point is
    // past the clip, and so is the underline that ends there.
    RestoreState(saved);
    return;
  }
  const int left = x + before;
  const int right = x + through;
  const int top = y + metrics.Ascent + metrics.UnderlinePosition;
  const TRect line{left, top, right, top + metrics.UnderlineThickness};
  if ((flags & tfDisabled) != 0) {
    FillColor(OffsetRect(line, 1, 1), ColorToRGB(clBtnHighlight));
    FillColor(line, ColorToRGB(clBtnShadow));
  } else {
    FillColor(line, ColorToRGB(FFont.Color));
  }
  RestoreState(saved);
}

}  // namespace cl
