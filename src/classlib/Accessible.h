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
