#include "controls/RadioButton.h"

#include <algorithm>

#include "backend/Accessibility.h"
#include "base/Keys.h"
#include "graphics/Canvas.h"

namespace cl {

const TClassInfo& TRadioButton::StaticClassInfo() {
  using C = TRadioButton;
  static const TClassInfo* info = [] {
    TClassBuilder<C> b("TRadioButton", &TButtonControl::StaticClassInfo());
    for (const char* name : ButtonControlPublishedNames)
      b.Publish(name);
    b.Boolean("Checked", &C::Checked, &C::SetChecked, false);
    b.Publish("TabStop").DefaultIs(1);
    return b.Build();
  }();
  return *info;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 113, 17);
}

std::vector<TRadioButton*> TRadioButton::Group() const {
  if (Parent() == nullptr)
    return {const_cast<TRadioButton*>(this)};
  std::vector<TRadioButton*> group;
  for (TWinControl* c : Parent()->TabOrderedChildren())
    if (auto* r = dynamic_cast<TRadioButton*>(c))
      group.push_back(r);
  return group;
}

const void* TRadioButton::TabGroup() const {
  // A button on no parent is a group of its own.
  return Parent() != nullptr ? static_cast<const void*>(Parent()) : this;
}

void TRadioButton::DescribeAccessible(TAccessibleNode& node) const {
  TButtonControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::RadioButton;
  if (FChecked)
    node.States |= asChecked;
}

void TRadioButton::AccessibleGroup(std::vector<TControl*>& members) const {
  for (TRadioButton* r : Group())
    members.push_back(r);
}

void TRadioButton::SetChecked(bool value) {
  if (value == FChecked)
    return;
  FChecked = value;
  Invalidate();
  if (!value)
    return;
  for (TRadioButton* other : Group())
    if (other != this && other->FChecked) {
      other->FChecked = false;
      other->Invalidate();
    }
  if (!IsLoading())
    Click();
}

void TRadioButton::KeyDown(int& key, TShiftState shift) {
  const bool back = key == VK_LEFT || key == VK_UP;
  const bool on = key == VK_RIGHT || key == VK_DOWN;
  if (!back && !on) {
    TButtonControl::KeyDown(key, shift);
    return;
  }
  if (OnKeyDown())
    OnKeyDown()(this, key, shift);
  if (key == 0)
    return;
  key = 0;
  // Those the focus can reach, in tab order, this one among them.
  std::vector<TRadioButton*> group = Group();
  std::erase_if(group, [this](TRadioButton* r) { return r != this && !r->CanFocus(); });
  const auto at = std::find(group.begin(), group.end(), this);
  if (at == group.end() || group.size() < 2)
    return;
  const std::size_t n = group.size();
  const auto i = static_cast<std::size_t>(at - group.begin());
  TRadioButton* next = group[back ? (i + n - 1) % n : (i + 1) % n];
  next->SetFocus();
  next->SetChecked(true);
}

void TRadioButton::PaintMark(TCanvas& canvas, const TRect& mark) {
  // Drawn pixel by pixel from the distance of each pixel's centre to the
  // mark's centre, all doubled so that it stays in whole numbers: the
  // outer ring, the inner ring (each EdgeWidth deep), the well and the
  // dot, each ring split along the diagonal into a dark upper left and a
  // light lower right half, as the box's edges are. The side is even, so
  // the centre lies between pixels and the circle scales by whole pixels.
  const int side = mark.Width();
  const int e = EdgeWidth();
  const bool dim = Pressed() || !Enabled();
  const TColor well = dim ? clBtnFace : clWindow;
  const TColor ink = Enabled() ? clWindowText : clBtnShadow;
  const long long outer = side, ring1 = side - 2LL * e, ring2 = side - 4LL * e;
  // A dot 4 pixels across in the 12 of 96 dpi.
  const long long dot = std::max<long long>(2, side / 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const long long dx = 2LL * x + 1 - side, dy = 2LL * y + 1 - side;
      const long long d2 = dx * dx + dy * dy;
      if (d2 >= outer * outer)
        continue;
      const bool upperLeft = dx + dy < 0;
      TColor c;
      if (d2 >= ring1 * ring1)
        c = upperLeft ? clBtnShadow : clBtnHighlight;
      else if (d2 >= ring2 * ring2)
        c = upperLeft ? cl3DDkShadow : cl3DLight;
      else if (FChecked && d2 < dot * dot)
        c = ink;
      else
        c = well;
      canvas.SetPixel(mark.Left + x, mark.Top + y, c);
    }
}

}  // namespace cl
