/*
 * Turns presses, Space, the accelerator and the accessible action into one call of Activate, which
 * a derived class supplies, and lays out and paints a mark beside a caption. FPressed is only the
 * look; whether a release acts is decided by FMouseDownInside for the mouse and FSpaceDown for the
 * keyboard. Layout is worked out afresh on each call, from MarkSize through CaptionArea and
 * CaptionLines to CaptionTextRect. Painting and measuring share these methods, so a change to one
 * moves both.
 */
#include "controls/ButtonControl.h"

#include <algorithm>

#include "backend/Accessibility.h"
#include "base/Keys.h"
#include "classlib/Accelerators.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "graphics/Canvas.h"

namespace cl {

namespace {

// The gap between the mark and the caption at 96 dpi.
constexpr int Gap96 = 4;

// A control that is not yet on a form is measured at the screen's density, so its sizes may change
// once it has a parent form.
int DensityOf(const TControl& c) {
  const TForm* form = c.ParentForm();
  return form != nullptr ? form->PixelsPerInch() : Screen().PixelsPerInch();
}

}  // namespace

// The bound is repeated in the header, and descendants loop over the whole array. A bound larger
// than the list would leave null names at its end.
const char* const ButtonControlPublishedNames[28] = {
    "Alignment",   "Caption",     "Color",       "Ctl3D",       "DragCursor", "DragMode",
    "Enabled",     "Font",        "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
    "PopupMenu",   "ShowHint",    "TabOrder",    "Visible",     "OnClick",    "OnDragDrop",
    "OnDragOver",  "OnEndDrag",   "OnEnter",     "OnExit",      "OnKeyDown",  "OnKeyUp",
    "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnStartDrag"};

const TClassInfo& TButtonControl::StaticClassInfo() {
  using C = TButtonControl;
  // Built once, on the first call, after the parent class's info that it refers to. The entries
  // are protected here; a descendant makes them visible by publishing them by name.
  static const TClassInfo* info =
      TClassBuilder<C>("TButtonControl", &TCustomControl::StaticClassInfo())
          .NoCreator()
          .Enumeration("Alignment", &C::Alignment, &C::SetAlignment, AlignmentInfo,
                       std::optional(taRightJustify))
          .Protect()
          .Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false)
          .Protect()
          .Event("OnKeyDown", "TKeyEvent", &C::OnKeyDown, &C::SetOnKeyDown)
          .Protect()
          .Event("OnKeyUp", "TKeyEvent", &C::OnKeyUp, &C::SetOnKeyUp)
          .Protect()
          .Build();
  return *info;
}

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
}

void TButtonControl::SetAlignment(TAlignment value) {
  if (value == FAlignment)
    return;
  // The test comes before the field is written, so a refused value leaves the control as it was.
  if (value != taLeftJustify && value != taRightJustify)
    throw EPropertyError("Alignment of " + ClassName() + " is taLeftJustify or taRightJustify");
  FAlignment = value;
  Invalidate();
}

void TButtonControl::SetWordWrap(bool value) {
  if (value == FWordWrap)
    return;
  FWordWrap = value;
  Invalidate();
}

int TButtonControl::MarkSize() const {
  return ScaleCoordinate(MarkSize96(), DensityOf(*this), 96);
}

// With a height of 17 and a mark of 13 the top is 2 and the bottom 15. In a control lower than its
// mark the top can be negative, and the mark is then cut at both ends.
TRect TButtonControl::MarkRect() const {
  const int side = MarkSize();
  const int top = (Height() - side) / 2;
  const int left = FAlignment == taRightJustify ? 0 : Width() - side;
  return {left, top, left + side, top + side};
}

// At 96 dpi, with a mark of 13, a gap of 4 and an EdgeWidth of 1, a control of 97 by 17 gives 18,
// 1, 96, 16 when the caption is on the right.
TRect TButtonControl::CaptionArea() const {
  const int side = MarkSize();
  const int gap = ScaleCoordinate(Gap96, DensityOf(*this), 96);
  const int e = EdgeWidth();
  TRect area = FAlignment == taRightJustify ? TRect{side + gap, 0, Width(), Height()}
                                            : TRect{0, 0, Width() - side - gap, Height()};
  area = InflateRect(area, -e, -e);
  // A control too small for mark, gap and band would give an inverted rectangle. It is closed to
  // zero size instead, so that wrapping and centring never get a negative width or height.
  if (area.Right < area.Left)
    area.Right = area.Left;
  if (area.Bottom < area.Top)
    area.Bottom = area.Top;
  return area;
}

std::string TButtonControl::DisplayText() const {
  return ParseAccelText(Caption()).Text;
}

std::vector<TTextLine> TButtonControl::CaptionLines(const std::string& text,
                                                    int& lineHeight) const {
  // The height comes from a space, not from the text, so every line is equally high whatever
  // letters it holds.
  lineHeight = TextExtent(" ").cy;
  if (!FWordWrap)
    return {TTextLine{0, text.size()}};
  return WrapText(text, CaptionArea().Width(), TextMetric());
}

TSize TButtonControl::CaptionExtent() const {
  const std::string text = DisplayText();
  // Without this an empty caption would still count as one line and report a line's height.
  if (text.empty())
    return {0, 0};
  int lineHeight = 0;
  const std::vector<TTextLine> lines = CaptionLines(text, lineHeight);
  int width = 0;
  for (const TTextLine& line : lines)
    width = std::max(width, TextExtent(text.substr(line.Start, line.Length)).cx);
  return {width, lineHeight * static_cast<int>(lines.size())};
}

// A block higher than the area sticks out above and below it, while its width is cut to the
// area's. With an area from 1 to 16 and one line of 13, the text runs from 2 to 15.
TRect TButtonControl::CaptionTextRect() const {
  const TRect area = CaptionArea();
  const TSize extent = CaptionExtent();
  // The text starts at the area's left, whichever side the mark is on, as
  // desktops place it, and is centred in the height as a block.
  const int top = area.Top + (area.Height() - extent.cy) / 2;
  return {area.Left, top, area.Left + std::min(extent.cx, area.Width()), top + extent.cy};
}

void TButtonControl::DescribeAccessible(TAccessibleNode& node) const {
  TCustomControl::DescribeAccessible(node);
  node.States |= asCheckable;
  if (FPressed)
    node.States |= asPressed;
  node.Actions = {"click"};
}

bool TButtonControl::DoAccessibleAction(int index) {
  // Index 0 is the "click" that DescribeAccessible lists; the two must stay in step.
  if (index != 0 || !Enabled())
    return false;
  Activate();
  return true;
}

bool TButtonControl::DialogChar(char c) {
  if (AccelChar(Caption()) != c || !CanFocus())
    return false;
  SetFocus();
  Activate();
  return true;
}

void TButtonControl::Dispatch(TMessage& message) {
  // Two quick clicks are two clicks, not a click and a double click: each
  // toggles, as a push button clicks twice.
  if (message.Msg == WM_LBUTTONDBLCLK)
    message.Msg = WM_LBUTTONDOWN;
  if (message.Msg == WM_LBUTTONUP) {
    // A release acts rather than clicks: TControl would only raise
    // OnClick, and the state changes first, which raises it.
    const int x = static_cast<std::int16_t>(LoWord(message.LParam));
    // The signed cast keeps a position above the control negative: 0xFFFB is read as -5, not
    // 65531.
    const int y = static_cast<std::int16_t>(HiWord(message.LParam));
    const bool acts = FMouseDownInside && x >= 0 && y >= 0 && x < Width() && y < Height();
    // The answer is kept in acts and the flag cleared before the inherited dispatch, which would
    // otherwise raise OnClick itself, in addition to the one the state change raises.
    FMouseDownInside = false;
    TCustomControl::Dispatch(message);
    if (acts)
      Activate();
    return;
  }
  TCustomControl::Dispatch(message);
}

void TButtonControl::SetPressed(bool value) {
  // MouseMove calls this for every move during a press, so an unchanged value must not repaint.
  if (value == FPressed)
    return;
  FPressed = value;
  Invalidate();
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft)
    SetPressed(true);
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y) {
  // While the press lasts the mark shows whether a release would act.
  if (FMouseDownInside)
    SetPressed(x >= 0 && y >= 0 && x < Width() && y < Height());
  TCustomControl::MouseMove(shift, x, y);
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // If Space is held as well, the mark stays pressed until KeyUp or DoExit ends that press.
  if (button == mbLeft && !FSpaceDown)
    SetPressed(false);
  TCustomControl::MouseUp(button, shift, x, y);
}

void TButtonControl::CancelMode() {
  TCustomControl::CancelMode();
  if (!FSpaceDown)
    SetPressed(false);
}

void TButtonControl::KeyDown(int& key, TShiftState shift) {
  if (FOnKeyDown)
    FOnKeyDown(this, key, shift);
  // The key is read again after the handler, which gets it by reference and may have changed it.
  // Repeated key messages while Space is held are harmless, since they set the same flag and look.
  if (key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
    key = 0;
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

void TButtonControl::KeyUp(int& key, TShiftState shift) {
  if (FOnKeyUp)
    FOnKeyUp(this, key, shift);
  // Without FSpaceDown, a Space pressed in another control and released here would act.
  if (key == VK_SPACE && FSpaceDown) {
    // Flag, look and key are all settled before Activate, because the handlers it raises can run
    // any code, including a change of focus that leads to DoExit.
    FSpaceDown = false;
    SetPressed(false);
    key = 0;
    Activate();
    return;
  }
  TCustomControl::KeyUp(key, shift);
}

void TButtonControl::DoExit() {
  // Once this is cleared, a later release of Space fails the test in KeyUp and does nothing.
  FSpaceDown = false;
  SetPressed(false);
  TCustomControl::DoExit();
}

bool TButtonControl::IsOpaque() const {
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TButtonControl::Paint(TCanvas& canvas) {
  const TRect r{0, 0, Width(), Height()};
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  PaintMark(canvas, MarkRect());

  ApplyFont(canvas);
  unsigned flags = tfLeft;
  if (!Enabled())
    flags |= tfDisabled;
  // Parsed here rather than through DisplayText because the accelerator's position is needed too.
  const TAccelText caption = ParseAccelText(Caption());
  const TRect text = CaptionTextRect();
  if (!caption.Text.empty()) {
    // Over the fill: the brush is cleared so that each line's rectangle
    // does not cover the mark or the line before it.
    canvas.Brush().Style = TBrushStyle::Clear;
    int lineHeight = 0;
    const std::vector<TTextLine> lines = CaptionLines(caption.Text, lineHeight);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TTextLine& line = lines[i];
      const int top = text.Top + static_cast<int>(i) * lineHeight;
      // Accel is a byte position in the whole caption, but the line is drawn from its own start.
      // For an accelerator at 14 and a line that starts at 10, that line gets 4 and the others get
      // npos.
      const bool here = caption.Accel != std::string::npos && caption.Accel >= line.Start &&
                        caption.Accel < line.Start + line.Length;
      canvas.TextRectAccel({text.Left, top, CaptionArea().Right, top + lineHeight},
                           std::string_view(caption.Text).substr(line.Start, line.Length), flags,
                           here ? caption.Accel - line.Start : std::string::npos);
    }
    canvas.Brush().Style = TBrushStyle::Solid;
  }
  // The focus rectangle goes round the caption, in the band CaptionArea
  // leaves for it; round the mark where there is no caption.
  if (Focused()) {
    const int e = EdgeWidth();
    const TRect around =
        caption.Text.empty() ? InflateRect(MarkRect(), e, e) : InflateRect(text, e, e);
    // Cut to the bounds, since a mark at the left edge grows to a negative left, and a tall
    // wrapped caption can reach past the top and bottom.
    canvas.DrawFocusRect(IntersectRect(around, r), e);
  }
}

}  // namespace cl
