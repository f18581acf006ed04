// What the user's mouse and keyboard do to controls beyond plain presses:
// double clicks, the pointer's shape, accelerators, and drag and drop,
// each driven by input injected into the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Keys.h"
#include "classlib/Cursors.h"
#include "classlib/DragManager.h"
#include "classlib/Form.h"
#include "classlib/ScopeExit.h"
#include "classlib/Screen.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TBackendEvent;
using cl::TBackendEventKind;

class InputTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 408, 323);  // a 400 x 296 client area
    Panel = new cl::TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 100, 50);
    Button = new cl::TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(200, 10, 75, 25);
    Form->Show();
  }

  cl::TNativeWindow Window() const { return Form->NativeWindow(); }
  void Handle() { cl::Application->ProcessMessages(); }
  // Records each mouse event of `c` in Log, as "Name:event".
  void Record(cl::TControl* c, const std::string& name) {
    c->SetOnClick(cltest::On<cl::TNotifyEvent>(
        [this, name](cl::TObject*) { Log.push_back(name + ":click"); }));
    c->SetOnDblClick(cltest::On<cl::TNotifyEvent>(
        [this, name](cl::TObject*) { Log.push_back(name + ":dblclick"); }));
    c->SetOnMouseDown(cltest::On<cl::TMouseEvent>(
        [this, name](cl::TObject*, cl::TMouseButton, cl::TShiftState s, int, int) {
          Log.push_back(name + (s.Contains(cl::TShiftFlag::Double) ? ":down2" : ":down"));
        }));
    c->SetOnMouseUp(
        cltest::On<cl::TMouseEvent>([this, name](cl::TObject*, cl::TMouseButton, cl::TShiftState,
                                                 int, int) { Log.push_back(name + ":up"); }));
  }

  cl::TForm* Form = nullptr;
  cl::TPanel* Panel = nullptr;
  cl::TButton* Button = nullptr;
  std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

// --- Double clicks ---------------------------------------------------------

TEST_F(InputTest, ADoubleClickRaisesOnDblClickAfterTheFirstClick) {
  Record(Panel, "p");
  Headless().DoubleClickMouse(Window(), 20, 20);
  Handle();
  EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click", "p:dblclick", "p:down2", "p:up"}));

  // A third press in a row starts again: a single press and click.
  Log.clear();
  Headless().ClickMouse(Window(), 21, 21);
  Handle();
  EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click"}));
}

TEST_F(InputTest, PressesApartOrOfAnotherButtonMakeNoDoubleClick) {
  Record(Panel, "p");
  Headless().ClickMouse(Window(), 20, 20);
  Headless().ClickMouse(Window(), 20 + cl::THeadlessBackend::DoubleClickDistance + 1, 20);
  Handle();
  EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click", "p:down", "p:up", "p:click"}));

  // Presses slower than the double-click time are single ones; one at the
  // limit still makes a double click.
  for (const std::uint64_t pause :
       {cl::THeadlessBackend::DoubleClickTime + 1, cl::THeadlessBackend::DoubleClickTime}) {
    Log.clear();
    Headless().AdvanceTime(1000);
    Headless().ClickMouse(Window(), 20, 20);
    Headless().AdvanceTime(pause);
    Headless().ClickMouse(Window(), 20, 20);
    Handle();
    if (pause > cl::THeadlessBackend::DoubleClickTime)
      EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click", "p:down", "p:up", "p:click"}));
    else
      EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click", "p:dblclick", "p:down2", "p:up"}));
  }

  // A right double press is two presses; only the left button double-clicks.
  Log.clear();
  Headless().PressMouse(Window(), 30, 30, cl::mbRight);
  Headless().ReleaseMouse(Window(), 30, 30, cl::mbRight);
  Headless().PressMouse(Window(), 30, 30, cl::mbRight);
  Handle();
  EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:down2"}));
}

TEST_F(InputTest, TheBackendsCountOfClicksDecidesOnOneControl) {
  // A platform that counts the press as a double click is believed, even
  // far from the press before, as long as both presses hit one control.
  Record(Panel, "p");
  Headless().ClickMouse(Window(), 15, 15);
  TBackendEvent press;
  press.Kind = TBackendEventKind::MouseDown;
  press.Window = Window();
  press.X = 100;
  press.Y = 50;
  press.Clicks = 2;
  Headless().Post(press);
  Handle();
  EXPECT_EQ(Log, (Events{"p:down", "p:up", "p:click", "p:dblclick", "p:down2"}));

  // On another control the second press is a first one.
  Log.clear();
  Headless().ReleaseMouse(Window(), 100, 50);
  Headless().ClickMouse(Window(), 300, 200);  // the form
  press.X = 15;
  press.Y = 15;
  Headless().Post(press);
  Handle();
  EXPECT_EQ(Log, (Events{"p:up", "p:down"}));
}

TEST_F(InputTest, TwoQuickClicksOnAButtonClickItTwice) {
  int clicks = 0;
  Button->SetOnClick(cltest::On<cl::TNotifyEvent>([&clicks](cl::TObject*) { ++clicks; }));
  Headless().DoubleClickMouse(Window(), 210, 20);
  Handle();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(Button->Pressed());
}

// --- The pointer's shape --------------------------------------------------

// A panel that takes the wheel or passes it on, and records each offer.
class TWheelPanel : public cl::TPanel {
 public:
  TWheelPanel(cl::TComponent* owner, std::vector<std::string>& log, std::string name, bool takes)
      : cl::TPanel(owner), FLog(log), FName(std::move(name)), FTakes(takes) {}

 protected:
  bool MouseWheel(cl::TShiftState shift, int notches) override {
    FLog.push_back(FName + ":" + std::to_string(notches) +
                   (shift.Contains(cl::TShiftFlag::Shift) ? "+shift" : ""));
    return FTakes;
  }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
  bool FTakes;
};

// The wheel goes to the control under the pointer and on up its parents
// until one takes it; the other controls and a disabled form hear nothing
// of it.
TEST_F(InputTest, TheWheelGoesUpFromTheControlUnderThePointerUntilTaken) {
  auto* outer = new TWheelPanel(Form, Log, "outer", true);
  outer->SetParent(Form);
  outer->SetBounds(10, 100, 200, 150);
  auto* inner = new TWheelPanel(Form, Log, "inner", false);
  inner->SetParent(outer);
  inner->SetBounds(10, 10, 50, 50);
  auto* taker = new TWheelPanel(Form, Log, "taker", true);
  taker->SetParent(outer);
  taker->SetBounds(100, 10, 50, 50);
  Headless().TurnWheel(Window(), 30, 130, -2);
  Handle();
  EXPECT_EQ(Log, (std::vector<std::string>{"inner:-2", "outer:-2"}));
  Log.clear();
  cl::TBackendEvent e;
  e.Kind = TBackendEventKind::MouseWheel;
  e.Window = Window();
  e.X = 120;
  e.Y = 130;
  e.Wheel = 1;
  e.Shift = 1u << static_cast<int>(cl::TShiftFlag::Shift);
  Headless().Post(e);
  Handle();
  EXPECT_EQ(Log, (std::vector<std::string>{"taker:1+shift"}));
  Log.clear();
  // A disabled control is passed over, as for a press.
  inner->SetEnabled(false);
  Headless().TurnWheel(Window(), 30, 130, 1);
  Handle();
  EXPECT_EQ(Log, (std::vector<std::string>{"outer:1"}));
  Log.clear();
  Form->SetEnabled(false);
  Headless().TurnWheel(Window(), 120, 130, 1);
  Handle();
  EXPECT_TRUE(Log.empty());
}

TEST_F(InputTest, EachCursorShowsItsSystemShape) {
  using S = cl::TCursorShape;
  const std::pair<cl::TCursor, S> table[] = {{cl::crDefault, S::Arrow},
                                             {cl::crArrow, S::Arrow},
                                             {cl::crIBeam, S::IBeam},
                                             {cl::crCross, S::Cross},
                                             {cl::crHandPoint, S::Hand},
                                             {cl::crSizeWE, S::SizeWE},
                                             {cl::crSizeNS, S::SizeNS},
                                             {cl::crSizeNWSE, S::SizeNWSE},
                                             {cl::crSizeNESW, S::SizeNESW},
                                             {cl::crSizeAll, S::SizeAll},
                                             {cl::crNo, S::No},
                                             {cl::crHourGlass, S::Wait},
                                             {cl::crAppStart, S::AppStarting},
                                             {cl::crDrag, S::Arrow},
                                             {cl::crHSplit, S::SizeWE},
                                             {12345, S::Arrow}};
  for (auto [cursor, shape] : table)
    EXPECT_EQ(cl::CursorShape(cursor), shape) << cursor;
}

TEST_F(InputTest, ThePointerTakesTheShapeOfTheControlUnderIt) {
  auto shown = [this] { return Headless().Window(Window())->Cursor; };
  Panel->SetCursor(cl::crHandPoint);
  auto* inner = new cl::TLabel(Form);  // crDefault: its parent's
  inner->SetParent(Panel);
  inner->SetBounds(5, 5, 20, 10);
  Button->SetCursor(cl::crIBeam);

  Headless().MoveMouse(Window(), 300, 200);
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::Arrow);
  Headless().MoveMouse(Window(), 50, 40);
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::Hand);
  Headless().MoveMouse(Window(), 20, 20);  // over the label inside the panel
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::Hand);
  // Moves within one shape do not ask again.
  const int asked = Headless().Window(Window())->CursorRequests;
  Headless().MoveMouse(Window(), 60, 30);
  Handle();
  EXPECT_EQ(Headless().Window(Window())->CursorRequests, asked);

  // A press holds the mouse: the shape stays the pressed control's.
  Headless().MoveMouse(Window(), 210, 20);
  Headless().PressMouse(Window(), 210, 20);
  Headless().MoveMouse(Window(), 50, 40);
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::IBeam);
  Headless().ReleaseMouse(Window(), 50, 40);
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::Hand);

  // A change of the cursor under the pointer shows at once.
  Panel->SetCursor(cl::crSizeAll);
  EXPECT_EQ(shown(), cl::TCursorShape::SizeAll);
}

TEST_F(InputTest, ScreensCursorOverridesEveryControlAtOnce) {
  cl::TScopeExit reset([] { cl::Screen().SetCursor(cl::crDefault); });
  auto shown = [this] { return Headless().Window(Window())->Cursor; };
  Panel->SetCursor(cl::crHandPoint);
  Headless().MoveMouse(Window(), 50, 40);
  Handle();
  ASSERT_EQ(shown(), cl::TCursorShape::Hand);
  // Long work: the hourglass without a move of the pointer.
  cl::Screen().SetCursor(cl::crHourGlass);
  EXPECT_EQ(shown(), cl::TCursorShape::Wait);
  Headless().MoveMouse(Window(), 300, 200);
  Handle();
  EXPECT_EQ(shown(), cl::TCursorShape::Wait);
  cl::Screen().SetCursor(cl::crDefault);
  EXPECT_EQ(shown(), cl::TCursorShape::Arrow);
}

// --- Accelerators -----------------------------------------------------------

// A control that takes typed characters, as an edit box does.
class TTypingControl : public cl::TCustomControl {
 public:
  explicit TTypingControl(cl::TComponent* owner) : cl::TCustomControl(owner) { SetTabStop(true); }
  bool TakesChars() const override { return true; }
};

class AcceleratorTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Button->SetCaption("&OK");
    Button->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++Clicks; }));
    Other = new cl::TButton(Form);
    Other->SetParent(Form);
    Other->SetBounds(200, 50, 75, 25);
    Other->SetCaption("Fish && chips");
    Other->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++OtherClicks; }));
    Label = new cl::TLabel(Form);
    Label->SetParent(Form);
    Label->SetBounds(10, 100, 50, 13);
    Label->SetCaption("&Name");
    Label->SetFocusControl(Other);
    Typing = new TTypingControl(Form);
    Typing->SetParent(Form);
    Typing->SetBounds(10, 150, 100, 20);
  }
  void Key(int key, cl::TShiftState shift = {}) {
    Headless().PressKey(Window(), key, static_cast<std::uint32_t>(shift.Mask()));
    Headless().ReleaseKey(Window(), key, static_cast<std::uint32_t>(shift.Mask()));
    Handle();
  }
  static cl::TShiftState With(cl::TShiftFlag flag) { return cl::TShiftState().Include(flag); }

  cl::TButton* Other = nullptr;
  cl::TLabel* Label = nullptr;
  TTypingControl* Typing = nullptr;
  int Clicks = 0;
  int OtherClicks = 0;
};

TEST_F(AcceleratorTest, AltWithTheMarkedLetterClicksTheButton) {
  Other->SetFocus();
  Key('O', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(OtherClicks, 0);
  // The letter alone does it as well, while the focus takes no characters.
  Key('O');
  EXPECT_EQ(Clicks, 2);
  // Letters no caption marks, "&&" among them, and Ctrl do nothing.
  Key('C', With(cl::TShiftFlag::Alt));
  Key('X');
  Key('O', With(cl::TShiftFlag::Ctrl));
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(OtherClicks, 0);
  EXPECT_EQ(Form->ActiveControl(), Other);
}

TEST_F(AcceleratorTest, ALetterAloneGoesToAFocusedControlThatTakesCharacters) {
  Typing->SetFocus();
  Key('O');
  EXPECT_EQ(Clicks, 0);
  Key('O', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Clicks, 1);
}

TEST_F(AcceleratorTest, ALabelsAcceleratorFocusesItsFocusControl) {
  Typing->SetFocus();
  Key('N', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Form->ActiveControl(), Other);
  EXPECT_EQ(OtherClicks, 0);  // focused, not clicked

  // Not with ShowAccelChar off, nor for a control that cannot take the focus.
  Typing->SetFocus();
  Label->SetShowAccelChar(false);
  Key('N', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Form->ActiveControl(), Typing);
  Label->SetShowAccelChar(true);
  Other->SetEnabled(false);
  Key('N', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Form->ActiveControl(), Typing);
}

TEST_F(AcceleratorTest, HiddenAndDisabledButtonsTakeNoAccelerator) {
  Button->SetEnabled(false);
  Key('O', With(cl::TShiftFlag::Alt));
  Button->SetEnabled(true);
  Button->SetVisible(false);
  Key('O', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Clicks, 0);
  // Inside a container, a showing one does.
  Button->SetVisible(true);
  Button->SetParent(Panel);
  Key('O', With(cl::TShiftFlag::Alt));
  EXPECT_EQ(Clicks, 1);
}

// --- Drag and drop ----------------------------------------------------------

class DragTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Panel->SetName("src");
    Panel->SetDragMode(cl::dmAutomatic);
    Panel->SetDragCursor(cl::crHandPoint);
    Panel->SetOnStartDrag(cltest::On<cl::TStartDragEvent>(
        [this](cl::TObject*, cl::TObject*&) { Log.push_back("start"); }));
    Panel->SetOnEndDrag(
        cltest::On<cl::TEndDragEvent>([this](cl::TObject*, cl::TObject* target, int x, int y) {
          Log.push_back("end " + Name(target) + " " + std::to_string(x) + "," + std::to_string(y));
        }));
    Panel->SetOnClick(
        cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { Log.push_back("click"); }));
    Accepting = Target("acc", 150, 100, true);
    Refusing = Target("ref", 150, 200, false);
  }

  static std::string Name(cl::TObject* o) {
    auto* c = dynamic_cast<cl::TComponent*>(o);
    return c == nullptr ? "none" : c->Name();
  }
  cl::TPanel* Target(const std::string& name, int left, int top, bool accept) {
    auto* p = new cl::TPanel(Form);
    p->SetParent(Form);
    p->SetName(name);
    p->SetBounds(left, top, 100, 50);
    p->SetOnDragOver(cltest::On<cl::TDragOverEvent>(
        [this, name, accept](cl::TObject*, cl::TObject* source, int x, int y, cl::TDragState state,
                             bool& accepts) {
          EXPECT_TRUE(accepts);  // it comes in true for a control with a handler
          static const char* const states[] = {"enter", "leave", "move"};
          Log.push_back(name + ":" + states[state] + " " + Name(source) + " " + std::to_string(x) +
                        "," + std::to_string(y));
          accepts = accept;
        }));
    p->SetOnDragDrop(cltest::On<cl::TDragDropEvent>(
        [this, name](cl::TObject*, cl::TObject* source, int x, int y) {
          Log.push_back(name + ":drop " + Name(source) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        }));
    return p;
  }
  void Move(int x, int y) {
    Headless().MoveMouse(Window(), x, y);
    Handle();
  }
  cl::TCursorShape Shown() { return Headless().Window(Window())->Cursor; }

  cl::TPanel* Accepting = nullptr;
  cl::TPanel* Refusing = nullptr;
};

TEST_F(DragTest, AWholeDragDroppedOnAControlThatAccepts) {
  Headless().PressMouse(Window(), 20, 20);
  Move(24, 24);  // within the threshold: still a press
  EXPECT_EQ(Log, Events{});
  EXPECT_FALSE(Panel->Dragging());
  Move(25, 20);  // past it
  EXPECT_TRUE(Panel->Dragging());
  EXPECT_EQ(Shown(), cl::TCursorShape::No);  // the source itself takes nothing
  Move(160, 110);
  EXPECT_EQ(Shown(), cl::TCursorShape::Hand);  // the source's DragCursor
  Move(170, 120);
  Headless().ReleaseMouse(Window(), 170, 120);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "acc:enter src 10,10", "acc:move src 20,20", "acc:drop src 20,20",
                         "end acc 20,20"}));
  EXPECT_FALSE(Panel->Dragging());
  EXPECT_EQ(Shown(), cl::TCursorShape::Arrow);
  // The mouse is free again: a click is a click.
  Log.clear();
  Headless().ClickMouse(Window(), 60, 40);
  Handle();
  EXPECT_EQ(Log, Events{"click"});
}

TEST_F(DragTest, ARefusedDropEndsOnNoTarget) {
  Headless().PressMouse(Window(), 20, 20);
  Move(160, 110);
  EXPECT_EQ(Shown(), cl::TCursorShape::Hand);
  Move(160, 210);
  EXPECT_EQ(Shown(), cl::TCursorShape::No);
  Headless().ReleaseMouse(Window(), 160, 210);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "acc:enter src 10,10", "acc:leave src 10,110",
                         "ref:enter src 10,10", "ref:leave src 10,10", "end none 0,0"}));
}

TEST_F(DragTest, ADropOutsideTheWindowHasNoTarget) {
  Headless().PressMouse(Window(), 20, 20);
  Move(160, 110);
  Move(500, 110);  // past the client area's right edge
  EXPECT_EQ(Shown(), cl::TCursorShape::No);
  Headless().ReleaseMouse(Window(), 500, 110);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "acc:enter src 10,10", "acc:leave src 350,10", "end none 0,0"}));
}

TEST_F(DragTest, EscapeCancelsTheDrag) {
  Headless().PressMouse(Window(), 20, 20);
  Move(160, 110);
  Headless().PressKey(Window(), cl::VK_ESCAPE);
  Handle();
  EXPECT_FALSE(Panel->Dragging());
  // What follows is no drag and no click.
  Move(170, 120);
  Headless().ReleaseMouse(Window(), 170, 120);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "acc:enter src 10,10", "acc:leave src 10,10", "end none 0,0"}));
}

TEST_F(DragTest, AReleaseBeforeTheThresholdIsAClick) {
  Headless().PressMouse(Window(), 20, 20);
  Move(23, 17);
  Headless().ReleaseMouse(Window(), 23, 17);
  Handle();
  EXPECT_EQ(Log, Events{"click"});
  // Moves with no button held start nothing.
  Move(160, 110);
  EXPECT_EQ(Log, Events{"click"});
}

TEST_F(DragTest, AManualDragStartsFromCodeWithTheHandlersDragObject) {
  cl::TComponent object(nullptr);
  object.SetName("object");
  Panel->SetDragMode(cl::dmManual);
  Panel->SetOnMouseDown(
      cltest::On<cl::TMouseEvent>([this](cl::TObject*, cl::TMouseButton, cl::TShiftState, int,
                                         int) { Panel->BeginDrag(true); }));
  Panel->SetOnStartDrag(cltest::On<cl::TStartDragEvent>(
      [&object](cl::TObject*, cl::TObject*& dragObject) { dragObject = &object; }));
  Headless().PressMouse(Window(), 20, 20);
  Handle();
  EXPECT_TRUE(Panel->Dragging());  // at once, without a move
  Move(160, 110);
  Panel->EndDrag(true);  // from code, where the pointer is
  EXPECT_EQ(Log, (Events{"acc:enter object 10,10", "acc:drop object 10,10", "end acc 10,10"}));
}

TEST_F(DragTest, ADraggedButtonSpringsBackAndClicksNothing) {
  int clicks = 0;
  Button->SetOnClick(cltest::On<cl::TNotifyEvent>([&clicks](cl::TObject*) { ++clicks; }));
  Button->SetDragMode(cl::dmAutomatic);
  Headless().PressMouse(Window(), 210, 20);
  Handle();
  ASSERT_TRUE(Button->Pressed());
  Move(230, 20);
  EXPECT_TRUE(Button->Dragging());
  EXPECT_FALSE(Button->Pressed());
  Move(215, 20);  // back over itself, still dragging
  Headless().ReleaseMouse(Window(), 215, 20);
  Handle();
  EXPECT_FALSE(Button->Pressed());
  EXPECT_EQ(clicks, 0);
}

TEST_F(DragTest, ControlsDestroyedDuringTheDragLeaveNoTrace) {
  // The target goes while it is asked: it is no target any more.
  Accepting->SetOnDragOver(
      cltest::On<cl::TDragOverEvent>([this](cl::TObject*, cl::TObject*, int, int, cl::TDragState,
                                            bool&) { cl::FreeAndNil(Accepting); }));
  Headless().PressMouse(Window(), 20, 20);
  Move(160, 110);
  EXPECT_EQ(Accepting, nullptr);
  EXPECT_EQ(Shown(), cl::TCursorShape::No);
  Headless().ReleaseMouse(Window(), 160, 110);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "end none 0,0"}));

  // The source goes mid-drag: the drag ends with it, silently.
  Log.clear();
  Headless().PressMouse(Window(), 20, 20);
  Move(160, 210);
  cl::FreeAndNil(Panel);
  Move(170, 220);
  Headless().ReleaseMouse(Window(), 170, 220);
  Handle();
  EXPECT_EQ(Log, (Events{"start", "ref:enter src 10,10"}));
}

}  // namespace
