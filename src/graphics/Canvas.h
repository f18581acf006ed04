// The drawing surface every control paints on.
//
// A TCanvas draws into a TBitmap32 it does not own. It keeps an origin (where
// the canvas's (0, 0) lies in the bitmap) and a clip rectangle, so that a
// control paints in its own coordinates and its parent limits it to its
// bounds:
//
//   const TCanvasState saved = canvas.SaveState();
//   canvas.MoveOrigin(child.Left(), child.Top());
//   canvas.IntersectClipRect(Rect(0, 0, child.Width(), child.Height()));
//   child.Paint(canvas);
//   canvas.RestoreState(saved);
//
// All coordinates given to the canvas are canvas coordinates; nothing is
// drawn outside the clip rectangle or the bitmap. Rectangles exclude their
// Right and Bottom edges, and a line excludes its end point, as in desktop
// toolkits, so that adjoining shapes do not overlap.
//
// Colours are TColor values; clNone (and the unresolved clDefault) draw
// nothing wherever they are used.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Color.h"
#include "graphics/FontEngine.h"

namespace cl {

enum class TPenStyle { Solid, Clear };

// Lines are one pixel wide.
struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = TPenStyle::Solid;
};

enum class TBrushStyle { Solid, Clear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
};

// The font the canvas writes with. See FontEngine.h for the meaning of
// Height (negative: character height, positive: cell height, in pixels).
// A control copies its own font's properties in before it paints text.
struct TCanvasFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// How TextRect places its text; one horizontal and one vertical choice may
// be combined with the other bits.
enum TTextFlag : unsigned {
  tfLeft = 0,
  tfCenter = 1,
  tfRight = 2,
  tfTop = 0,
  tfVCenter = 4,
  tfBottom = 8,
  // Embossed, as a disabled control shows its caption: the text in
  // clBtnHighlight one pixel down and right, then in clBtnShadow on top.
  tfDisabled = 16,
  // Let the text run past the rectangle (it is still clipped to the canvas).
  tfNoClip = 32,
};
using TTextFlags = unsigned;

// What SaveState captures: the origin and the clip rectangle, both in bitmap
// coordinates. Pen, brush and font are the caller's to keep.
struct TCanvasState {
  TPoint Origin;
  TRect Clip;
};

class TCanvas {
 public:
  // A canvas on the whole of `bitmap`, origin (0, 0). Both the bitmap and the
  // font engine must outlive the canvas. The bitmap may be resized between
  // calls: the clip is always limited to its current bounds.
  explicit TCanvas(TBitmap32& bitmap, TFontEngine& fonts = TFontEngine::Default());

  TBitmap32& Bitmap() { return *FBitmap; }

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TCanvasFont& Font() { return FFont; }

  // Where canvas (0, 0) lies in the bitmap.
  TPoint Origin() const { return FOrigin; }
  void SetOrigin(TPoint origin) { FOrigin = origin; }
  void MoveOrigin(int dx, int dy) { FOrigin = TPoint{FOrigin.X + dx, FOrigin.Y + dy}; }

  // The clip rectangle in canvas coordinates.
  TRect ClipRect() const;
  // Replaces the clip rectangle (canvas coordinates), limited to the bitmap.
  void SetClipRect(const TRect& r);
  // Narrows the clip rectangle to its common part with `r`.
  void IntersectClipRect(const TRect& r);
  // Clip to the whole bitmap again (the origin is kept).
  void ResetClip();

  TCanvasState SaveState() const { return TCanvasState{FOrigin, FClip}; }
  void RestoreState(const TCanvasState& state) {
    FOrigin = state.Origin;
    FClip = state.Clip;
  }

  // The bitmap's pixel under a canvas point (0 outside the bitmap).
  std::uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Fills `r` with the brush colour (nothing for a clear brush).
  void FillRect(const TRect& r);
  // A one-pixel border just inside `r`, in the brush colour.
  void FrameRect(const TRect& r);
  // A border in the pen colour, filled inside with the brush.
  void Rectangle(const TRect& r);

  TPoint PenPos() const { return FPenPos; }
  void MoveTo(int x, int y) { FPenPos = TPoint{x, y}; }
  // A line in the pen colour from the pen position up to, not including,
  // (x, y); the pen then moves there.
  void LineTo(int x, int y);

  // A bevel `width` pixels deep just inside `rect`: each ring has its top
  // and left edges in `topLeft` and its right and bottom edges in
  // `bottomRight`. The top-right and bottom-left corner pixels belong to the
  // bottom-right colour. A raised bevel passes the light colour first, a
  // lowered one the dark colour first. `rect` shrinks by one pixel on every
  // side for each ring, so the caller can go on painting inside it.
  void Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width);

  // The dotted focus frame just inside `r`: every other border pixel,
  // starting at the top-left one, has its colour inverted. Drawing the same
  // frame twice removes it. With a `width` above 1 (a dense screen), that
  // many such frames, each one pixel inside the one before: the dots of
  // the rings line up into a band `width` pixels deep.
  void DrawFocusRect(const TRect& r, int width = 1);

  // One line of UTF-8 text in the font, its cell's top-left at (x, y). With
  // a solid brush the cell is first filled with the brush colour, as text
  // drawn on an opaque background is; clear the brush to draw over what is
  // there.
  void TextOut(int x, int y, std::string_view text);
  TSize TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  // Text placed in `r` by `flags` and clipped to it. With a solid brush the
  // whole of `r` is filled first. Text placed at the left of `r` costs
  // what of it reaches the clip, however long it runs on past it;
  // centred and right-aligned text is measured whole to be placed.
  void TextRect(const TRect& r, std::string_view text, TTextFlags flags);
  // A line a shaper laid out in the font's face (its TTextShaper::Shape,
  // or a copy of what it gave), drawn as TextOut draws its text with a
  // clear brush: its cell's top-left at (x, y), no background.
  void DrawShaped(int x, int y, const TShapedLine& line);
  // TextRect, and the character that starts at byte `accel` of `text`
  // underlined, as a caption shows its accelerator key: the underline as
  // the font's own, under that character alone, in the text's colours
  // (embossed too with tfDisabled). No underline for an `accel` past the
  // text (npos).
  void TextRectAccel(const TRect& r, std::string_view text, TTextFlags flags, std::size_t accel);

 private:
  // The clip rectangle in bitmap coordinates, within the bitmap as it is now
  // (normalised to an empty rectangle as IntersectRect does). Every drawing
  // call asks for it, so it is computed here rather than called for.
  TRect Clip() const {
    const TRect r{std::max(FClip.Left, 0), std::max(FClip.Top, 0),
                  std::min(FClip.Right, FBitmap->Width()),
                  std::min(FClip.Bottom, FBitmap->Height())};
    return r.IsEmpty() ? TRect{} : r;
  }
  // Converts a canvas rectangle to the bitmap, saturating at the int range.
  // Inline, as every fill and ring asks it; the sums are taken in 64 bits
  // and cut to the int range.
  TRect ToDeviceUnclipped(const TRect& r) const {
    const auto clamp = [](std::int64_t v) {
      return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return TRect{clamp(std::int64_t{r.Left} + FOrigin.X), clamp(std::int64_t{r.Top} + FOrigin.Y),
                 clamp(std::int64_t{r.Right} + FOrigin.X),
                 clamp(std::int64_t{r.Bottom} + FOrigin.Y)};
  }
  // The same, clipped.
  TRect ToDevice(const TRect& r) const;
  void FillDevice(const TRect& device, std::uint32_t rgb);
  void FillColor(const TRect& r, std::uint32_t rgb) { FillDevice(ToDevice(r), rgb); }
  void DeviceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::uint32_t rgb);
  TFontFace& CurrentFace();
  // Lays `text` out in `face` through the face's shaper into FLine and
  // returns its width, the same as the face's TextExtent gives; with a
  // `stop`, the shaper may leave out the glyphs whose pen lies past it
  // (the width is then the pen of the first glyph left out), which is all
  // that can show of a line that the clip ends there.
  int LayOut(TFontFace& face, std::string_view text, std::int64_t stop = INT64_MAX);
  // The pen, from the text's start, past which no glyph of a text placed in
  // `r` by `flags` can show in the clip rectangle as it is now: none for
  // text placed by its width (centred or right-aligned), which is laid out
  // whole.
  std::int64_t LayOutStop(const TRect& r, TTextFlags flags, TFontFace& face) const;
  // The span, in pens of FLine, that the cluster of FLine starting at byte
  // `start` of the text takes: from the end of the glyph before its first
  // glyph (0 for the line's first) to the end of its last. False when no
  // cluster of FLine starts there.
  bool ClusterSpan(std::size_t start, std::int64_t& left, std::int64_t& right) const;
  // Draws the glyphs of FLine, laid out in `face`, (and the underline or
  // strike-out) with no background, the line's pen starting at (x, y).
  // `background` is the colour every pixel inside the clip has now, when the
  // caller knows it (it has just filled the clip rectangle); 0 when not.
  void DrawRun(TFontFace& face, int x, int y, std::uint32_t rgb, std::uint32_t background = 0);
  // What a glyph's coverage makes of `rgb` over `background`, for each
  // coverage value: the same pixels as blending, looked up.
  struct TBlendTable {
    std::uint32_t Background = 0;
    std::uint32_t Color = 0;  // 0 while the table is unused: no colour drawn is 0
    std::array<std::uint32_t, 256> Pixel{};
  };
  const TBlendTable& BlendTable(std::uint32_t background, std::uint32_t rgb);
  // Draws the glyphs (and the underline or strike-out) with no background.
  void DrawText(int x, int y, std::string_view text, std::uint32_t rgb);

  TBitmap32* FBitmap;
  TFontEngine* FFonts;
  TPoint FOrigin;
  TRect FClip;
  TPoint FPenPos;
  TPen FPen;
  TBrush FBrush;
  TCanvasFont FFont;
  // The face of the last font used, so that painting many controls with the
  // same font skips the engine's lookup.
  TFontFace* FFace = nullptr;
  std::string FFaceName;
  int FFaceHeight = 0;
  bool FFaceBold = false;
  bool FFaceItalic = false;
  // The text being drawn, laid out once for both measuring and drawing it
  // (the shaper's line, valid until the face's shaper shapes again).
  const TShapedLine* FLine = nullptr;
  // The tables of the colour pairs met last, made when first needed (a
  // canvas that draws no text on a known background never makes one), and
  // the slot the next new pair takes.
  std::vector<TBlendTable> FBlendTables;
  std::size_t FNextBlendTable = 0;
};

}  // namespace cl
