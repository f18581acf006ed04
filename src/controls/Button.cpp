#include "controls/Button.h"

#include "backend/Accessibility.h"

#include <typeinfo>

#include "base/Keys.h"
#include "classlib/Accelerators.h"
#include "classlib/Form.h"
#include "graphics/Canvas.h"

namespace cl {

const TClassInfo& TButton::StaticClassInfo() {
  using C = TButton;
  static const TClassInfo* info =
      TClassBuilder<C>("TButton", &TCustomControl::StaticClassInfo())
          .Boolean("Cancel", &C::Cancel, &C::SetCancel, false)
          .Publish("Caption")
          .Boolean("Default", &C::Default, &C::SetDefault, false)
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Publish("Font")
          .Integer("ModalResult", &C::ModalResult, &C::SetModalResult, 0)
          .Publish("ParentFont")
          .Publish("ParentShowHint")
          .Publish("PopupMenu")
          .Publish("ShowHint")
          .Publish("TabOrder")
          .Publish("TabStop")
          .DefaultIs(1)
          .Publish("Visible")
          .Publish("OnClick")
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Publish("OnEndDrag")
          .Publish("OnEnter")
          .Publish("OnExit")
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool value) {
  if (value == FDefault)
    return;
  FDefault = value;
  Invalidate();
}

bool TButton::WantsKey(int key) const {
  return key == VK_RETURN;
}

bool TButton::ShowsDefault() const {
  if (Focused())
    return true;
  if (!FDefault || !Enabled())
    return false;
  const TForm* form = ParentForm();
  const TWinControl* focus = form != nullptr ? form->ActiveControl() : nullptr;
  return focus == nullptr || !focus->WantsKey(VK_RETURN);
}

bool TButton::DialogChar(char c) {
  if (AccelChar(Caption()) != c)
    return false;
  Click();
  return true;
}

bool TButton::DialogKey(int key) {
  if (!(key == VK_RETURN ? FDefault : key == VK_ESCAPE && FCancel))
    return false;
  Click();
  return true;
}

void TButton::DescribeAccessible(TAccessibleNode& node) const {
  TCustomControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::PushButton;
  if (FDefault)
    node.States |= asDefault;
  if (FPressed)
    node.States |= asPressed;
  node.Actions = {"click"};
}

bool TButton::DoAccessibleAction(int index) {
  if (index != 0 || !Enabled())
    return false;
  Click();
  return true;
}

void TButton::Click() {
  if (FModalResult != 0)
    if (TForm* form = ParentForm())
      form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

void TButton::Dispatch(TMessage& message) {
  // A push button has no double click: a second press soon after the first
  // is a press of its own, so that two quick clicks click twice.
  if (message.Msg == WM_LBUTTONDBLCLK)
    message.Msg = WM_LBUTTONDOWN;
  // Where the focus went decides whether the Default button looks it; the
  // focused button repaints with its own focus messages.
  if (message.Msg == CM_FOCUSCHANGED) {
    if (FDefault)
      Invalidate();
    return;
  }
  TCustomControl::Dispatch(message);
}

TControl::TBoundsWriting TButton::OwnBoundsWriting() const {
  return typeid(*this) == typeid(TButton) ? TBoundsWriting::MovesAndSizes : TBoundsWriting::Hooks;
}

void TButton::CancelMode() {
  TCustomControl::CancelMode();
  SetPressed(false);
}

void TButton::SetPressed(bool value) {
  if (value == FPressed)
    return;
  FPressed = value;
  Invalidate();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft)
    SetPressed(true);
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
  // While the press lasts the button shows whether a release would click.
  if (FMouseDownInside)
    SetPressed(x >= 0 && y >= 0 && x < Width() && y < Height());
  TCustomControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft)
    SetPressed(false);
  TCustomControl::MouseUp(button, shift, x, y);
}

void TButton::KeyDown(int& key, TShiftState shift) {
  if (key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
    key = 0;
    return;
  }
  if (key == VK_RETURN) {
    key = 0;
    Click();
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

void TButton::KeyUp(int& key, TShiftState shift) {
  if (key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    SetPressed(false);
    key = 0;
    Click();
    return;
  }
  TCustomControl::KeyUp(key, shift);
}

bool TButton::IsOpaque() const {
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TButton::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  bool focused = Focused();
  // Each line of the edge is EdgeWidth pixels wide: one at 96 dpi, two at
  // 192, so that a dense screen shows the same edge, not a hairline.
  const int e = EdgeWidth();
  if (ShowsDefault()) {
    // The button that Enter would click wears a dark outline.
    canvas.Frame3D(r, cl3DDkShadow, cl3DDkShadow, e);
  }
  if (FPressed) {
    canvas.Frame3D(r, clBtnShadow, clBtnShadow, e);
  } else {
    canvas.Frame3D(r, clBtnHighlight, cl3DDkShadow, e);
    canvas.Frame3D(r, cl3DLight, clBtnShadow, e);
  }
  canvas.Brush().Color = Color();
  ApplyFont(canvas);
  unsigned flags = tfCenter | tfVCenter;
  if (!Enabled())
    flags |= tfDisabled;
  // The caption shows its accelerator underlined, without the mark. Most
  // captions have none, and are drawn as they are, without a copy.
  const std::string& text = Caption();
  const bool marked = text.find('&') != std::string::npos;
  const TAccelText caption = marked ? ParseAccelText(text) : TAccelText{};
  const std::string_view shown = marked ? std::string_view(caption.Text) : std::string_view(text);
  if (FPressed) {
    // The caption moves down and right while pressed; drawn without a
    // background, so that its rectangle does not cover the pressed edge.
    canvas.FillRect(r);
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.TextRectAccel(OffsetRect(r, e, e), shown, flags, caption.Accel);
  } else {
    // The caption's rectangle is the face: TextRect fills it, and then
    // knows what lies under the text.
    canvas.TextRectAccel(r, shown, flags, caption.Accel);
  }
  // The canvas goes on to the next control, so the brush is made solid
  // again.
  canvas.Brush().Style = TBrushStyle::Solid;
  if (focused)
    canvas.DrawFocusRect(InflateRect(r, -2 * e, -2 * e), e);
}

}  // namespace cl
