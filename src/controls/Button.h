// TButton: a push button. It clicks when the left button is released over
// it after being pressed over it, and, when focused, on Space or Enter.
//
// In a dialog: Enter anywhere on the form clicks the Default button unless
// the focused control takes Enter itself (WantsKey: another button, which
// then clicks, or a multi-line edit); Escape clicks the Cancel button; a
// click of a button with a ModalResult gives that to its form, which ends
// the form's ShowModal. The button that Enter would click wears a dark
// outer frame: the focused button while a button has the focus, else the
// Default one.
#pragma once

#include "classlib/WinControl.h"

namespace cl {

class TButton : public TCustomControl {
  CL_CLASS(TButton)
 public:
  // A new button is 75 by 25 pixels and takes the focus with Tab.
  explicit TButton(TComponent* owner);

  // The button that Enter clicks wherever the focus is on its form, save
  // on a control that takes Enter itself.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  // The button that Escape clicks wherever the focus is on its form, save
  // on a control that takes Escape itself.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  // Given to the form as its ModalResult when the button clicks, before
  // OnClick runs (which may set the form's another); mrNone gives nothing.
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  // Whether the button wears the outline of the one Enter clicks: it has
  // the focus, or it is Default and enabled and the focused control (if
  // any) does not take Enter itself.
  bool ShowsDefault() const;
  // A focused button takes Enter (it clicks), leaving Escape to the form.
  bool WantsKey(int key) const override;

  // Whether the button is drawn pushed in.
  bool Pressed() const { return FPressed; }

  void Click() override;
  // A push button whose one action, "click", clicks it.
  void DescribeAccessible(TAccessibleNode& node) const override;
  bool DoAccessibleAction(int index) override;
  // Its caption's accelerator clicks the button.
  bool DialogChar(char c) override;
  // Enter clicks a Default button and Escape a Cancel one.
  bool DialogKey(int key) override;
  void Dispatch(TMessage& message) override;
  void Paint(TCanvas& canvas) override;
  // A button draws its edge rings over its whole bounds and fills its face
  // in its colour; a colour that draws nothing (clNone) leaves the face
  // alone.
  bool IsOpaque() const override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void TextChanged() override { Invalidate(); }
  // A drag that takes the press lets the button spring back.
  void CancelMode() override;
  // A button's change of bounds is a window's (both areas marked, a move
  // message that nothing here handles, a size message that aligns,
  // raises OnResize and marks the new area): MovesAndSizes, for a button
  // of exactly this class.
  TBoundsWriting OwnBoundsWriting() const override;

 private:
  void SetPressed(bool value);

  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
  bool FPressed = false;
  bool FSpaceDown = false;
};

}  // namespace cl
