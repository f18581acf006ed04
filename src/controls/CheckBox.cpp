/*
 * Keeps a two- or three-state value and draws it as a check mark in a sunken box. User steps
 * arrive through Activate and Toggle, and like writes from code they end in SetState, the one
 * place that changes the state, repaints and raises the click.
 */
#include "controls/CheckBox.h"

#include "backend/Accessibility.h"
#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo CheckBoxStateInfo{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};

const int CheckMarkTops[9] = {-1, 3, 4, 5, 4, 3, 2, 1, -1};

const TClassInfo& TCheckBox::StaticClassInfo() {
  using C = TCheckBox;
  // A lambda builds the info because the shared names are published in a loop, which a single
  // chained expression cannot hold.
  static const TClassInfo* info = [] {
    TClassBuilder<C> b("TCheckBox", &TButtonControl::StaticClassInfo());
    b.Boolean("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false);
    for (const char* name : ButtonControlPublishedNames)
      b.Publish(name);
    // Checked is State seen as a yes or no: stored forms keep State, and a
    // form that sets Checked is read all the same.
    b.Boolean("Checked", &C::Checked, &C::SetChecked, false).NotStored();
    b.Enumeration("State", &C::State, &C::SetState, CheckBoxStateInfo, std::optional(cbUnchecked));
    b.Publish("TabStop").DefaultIs(1);
    b.Publish("WordWrap");
    return b.Build();
  }();
  return *info;
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetState(TCheckBoxState value) {
  if (value == FState)
    return;
  // Stored before Click, so a handler reads the new state; if it sets yet another, SetState is
  // entered again from within.
  FState = value;
  Invalidate();
  if (!IsLoading())
    Click();
}

void TCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(FAllowGrayed ? cbUnchecked : cbChecked);
      break;
  }
}

void TCheckBox::DescribeAccessible(TAccessibleNode& node) const {
  TButtonControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::CheckBox;
  if (FState == cbChecked)
    node.States |= asChecked;
  else if (FState == cbGrayed)
    node.States |= asIndeterminate;
}

void TCheckBox::PaintMark(TCanvas& canvas, const TRect& mark) {
  TRect r = mark;
  const int e = EdgeWidth();
  // Each Frame3D shrinks r by the ring it draws, so the second ring lies inside the first. A mark
  // of 13 with edges of 1 leaves 9 by 9 for the fill and the check.
  canvas.Frame3D(r, clBtnShadow, clBtnHighlight, e);
  canvas.Frame3D(r, cl3DDkShadow, cl3DLight, e);
  const bool dim = Pressed() || !Enabled() || FState == cbGrayed;
  canvas.Brush().Color = dim ? clBtnFace : clWindow;
  canvas.FillRect(r);
  if (FState == cbUnchecked || r.IsEmpty())
    return;
  const TColor ink = FState == cbGrayed || !Enabled() ? clBtnShadow : clWindowText;
  const int w = r.Width(), h = r.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps each pixel back to the 9 by 9 pattern. With w and h at 18, x of 5 gives column 2,
      // whose top is 4, so rows 4 to 6 are inked, which is y from 8 to 13.
      const int column = x * 9 / w, row = y * 9 / h;
      const int top = CheckMarkTops[column];
      if (top >= 0 && row >= top && row < top + 3)
        canvas.SetPixel(r.Left + x, r.Top + y, ink);
    }
}

}  // namespace cl
