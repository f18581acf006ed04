// The accessibility model over real forms: what each standard control
// says about itself, where it lies, how labels and their controls name
// each other, and that what a client asks for (a click, the focus, an edit
// of text) runs in the program's loop after the bridge's turn.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/Accessibility.h"
#include "classlib/Accessible.h"
#include "classlib/Form.h"
#include "classlib/HintWindow.h"
#include "classlib/Menus.h"
#include "classlib/Screen.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/ListBox.h"
#include "controls/Panel.h"
#include "controls/RadioButton.h"
#include "controls/RadioGroup.h"
#include "controls/ScrollBar.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TAccessibleId;
using cl::TAccessibleRole;

// Drives an accessibility tree over a shown form in a headless backend. The fixture builds the
// form with nested controls before each test, and the tests reach them by the ids that IdOf gives.
// Questions such as Describe, Children and NodeAtPoint are answered at once from the controls as
// they stand. Requests such as DoAction, SetValue or ReplaceText say at once whether they are
// accepted, but change the control when RunQueued is called. So the tests ask, run the queue, then
// look at the control. The last test leaves both the turn and the queue to the application's loop.
class AccessibleTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetCaption("Address");
    Form->SetBounds(100, 50, 400, 300);
    // The order in which the children are made is relied on: the tree test expects Panel, Edit,
    // Group, Radios, Bar and List at indexes 2 to 7 of the form, after the bevel and the label.
    Panel = new cl::TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(20, 30, 200, 100);
    Button = new cl::TButton(Form);
    Button->SetParent(Panel);
    Button->SetBounds(10, 10, 75, 25);
    Button->SetCaption("&Save");
    Button->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++Clicks; }));
    Bevel = new cl::TBevel(Form);
    Bevel->SetParent(Form);
    Bevel->SetBounds(240, 30, 50, 50);
    Label = new cl::TLabel(Form);
    Label->SetParent(Form);
    Label->SetBounds(20, 150, 40, 17);
    Label->SetCaption("&Name:");
    Edit = new cl::TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(70, 148, 150, 21);
    Edit->SetText("Ada");
    // This link gives the edit its accessible name, "Name:", and both controls their relation to
    // each other.
    Label->SetFocusControl(Edit);
    Group = new cl::TGroupBox(Form);
    Group->SetParent(Form);
    Group->SetBounds(20, 180, 120, 60);
    Group->SetCaption("&Options");
    Check = new cl::TCheckBox(Form);
    Check->SetParent(Group);
    Check->SetBounds(10, 20, 97, 17);
    Check->SetCaption("&Remember");
    Check->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++CheckClicks; }));
    Radios = new cl::TRadioGroup(Form);
    Radios->SetParent(Form);
    Radios->SetBounds(150, 180, 120, 80);
    Radios->SetCaption("Travel");
    Radios->Items()->Add("&Air");
    Radios->Items()->Add("Sea");
    Bar = new cl::TScrollBar(Form);
    Bar->SetParent(Form);
    Bar->SetKind(cl::sbVertical);
    Bar->SetBounds(300, 100, 17, 100);
    // With a page of 10 in the range 0 to 100, the last position a client can reach is 91, which
    // the scroll bar test relies on.
    Bar->SetPageSize(10);
    Bar->SetSmallChange(5);
    List = new cl::TListBox(Form);
    List->SetParent(Form);
    List->SetBounds(330, 100, 60, 80);
    List->Items()->BeginUpdate();
    for (int i = 0; i < 100; ++i)
      List->Items()->Add("Item " + std::to_string(i));
    List->Items()->EndUpdate();
    // The form is shown once it is complete, since the tests of asShowing, asActive and the focus
    // need it on the screen.
    Form->Show();
  }

  // Gives a snapshot, so a test must call it again after a change. If Describe fails, the failure
  // is recorded and the test goes on with a node that was not filled in.
  cl::TAccessibleNode Node(cl::TComponent* c) {
    cl::TAccessibleNode node;
    EXPECT_TRUE(Tree.Describe(Tree.IdOf(c), node));
    return node;
  }
  std::vector<TAccessibleId> Children(TAccessibleId id) {
    std::vector<TAccessibleId> children;
    Tree.Children(id, children);
    return children;
  }
  // The ids of every node in the tree that says it is focused.
  std::vector<TAccessibleId> FocusedNodes() {
    // Walks the whole tree with a stack instead of recursion, starting at the root. The last child
    // is visited first, so the result is not in tree order; the tests compare it with one id or
    // none, where order does not matter.
    std::vector<TAccessibleId> focused, pending{Tree.Root()};
    while (!pending.empty()) {
      const TAccessibleId id = pending.back();
      pending.pop_back();
      // A new node for each id, so that states from the one before cannot be counted again.
      cl::TAccessibleNode node;
      Tree.Describe(id, node);
      if ((node.States & cl::asFocused) != 0)
        focused.push_back(id);
      for (TAccessibleId child : Children(id))
        pending.push_back(child);
    }
    return focused;
  }

  // The fixture's own tree, whose queue the tests run by hand; the bridge test asks the
  // application for its tree instead.
  cl::TAccessibleTree Tree;
  cl::TForm* Form = nullptr;
  cl::TPanel* Panel = nullptr;
  cl::TButton* Button = nullptr;
  cl::TBevel* Bevel = nullptr;
  cl::TLabel* Label = nullptr;
  cl::TEdit* Edit = nullptr;
  cl::TGroupBox* Group = nullptr;
  cl::TCheckBox* Check = nullptr;
  cl::TRadioGroup* Radios = nullptr;
  cl::TScrollBar* Bar = nullptr;
  cl::TListBox* List = nullptr;
  // Counted by the OnClick that SetUp gives Button, until a test puts another handler in its
  // place.
  int Clicks = 0;
  int CheckClicks = 0;
};

// Checks each row in both directions: the node must name its parent and index, and the parent must
// give the same id at that index, both in its list and through ChildAt.
TEST_F(AccessibleTest, TheTreeListsEveryControlWithItsRoleNameParentAndPlace) {
  EXPECT_EQ(Children(Tree.Root()), std::vector<TAccessibleId>{Tree.IdOf(Form)});
  cl::TAccessibleNode root;
  ASSERT_TRUE(Tree.Describe(Tree.Root(), root));
  EXPECT_EQ(root.Role, TAccessibleRole::Application);
  // The id 0 stands for no node and the index -1 for no place in a parent; the later tests expect
  // the same answers for ids whose control is gone.
  EXPECT_EQ(Tree.Parent(Tree.Root()), 0u);
  EXPECT_EQ(Tree.IndexInParent(Tree.Root()), -1);

  struct TRow {
    cl::TComponent* Component;
    TAccessibleRole Role;
    // The name as a client hears it, without the accelerator mark: "&Save" becomes "Save". The
    // edit has its label's caption, and the controls with neither caption nor label have an empty
    // name.
    std::string Name;
    cl::TComponent* Parent;  // null: the root
    int Index;
  };
  // Non-windowed children come first in the window system's order.
  const std::vector<TRow> table = {
      {Form, TAccessibleRole::Frame, "Address", nullptr, 0},
      {Bevel, TAccessibleRole::Separator, "", Form, 0},
      {Label, TAccessibleRole::Label, "Name:", Form, 1},
      {Panel, TAccessibleRole::Panel, "", Form, 2},
      {Edit, TAccessibleRole::Entry, "Name:", Form, 3},
      {Group, TAccessibleRole::GroupBox, "Options", Form, 4},
      {Radios, TAccessibleRole::GroupBox, "Travel", Form, 5},
      {Bar, TAccessibleRole::ScrollBar, "", Form, 6},
      {List, TAccessibleRole::List, "", Form, 7},
      {Button, TAccessibleRole::PushButton, "Save", Panel, 0},
      {Check, TAccessibleRole::CheckBox, "Remember", Group, 0},
      {Radios->Buttons(0), TAccessibleRole::RadioButton, "Air", Radios, 0},
      {Radios->Buttons(1), TAccessibleRole::RadioButton, "Sea", Radios, 1},
  };
  for (const TRow& row : table) {
    // Adds the class name to a failure, since the rows share the same checks.
    SCOPED_TRACE(row.Component->ClassName());
    const cl::TAccessibleNode node = Node(row.Component);
    EXPECT_EQ(node.Role, row.Role);
    EXPECT_EQ(node.Name, row.Name);
    const TAccessibleId id = Tree.IdOf(row.Component);
    const TAccessibleId parent = row.Parent != nullptr ? Tree.IdOf(row.Parent) : Tree.Root();
    EXPECT_EQ(Tree.Parent(id), parent);
    EXPECT_EQ(Tree.IndexInParent(id), row.Index);
    // at() throws on an index past the end, so a list that is too short fails the test instead of
    // being read beyond its end.
    EXPECT_EQ(Children(parent).at(static_cast<std::size_t>(row.Index)), id);
    EXPECT_EQ(Tree.ChildAt(parent, row.Index), id);
    EXPECT_EQ(Tree.ChildCount(parent), static_cast<int>(Children(parent).size()));
  }
  // The panel holds just the button at index 0, so 1 is the first index past the end and -1 lies
  // before the start.
  EXPECT_EQ(Tree.ChildAt(Tree.IdOf(Panel), 1), 0u);
  EXPECT_EQ(Tree.ChildAt(Tree.IdOf(Panel), -1), 0u);
  EXPECT_EQ(Tree.ChildCount(Tree.IdOf(Label)), 0);
  // The index in this list is what DoAction takes, so 0 is the click.
  EXPECT_EQ(Node(Button).Actions, std::vector<std::string>{"click"});
  EXPECT_TRUE(Node(Edit).HasText);
  EXPECT_TRUE(Node(Edit).EditableText);
  EXPECT_FALSE(Node(Label).HasText);
  EXPECT_EQ(Node(Check).Actions, std::vector<std::string>{"click"});
  EXPECT_TRUE(Node(Bar).HasValue);
  EXPECT_FALSE(Node(Check).HasValue);
}

TEST_F(AccessibleTest, BoundsAreInTheWindowsClientCoordinatesWithItsOriginOnTheScreen) {
  const cl::TPoint origin = Form->ClientOriginOnScreen();
  // The form's bounds start at 0, 0 although it was placed at 100, 50; its place on the screen is
  // told by WindowOrigin alone.
  EXPECT_EQ(Node(Form).Bounds, (cl::TRect{0, 0, Form->ClientWidth(), Form->ClientHeight()}));
  EXPECT_EQ(Node(Form).WindowOrigin, origin);
  // TRect holds edges, not sizes: 20 + 200 gives the right edge 220 and 30 + 100 the bottom edge
  // 130.
  EXPECT_EQ(Node(Panel).Bounds, (cl::TRect{20, 30, 220, 130}));
  // Inside the panel: its client origin (within its border) plus the
  // button's place.
  const cl::TPoint inner = Panel->ClientOrigin();
  // cl::Bounds takes left, top, width and height, so the size stays 75 by 25 and only the corner
  // is moved by the panel's client origin.
  EXPECT_EQ(Node(Button).Bounds, cl::Bounds(inner.X + 10, inner.Y + 10, 75, 25));
  EXPECT_EQ(Node(Button).WindowOrigin, origin);

  // Hit testing from the window and from the panel finds the deepest node;
  // a point on the form's own face finds none below it.
  const cl::TRect b = Node(Button).Bounds;
  const cl::TPoint centre{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Form), centre), Tree.IdOf(Button));
  // The point is the same as for the form: it is given in the window's coordinates even when the
  // search starts at the panel.
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Panel), centre), Tree.IdOf(Button));
  // The point is inside the panel, which spans 20 to 220 and 30 to 130, but below the button, so
  // the panel itself is the answer.
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Form), {25, 120}), Tree.IdOf(Panel));
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Form), {390, 5}), 0u);
  // The bevel covers 240 to 290 across and 30 to 80 down, so a control without a window of its own
  // is found too.
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Form), {250, 40}), Tree.IdOf(Bevel));

  // The bounds follow a move at once.
  Panel->SetLeft(40);
  // The move changed the left edge alone, so the client origin is read again for X, while the old
  // inner.Y still holds.
  EXPECT_EQ(Node(Button).Bounds, cl::Bounds(Panel->ClientOrigin().X + 10, inner.Y + 10, 75, 25));
}

TEST_F(AccessibleTest, StatesFollowEnabledVisibleAndTheFocus) {
  // States is a set of bits, so one snapshot serves the checks that follow.
  const std::uint32_t button = Node(Button).States;
  EXPECT_NE(button & cl::asEnabled, 0u);
  EXPECT_NE(button & cl::asVisible, 0u);
  EXPECT_NE(button & cl::asShowing, 0u);
  EXPECT_NE(button & cl::asFocusable, 0u);
  EXPECT_EQ(Node(Panel).States & cl::asFocusable, 0u);
  EXPECT_NE(Node(Form).States & cl::asActive, 0u);
  EXPECT_NE(Node(Edit).States & cl::asEditable, 0u);
  EXPECT_NE(Node(Edit).States & cl::asSingleLine, 0u);

  Edit->SetFocus();
  // Comparing the whole list also catches a second node that claims the focus, not just a missing
  // one.
  EXPECT_EQ(FocusedNodes(), std::vector<TAccessibleId>{Tree.IdOf(Edit)});
  Button->SetFocus();
  EXPECT_EQ(FocusedNodes(), std::vector<TAccessibleId>{Tree.IdOf(Button)});

  // A disabled parent disables what is inside it; a hidden one hides it
  // from the screen while the control stays visible itself.
  Panel->SetEnabled(false);
  EXPECT_EQ(Node(Button).States & cl::asEnabled, 0u);
  Panel->SetEnabled(true);
  Panel->Hide();
  EXPECT_NE(Node(Button).States & cl::asVisible, 0u);
  EXPECT_EQ(Node(Button).States & cl::asShowing, 0u);

  Edit->SetReadOnly(true);
  EXPECT_EQ(Node(Edit).States & cl::asEditable, 0u);
  EXPECT_NE(Node(Edit).States & cl::asReadOnly, 0u);
  // The flag beside the text must follow the read-only state as the state bits do, or a client
  // would offer an edit that is refused.
  EXPECT_FALSE(Node(Edit).EditableText);

  // A window that is not the active one has no focused node.
  cl::TBackendEvent lost;
  lost.Kind = cl::TBackendEventKind::FocusLost;
  // The event names the native window, which is how the loss of focus is tied to this form.
  lost.Window = Form->NativeWindow();
  Headless().Post(lost);
  // The posted event is handled in the loop, so the loop must run before the states are read.
  cl::Application->ProcessMessages();
  EXPECT_EQ(Node(Form).States & cl::asActive, 0u);
  EXPECT_TRUE(FocusedNodes().empty());
}

TEST_F(AccessibleTest, ALabelAndItsControlNameEachOther) {
  const cl::TAccessibleNode label = Node(Label);
  // Asserted, because the next check reads element 0 and must not do so on an empty list.
  ASSERT_EQ(label.Relations.size(), 1u);
  EXPECT_EQ(label.Relations[0],
            (cl::TAccessibleRelation{cl::TAccessibleRelationKind::LabelFor, Tree.IdOf(Edit)}));
  const cl::TAccessibleNode edit = Node(Edit);
  ASSERT_EQ(edit.Relations.size(), 1u);
  EXPECT_EQ(edit.Relations[0],
            (cl::TAccessibleRelation{cl::TAccessibleRelationKind::LabelledBy, Tree.IdOf(Label)}));
  // The edit is named by its label, never by its text.
  EXPECT_EQ(edit.Name, "Name:");
  // In a bridge's turn the labels are found once, with the same result;
  // after it a change shows at once.
  Tree.BeginTurn();
  EXPECT_EQ(Node(Edit).Relations, edit.Relations);
  EXPECT_EQ(Node(Edit).Name, "Name:");
  // A control that no label names must stay without relations when the labels are looked up once
  // for the whole turn.
  EXPECT_EQ(Node(Panel).Relations, std::vector<cl::TAccessibleRelation>{});
  // The turn ends before the label is changed, since what was found during a turn is kept until
  // its end.
  Tree.EndTurn();
  Label->SetFocusControl(nullptr);
  EXPECT_TRUE(Node(Edit).Relations.empty());
  // Without its label the edit has an empty name; its text "Ada" does not step in.
  EXPECT_EQ(Node(Edit).Name, "");
  EXPECT_TRUE(Node(Label).Relations.empty());
}

TEST_F(AccessibleTest, ACheckBoxShowsItsStateAndItsActionStepsItOnce) {
  struct TRow {
    cl::TCheckBoxState State;
    bool Checked, Indeterminate;
  };
  // Grayed counts as indeterminate and not as checked, so the two bits are never set together in
  // these rows.
  for (const TRow& row : {TRow{cl::cbUnchecked, false, false}, TRow{cl::cbChecked, true, false},
                          TRow{cl::cbGrayed, false, true}}) {
    SCOPED_TRACE(static_cast<int>(row.State));
    Check->SetState(row.State);
    const std::uint32_t states = Node(Check).States;
    EXPECT_NE(states & cl::asCheckable, 0u);
    EXPECT_NE(states & cl::asFocusable, 0u);
    EXPECT_EQ((states & cl::asChecked) != 0, row.Checked);
    EXPECT_EQ((states & cl::asIndeterminate) != 0, row.Indeterminate);
  }

  // Starts from a known state, and the count is cleared afterwards so that it holds just what the
  // action adds.
  Check->SetState(cl::cbUnchecked);
  CheckClicks = 0;
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(Check), 0));
  // The request was accepted, yet the box is unchanged: the step waits in the queue.
  EXPECT_FALSE(Check->Checked());
  Tree.RunQueued();
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(CheckClicks, 1);
  // With AllowGrayed the action steps on to grayed, as a click does.
  Check->SetAllowGrayed(true);
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(Check), 0));
  Tree.RunQueued();
  // The box was left checked by the first action, so this second step goes from checked to grayed.
  EXPECT_EQ(Check->State(), cl::cbGrayed);
  // The box has one action, at index 0, so index 1 is refused when asked and nothing is queued.
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(Check), 1));
  // A disabled group box disables the box inside it.
  Group->SetEnabled(false);
  // The box's own enabled setting was not touched; the refusal comes from its parent.
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(Check), 0));
}

TEST_F(AccessibleTest, ARadioButtonIsCheckedByItsActionAndIsAMemberOfItsGroup) {
  cl::TRadioButton* air = Radios->Buttons(0);
  cl::TRadioButton* sea = Radios->Buttons(1);
  Radios->SetItemIndex(0);
  EXPECT_NE(Node(air).States & cl::asChecked, 0u);
  EXPECT_EQ(Node(sea).States & cl::asChecked, 0u);
  EXPECT_NE(Node(sea).States & cl::asCheckable, 0u);
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(sea), 0));
  Tree.RunQueued();
  // The action on the button goes through to the group's own index, from 0 for "Air" to 1 for
  // "Sea".
  EXPECT_EQ(Radios->ItemIndex(), 1);
  EXPECT_EQ(Node(air).States & cl::asChecked, 0u);
  EXPECT_NE(Node(sea).States & cl::asChecked, 0u);
  // The action on the checked button changes nothing.
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(sea), 0));
  Tree.RunQueued();
  EXPECT_EQ(Radios->ItemIndex(), 1);

  // Each button names the whole group, itself among it, and nothing else;
  // a button alone on another parent is a group of one.
  using K = cl::TAccessibleRelationKind;
  // The vectors are compared in order, so both buttons must list the group alike, air before sea,
  // whichever of them is asked.
  const std::vector<cl::TAccessibleRelation> group = {{K::MemberOf, Tree.IdOf(air)},
                                                      {K::MemberOf, Tree.IdOf(sea)}};
  EXPECT_EQ(Node(air).Relations, group);
  EXPECT_EQ(Node(sea).Relations, group);
  // The form is its owner, but the panel set on the next line is its parent, and the parent
  // decides the group.
  auto* alone = new cl::TRadioButton(Form);
  alone->SetParent(Panel);
  EXPECT_EQ(Node(alone).Relations,
            (std::vector<cl::TAccessibleRelation>{{K::MemberOf, Tree.IdOf(alone)}}));
  EXPECT_TRUE(Node(Check).Relations.empty());
}

TEST_F(AccessibleTest, AScrollBarsValueIsItsPositionAndAClientMovesItAsTheUserWould) {
  cl::TAccessibleNode node = Node(Bar);
  EXPECT_NE(node.States & cl::asVertical, 0u);
  EXPECT_EQ(node.States & cl::asHorizontal, 0u);
  EXPECT_EQ(node.Value.Minimum, 0);
  // The last position a page of 10 leaves in 0 to 100.
  EXPECT_EQ(node.Value.Maximum, 91);
  EXPECT_EQ(node.Value.Current, 0);
  // The increment is the SmallChange of 5 from SetUp.
  EXPECT_EQ(node.Value.Increment, 5);
  Bar->SetKind(cl::sbHorizontal);
  EXPECT_NE(Node(Bar).States & cl::asHorizontal, 0u);
  EXPECT_EQ(Node(Bar).States & cl::asVertical, 0u);

  // Keeps the code and position of the scroll events in order, so that a missing, doubled or
  // swapped event shows.
  std::vector<std::pair<cl::TScrollCode, int>> scrolls;
  int changes = 0;
  Bar->SetOnScroll(
      cltest::On<cl::TScrollEvent>([&](cl::TObject*, cl::TScrollCode code, int& position) {
        scrolls.emplace_back(code, position);
      }));
  Bar->SetOnChange(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++changes; }));
  struct TRow {
    // A double, as a client may ask for values between positions or far outside the range of an
    // int.
    double Asked;
    int Position;
  };
  // Rounded to a position and clamped to the range, however far out.
  for (const TRow& row : {TRow{42.6, 43}, TRow{-7, 0}, TRow{1e300, 91}, TRow{12.2, 12}}) {
    SCOPED_TRACE(row.Asked);
    scrolls.clear();
    ASSERT_TRUE(Tree.SetValue(Tree.IdOf(Bar), row.Asked));
    // Proves that nothing moves before the queue runs. It needs rows whose target differs from the
    // position left by the row before: 0 to 43, 0, 91, then 12.
    EXPECT_NE(Bar->Position(), row.Position);
    Tree.RunQueued();
    EXPECT_EQ(Bar->Position(), row.Position);
    EXPECT_EQ(Node(Bar).Value.Current, row.Position);
    // One request gives two events, the move and its end, both with the position already rounded
    // and clamped.
    EXPECT_EQ(scrolls, (std::vector<std::pair<cl::TScrollCode, int>>{
                           {cl::scPosition, row.Position}, {cl::scEndScroll, row.Position}}));
  }
  // Four rows, four real moves, and so four OnChange calls.
  EXPECT_EQ(changes, 4);
  // The handler has the last word, as for the user's moves.
  Bar->SetOnScroll(cltest::On<cl::TScrollEvent>(
      [](cl::TObject*, cl::TScrollCode, int& position) { position = position / 10 * 10; }));
  // The handler rounds down to tens by integer division: 57 / 10 is 5, times 10 is 50.
  ASSERT_TRUE(Tree.SetValue(Tree.IdOf(Bar), 57));
  Tree.RunQueued();
  EXPECT_EQ(Bar->Position(), 50);

  EXPECT_FALSE(Tree.SetValue(Tree.IdOf(Check), 1));
  Bar->SetEnabled(false);
  // An enabled bar would take this value, so the refusal is due to the bar being disabled.
  EXPECT_FALSE(Tree.SetValue(Tree.IdOf(Bar), 10));
}

TEST_F(AccessibleTest, AListBoxsChildrenAreTheItemsInViewWithTheirSelection) {
  const TAccessibleId list = Tree.IdOf(List);
  int first = 0, rows = 0;
  List->AccessibleItemsInView(first, rows);
  // Every row that shows, the last maybe in part.
  const int ih = List->ItemHeight();
  // Division rounded up, so a partly shown row counts. With a view 76 high and items of 13, say,
  // (76 + 12) / 13 gives 6: five whole rows and a part.
  ASSERT_EQ(rows, (List->ViewRect().Height() + ih - 1) / ih);
  // The checks below use the children 1 and 2, so the view must hold at least three.
  ASSERT_GT(rows, 2);
  // Kept for the whole test: after scrolling and after a change of the items, these ids are looked
  // up again.
  std::vector<TAccessibleId> items = Children(list);
  ASSERT_EQ(items.size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(Tree.ChildCount(list), rows);
  const cl::TRect place = Node(List).Bounds;
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(i);
    const auto at = static_cast<std::size_t>(i);
    cl::TAccessibleNode item;
    ASSERT_TRUE(Tree.Describe(items[at], item));
    EXPECT_EQ(item.Role, TAccessibleRole::ListItem);
    // The list is not scrolled yet, so child i is also item i.
    EXPECT_EQ(item.Name, "Item " + std::to_string(i));
    EXPECT_NE(item.States & cl::asShowing, 0u);
    EXPECT_NE(item.States & cl::asSelectable, 0u);
    EXPECT_EQ(Tree.Parent(items[at]), list);
    EXPECT_EQ(Tree.IndexInParent(items[at]), i);
    EXPECT_EQ(Tree.ChildAt(list, i), items[at]);
    // ItemRect counts from the list's own corner and the node's bounds from the window's, so the
    // list's place is added before they are compared.
    const cl::TRect r = List->ItemRect(i);
    EXPECT_EQ(item.Bounds.Left, place.Left + r.Left);
    EXPECT_EQ(item.Bounds.Top, place.Top + r.Top);
  }
  EXPECT_EQ(Tree.ChildAt(list, rows), 0u);
  cl::TAccessibleNode second;
  ASSERT_TRUE(Tree.Describe(items[1], second));
  // Searching from the form goes through the list down to the item; the 2 pixels keep the point
  // inside the row, off its edge.
  EXPECT_EQ(Tree.NodeAtPoint(Tree.IdOf(Form), {second.Bounds.Left + 2, second.Bounds.Top + 2}),
            items[1]);

  // Scrolled, the children are the new view's; an item out of view keeps
  // its id but is no child, and one that comes back has its old id.
  List->SetTopIndex(50);
  std::vector<TAccessibleId> scrolled = Children(list);
  ASSERT_EQ(scrolled.size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(Tree.ChildAt(list, 0), scrolled[0]);
  cl::TAccessibleNode node;
  ASSERT_TRUE(Tree.Describe(scrolled[0], node));
  EXPECT_EQ(node.Name, "Item 50");
  ASSERT_TRUE(Tree.Describe(items[0], node));
  EXPECT_EQ(node.States & cl::asShowing, 0u);
  // The item can still be described, but it is no longer among the children and so has no index.
  EXPECT_EQ(Tree.IndexInParent(items[0]), -1);
  List->SetTopIndex(0);
  // Equal ids in equal order: coming back into view made no new nodes.
  EXPECT_EQ(Children(list), items);

  // A client's selection is the user's: OnClick, and the item's state.
  int clicks = 0;
  List->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++clicks; }));
  // The index counts the children in view, not the items of the list; here both are 1 because the
  // view starts at item 0.
  ASSERT_TRUE(Tree.SelectChild(list, 1, true));
  EXPECT_EQ(List->ItemIndex(), -1);
  Tree.RunQueued();
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(Tree.Describe(items[1], node));
  EXPECT_NE(node.States & cl::asSelected, 0u);
  EXPECT_TRUE(Tree.IsChildSelected(list, 1));
  EXPECT_FALSE(Tree.IsChildSelected(list, 0));
  EXPECT_EQ(Tree.SelectedCount(list), 1);
  // The index here counts the selected items, so 0 is the first selected one, which is child 1.
  EXPECT_EQ(Tree.SelectedChild(list, 0), items[1]);
  EXPECT_EQ(Tree.SelectedChild(list, 1), 0u);
  // In one selection the next selected item takes it from the last, and
  // all cannot be selected.
  ASSERT_TRUE(Tree.SelectChild(list, 2, true));
  Tree.RunQueued();
  EXPECT_EQ(Tree.SelectedCount(list), 1);
  EXPECT_TRUE(Tree.IsChildSelected(list, 2));
  EXPECT_FALSE(Tree.SelectAll(list, true));
  // The last child is rows - 1, so this index is the first one past the view and is refused.
  EXPECT_FALSE(Tree.SelectChild(list, rows, true));
  EXPECT_FALSE(Tree.SelectChild(Tree.IdOf(Bar), 0, true));
  // The focused item of the focused list is focused.
  List->SetFocus();
  // Child 2 is the item selected last, so it is the one that carries the list's focus.
  ASSERT_TRUE(Tree.Describe(items[2], node));
  EXPECT_NE(node.States & cl::asFocused, 0u);

  // With several, all and none; the selected items out of view are named
  // too, as no children.
  List->SetMultiSelect(true);
  EXPECT_NE(Node(List).States & cl::asMultiSelectable, 0u);
  ASSERT_TRUE(Tree.SelectAll(list, true));
  Tree.RunQueued();
  EXPECT_EQ(Tree.SelectedCount(list), 100);
  // With all 100 items selected, the index 99 among them is the last item, far below the view.
  const TAccessibleId last = Tree.SelectedChild(list, 99);
  ASSERT_TRUE(Tree.Describe(last, node));
  EXPECT_EQ(node.Name, "Item 99");
  EXPECT_EQ(Tree.IndexInParent(last), -1);
  ASSERT_TRUE(Tree.SelectChild(list, 0, false));
  Tree.RunQueued();
  EXPECT_EQ(Tree.SelectedCount(list), 99);
  // Item 0 was just taken out of the selection, so the first selected item is now the second in
  // the list.
  EXPECT_EQ(Tree.SelectedChild(list, 0), items[1]);
  ASSERT_TRUE(Tree.SelectAll(list, false));
  Tree.RunQueued();
  EXPECT_EQ(Tree.SelectedCount(list), 0);
  // One OnClick for each request that ran: two single selections, all selected, one taken out,
  // none selected. The refused requests added nothing.
  EXPECT_EQ(clicks, 5);

  // A change of the items makes new nodes: the old ids name nothing.
  List->Items()->Insert(0, "First");
  EXPECT_FALSE(Tree.Describe(items[1], node));
  EXPECT_EQ(Tree.Parent(items[1]), 0u);
  const std::vector<TAccessibleId> renewed = Children(list);
  ASSERT_TRUE(Tree.Describe(renewed[0], node));
  EXPECT_EQ(node.Name, "First");
  // Ids rise and are not handed out twice, so a node made after the insert has a higher id than
  // the one given to "Item 99".
  EXPECT_GT(renewed[0], last);
  // A destroyed list takes its items with it.
  cl::Free(List);
  EXPECT_FALSE(Tree.Describe(renewed[0], node));
}

TEST_F(AccessibleTest, AListOfAMillionItemsShowsAViewsWorthOfChildren) {
  List->Items()->BeginUpdate();
  // Starts at 100 because SetUp added items 0 to 99; the list ends with a million items, the last
  // of them "Item 999999".
  for (int i = 100; i < 1000000; ++i)
    List->Items()->Add("Item " + std::to_string(i));
  List->Items()->EndUpdate();
  int first = 0, rows = 0;
  List->AccessibleItemsInView(first, rows);
  // The list is 80 high, so the number of nodes stays small however many items there are.
  EXPECT_LT(rows, 20);
  EXPECT_EQ(Tree.ChildCount(Tree.IdOf(List)), rows);
  // At the end: the last item is the last child.
  List->SetTopIndex(2000000);
  // The top index asked for is twice the number of items and has to be held to the last view, so
  // the rows are read again there.
  List->AccessibleItemsInView(first, rows);
  const std::vector<TAccessibleId> items = Children(Tree.IdOf(List));
  // Asserted, because back() on an empty vector is undefined.
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.size(), static_cast<std::size_t>(rows));
  cl::TAccessibleNode node;
  ASSERT_TRUE(Tree.Describe(items.back(), node));
  EXPECT_EQ(node.Name, "Item 999999");
}

TEST_F(AccessibleTest, ChangesAskedForRunAfterTheTurnAndOnlyWhereTheyCan) {
  // A click runs once, and only when the queue is run.
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(Button), 0));
  EXPECT_EQ(Clicks, 0);
  Tree.RunQueued();
  EXPECT_EQ(Clicks, 1);
  // The first run emptied the queue, so a second run has nothing to repeat.
  Tree.RunQueued();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(Button), 1));
  // A label offers no action, so even index 0 is refused.
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(Label), 0));
  Button->SetEnabled(false);
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(Button), 0));
  Button->SetEnabled(true);

  // A control destroyed between the ask and the run is left alone.
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(Button), 0));
  // The id is taken while the button lives; after Free the pointer may no longer be used to ask
  // for it.
  const TAccessibleId button = Tree.IdOf(Button);
  cl::Free(Button);
  // The accepted click is still in the queue here, and running it must not touch the freed button.
  Tree.RunQueued();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Tree.DoAction(button, 0));

  ASSERT_TRUE(Tree.GrabFocus(Tree.IdOf(Edit)));
  // Shows that the focus has not moved yet, so the next check proves that the queue moved it.
  EXPECT_NE(Form->ActiveControl(), Edit);
  Tree.RunQueued();
  EXPECT_EQ(Form->ActiveControl(), Edit);
  EXPECT_FALSE(Tree.GrabFocus(Tree.IdOf(Form)));
  EXPECT_FALSE(Tree.GrabFocus(Tree.IdOf(Label)));
  Panel->SetEnabled(false);
  EXPECT_FALSE(Tree.GrabFocus(Tree.IdOf(Panel)));
}

TEST_F(AccessibleTest, AFaultOfAnAskedChangeIsReportedAndTheNextStillRuns) {
  int reports = 0;
  cl::Application->OnException = [&](cl::TObject*, const std::string& message) {
    EXPECT_EQ(message, "no saving today");
    ++reports;
  };
  // Replaces the counting handler from SetUp, so that the queued click throws.
  Button->SetOnClick(
      cltest::On<cl::TNotifyEvent>([](cl::TObject*) { throw cl::Exception("no saving today"); }));
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(Button), 0));
  // Queued after the click that throws; the focus arriving on the edit proves that the rest of the
  // queue was not dropped.
  ASSERT_TRUE(Tree.GrabFocus(Tree.IdOf(Edit)));
  Tree.RunQueued();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form->ActiveControl(), Edit);
}

TEST_F(AccessibleTest, AnEditsTextIsReadAndChangedAsOneStepTheUserCanUndo) {
  Edit->SetText("Ada Lovelace");
  Edit->SetSelStart(4);
  Edit->SetSelLength(8);
  cl::TAccessibleText text;
  ASSERT_TRUE(Tree.GetText(Tree.IdOf(Edit), text));
  EXPECT_EQ(text.Text, "Ada Lovelace");
  // The selection is told by its two ends: start 4 and length 8 give the end 12, where the caret
  // stands too.
  EXPECT_EQ(text.SelStart, 4);
  EXPECT_EQ(text.SelEnd, 12);
  EXPECT_EQ(text.Caret, 12);

  int changes = 0;
  Edit->SetOnChange(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++changes; }));
  // Start and end are equal, so nothing is removed and the text goes in after the third character,
  // between "Ada" and the space.
  ASSERT_TRUE(Tree.ReplaceText(Tree.IdOf(Edit), 3, 3, ", Countess"));
  Tree.RunQueued();
  EXPECT_EQ(Edit->Text(), "Ada, Countess Lovelace");
  // Characters 0 to 5 are "Ada, ", and an empty replacement deletes them.
  ASSERT_TRUE(Tree.ReplaceText(Tree.IdOf(Edit), 0, 5, ""));
  Tree.RunQueued();
  EXPECT_EQ(Edit->Text(), "Countess Lovelace");
  // Each replacement counts as one change, whether it inserts or deletes.
  EXPECT_EQ(changes, 2);
  // Limits beyond the text are clamped.
  ASSERT_TRUE(Tree.ReplaceText(Tree.IdOf(Edit), 9, 1000, "of L."));
  // The text is 17 long, so the end 1000 becomes 17 and the range 9 to 17, "Lovelace", is
  // replaced.
  Tree.RunQueued();
  EXPECT_EQ(Edit->Text(), "Countess of L.");
  Edit->Undo();
  // A single Undo takes back both halves of the replacement, the removal of "Lovelace" and the
  // insertion of "of L.".
  EXPECT_EQ(Edit->Text(), "Countess Lovelace");

  ASSERT_TRUE(Tree.SetTextSelection(Tree.IdOf(Edit), 0, 8));
  Tree.RunQueued();
  EXPECT_EQ(Edit->SelText(), "Countess");

  // Neither a read-only edit nor a label changes.
  Edit->SetReadOnly(true);
  // Refused when asked, so there is no queue to run before going on.
  EXPECT_FALSE(Tree.ReplaceText(Tree.IdOf(Edit), 0, 0, "x"));
  EXPECT_FALSE(Tree.ReplaceText(Tree.IdOf(Label), 0, 0, "x"));
  EXPECT_FALSE(Tree.GetText(Tree.IdOf(Label), text));

  // A masked edit shows its mask and nothing of the text.
  Edit->SetReadOnly(false);
  Edit->SetPasswordChar("*");
  EXPECT_EQ(Node(Edit).Role, TAccessibleRole::PasswordText);
  EXPECT_FALSE(Node(Edit).EditableText);
  ASSERT_TRUE(Tree.GetText(Tree.IdOf(Edit), text));
  // "Countess Lovelace" has 8 + 1 + 8 = 17 characters, so the length is still told, by 17 mask
  // characters.
  EXPECT_EQ(text.Text, std::string(17, '*'));
  EXPECT_EQ(text.Caret, 17);
}

TEST_F(AccessibleTest, IdsStayWithTheirControlAndAreNeverGivenAgain) {
  const TAccessibleId button = Tree.IdOf(Button);
  EXPECT_EQ(Tree.IdOf(Button), button);
  EXPECT_EQ(Tree.ComponentOf(button), Button);
  // A null component has the id 0, which names no node.
  EXPECT_EQ(Tree.IdOf(nullptr), 0u);
  cl::Free(Button);
  cl::TAccessibleNode node;
  // The id was saved before the button was freed; from here on each question about it must give
  // the empty answer and not reach the dead control.
  EXPECT_FALSE(Tree.Describe(button, node));
  EXPECT_EQ(Tree.Parent(button), 0u);
  EXPECT_EQ(Tree.IndexInParent(button), -1);
  EXPECT_EQ(Tree.ComponentOf(button), nullptr);
  EXPECT_EQ(Children(Tree.IdOf(Panel)), std::vector<TAccessibleId>{});
  // A control made now, maybe where the old one lay in memory, is new.
  auto* again = new cl::TButton(Form);
  EXPECT_GT(Tree.IdOf(again), button);
}

TEST_F(AccessibleTest, AShownMenuIsAPopupMenuWhoseItemsClickAsChosen) {
  auto* menu = new cl::TPopupMenu(Form);
  int opened = 0;
  // Makes an item owned by the form, appends it to the menu and returns it, so the order of the
  // calls is the order in the menu.
  const auto item = [&](const std::string& caption) {
    auto* i = new cl::TMenuItem(Form);
    i->SetCaption(caption);
    menu->Items()->Add(i);
    return i;
  };
  cl::TMenuItem* open = item("&Open");
  // The caption "-" makes the item a separator, which keeps its place among the children.
  item("-");
  cl::TMenuItem* off = item("&Disabled");
  off->SetEnabled(false);
  cl::TMenuItem* hidden = item("Hidden");
  hidden->SetVisible(false);
  open->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++opened; }));
  menu->Popup(200, 200);
  // Lets the loop handle the menu's opening before the tree is read.
  cl::Application->ProcessMessages();

  const std::vector<TAccessibleId> windows = Children(Tree.Root());
  // The form comes first and the menu's window second, so windows[1] below is the menu.
  ASSERT_EQ(windows.size(), 2u);
  cl::TAccessibleNode window;
  ASSERT_TRUE(Tree.Describe(windows[1], window));
  EXPECT_EQ(window.Role, TAccessibleRole::PopupMenu);
  const std::vector<TAccessibleId> items = Children(windows[1]);
  ASSERT_EQ(items.size(), 3u);  // the hidden item is not listed
  // The item's node is the one that IdOf gives for its component, so a client and the program mean
  // the same item.
  EXPECT_EQ(items[0], Tree.IdOf(open));
  const cl::TAccessibleNode first = Node(open);
  EXPECT_EQ(first.Role, TAccessibleRole::MenuItem);
  EXPECT_EQ(first.Name, "Open");
  EXPECT_NE(first.States & cl::asShowing, 0u);
  EXPECT_EQ(Node(menu->Items()->Items(1)).Role, TAccessibleRole::Separator);
  EXPECT_EQ(Tree.Parent(items[2]), windows[1]);
  // Open, the separator and the disabled item take 0, 1 and 2.
  EXPECT_EQ(Tree.IndexInParent(items[2]), 2);
  // Hit testing inside the menu's window finds the item's row.
  const cl::TRect row = first.Bounds;
  EXPECT_EQ(Tree.NodeAtPoint(windows[1], {row.Left + 2, row.Top + 2}), items[0]);

  // A disabled item is listed but cannot be chosen.
  EXPECT_FALSE(Tree.DoAction(Tree.IdOf(off), 0));
  ASSERT_TRUE(Tree.DoAction(Tree.IdOf(open), 0));
  Tree.RunQueued();
  EXPECT_EQ(opened, 1);
  // Choosing the item closes the menu, and the loop has to run before its window is gone from the
  // root's children.
  cl::Application->ProcessMessages();
  EXPECT_EQ(Children(Tree.Root()).size(), 1u);
  // The item outlives the menu's window and can still be described, but it no longer shows.
  EXPECT_EQ(Node(open).States & cl::asShowing, 0u);
}

TEST_F(AccessibleTest, AHintIsAToolTipNamedByItsText) {
  auto* hint = new cl::THintWindow(Form);
  hint->ActivateHint(cl::Bounds(300, 300, 80, 20), "Saves the address");
  cl::Application->ProcessMessages();
  const std::vector<TAccessibleId> windows = Children(Tree.Root());
  // The hint is a window of its own beside the form, not a child of the form that owns it.
  ASSERT_EQ(windows.size(), 2u);
  const cl::TAccessibleNode node = Node(hint);
  EXPECT_EQ(node.Role, TAccessibleRole::ToolTip);
  EXPECT_EQ(node.Name, "Saves the address");
}

// A bridge that records its turns and asks for a click in the first.
class TRecordingBridge : public cl::TAccessibilityBridge {
 public:
  // Click is set back to 0 before DoAction is called, so one request is made once, however many
  // turns follow. With Click at 0 the turn is just counted.
  void Turn(cl::TAccessibleModel& model, cl::TBackend&) override {
    ++Turns;
    if (Click != 0)
      Asked = model.DoAction(std::exchange(Click, 0), 0);
  }
  void Detach() override { ++Detached; }
  std::uint64_t RequestsServed() const override { return 0; }
  int Turns = 0;
  int Detached = 0;
  // Set by the test between turns; 0 means that there is nothing to ask for.
  TAccessibleId Click = 0;
  // What DoAction answered, which says that the click was accepted, not that it has run.
  bool Asked = false;
};

TEST_F(AccessibleTest, TheLoopTurnsTheInstalledBridgeAndRunsWhatItAskedFor) {
  auto owned = std::make_unique<TRecordingBridge>();
  // The pointer is taken before ownership moves away with the unique_ptr, and serves to watch the
  // bridge while it is installed.
  TRecordingBridge* bridge = owned.get();
  cl::SetAccessibilityBridge(std::move(owned));
  cl::Application->HandleMessage();
  ASSERT_EQ(bridge->Turns, 1);
  cl::TAccessibleTree* tree = cl::Application->AccessibleTree();
  ASSERT_NE(tree, nullptr);
  // The id comes from the application's tree and not from the fixture's, as the loop's bridge
  // works with the former.
  bridge->Click = tree->IdOf(Button);
  // One pass does both: the bridge asks for the click in its turn, and the queue runs afterwards
  // without a RunQueued from the test.
  cl::Application->HandleMessage();
  EXPECT_TRUE(bridge->Asked);
  EXPECT_EQ(Clicks, 1);
  // Takes the bridge out again so that it does not stay installed after this test; the raw pointer
  // must not be used from here on.
  cl::SetAccessibilityBridge(nullptr);
}

}  // namespace
