/*
 * Sizes a text label to its caption, paints it, and hands its accelerator key on to the control it
 * names. A change of caption, font, word wrap or accelerator marks drops the kept line breaks,
 * lets AdjustBounds measure again and then repaints. AdjustBounds and Paint both take a wrapped
 * caption's breaks from WrappedLines, so the height and the drawn lines agree.
 */
#include "controls/Label.h"

#include "backend/Accessibility.h"

#include <algorithm>
#include <typeinfo>

#include "classlib/Accelerators.h"
#include "graphics/Canvas.h"

namespace cl {

const TClassInfo& TLabel::StaticClassInfo() {
  using C = TLabel;
  static const TClassInfo* info =
      TClassBuilder<C>("TLabel", &TGraphicControl::StaticClassInfo())
          .Publish("Align")
          .Enumeration("Alignment", &C::Alignment, &C::SetAlignment, AlignmentInfo,
                       std::optional(taLeftJustify))
          .Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true)
          .Publish("Caption")
          .Publish("Color")
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Component("FocusControl", &C::FocusControl, &C::SetFocusControl,
                     TWinControl::StaticClassInfo())
          .Publish("Font")
          .Publish("ParentColor")
          .DefaultIs(1)
          .Publish("ParentFont")
          .Publish("ParentShowHint")
          .Publish("PopupMenu")
          .Boolean("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true)
          .Publish("ShowHint")
          .Boolean("Transparent", &C::Transparent, &C::SetTransparent, false)
          .Publish("Visible")
          .Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false)
          .Publish("OnClick")
          .Publish("OnDblClick")
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Publish("OnEndDrag")
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

void TLabel::SetAutoSize(bool value) {
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  // Switching it off leaves the label at its present size, since AdjustBounds then returns at
  // once.
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment)
    return;
  // The bounds stay; the next AdjustBounds reads the new value to choose which edge to keep.
  FAlignment = value;
  Invalidate();
}

void TLabel::SetFocusControl(TWinControl* control) {
  if (control == FFocusControl)
    return;
  // The old control's notification is taken back first, so that only the control the field points
  // at reports its destruction here.
  if (FFocusControl != nullptr)
    FFocusControl->RemoveFreeNotification(this);
  FFocusControl = control;
  if (control != nullptr)
    control->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Without this the field would dangle, and DialogChar would call into a destroyed control.
  if (operation == TOperation::opRemove && component == FFocusControl)
    FFocusControl = nullptr;
}

void TLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar)
    return;
  FShowAccelChar = value;
  // The marks decide what DisplayText returns, so the kept lines belong to another text now.
  ForgetLines();
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  if (value == FTransparent)
    return;
  FTransparent = value;
  Invalidate();
}

void TLabel::SetWordWrap(bool value) {
  if (value == FWordWrap)
    return;
  FWordWrap = value;
  ForgetLines();
  AdjustBounds();
  Invalidate();
}

std::string TLabel::DisplayText() const {
  if (!FShowAccelChar)
    return Caption();
  return ParseAccelText(Caption()).Text;
}

const std::vector<TTextLine>& TLabel::WrappedLines() const {
  TTextMetric& metric = TextMetric();
  // The text is not part of this test, only the metric and the width. Whatever changes the shown
  // text must therefore call ForgetLines, whose null metric matches no real one and forces a new
  // wrap.
  if (FWrapMetric != &metric || FWrapWidth != Width()) {
    FWrapLines = WrapText(DisplayText(), Width(), metric);
    FWrapWidth = Width();
    FWrapMetric = &metric;
  }
  return FWrapLines;
}

void TLabel::DescribeAccessible(TAccessibleNode& node) const {
  TGraphicControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::Label;
  node.Name = DisplayText();
}

TControl* TLabel::AccessibleLabelFor() const {
  return FFocusControl;
}

bool TLabel::DialogChar(char c) {
  // The character is compared as it comes, so it must have the letter case AccelChar returns.
  // False means the key was not used here.
  if (!FShowAccelChar || FFocusControl == nullptr || !FFocusControl->CanFocus() ||
      AccelChar(Caption()) != c)
    return false;
  FFocusControl->SetFocus();
  return true;
}

TControl::TBoundsWriting TLabel::OwnBoundsWriting() const {
  // A subclass may do more when its bounds are written, so it gets Hooks unless it overrides this
  // itself.
  return typeid(*this) == typeid(TLabel) ? TBoundsWriting::Moves : TBoundsWriting::Hooks;
}

void TLabel::BoundsChanged(const TRect& old) {
  TGraphicControl::BoundsChanged(old);
  // Only a change of width counts: AdjustBounds writes the height of a wrapped label at the same
  // width, and reacting to that would call it again from within itself.
  if (FWordWrap && old.Width() != Width())
    AdjustBounds();
}

void TLabel::TextChanged() {
  ForgetLines();
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  ForgetLines();
  AdjustBounds();
  Invalidate();
}

void TLabel::ChangeScale(int m, int d) {
  TGraphicControl::ChangeScale(m, d);
  AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while the label loads, so the sizing that was put off is done here,
  // after the base has run.
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize || IsLoading())
    return;
  // An empty caption still has the height of a line.
  if (FWordWrap) {
    const int lineHeight = TextExtent(" ").cy;
    const auto lines = static_cast<int>(WrappedLines().size());
    SetBounds(Left(), Top(), Width(), lineHeight * lines);
    return;
  }
  const std::string text = DisplayText();
  TSize extent = TextExtent(text.empty() ? std::string(" ") : text);
  int width = text.empty() ? 0 : extent.cx;
  // Right-justified text keeps its right edge: at left 100 and width 65, a text 40 wide moves the
  // left to 125 and the edge stays at 165. Otherwise the left edge stays.
  int left = Left();
  if (FAlignment == taRightJustify)
    left = Left() + Width() - width;
  SetBounds(left, Top(), width, extent.cy);
}

bool TLabel::IsOpaque() const {
  // A resolved colour whose top byte is 0 draws nothing, so what lies under the label still shows.
  return !FTransparent && (ColorToRGB(Color()) >> 24) != 0;
}

void TLabel::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  // An opaque label's background is the fill TextRect gives its rectangle
  // with the brush, in the label's colour; a transparent one clears the
  // brush, which otherwise still holds what the previous control painted
  // with, and each path below leaves it solid for the next control.
  if (FTransparent)
    canvas.Brush().Style = TBrushStyle::Clear;
  else
    canvas.Brush().Color = Color();
  ApplyFont(canvas);
  unsigned flags = FAlignment == taCenter         ? tfCenter
                   : FAlignment == taRightJustify ? tfRight
                                                  : tfLeft;
  if (!Enabled())
    flags |= tfDisabled;
  // Most captions have no accelerator mark and one line; they are drawn as
  // they are, without a copy.
  const std::string& caption = Caption();
  const bool marked = FShowAccelChar && caption.find('&') != std::string::npos;
  if (!marked && !FWordWrap) {
    canvas.TextRect(r, caption, flags);
    canvas.Brush().Style = TBrushStyle::Solid;
    return;
  }
  const TAccelText parsed = marked ? ParseAccelText(caption) : TAccelText{};
  const std::string& text = marked ? parsed.Text : caption;
  const std::size_t accel = marked ? parsed.Accel : std::string::npos;
  if (!FWordWrap) {
    canvas.TextRectAccel(r, text, flags, accel);
    canvas.Brush().Style = TBrushStyle::Solid;
    return;
  }
  // The background once, then each line over it. A line is clipped to its
  // own row, so only the rows the clip meets are drawn: a long caption
  // costs the lines that show.
  if (!FTransparent)
    canvas.FillRect(r);
  canvas.Brush().Style = TBrushStyle::Clear;
  const int lineHeight = TextExtent(" ").cy;
  // The offsets in these lines count in DisplayText, which is the same string as text here, with
  // or without marks.
  const std::vector<TTextLine>& lines = WrappedLines();
  const TRect clip = IntersectRect(canvas.ClipRect(), r);
  std::size_t first = 0;
  std::size_t last = lines.size();
  if (clip.IsEmpty()) {
    last = 0;
  } else if (lineHeight > 0) {
    first = std::min(last, static_cast<std::size_t>(clip.Top / lineHeight));
    last = std::min(last, static_cast<std::size_t>((clip.Bottom + lineHeight - 1) / lineHeight));
  }
  for (std::size_t i = first; i < last; ++i) {
    const TTextLine& line = lines[i];
    const int top = static_cast<int>(i) * lineHeight;
    // The accelerator's offset counts from the start of the whole text and is made relative to its
    // line: offset 12 in a line that starts at 10 underlines the character at 2.
    const bool here =
        accel != std::string::npos && accel >= line.Start && accel < line.Start + line.Length;
    canvas.TextRectAccel({0, top, r.Right, top + lineHeight},
                         std::string_view(text).substr(line.Start, line.Length), flags,
                         here ? accel - line.Start : std::string::npos);
  }
  canvas.Brush().Style = TBrushStyle::Solid;
}

}  // namespace cl
