#include "controls/CustomPanel.h"

#include <algorithm>
#include <limits>

#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo PanelBevelInfo{"TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};

const TClassInfo& TCustomPanel::StaticClassInfo() {
  using C = TCustomPanel;
  static const TClassInfo* info =
      TClassBuilder<C>("TCustomPanel", &TCustomControl::StaticClassInfo())
          .NoCreator()
          .Enumeration("Alignment", &C::Alignment, &C::SetAlignment, AlignmentInfo,
                       std::optional(taCenter))
          .Protect()
          .Enumeration("BevelInner", &C::BevelInner, &C::SetBevelInner, PanelBevelInfo,
                       std::optional(bvNone))
          .Protect()
          .Enumeration("BevelOuter", &C::BevelOuter, &C::SetBevelOuter, PanelBevelInfo,
                       std::optional(bvRaised))
          .Protect()
          .Integer("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1, 1, INT32_MAX)
          .Protect()
          .Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0, 0, INT32_MAX)
          .Protect()
          .Enumeration("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, BorderStyleInfo,
                       std::optional(bsNone))
          .Protect()
          .Boolean("Locked", &C::Locked, &C::SetLocked, false)
          .Protect()
          .Build();
  return *info;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (value == FAlignment)
    return;
  FAlignment = value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel value) {
  if (value == FBevelInner)
    return;
  FBevelInner = value;
  FrameChanged();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  if (value == FBevelOuter)
    return;
  FBevelOuter = value;
  FrameChanged();
}

void TCustomPanel::SetBevelWidth(int value) {
  if (value < 1)
    throw EPropertyError("BevelWidth must be 1 or more");
  if (value == FBevelWidth)
    return;
  FBevelWidth = value;
  FrameChanged();
}

void TCustomPanel::SetBorderWidth(int value) {
  if (value < 0)
    throw EPropertyError("BorderWidth must be 0 or more");
  if (value == FBorderWidth)
    return;
  FBorderWidth = value;
  FrameChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle)
    return;
  FBorderStyle = value;
  BorderChanged();
  FrameChanged();
  // The client area changed while the outer bounds stayed: a window says so
  // with a size message, as it does when its frame style changes.
  if (HandleAllocated())
    SendSizeMessage();
}

void TCustomPanel::FrameChanged() {
  Realign();
  Invalidate();
}

TRect TCustomPanel::BorderExtents() const {
  if (FBorderStyle != bsSingle)
    return {};
  // One or two lines, each EdgeWidth wide, as Paint draws them.
  int w = (Ctl3D() ? 2 : 1) * EdgeWidth();
  return {w, w, w, w};
}

TRect TCustomPanel::AdjustClientRect(TRect rect) const {
  // The bevels as Paint draws them, each BevelWidth edges deep.
  const int bevel = FBevelWidth * EdgeWidth();
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone)
    inset += bevel;
  if (FBevelInner != bvNone)
    inset += bevel;
  return InflateRect(rect, -inset, -inset);
}

long long TCustomPanel::EdgeDepth() const {
  // As deep as AdjustClientRect insets: the bevels are BevelWidth lines of
  // EdgeWidth pixels each.
  const long long bevel = static_cast<long long>(FBevelWidth) * EdgeWidth();
  long long depth = BorderExtents().Right + static_cast<long long>(FBorderWidth);
  if (FBevelOuter != bvNone)
    depth += bevel;
  if (FBevelInner != bvNone)
    depth += bevel;
  return depth;
}

void TCustomPanel::InvalidateBoundsChange(const TRect& old, bool now) {
  // A small panel is marked whole: what the strips would spare is less
  // than the form paints anyway around each rectangle it is given.
  constexpr long long Small = 128 * 128;
  const auto area = [](long long w, long long h) { return w > 0 && h > 0 ? w * h : 0; };
  // The cheap tests first: a move, which a re-layout makes of most writes,
  // needs no areas.
  if (!now || old.Left != Left() || old.Top != Top() || !Caption().empty() ||
      (area(Width(), Height()) <= Small && area(old.Width(), old.Height()) <= Small))
    TCustomControl::InvalidateBoundsChange(old, now);
  else
    InvalidateSidesChange(old);
}

void TCustomPanel::InvalidateSidesChange(const TRect& old) {
  // In the panel's own coordinates: from the smaller size less the edge
  // depth out to the larger size, on each side. The picture inside both
  // sizes and deeper than the edges is the same face before and after.
  using W = long long;
  const W oldWidth = std::max<W>(old.Width(), 0), oldHeight = std::max<W>(old.Height(), 0);
  const W width = std::max(Width(), 0), height = std::max(Height(), 0);
  const W outerRight = std::max(oldWidth, width), outerBottom = std::max(oldHeight, height);
  const W depth = EdgeDepth();
  const W innerRight = std::max<W>(std::min(oldWidth, width) - depth, 0);
  const W innerBottom = std::max<W>(std::min(oldHeight, height) - depth, 0);
  // Into the parent's coordinates, clamped to the int range, as the rest
  // of the marking does with the bounds themselves.
  auto at = [this](W left, W top, W right, W bottom) {
    auto clamp = [](W v) {
      return static_cast<int>(
          std::clamp<W>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return TRect{clamp(Left() + left), clamp(Top() + top), clamp(Left() + right),
                 clamp(Top() + bottom)};
  };
  // A change of width moves the right side (and the right end of the
  // bottom edges); a change of height the bottom side (and the bottom end
  // of the right edges): the strip of the side that stayed is only needed
  // where the other side's change reaches it, which the other strip
  // covers.
  const W rightArea = oldWidth != width ? (outerRight - innerRight) * outerBottom : 0;
  const W bottomArea = oldHeight != height ? outerRight * (outerBottom - innerBottom) : 0;
  // Strips that take a quarter of the area or more spare little of it
  // (and the children, which mostly move with so large a change, mark the
  // rest): both bounds are marked whole then, as one rectangle.
  if ((rightArea + bottomArea) * 4 >= outerRight * outerBottom) {
    InvalidateInParent(at(0, 0, outerRight, outerBottom), {});
    return;
  }
  InvalidateInParent(rightArea > 0 ? at(innerRight, 0, outerRight, outerBottom) : TRect{},
                     bottomArea > 0 ? at(0, innerBottom, outerRight, outerBottom) : TRect{});
}

namespace {

void PanelBevel(TCanvas& canvas, TRect& r, TPanelBevel bevel, int width) {
  if (bevel == bvNone)
    return;
  if (bevel == bvSpace) {
    canvas.Frame3D(r, clBtnFace, clBtnFace, width);
    return;
  }
  bool raised = bevel == bvRaised;
  canvas.Frame3D(r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
                 width);
}

}  // namespace

bool TCustomPanel::IsOpaque() const {
  // The rings are drawn in system colours, which always draw; the border
  // ring and the face in the panel's own.
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TCustomPanel::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  // Every line of the classic look is EdgeWidth pixels at the form's
  // density; the border between the bevels is a distance, not a line.
  const int edge = EdgeWidth();
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) {
      canvas.Frame3D(r, clBtnShadow, clBtnHighlight, edge);
      canvas.Frame3D(r, cl3DDkShadow, cl3DLight, edge);
    } else {
      canvas.Frame3D(r, clWindowFrame, clWindowFrame, edge);
    }
  }
  PanelBevel(canvas, r, FBevelOuter, FBevelWidth * edge);
  if (FBorderWidth > 0)
    canvas.Frame3D(r, Color(), Color(), FBorderWidth);
  PanelBevel(canvas, r, FBevelInner, FBevelWidth * edge);
  canvas.Brush().Color = Color();
  // With a caption, TextRect fills the same rectangle with the same brush
  // before it writes.
  if (Caption().empty()) {
    canvas.FillRect(r);
    return;
  }
  ApplyFont(canvas);
  unsigned flags = tfVCenter;
  flags |= FAlignment == taCenter ? tfCenter : FAlignment == taRightJustify ? tfRight : tfLeft;
  if (!Enabled())
    flags |= tfDisabled;
  canvas.TextRect(r, Caption(), flags);
}

}  // namespace cl
