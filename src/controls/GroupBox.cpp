#include "controls/GroupBox.h"

#include <algorithm>

#include "backend/Accessibility.h"
#include "classlib/Accelerators.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "graphics/Canvas.h"

namespace cl {

namespace {

// At 96 dpi: where the caption starts from the left edge, and the room
// left in the frame either side of it.
constexpr int CaptionLeft96 = 8;
constexpr int CaptionPad96 = 2;

int Scaled96(const TControl& c, int length) {
  const TForm* form = c.ParentForm();
  return ScaleCoordinate(length, form != nullptr ? form->PixelsPerInch() : Screen().PixelsPerInch(),
                         96);
}

}  // namespace

const TClassInfo& TGroupBox::StaticClassInfo() {
  using C = TGroupBox;
  static const TClassInfo* info = TClassBuilder<C>("TGroupBox", &TCustomControl::StaticClassInfo())
                                      .Publish("Align")
                                      .Publish("Caption")
                                      .Publish("Color")
                                      .Publish("Ctl3D")
                                      .Publish("DragCursor")
                                      .Publish("DragMode")
                                      .Publish("Enabled")
                                      .Publish("Font")
                                      .Publish("ParentColor")
                                      .Publish("ParentCtl3D")
                                      .Publish("ParentFont")
                                      .Publish("ParentShowHint")
                                      .Publish("PopupMenu")
                                      .Publish("ShowHint")
                                      .Publish("TabOrder")
                                      .Publish("TabStop")
                                      .Publish("Visible")
                                      .Publish("OnClick")
                                      .Publish("OnDblClick")
                                      .Publish("OnDragDrop")
                                      .Publish("OnDragOver")
                                      .Publish("OnEndDrag")
                                      .Publish("OnEnter")
                                      .Publish("OnExit")
                                      .Publish("OnMouseDown")
                                      .Publish("OnMouseMove")
                                      .Publish("OnMouseUp")
                                      .Publish("OnResize")
                                      .Publish("OnStartDrag")
                                      .Build();
  return *info;
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 105);
}

int TGroupBox::CaptionLineHeight() const {
  return TextExtent(" ").cy;
}

TRect TGroupBox::FrameRect() const {
  return {0, CaptionLineHeight() / 2, Width(), Height()};
}

TRect TGroupBox::CaptionRect() const {
  const std::string text = ParseAccelText(Caption()).Text;
  if (text.empty())
    return {};
  const int left = Scaled96(*this, CaptionLeft96);
  const int width = std::min(TextExtent(text).cx, std::max(0, Width() - 2 * left));
  return {left, 0, left + width, CaptionLineHeight()};
}

TRect TGroupBox::AdjustClientRect(TRect rect) const {
  // The frame's two lines, and as much again between them and what is
  // inside; the caption's line at the top.
  const int inset = 2 * EdgeWidth() + Scaled96(*this, 2);
  rect.Left += inset;
  rect.Right -= inset;
  rect.Top += CaptionLineHeight() + Scaled96(*this, 2);
  rect.Bottom -= inset;
  rect.Right = std::max(rect.Right, rect.Left);
  rect.Bottom = std::max(rect.Bottom, rect.Top);
  return rect;
}

void TGroupBox::FontChanged() {
  Invalidate();
  Realign();
}

bool TGroupBox::DialogChar(char c) {
  if (AccelChar(Caption()) != c)
    return false;
  // The first child in tab order that Tab would stop at, depth first; a
  // member of a group hands over to the group's entry where it has one.
  const auto first = [](const TWinControl& parent, const auto& self) -> TWinControl* {
    for (TWinControl* w : parent.TabOrderedChildren()) {
      if (w->TabStop() && w->CanFocus()) {
        if (w->TabGroup() != nullptr)
          for (TWinControl* m : parent.TabOrderedChildren())
            if (m->TabGroup() == w->TabGroup() && m->TabGroupEntry() && m->TabStop() &&
                m->CanFocus())
              return m;
        return w;
      }
      if (TWinControl* inner = self(*w, self))
        return inner;
    }
    return nullptr;
  };
  TWinControl* target = first(*this, first);
  if (target == nullptr)
    return false;
  target->SetFocus();
  return true;
}

void TGroupBox::DescribeAccessible(TAccessibleNode& node) const {
  TCustomControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::GroupBox;
}

bool TGroupBox::IsOpaque() const {
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TGroupBox::Paint(TCanvas& canvas) {
  const TRect r{0, 0, Width(), Height()};
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  // The etched line: a shadow ring, and a highlight ring EdgeWidth right
  // of and below it, so that every side shows shadow then highlight.
  const int e = EdgeWidth();
  const TRect frame = FrameRect();
  TRect light{frame.Left + e, frame.Top + e, frame.Right, frame.Bottom};
  canvas.Frame3D(light, clBtnHighlight, clBtnHighlight, e);
  TRect dark{frame.Left, frame.Top, frame.Right - e, frame.Bottom - e};
  canvas.Frame3D(dark, clBtnShadow, clBtnShadow, e);
  const TRect caption = CaptionRect();
  if (caption.IsEmpty())
    return;
  // The gap: the caption's rectangle and a little room either side, in
  // the face colour, over the frame's top edge.
  const int pad = Scaled96(*this, CaptionPad96);
  canvas.FillRect({caption.Left - pad, caption.Top, caption.Right + pad, caption.Bottom});
  ApplyFont(canvas);
  const TAccelText text = ParseAccelText(Caption());
  canvas.Brush().Style = TBrushStyle::Clear;
  canvas.TextRectAccel(caption, text.Text, tfLeft | (Enabled() ? 0u : unsigned{tfDisabled}),
                       text.Accel);
  canvas.Brush().Style = TBrushStyle::Solid;
}

}  // namespace cl
