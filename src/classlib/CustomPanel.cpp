#include "classlib/CustomPanel.h"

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
