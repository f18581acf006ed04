// TRadioButton: one of a group of choices, a round mark beside its caption
// (TButtonControl: the pressed look, Space, the accelerator, the caption as
// part of the target).
//
// The radio buttons with the same parent are one group (those in a group
// box, a radio group or a panel; those placed straight on the form):
// checking one clears the others. A click, Space or the accelerator checks
// the button. In the tab order the group is one stop (TWinControl's
// TabGroup): Tab enters it at its checked button, or where none is checked
// at its first (Shift+Tab: its last), and the next Tab leaves it. The arrow
// keys move the focus within the group, in tab order, Left and Up back,
// Right and Down on, round at the ends, and check the button they reach.
//
// OnClick: raised when the button becomes checked, whether the user or
// code checked it; not for the buttons that checking it clears, not for a
// click on a button that is checked already (nothing changed), and never
// while a stored form is being read.
#pragma once

#include <vector>

#include "classlib/Accessible.h"
#include "controls/ButtonControl.h"

namespace cl {

class TRadioButton : public TButtonControl, public TAccessibleExtension {
  CL_CLASS(TRadioButton)
 public:
  // A new radio button is 113 by 17 pixels, not checked.
  explicit TRadioButton(TComponent* owner);

  bool Checked() const { return FChecked; }
  // Checking clears every other radio button of the same parent and
  // raises OnClick (see above).
  void SetChecked(bool value);

  // The other radio buttons of the group and this one, in tab order.
  std::vector<TRadioButton*> Group() const;

  // The group is the parent's radio buttons; the checked one is its entry.
  const void* TabGroup() const override;
  bool TabGroupEntry() const override { return FChecked; }

  // A radio button, checked or not, a member of its Group.
  void DescribeAccessible(TAccessibleNode& node) const override;
  void AccessibleGroup(std::vector<TControl*>& members) const override;

 protected:
  // A click, Space and the accelerator check the button.
  void Activate() override { SetChecked(true); }
  int MarkSize96() const override { return 12; }
  // The arrow keys (see above), after OnKeyDown.
  void KeyDown(int& key, TShiftState shift) override;
  // A round sunken white well (the face colour while pressed or disabled)
  // with a dot in the window text colour when checked.
  void PaintMark(TCanvas& canvas, const TRect& mark) override;

 private:
  bool FChecked = false;
};

}  // namespace cl
