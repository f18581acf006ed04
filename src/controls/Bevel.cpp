#include "controls/Bevel.h"

#include "backend/Accessibility.h"

#include <typeinfo>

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

void TBevel::DescribeAccessible(TAccessibleNode& node) const {
  TGraphicControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::Separator;
  node.Name.clear();
}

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

TControl::TBoundsWriting TBevel::OwnBoundsWriting() const {
  return typeid(*this) == typeid(TBevel) ? TBoundsWriting::MovesAndSizes : TBoundsWriting::Hooks;
}

void TBevel::Paint(TCanvas& canvas) {
  // A lowered edge is dark at the top and left and light at the bottom and
  // right; a raised one the other way round. Lines are a pair of strokes,
  // the dark one first, each EdgeWidth pixels wide (one at 96 dpi).
  TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height(), e = EdgeWidth();
  // The strip [left, right) x [top, bottom) in `color`, drawn with the pen
  // a line at a time, so that the brush stays what the caller left.
  auto fill = [&](TColor color, int left, int top, int right, int bottom) {
    canvas.Pen().Color = color;
    for (int y = top; y < bottom; ++y) {
      canvas.MoveTo(left, y);
      canvas.LineTo(right, y);
    }
  };
  switch (FShape) {
    case bsBox: {
      TRect r{0, 0, w, h};
      canvas.Frame3D(r, first, second, e);
      break;
    }
    case bsFrame: {
      // Two interlocking rectangles, one edge apart, give the etched look.
      TRect outer{0, 0, w - e, h - e};
      TRect inner{e, e, w, h};
      canvas.Frame3D(inner, second, second, e);
      canvas.Frame3D(outer, first, first, e);
      break;
    }
    case bsTopLine:
      fill(first, 0, 0, w, e);
      fill(second, 0, e, w, 2 * e);
      break;
    case bsBottomLine:
      fill(first, 0, h - 2 * e, w, h - e);
      fill(second, 0, h - e, w, h);
      break;
    case bsLeftLine:
      fill(first, 0, 0, e, h);
      fill(second, e, 0, 2 * e, h);
      break;
    case bsRightLine:
      fill(first, w - 2 * e, 0, w - e, h);
      fill(second, w - e, 0, w, h);
      break;
    case bsSpacer:
      break;
  }
}

}  // namespace cl
