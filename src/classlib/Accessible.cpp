/*
 * Answers an accessibility client's questions about the program's forms, controls, menu items and
 * self-drawn rows, all named by numeric ids. A query turns its id back into a live object, first
 * as a row of a control, then as a component, and asks that object to describe itself before
 * adding bounds, window origin and relations. Calls that change something check the request at
 * once, put a closure in the queue and report only that it was accepted; RunQueued does the work
 * later and looks the id up again, as the object may have gone. Components and rows draw their ids
 * from one shared counter. BeginTurn and EndTurn bracket the time in which the label lookup may be
 * cached.
 */
#include "classlib/Accessible.h"

#include <algorithm>
#include <utility>

#include "classlib/Accelerators.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/HintWindow.h"
#include "classlib/MenuWindow.h"
#include "classlib/Menus.h"
#include "classlib/Screen.h"
#include "classlib/WinControl.h"

namespace cl {

const TClassInfo& TAccessibleTree::StaticClassInfo() {
  // The function-local static is built on the first call, which asks for the parent class's info
  // on the way, so the order in which files are initialised does not matter.
  static const TClassInfo* info =
      TClassBuilder<TAccessibleTree>("TAccessibleTree", &TComponent::StaticClassInfo()).Build();
  return *info;
}

TAccessibleTree::TAccessibleTree(TComponent* owner) : TComponent(owner) {}

TAccessibleTree::~TAccessibleTree() {
  // The watched components must not call back into a tree half gone.
  for (auto& [component, id] : FIds)
    RemoveFreeNotification(component);
}

// Null gives 0, which Parent and NodeAtPoint rely on to pass "nothing found" straight through.
TAccessibleId TAccessibleTree::IdOf(TComponent* component) {
  if (component == nullptr)
    return 0;
  // The counter is only offered here and moves on once the entry proves new. In a fresh tree the
  // first component gets 2, since 1 is the root's, and asking again gives 2 without using up a
  // number. FIds and FComponents must stay inverses of each other.
  auto [it, added] = FIds.try_emplace(component, FNextId);
  if (added) {
    FComponents.emplace(FNextId++, component);
    FreeNotification(component);
  }
  return it->second;
}

TComponent* TAccessibleTree::ComponentOf(TAccessibleId id) const {
  auto it = FComponents.find(id);
  return it != FComponents.end() ? it->second : nullptr;
}

void TAccessibleTree::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove)
    return;
  // The component may be in the middle of its destruction, so its address serves only as a key
  // here and is not cast or called through. The id is read from the FIds entry before that entry
  // is erased.
  if (auto it = FIds.find(component); it != FIds.end()) {
    FComponents.erase(it->second);
    FIds.erase(it);
  }
  ForgetItemsOf(component);
}

// A control that has the extension but no items at the moment gives null, so callers treat it like
// a plain control.
TAccessibleExtension* TAccessibleTree::ItemsOf(TComponent* component) {
  auto* items = dynamic_cast<TAccessibleExtension*>(component);
  return items != nullptr && items->AccessibleItemCount() > 0 ? items : nullptr;
}

// Both maps have to be cleared together: FItemIds leads from control and index to id, FItems leads
// back. A control without item ids is left alone, which lets Notification call this for whatever
// component goes.
void TAccessibleTree::ForgetItemsOf(const TComponent* control) {
  auto it = FItemIds.find(control);
  if (it == FItemIds.end())
    return;
  for (const auto& [index, id] : it->second.Ids)
    FItems.erase(id);
  FItemIds.erase(it);
}

TAccessibleId TAccessibleTree::ItemId(TControl& control, const TAccessibleExtension& items,
                                      int index) {
  // The control is watched through its own id, so that its items go with it.
  IdOf(&control);
  // Suppose items 0 and 1 had ids 7 and 8 in generation 4. At the first ask in generation 5 both
  // are dropped and item 0 gets a fresh number, so 7 stays dead even if the row looks the same.
  const std::uint64_t generation = items.AccessibleItemGeneration();
  if (auto it = FItemIds.find(&control);
      it != FItemIds.end() && it->second.Generation != generation)
    ForgetItemsOf(&control);
  TItemIds& known = FItemIds[&control];
  // Needed for a new entry, which starts at generation 0, as well as for a control that has moved
  // on to another generation.
  known.Generation = generation;
  auto [it, added] = known.Ids.try_emplace(index, FNextId);
  if (added)
    FItems.emplace(FNextId++, TItemRef{&control, generation, index});
  return it->second;
}

// Fills `control` and `index` only on success. The stored generation is compared with the
// control's current one, so an old id fails as soon as the items change, even before ItemId has
// cleared it from the maps. The index is checked against the count as well.
TAccessibleExtension* TAccessibleTree::ItemOf(TAccessibleId id, TControl** control,
                                              int* index) const {
  auto it = FItems.find(id);
  if (it == FItems.end())
    return nullptr;
  auto* c = dynamic_cast<TControl*>(it->second.Control);
  auto* items = dynamic_cast<TAccessibleExtension*>(it->second.Control);
  if (c == nullptr || items == nullptr ||
      items->AccessibleItemGeneration() != it->second.Generation ||
      it->second.Index >= items->AccessibleItemCount())
    return nullptr;
  *control = c;
  *index = it->second.Index;
  return items;
}

void TAccessibleTree::DescribeItemNode(TControl& control, const TAccessibleExtension& items,
                                       int index, TAccessibleNode& node) {
  // The owner is described into a node of its own, because only its enabled, visible and showing
  // states matter to the item; its name and role must not leak into the item's node.
  TAccessibleNode owner;
  control.DescribeAccessible(owner);
  items.DescribeAccessibleItem(index, node);
  int first = 0, count = 0;
  items.AccessibleItemsInView(first, count);
  // The item is showing only if its control is and the row is in view. With first 10 and count 5,
  // item 14 shows and item 15 does not.
  node.States |= owner.States & (asEnabled | asVisible);
  if ((owner.States & asShowing) != 0 && index >= first && index < first + count)
    node.States |= asShowing;
  // The item gave bounds relative to its control, and clients expect window coordinates. A row at
  // (0, 32) in a control placed at (15, 27) ends up at (15, 59), its size unchanged.
  const TRect place = WindowBounds(control);
  node.Bounds = Bounds(place.Left + node.Bounds.Left, place.Top + node.Bounds.Top,
                       node.Bounds.Width(), node.Bounds.Height());
  if (const TForm* form = control.ParentForm())
    node.WindowOrigin = form->ClientOriginOnScreen();
}

int TAccessibleTree::RunQueued() {
  // Taken out first: a change may show a modal box, whose loop turns the
  // bridge and runs what queues meanwhile.
  std::vector<std::function<void()>> queued = std::exchange(FQueued, {});
  // Changes queued while this loop runs go to the new FQueued and wait for another run, so the
  // vector being walked does not grow.
  for (auto& change : queued) {
    try {
      change();
    } catch (...) {
      if (Application != nullptr)
        Application->HandleException(this);
    }
  }
  // Counts the changes that raised an exception too.
  return static_cast<int>(queued.size());
}

namespace {

// The forms that are the root's children: those whose window shows.
bool IsListed(const TForm& form) {
  // A form can be marked visible before it has a native window, so both are asked. Children,
  // WindowStates and WindowShowing share this test, which keeps the root's list and the showing
  // state in agreement.
  return form.NativeWindow() != 0 && form.Visible();
}

std::uint32_t WindowStates(const TForm& form) {
  std::uint32_t states = asEnabled | asVisible;
  if (IsListed(form))
    states |= asShowing;
  if (form.WindowActive())
    states |= asActive;
  if (form.IsModal())
    states |= asModal;
  if (!form.IsPopupWindow())
    states |= asResizable;
  return states;
}

}  // namespace

TRect TAccessibleTree::WindowBounds(const TControl& control) {
  // A control without a parent is its own window, so its client area starts at (0, 0). Otherwise
  // the parent's client origin is added: origin (10, 20) with Left 5 and Top 7 gives (15, 27).
  if (control.Parent() == nullptr)
    return {0, 0, control.ClientWidth(), control.ClientHeight()};
  const TPoint origin = control.Parent()->ClientOrigin();
  return Bounds(origin.X + control.Left(), origin.Y + control.Top(), control.Width(),
                control.Height());
}

TForm* TAccessibleTree::WindowShowing(const TMenuItem& item) {
  // An item holds no link to its window, so the forms are searched for a menu window opened for
  // the item's parent. A closed menu yields null, and the item then has no window, bounds or tree
  // parent.
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (auto* menu = dynamic_cast<TMenuWindow*>(Screen().Forms(i)))
      if (menu->ParentItem() == item.Parent() && IsListed(*menu))
        return menu;
  return nullptr;
}

void TAccessibleTree::DescribeForm(const TForm& form, TAccessibleNode& node) {
  // Menu and hint windows are forms too, so they must be recognised before the fallback to Frame.
  if (dynamic_cast<const TMenuWindow*>(&form) != nullptr)
    node.Role = TAccessibleRole::PopupMenu;
  else if (dynamic_cast<const THintWindow*>(&form) != nullptr)
    node.Role = TAccessibleRole::ToolTip;
  else
    node.Role = TAccessibleRole::Frame;
  node.Name = form.Caption();
  node.States = WindowStates(form);
  node.Bounds = {0, 0, form.ClientWidth(), form.ClientHeight()};
  node.WindowOrigin = form.ClientOriginOnScreen();
}

void TAccessibleTree::DescribeItem(const TMenuItem& item, TAccessibleNode& node) {
  node.Role = item.IsLine() ? TAccessibleRole::Separator : TAccessibleRole::MenuItem;
  // The accelerator marks are taken out for the name: "&Open" becomes "Open", and "Cut && &Paste"
  // becomes "Cut & Paste".
  if (!item.IsLine())
    node.Name = ParseAccelText(item.Caption()).Text;
  std::uint32_t states = 0;
  if (item.Enabled())
    states |= asEnabled;
  if (item.Visible())
    states |= asVisible;
  if (item.Checked())
    states |= asCheckable | asChecked;
  // The cast down holds because WindowShowing returns nothing but menu windows. Without one the
  // bounds keep their defaults and the showing, selectable and selected states stay off.
  if (auto* menu = static_cast<TMenuWindow*>(WindowShowing(item))) {
    // This index counts hidden items as well, unlike the child index that Children gives. With a
    // hidden second item, the third has index 2 here but is child 1.
    const int index = item.Parent()->IndexOf(&item);
    if (item.Visible())
      states |= asShowing;
    if (!item.IsLine())
      states |= asSelectable;
    if (menu->Selected() == index)
      states |= asSelected;
    node.Bounds = menu->ItemRect(index);
    node.WindowOrigin = menu->ClientOriginOnScreen();
  }
  node.States = states;
  if (!item.IsLine())
    node.Actions = {"click"};
}

void TAccessibleTree::DescribeControl(const TControl& control, TAccessibleNode& node) {
  // The control fills the node first; the bounds are then overwritten and the relations appended,
  // so swapping the steps could lose what the tree adds.
  control.DescribeAccessible(node);
  node.Bounds = WindowBounds(control);
  const TForm* form = control.ParentForm();
  if (form != nullptr)
    node.WindowOrigin = form->ClientOriginOnScreen();
  if (TControl* named = control.AccessibleLabelFor())
    node.Relations.push_back({TAccessibleRelationKind::LabelFor, IdOf(named)});
  if (const auto* extension = dynamic_cast<const TAccessibleExtension*>(&control)) {
    std::vector<TControl*> members;
    extension->AccessibleGroup(members);
    for (TControl* member : members)
      node.Relations.push_back({TAccessibleRelationKind::MemberOf, IdOf(member)});
  }
  // The other end: the labels on the same form that name this control. A
  // control without a name of its own (an edit) takes the first one's.
  if (!control.IsWindowed() || form == nullptr)
    return;
  std::vector<TControl*> labels;
  LabelsOf(control, *form, labels);
  for (TControl* c : labels) {
    node.Relations.push_back({TAccessibleRelationKind::LabelledBy, IdOf(c)});
    // An empty label name leaves the search open, so the next label gets its chance. The label is
    // asked directly rather than through DescribeControl, which would go on to resolve its
    // relations too.
    if (node.Name.empty()) {
      TAccessibleNode label;
      c->DescribeAccessible(label);
      node.Name = label.Name;
    }
  }
}

void TAccessibleTree::LabelsOf(const TControl& control, const TForm& form,
                               std::vector<TControl*>& labels) {
  // Every control of the form is looked at: outside a turn for this
  // control alone, in a turn once for all of them.
  const auto scan = [](const TForm& f, const auto& found) {
    // An explicit stack replaces recursion. The form's own controls are reported before those
    // inside its containers, and this order decides which label comes first and so may supply the
    // name.
    std::vector<const TWinControl*> pending{&f};
    while (!pending.empty()) {
      const TWinControl* container = pending.back();
      pending.pop_back();
      for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (const TControl* named = c->AccessibleLabelFor())
          found(named, c);
        if (c->IsWindowed())
          pending.push_back(static_cast<const TWinControl*>(c));
      }
    }
  };
  // Program code may have changed the labels since the last call, so nothing is kept outside a
  // turn.
  if (!FInTurn) {
    scan(form, [&](const TControl* named, TControl* label) {
      if (named == &control)
        labels.push_back(label);
    });
    return;
  }
  // One pass over all forms fills the map for every labelled control. The flag, not an empty map,
  // marks the pass as done; otherwise a program without labels would be scanned again for each
  // node.
  if (!FLabelsKnown) {
    FLabelsKnown = true;
    for (int i = 0; i < Screen().FormCount(); ++i)
      scan(*Screen().Forms(i),
           [&](const TControl* named, TControl* label) { FLabels[named].push_back(label); });
  }
  if (auto it = FLabels.find(&control); it != FLabels.end())
    labels = it->second;
}

void TAccessibleTree::BeginTurn() {
  FInTurn = true;
  // FLabels holds plain pointers that no notification removes, so it is emptied at both ends of a
  // turn to keep destroyed controls out of it.
  FLabelsKnown = false;
  FLabels.clear();
}

void TAccessibleTree::EndTurn() {
  FInTurn = false;
  FLabelsKnown = false;
  FLabels.clear();
}

bool TAccessibleTree::Describe(TAccessibleId id, TAccessibleNode& node) {
  // The caller may reuse a node, and old relations or states would otherwise mix with the new
  // ones. An unknown id thus leaves an empty node along with the false result.
  node = TAccessibleNode();
  if (id == RootId) {
    node.Role = TAccessibleRole::Application;
    node.Name = Application != nullptr ? Application->Title() : std::string();
    node.States = asEnabled | asVisible | asShowing;
    return true;
  }
  TControl* owner = nullptr;
  int index = 0;
  if (TAccessibleExtension* items = ItemOf(id, &owner, &index)) {
    DescribeItemNode(*owner, *items, index, node);
    return true;
  }
  TComponent* component = ComponentOf(id);
  // A form placed inside another control falls through to DescribeControl, since it has a parent
  // and needs bounds within the outer window.
  if (auto* form = dynamic_cast<TForm*>(component); form != nullptr && form->Parent() == nullptr) {
    DescribeForm(*form, node);
    return true;
  }
  if (auto* control = dynamic_cast<TControl*>(component)) {
    DescribeControl(*control, node);
    return true;
  }
  if (auto* item = dynamic_cast<TMenuItem*>(component)) {
    DescribeItem(*item, node);
    return true;
  }
  return false;
}

TAccessibleId TAccessibleTree::Parent(TAccessibleId id) {
  TControl* owner = nullptr;
  int index = 0;
  if (ItemOf(id, &owner, &index) != nullptr)
    return IdOf(owner);
  TComponent* component = ComponentOf(id);
  if (auto* control = dynamic_cast<TControl*>(component)) {
    // A parentless control that is no form belongs to no window yet and gets 0, not the root.
    if (control->Parent() != nullptr)
      return IdOf(control->Parent());
    return dynamic_cast<TForm*>(control) != nullptr ? RootId : 0;
  }
  if (auto* item = dynamic_cast<TMenuItem*>(component))
    return IdOf(WindowShowing(*item));
  return 0;
}

void TAccessibleTree::Children(TAccessibleId id, std::vector<TAccessibleId>& children) {
  children.clear();
  if (id == RootId) {
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (IsListed(*Screen().Forms(i)))
        children.push_back(IdOf(Screen().Forms(i)));
    return;
  }
  TComponent* component = ComponentOf(id);
  if (auto* menu = dynamic_cast<TMenuWindow*>(component)) {
    TMenuItem* parent = menu->ParentItem();
    for (int i = 0; parent != nullptr && i < parent->Count(); ++i)
      if (parent->Items(i)->Visible())
        children.push_back(IdOf(parent->Items(i)));
    return;
  }
  if (auto* control = dynamic_cast<TWinControl*>(component)) {
    children.reserve(static_cast<std::size_t>(control->ControlCount()));
    for (int i = 0; i < control->ControlCount(); ++i)
      children.push_back(IdOf(control->Controls(i)));
    if (TAccessibleExtension* items = ItemsOf(control)) {
      int first = 0, count = 0;
      items->AccessibleItemsInView(first, count);
      for (int i = first; i < first + count; ++i)
        children.push_back(ItemId(*control, *items, i));
    }
  }
}

int TAccessibleTree::ChildCount(TAccessibleId id) {
  // Controls are counted without making ids for them or their rows. The sum must match the list
  // Children builds; the root and menu windows, where entries are filtered, go through that list
  // itself.
  if (id != RootId && dynamic_cast<TMenuWindow*>(ComponentOf(id)) == nullptr) {
    auto* control = dynamic_cast<TWinControl*>(ComponentOf(id));
    if (control == nullptr)
      return 0;
    int first = 0, count = 0;
    if (TAccessibleExtension* items = ItemsOf(control))
      items->AccessibleItemsInView(first, count);
    return control->ControlCount() + count;
  }
  std::vector<TAccessibleId> children;
  Children(id, children);
  return static_cast<int>(children.size());
}

TAccessibleId TAccessibleTree::ChildAt(TAccessibleId id, int index) {
  if (id != RootId && dynamic_cast<TMenuWindow*>(ComponentOf(id)) == nullptr) {
    auto* control = dynamic_cast<TWinControl*>(ComponentOf(id));
    if (control == nullptr || index < 0)
      return 0;
    if (index < control->ControlCount())
      return IdOf(control->Controls(index));
    TAccessibleExtension* items = ItemsOf(control);
    int first = 0, count = 0;
    if (items != nullptr)
      items->AccessibleItemsInView(first, count);
    // Rows follow the controls. With 2 controls and a view starting at item 40, child 5 becomes 3
    // and names item 43. Without items `count` stays 0, so `items` is not dereferenced when null.
    index -= control->ControlCount();
    return index < count ? ItemId(*control, *items, first + index) : 0;
  }
  std::vector<TAccessibleId> children;
  Children(id, children);
  return index >= 0 && index < static_cast<int>(children.size())
             ? children[static_cast<std::size_t>(index)]
             : 0;
}

int TAccessibleTree::IndexInParent(TAccessibleId id) {
  const TAccessibleId parent = Parent(id);
  if (parent == 0)
    return -1;
  TControl* owner = nullptr;
  int index = 0;
  if (TAccessibleExtension* items = ItemOf(id, &owner, &index)) {
    // An item out of view is no child now.
    int first = 0, count = 0;
    items->AccessibleItemsInView(first, count);
    if (index < first || index >= first + count || !owner->IsWindowed())
      return -1;
    // The inverse of ChildAt: with 2 controls and a view from item 40, item 43 is child 2 + 43 -
    // 40 = 5.
    return static_cast<TWinControl*>(owner)->ControlCount() + index - first;
  }
  if (auto* control = dynamic_cast<TControl*>(ComponentOf(id)); control && control->Parent()) {
    const TWinControl* p = control->Parent();
    for (int i = 0; i < p->ControlCount(); ++i)
      if (p->Controls(i) == control)
        return i;
    return -1;
  }
  // Forms and menu items are looked up in the filtered list, so one that is not listed gives -1.
  std::vector<TAccessibleId> siblings;
  Children(parent, siblings);
  auto it = std::find(siblings.begin(), siblings.end(), id);
  return it != siblings.end() ? static_cast<int>(it - siblings.begin()) : -1;
}

TControl* TAccessibleTree::ControlAt(const TControl& container, TPoint point) {
  if (!container.IsWindowed())
    return nullptr;
  // The point comes in window coordinates and ControlAtPos wants the container's own: with the
  // origin at (10, 20), (15, 27) becomes (5, 7).
  const TPoint origin = container.ClientOrigin();
  return static_cast<const TWinControl&>(container).ControlAtPos(
      {point.X - origin.X, point.Y - origin.Y}, true);
}

TAccessibleId TAccessibleTree::NodeAtPoint(TAccessibleId id, TPoint point) {
  TComponent* component = ComponentOf(id);
  if (auto* menu = dynamic_cast<TMenuWindow*>(component)) {
    const int index = menu->ItemAt(point);
    return index >= 0 ? IdOf(menu->ParentItem()->Items(index)) : 0;
  }
  auto* control = dynamic_cast<TControl*>(component);
  if (control == nullptr)
    return 0;
  TControl* found = ControlAt(*control, point);
  // Inside a control with items (found, or the one asked), the item there.
  TControl* holder = found != nullptr ? found : control;
  if (TAccessibleExtension* items = ItemsOf(holder)) {
    const TRect place = WindowBounds(*holder);
    // A hit on a row outside the view is ignored below, because such a row is no child; the answer
    // is then the control found, or 0 if the point met none.
    const int index = items->AccessibleItemAt({point.X - place.Left, point.Y - place.Top});
    int first = 0, count = 0;
    items->AccessibleItemsInView(first, count);
    if (index >= first && index < first + count)
      return ItemId(*holder, *items, index);
  }
  return IdOf(found);
}

bool TAccessibleTree::DoAction(TAccessibleId id, int index) {
  TAccessibleNode node;
  if (!Describe(id, node) || index < 0 || index >= static_cast<int>(node.Actions.size()) ||
      (node.States & asEnabled) == 0)
    return false;
  // The closure keeps the id, not a pointer, because the component may be destroyed before
  // RunQueued reaches it. The lookup then gives null and nothing happens.
  FQueued.push_back([this, id, index] {
    TComponent* component = ComponentOf(id);
    if (auto* item = dynamic_cast<TMenuItem*>(component)) {
      // As a chosen item: the menu closes first, then the item clicks.
      CloseOpenMenu();
      // Closing the menu can destroy the item. Ids are not reused, so the same pointer under the
      // same id means it is still there.
      if (ComponentOf(id) == item)
        item->Click();
    } else if (auto* control = dynamic_cast<TControl*>(component)) {
      control->DoAccessibleAction(index);
    }
  });
  return true;
}

bool TAccessibleTree::GrabFocus(TAccessibleId id) {
  auto* control = dynamic_cast<TWinControl*>(ComponentOf(id));
  // Forms are refused although they are windowed controls. CanFocus is asked again when the change
  // runs, as the control may have been disabled or hidden in between.
  if (control == nullptr || dynamic_cast<TForm*>(control) != nullptr || !control->CanFocus())
    return false;
  FQueued.push_back([this, id] {
    if (auto* c = dynamic_cast<TWinControl*>(ComponentOf(id)); c != nullptr && c->CanFocus())
      c->SetFocus();
  });
  return true;
}

bool TAccessibleTree::GetText(TAccessibleId id, TAccessibleText& text) {
  auto* control = dynamic_cast<TControl*>(ComponentOf(id));
  return control != nullptr && control->GetAccessibleText(text);
}

bool TAccessibleTree::ReplaceText(TAccessibleId id, int start, int end, std::string_view text) {
  TAccessibleNode node;
  if (!Describe(id, node) || !node.EditableText)
    return false;
  // The text is copied into a string, since the caller's view need not outlive this call.
  FQueued.push_back([this, id, start, end, replacement = std::string(text)] {
    if (auto* control = dynamic_cast<TControl*>(ComponentOf(id)))
      control->ReplaceAccessibleText(start, end, replacement);
  });
  return true;
}

bool TAccessibleTree::SetTextSelection(TAccessibleId id, int start, int end) {
  TAccessibleNode node;
  if (!Describe(id, node) || !node.HasText)
    return false;
  FQueued.push_back([this, id, start, end] {
    if (auto* control = dynamic_cast<TControl*>(ComponentOf(id)))
      control->SelectAccessibleText(start, end);
  });
  return true;
}

bool TAccessibleTree::SetValue(TAccessibleId id, double value) {
  TAccessibleNode node;
  // The enabled state is checked only at the time of the request; when the change runs, only the
  // component's existence is checked again.
  if (!Describe(id, node) || !node.HasValue || (node.States & asEnabled) == 0)
    return false;
  FQueued.push_back([this, id, value] {
    if (auto* extension = dynamic_cast<TAccessibleExtension*>(ComponentOf(id)))
      extension->SetAccessibleValue(value);
  });
  return true;
}

namespace {

// The extension of the control `component` that has a selection.
TAccessibleExtension* SelectionOf(TComponent* component) {
  auto* control = dynamic_cast<TControl*>(component);
  if (control == nullptr)
    return nullptr;
  // Having the extension does not mean having a selection, as a control may take it on just for a
  // group or a value. The control's own description decides.
  TAccessibleNode node;
  control->DescribeAccessible(node);
  return node.HasSelection ? dynamic_cast<TAccessibleExtension*>(component) : nullptr;
}

}  // namespace

int TAccessibleTree::SelectedCount(TAccessibleId id) {
  TAccessibleExtension* items = SelectionOf(ComponentOf(id));
  return items != nullptr ? items->AccessibleSelectedCount() : 0;
}

TAccessibleId TAccessibleTree::SelectedChild(TAccessibleId id, int n) {
  auto* control = dynamic_cast<TControl*>(ComponentOf(id));
  TAccessibleExtension* items = SelectionOf(control);
  if (items == nullptr || n < 0)
    return 0;
  // The selected item may be scrolled out of view. It still gets an id that can be described,
  // though IndexInParent gives -1 for it.
  const int index = items->AccessibleSelectedItem(n);
  return index >= 0 ? ItemId(*control, *items, index) : 0;
}

bool TAccessibleTree::IsChildSelected(TAccessibleId id, int index) {
  TControl* owner = nullptr;
  int item = 0;
  // `index` counts children, not items, so ChildAt translates it. A child that is a real control
  // has no item behind its id and counts as not selected.
  TAccessibleExtension* items = ItemOf(ChildAt(id, index), &owner, &item);
  return items != nullptr && items->AccessibleItemSelected(item);
}

bool TAccessibleTree::SelectChild(TAccessibleId id, int index, bool select) {
  TAccessibleNode node;
  TControl* owner = nullptr;
  int item = 0;
  if (!Describe(id, node) || !node.HasSelection || (node.States & asEnabled) == 0 ||
      ItemOf(ChildAt(id, index), &owner, &item) == nullptr)
    return false;
  // The child is fixed as an id now, because the view may scroll before the change runs. Child 3
  // of a view from item 40 stays item 43, even if the view then starts at 50. If the items
  // themselves change, the id goes stale and nothing is selected.
  const TAccessibleId child = ChildAt(id, index);
  FQueued.push_back([this, child, select] {
    TControl* c = nullptr;
    int i = 0;
    if (TAccessibleExtension* items = ItemOf(child, &c, &i))
      items->SelectAccessibleItem(i, select);
  });
  return true;
}

bool TAccessibleTree::SelectAll(TAccessibleId id, bool select) {
  TAccessibleNode node;
  // Selecting everything needs a control that allows several selections; clearing the selection
  // does not.
  if (!Describe(id, node) || !node.HasSelection || (node.States & asEnabled) == 0 ||
      (select && (node.States & asMultiSelectable) == 0))
    return false;
  FQueued.push_back([this, id, select] {
    if (TAccessibleExtension* items = SelectionOf(ComponentOf(id)))
      items->SelectAllAccessibleItems(select);
  });
  return true;
}

}  // namespace cl
