/*
 * Keeps a set of radio buttons in step with a string list and a single index. A change to the list
 * arrives through its OnChange and runs ItemsChanged, which matches the buttons to the strings,
 * lays them out and applies the index again. A button the user checks reports to ButtonClick, and
 * code goes through SetItemIndex; both lead to ApplyItemIndex, which raises the group's own click.
 * While a form is loading the index is only stored, and Loaded applies it when the buttons are
 * there.
 */
#include "controls/RadioGroup.h"

#include <algorithm>

#include "controls/RadioButton.h"

namespace cl {

const TClassInfo& TRadioGroup::StaticClassInfo() {
  using C = TRadioGroup;
  static const TClassInfo* info =
      TClassBuilder<C>("TRadioGroup", &TGroupBox::StaticClassInfo())
          .Integer("Columns", &C::Columns, &C::SetColumns, 1, 1, INT32_MAX)
          // Items before ItemIndex, so that a stored form holds the buttons
          // before it checks one.
          .Object("Items", &C::Items, TStringList::StaticClassInfo())
          .Integer("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1, -1, INT32_MAX)
          .Build();
  return *info;
}

TRadioGroup::TRadioGroup(TComponent* owner)
    : TGroupBox(owner), FItems(std::make_unique<TStringList>()) {
  // The hook sits on the list itself, so strings edited through the pointer that Items returns
  // reach the buttons just as SetItems does.
  FItems->OnChange =
      TNotifyEvent(nullptr, nullptr, TNotifyEvent::TFunction([this](TObject*) { ItemsChanged(); }));
}

TRadioGroup::~TRadioGroup() {
  // The buttons go with the group's children; the list no longer calls
  // back into a group that is going.
  FItems->OnChange = nullptr;
}

TRadioButton* TRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount())
    throw EListError("Radio group button index out of bounds (" + IntToStr(index) + ")");
  return FButtons[static_cast<std::size_t>(index)];
}

void TRadioGroup::SetItemIndex(int value) {
  if (IsLoading()) {
    FItemIndex = value;
    return;
  }
  if (value < -1 || value >= static_cast<int>(FButtons.size()))
    throw EPropertyError("ItemIndex " + IntToStr(value) + " is out of range");
  ApplyItemIndex(value);
}

void TRadioGroup::SetColumns(int value) {
  if (value == FColumns)
    return;
  if (value < 1)
    throw EPropertyError("Columns " + IntToStr(value) + " is out of range");
  FColumns = value;
  ArrangeButtons();
}

// Whether the index changed is worked out before it is overwritten, and Click comes last, so an
// OnClick handler reads the new ItemIndex and finds the buttons already matching it.
void TRadioGroup::ApplyItemIndex(int value, bool notify) {
  const bool changed = value != FItemIndex;
  FItemIndex = value;
  // SetChecked(true) below clicks the button, which comes back into ButtonClick; the flag makes
  // that call return at once.
  FCheckingButtons = true;
  // Checking a button clears the others of its parent by itself, so an index of 0 or more needs
  // one call. Clearing a button touches no other, so -1 has to go through them all.
  for (std::size_t i = 0; i < FButtons.size(); ++i)
    if (static_cast<int>(i) == value)
      FButtons[i]->SetChecked(true);
    else if (value < 0)
      FButtons[i]->SetChecked(false);
  FCheckingButtons = false;
  if (changed && notify && !IsLoading())
    Click();
}

void TRadioGroup::ButtonClick(TObject* sender) {
  if (FCheckingButtons)
    return;
  // The sender is checked by now, so SetChecked in ApplyItemIndex returns early for it, and what
  // remains is to store the index and raise the group's click.
  const auto at = std::find(FButtons.begin(), FButtons.end(), sender);
  if (at != FButtons.end())
    ApplyItemIndex(static_cast<int>(at - FButtons.begin()));
}

// Buttons match strings by position, not by text. With A, B and C, deleting A frees the third
// button and captions the first two B and C; an ItemIndex of 2 then becomes -1, while 1 stays 1.
void TRadioGroup::ItemsChanged() {
  const std::size_t count = static_cast<std::size_t>(FItems->Count());
  while (FButtons.size() > count) {
    // The button leaves the list before it is freed, so the list never holds a freed pointer and
    // Notification finds nothing to erase.
    TRadioButton* last = FButtons.back();
    FButtons.pop_back();
    Free(last);
  }
  while (FButtons.size() < count) {
    auto* button = new TRadioButton(this);
    // EnabledChanged reaches only the buttons that exist when it runs, so a new one takes the
    // group's state here.
    button->SetEnabled(Enabled());
    button->SetOnClick(TNotifyEvent(this, &TRadioGroup::ButtonClick));
    button->SetParent(this);
    FButtons.push_back(button);
  }
  for (std::size_t i = 0; i < count; ++i)
    FButtons[i]->SetCaption(FItems->Strings(static_cast<int>(i)));
  ArrangeButtons();
  // Outside the loading of a stored form, an index the new items do not
  // hold is none; a stored index waits for Loaded.
  if (!IsLoading())
    ApplyItemIndex(FItemIndex < static_cast<int>(count) ? FItemIndex : -1);
}

void TRadioGroup::ArrangeButtons() {
  // With no buttons, columns would be 0 and the division for the rows would fail.
  if (FButtons.empty())
    return;
  const TRect area = AdjustClientRect(ClientRect());
  const long long count = static_cast<long long>(FButtons.size());
  // Five buttons in 2 columns give (5 + 2 - 1) / 2 = 3 rows: 0 to 2 go in the first column, 3 and
  // 4 in the second.
  const long long columns = std::min<long long>(FColumns, count);
  const long long rows = (count + columns - 1) / columns;
  const long long w = area.Width(), h = area.Height();
  for (long long i = 0; i < count; ++i) {
    const long long c = i / rows, r = i % rows;
    // Both edges come from the full width, so one column's right is the next one's left. A width
    // of 101 in 2 columns gives 0 to 50 and 50 to 101, with no pixel lost.
    const int left = area.Left + static_cast<int>(c * w / columns);
    const int right = area.Left + static_cast<int>((c + 1) * w / columns);
    const int top = area.Top + static_cast<int>(r * h / rows);
    const int bottom = area.Top + static_cast<int>((r + 1) * h / rows);
    FButtons[static_cast<std::size_t>(i)]->SetBounds(left, top, right - left, bottom - top);
  }
}

void TRadioGroup::Loaded() {
  TGroupBox::Loaded();
  ArrangeButtons();
  // SetItemIndex let any value through during loading, so the range is checked here: a stored 5
  // with three items becomes -1.
  ApplyItemIndex(FItemIndex >= -1 && FItemIndex < ButtonCount() ? FItemIndex : -1, false);
}

void TRadioGroup::EnabledChanged() {
  TGroupBox::EnabledChanged();
  for (TRadioButton* b : FButtons)
    b->SetEnabled(Enabled());
}

void TRadioGroup::FontChanged() {
  TGroupBox::FontChanged();
  ArrangeButtons();
}

void TRadioGroup::Resize() {
  ArrangeButtons();
  TGroupBox::Resize();
}

void TRadioGroup::ChangeScale(int m, int d) {
  TGroupBox::ChangeScale(m, d);
  ArrangeButtons();
}

void TRadioGroup::Notification(TComponent* component, TOperation operation) {
  TGroupBox::Notification(component, operation);
  if (operation == TOperation::opRemove)
    std::erase(FButtons, component);
}

}  // namespace cl
