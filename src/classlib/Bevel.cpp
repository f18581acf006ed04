/*
 * Draws a decorative edge (a box, an etched frame or a single line) and publishes its shape and
 * style as properties. The setters store a new value and ask for a repaint; Paint reads both
 * fields afresh each time. The style only decides which of two colours comes first, and the shape
 * decides where they go.
 */
#include "classlib/Bevel.h"

#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo BevelShapeInfo{
    "TBevelShape",
    {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}};
const TEnumInfo BevelStyleInfo{"TBevelStyle", {"bsLowered", "bsRaised"}};

const TClassInfo& TBevel::StaticClassInfo() {
  using C = TBevel;
  static const TClassInfo* info =
      TClassBuilder<C>("TBevel", &TGraphicControl::StaticClassInfo())
          .Publish("Align")
          .Publish("ParentShowHint")
          .Enumeration("Shape", &C::Shape, &C::SetShape, BevelShapeInfo, std::optional(bsBox))
          .Publish("ShowHint")
          .Enumeration("Style", &C::Style, &C::SetStyle, BevelStyleInfo, std::optional(bsLowered))
          .Publish("Visible")
          .Build();
  return *info;
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 50, 50);
}

// Setting the shape it already has returns before Invalidate, so it costs no repaint.
void TBevel::SetShape(TBevelShape value) {
  if (value == FShape)
    return;
  FShape = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (value == FStyle)
    return;
  FStyle = value;
  Invalidate();
}

void TBevel::Paint(TCanvas& canvas) {
  // A lowered edge is dark at the top and left and light at the bottom and
  // right; a raised one the other way round. Lines are a pair of one-pixel
  // strokes, the dark one first.
  TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width(), h = Height();
  // Sets the pen's colour at every stroke, so no stroke depends on the one before; the pen keeps
  // the last colour.
  auto line = [&](TColor color, int x0, int y0, int x1, int y1) {
    canvas.Pen().Color = color;
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
  };
  switch (FShape) {
    case bsBox: {
      TRect r{0, 0, w, h};
      canvas.Frame3D(r, first, second, 1);
      break;
    }
    case bsFrame: {
      // Two interlocking rectangles give the etched look.
      TRect outer{0, 0, w - 1, h - 1};
      TRect inner{1, 1, w, h};
      // At 50 by 50 the outer rectangle is 0,0,49,49 and the inner 1,1,50,50, so both stay within
      // the control. The outer one comes last and wins where their edges cross.
      canvas.Frame3D(inner, second, second, 1);
      canvas.Frame3D(outer, first, first, 1);
      break;
    }
    case bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // Counted back from the height: at 50 the strokes lie on rows 48 and 49.
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

}  // namespace cl
