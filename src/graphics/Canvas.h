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

#include <cstdint>
#include <string>
#include <string_view>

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
  // frame twice removes it.
  void DrawFocusRect(const TRect& r);

  // One line of UTF-8 text in the font, its cell's top-left at (x, y). With
  // a solid brush the cell is first filled with the brush colour, as text
  // drawn on an opaque background is; clear the brush to draw over what is
  // there.
  void TextOut(int x, int y, std::string_view text);
  TSize TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  // Text placed in `r` by `flags` and clipped to it. With a solid brush the
  // whole of `r` is filled first.
  void TextRect(const TRect& r, std::string_view text, TTextFlags flags);

 private:
  // The clip rectangle in bitmap coordinates, within the bitmap as it is now.
  TRect Clip() const { return IntersectRect(FClip, FBitmap->BoundsRect()); }
  // Converts a canvas rectangle to the bitmap, saturating at the int range.
  TRect ToDeviceUnclipped(const TRect& r) const;
  // The same, clipped.
  TRect ToDevice(const TRect& r) const;
  void FillDevice(const TRect& device, std::uint32_t rgb);
  void FillColor(const TRect& r, std::uint32_t rgb) { FillDevice(ToDevice(r), rgb); }
  void DeviceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                  std::uint32_t rgb);
  TFontFace& CurrentFace();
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
};

}  // namespace cl
