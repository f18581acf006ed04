// TCheckBox: a box that is checked, unchecked or, with AllowGrayed,
// grayed, beside its caption (TButtonControl: the pressed look, Space,
// the accelerator, the caption as part of the target).
//
// A click, Space or the accelerator steps the state: unchecked, checked,
// and with AllowGrayed grayed, and round again. Without AllowGrayed a box
// that code set to cbGrayed goes to checked at the next step.
//
// OnClick: raised after every change of State, whether the user or code
// made it (Checked, State), so that a handler that keeps something in
// step with the box sees every change; not for a write that changes
// nothing, and never while a stored form is being read (a box read as
// checked raises nothing). Click() alone raises OnClick and changes
// nothing.
#pragma once

#include "controls/ButtonControl.h"

namespace cl {

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
extern const TEnumInfo CheckBoxStateInfo;

class TCheckBox : public TButtonControl {
  CL_CLASS(TCheckBox)
 public:
  // A new check box is 97 by 17 pixels, unchecked.
  explicit TCheckBox(TComponent* owner);

  TCheckBoxState State() const { return FState; }
  // Any state, cbGrayed too whatever AllowGrayed says; raises OnClick when
  // the state changes (see above).
  void SetState(TCheckBoxState value);
  // State is cbChecked. Setting it gives cbChecked or cbUnchecked, so a
  // grayed box set to false is unchecked. Not stored: State is.
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  // Whether the user's steps pass through cbGrayed.
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool value) { FAllowGrayed = value; }

  // The user's step: the state after this one (see above).
  void Toggle();

  // A check box, checked for cbChecked and indeterminate for cbGrayed.
  void DescribeAccessible(TAccessibleNode& node) const override;

 protected:
  // A click, Space and the accelerator step the state.
  void Activate() override { Toggle(); }
  // A sunken white box (the face colour while pressed or disabled, or
  // grayed) with the check mark for cbChecked, in the window text colour,
  // and for cbGrayed in the shadow colour.
  void PaintMark(TCanvas& canvas, const TRect& mark) override;

 private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
};

// The check mark at 96 dpi, in the 9 by 9 pixels inside the box's rings:
// for each column from the left, the first row it covers; every column
// covers three rows, and -1 marks a column it leaves alone. Painting at
// another density scales it to the inside of the box pixel by pixel
// (nearest), which at 192 dpi is each pixel doubled.
extern const int CheckMarkTops[9];

}  // namespace cl
