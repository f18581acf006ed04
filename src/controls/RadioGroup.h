// TRadioGroup: a group box whose radio buttons come from its Items, one
// button for each string, laid out in Columns inside its frame.
//
// The buttons belong to the group (it owns them and makes and removes
// them as Items change), so a stored form keeps Items and ItemIndex and
// never the buttons themselves. They fill the room inside the frame
// (AdjustClientRect): the columns share its width and the rows its height
// as evenly as whole pixels allow (column c of n starts at c * width / n),
// each column taking ceil(count / Columns) buttons from the top, the first
// column first; they are laid out again whenever the group's size, its
// font, Items or Columns change, so a group that an aligning parent sizes
// keeps its buttons in their columns.
//
// OnClick: raised when ItemIndex changes, whether the user checked a
// button or code set ItemIndex (or changed Items so that it moved); not
// for a write that changes nothing, and never while a stored form is
// being read.
#pragma once

#include <memory>
#include <vector>

#include "classlib/StringList.h"
#include "controls/GroupBox.h"

namespace cl {

class TRadioButton;

class TRadioGroup : public TGroupBox {
  CL_CLASS(TRadioGroup)
 public:
  // A new radio group is 185 by 105 pixels, with no items and one column.
  explicit TRadioGroup(TComponent* owner);
  ~TRadioGroup() override;

  // The buttons' captions; changing them makes, removes or renames the
  // buttons at once.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* value) { FItems->Assign(*value); }
  // The index of the checked button, -1 for none. A value outside -1 to
  // the last index raises EPropertyError, except while a stored form is
  // read (Items may come after it): then it takes effect once the form is
  // read, or is -1 when it is still out of range then. Items that shrink
  // below it leave it -1.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  // 1 or more; others raise EPropertyError.
  int Columns() const { return FColumns; }
  void SetColumns(int value);

  // The buttons, in the order of Items.
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  TRadioButton* Buttons(int index) const;

  // Lays the buttons out and checks the one the stored ItemIndex names,
  // without OnClick.
  void Loaded() override;

 protected:
  // The buttons follow the group's own Enabled.
  void EnabledChanged() override;
  void FontChanged() override;
  // A change of size lays the buttons out again before OnResize.
  void Resize() override;
  // The buttons were scaled as children; they are laid out again at the
  // new size and density.
  void ChangeScale(int m, int d) override;
  // A button that code frees leaves the group's list.
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // Makes, removes and renames the buttons to match Items.
  void ItemsChanged();
  void ArrangeButtons();
  // A button became checked by the user (or by SetItemIndex, which it
  // ignores while it checks them itself).
  void ButtonClick(TObject* sender);
  // Stores `value`, checks its button and clears the others, and raises
  // OnClick when it changed, `notify` is set and no form is being read
  // (Loaded, which applies the stored index, clears the loading flag
  // first and so passes false).
  void ApplyItemIndex(int value, bool notify = true);

  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;
  int FItemIndex = -1;
  int FColumns = 1;
  bool FCheckingButtons = false;
};

}  // namespace cl
