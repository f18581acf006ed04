// TAccessibleTree: the class library's accessibility model (the contract's
// TAccessibleModel, backend/Accessibility.h) over the program's windows.
//
// The root is the application; its children are the forms that show a
// window (popups among them: a menu's window, a hint); a form's children
// are its controls in the window system's order, and a windowed control's
// its own; a menu's window has the items it shows. Each control describes
// itself (TControl::DescribeAccessible); the tree adds the bounds, in the
// client coordinates of the control's window, and the label relations in
// both directions, and describes forms, menus and hints itself, so that the
// library names no standard control.
//
// Ids are handed out on first use, in increasing order, and never again:
// the tree watches each component it named (FreeNotification) and forgets
// the id when the component goes, so a client that asks about it later
// learns that it is gone rather than meet another control.
//
// The application makes the tree when a bridge is installed and hands it
// to the bridge at every turn of its loop; the calls that change something
// are queued and run by RunQueued, after that turn.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "backend/Accessibility.h"
#include "classlib/Component.h"

namespace cl {

class TControl;
class TForm;
class TMenuItem;

// What a control tells assistive technology beyond TControl's virtuals (its
// role, name, states, action, text): the group it belongs to and a value
// a client may set. A control that has either takes this on beside its
// base class, and the tree asks for it by a cast.
class TAccessibleExtension {
 public:
  virtual ~TAccessibleExtension() = default;
  // The controls of the group this one belongs to, itself among them, in
  // the order a user meets them (the radio buttons of one parent); none by
  // default.
  virtual void AccessibleGroup(std::vector<TControl*>& members) const { (void)members; }
  // Moves the value DescribeAccessible gives (TAccessibleNode::Value) to
  // `value` as a user's move would, brought into the range and to its
  // steps; false where the control holds no value. The tree calls it from
  // the program's loop, never inside a bridge's answer.
  virtual bool SetAccessibleValue(double value) {
    (void)value;
    return false;
  }

  // Items: rows that a control draws itself and that are no controls (a
  // list box's strings), each a node of the tree. Only those in view are
  // its children, so that a list of a million costs what its view does;
  // any of them may still be named as selected. How many there are (0, the
  // default: none), and the first in view and how many are.
  virtual int AccessibleItemCount() const { return 0; }
  virtual void AccessibleItemsInView(int& first, int& count) const { first = count = 0; }
  // A number that changes whenever the items change otherwise than in
  // their selection (added, removed, moved, renamed): an item's id holds
  // for one generation, so that a client never meets another item under
  // an id it holds.
  virtual std::uint64_t AccessibleItemGeneration() const { return 0; }
  // Describes item `index` (in range): role, name, its own states
  // (selectable, selected, focused when the control is) and its bounds in
  // the control's own coordinates. The tree adds enabled and showing.
  virtual void DescribeAccessibleItem(int index, TAccessibleNode& node) const {
    (void)index, (void)node;
  }
  // The item at `point` of the control's own coordinates; -1 for none.
  virtual int AccessibleItemAt(TPoint point) const {
    (void)point;
    return -1;
  }
  // The selection: how many items are selected, the index of the n-th
  // (-1 for none), whether one is.
  virtual int AccessibleSelectedCount() const { return 0; }
  virtual int AccessibleSelectedItem(int n) const {
    (void)n;
    return -1;
  }
  virtual bool AccessibleItemSelected(int index) const {
    (void)index;
    return false;
  }
  // Changes the selection as the user would; false where the control
  // cannot. The tree calls them from the program's loop.
  virtual bool SelectAccessibleItem(int index, bool select) {
    (void)index, (void)select;
    return false;
  }
  virtual bool SelectAllAccessibleItems(bool select) {
    (void)select;
    return false;
  }
};

class TAccessibleTree : public TComponent, public TAccessibleModel {
  CL_CLASS(TAccessibleTree)
 public:
  explicit TAccessibleTree(TComponent* owner = nullptr);
  ~TAccessibleTree() override;

  // The id of `component` (a form, a control or a menu item), made on
  // first ask; 0 for null.
  TAccessibleId IdOf(TComponent* component);
  // The component an id names; null for the root, an unknown id and one
  // whose component is gone.
  TComponent* ComponentOf(TAccessibleId id) const;

  // Runs the changes that the model's calls queued since the last run, in
  // the order they came. Each runs in its own try: what one raises goes to
  // the application's HandleException, and the next still runs. Returns
  // how many ran.
  int RunQueued();
  // How many changes wait for RunQueued.
  int QueuedCount() const { return static_cast<int>(FQueued.size()); }
  // A bridge's turn starts or ends. Between the two no code of the
  // program runs, so the tree keeps what it found out (which labels name
  // which control) rather than look again for every node a client asks
  // about; outside a turn it looks every time.
  void BeginTurn();
  void EndTurn();

  // TAccessibleModel.
  TAccessibleId Root() override { return RootId; }
  bool Describe(TAccessibleId id, TAccessibleNode& node) override;
  TAccessibleId Parent(TAccessibleId id) override;
  void Children(TAccessibleId id, std::vector<TAccessibleId>& children) override;
  int ChildCount(TAccessibleId id) override;
  TAccessibleId ChildAt(TAccessibleId id, int index) override;
  int IndexInParent(TAccessibleId id) override;
  TAccessibleId NodeAtPoint(TAccessibleId id, TPoint point) override;
  bool DoAction(TAccessibleId id, int index) override;
  bool GrabFocus(TAccessibleId id) override;
  bool GetText(TAccessibleId id, TAccessibleText& text) override;
  bool ReplaceText(TAccessibleId id, int start, int end, std::string_view text) override;
  bool SetTextSelection(TAccessibleId id, int start, int end) override;
  bool SetValue(TAccessibleId id, double value) override;
  int SelectedCount(TAccessibleId id) override;
  TAccessibleId SelectedChild(TAccessibleId id, int n) override;
  bool IsChildSelected(TAccessibleId id, int index) override;
  bool SelectChild(TAccessibleId id, int index, bool select) override;
  bool SelectAll(TAccessibleId id, bool select) override;

  // The root's id, the same in every tree.
  static constexpr TAccessibleId RootId = 1;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // A control's bounds in the client coordinates of its form's window.
  static TRect WindowBounds(const TControl& control);
  // The menu's window that shows `item` now, null for none.
  static TForm* WindowShowing(const TMenuItem& item);
  void DescribeForm(const TForm& form, TAccessibleNode& node);
  void DescribeItem(const TMenuItem& item, TAccessibleNode& node);
  void DescribeControl(const TControl& control, TAccessibleNode& node);
  // The deepest showing control inside `container` at `point` (window
  // coordinates), null for none.
  static TControl* ControlAt(const TControl& container, TPoint point);

  // Items (TAccessibleExtension): an item is named by its control, the
  // generation of its control's items and its index. Only the current
  // generation's ids are kept; those of an earlier one are forgotten when
  // the first of the next is made, and then describe nothing.
  struct TItemRef {
    TComponent* Control = nullptr;
    std::uint64_t Generation = 0;
    int Index = 0;
  };
  // The id of item `index` of `control`, made on first ask.
  TAccessibleId ItemId(TControl& control, const TAccessibleExtension& items, int index);
  // The extension of the control whose item `id` names, with the item's
  // index; null when `id` names no current item.
  TAccessibleExtension* ItemOf(TAccessibleId id, TControl** control, int* index) const;
  // The items of a control in view, as its children after its controls.
  static TAccessibleExtension* ItemsOf(TComponent* component);
  void DescribeItemNode(TControl& control, const TAccessibleExtension& items, int index,
                        TAccessibleNode& node);
  // Forgets the item ids of `control` (keyed as a component: it may be
  // half destroyed).
  void ForgetItemsOf(const TComponent* control);
  struct TItemIds {
    std::uint64_t Generation = 0;
    std::unordered_map<int, TAccessibleId> Ids;
  };
  std::unordered_map<TAccessibleId, TItemRef> FItems;
  std::unordered_map<const TComponent*, TItemIds> FItemIds;

  std::unordered_map<TComponent*, TAccessibleId> FIds;
  std::unordered_map<TAccessibleId, TComponent*> FComponents;
  TAccessibleId FNextId = RootId + 1;
  std::vector<std::function<void()>> FQueued;
  // During a turn: the labels that name each control, in the order the
  // forms list them, found once (FLabelsKnown) at the first need.
  bool FInTurn = false;
  bool FLabelsKnown = false;
  std::unordered_map<const TControl*, std::vector<TControl*>> FLabels;
  // The labels on `form` that name `control`.
  void LabelsOf(const TControl& control, const TForm& form, std::vector<TControl*>& labels);
};

}  // namespace cl
