// The window system: handle creation, the order of its messages, size and
// move messages inside the writers, nested handlers, re-alignment inside size
// handling, parent notification of mouse presses, and forms that follow
// their native windows.
#include "classlib/WinControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classlib/Form.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TMessage;
using TLines = std::vector<std::string>;

struct TLog {
  TLines Lines;
  std::map<cl::THandle, std::string> Windows;  // handle -> recorder name

  std::string WindowName(std::intptr_t handle) const {
    auto it = Windows.find(static_cast<cl::THandle>(handle));
    return it == Windows.end() ? "?" : it->second;
  }
};

std::string Pair(std::intptr_t lParam, bool isSigned) {
  if (isSigned)
    return std::to_string(static_cast<std::int16_t>(cl::LoWord(lParam))) + "," +
           std::to_string(static_cast<std::int16_t>(cl::HiWord(lParam)));
  return std::to_string(cl::LoWord(lParam)) + "x" + std::to_string(cl::HiWord(lParam));
}

// A windowed control of class Base that declares its own handlers for the
// messages the tests follow, the way a component writer does: a switch on
// the message number in Dispatch, each handler calling the inherited
// handling of its message explicitly.
template <class Base>
class TRecorder : public Base {
 public:
  TRecorder(cl::TComponent* owner, TLog& log, std::string name)
      : Base(owner), FLog(log), FName(std::move(name)) {}

  // Run inside the size handler, before and after the inherited handling.
  std::function<void()> BeforeInheritedSize;
  std::function<void()> AfterInheritedSize;
  bool CallInheritedSize = true;
  // Run inside the parent-notify handler, after it has logged the message.
  std::function<void()> OnParentNotify;

  void Dispatch(TMessage& message) override {
    switch (message.Msg) {
      case cl::WM_SIZE:
        HandleSize(message);
        return;
      case cl::WM_PARENTNOTIFY:
        HandleParentNotify(message);
        return;
      case cl::WM_CREATE:
        FLog.Windows[this->Handle()] = FName;
        Log("create");
        Base::Dispatch(message);
        return;
      case cl::WM_MOVE:
        Log("move " + Pair(message.LParam, true));
        Base::Dispatch(message);
        return;
      case cl::WM_LBUTTONDOWN:
        Log("lbuttondown " + Pair(message.LParam, true));
        Base::Dispatch(message);
        return;
      default:
        Base::Dispatch(message);
    }
  }

  void Log(const std::string& what) { FLog.Lines.push_back(FName + " " + what); }

 private:
  void HandleSize(TMessage& message) {
    Log("size " + Pair(message.LParam, false) + " width=" + std::to_string(this->Width()));
    if (BeforeInheritedSize)
      BeforeInheritedSize();
    if (CallInheritedSize)
      Base::Dispatch(message);
    if (AfterInheritedSize)
      AfterInheritedSize();
    Log("size done");
  }

  void HandleParentNotify(TMessage& message) {
    std::uint16_t event = cl::LoWord(message.WParam);
    if (event == cl::WM_CREATE)
      Log("parentnotify create " + FLog.WindowName(message.LParam));
    else if (event == cl::WM_DESTROY)
      Log("parentnotify destroy " + FLog.WindowName(message.LParam));
    else if (event == cl::WM_LBUTTONDOWN)
      Log("parentnotify lbuttondown " + Pair(message.LParam, true));
    else
      Log("parentnotify " + std::to_string(event));
    if (OnParentNotify)
      OnParentNotify();
    Base::Dispatch(message);
  }

  TLog& FLog;
  std::string FName;
};

using TPanelRecorder = TRecorder<cl::TPanel>;
using TButtonRecorder = TRecorder<cl::TButton>;
using TFormRecorder = TRecorder<cl::TForm>;

class WindowSystemTest : public cltest::HeadlessTest {
 protected:
  // A form (F) holding a panel (P) that holds a button (B) and a bordered
  // panel (Q) with a button (C) inside; no window exists yet.
  void BuildTree() {
    F = new TFormRecorder(cl::Application, Log, "F");
    F->SetBounds(0, 0, 435, 300);
    P = new TPanelRecorder(F, Log, "P");
    P->SetParent(F);
    P->SetBounds(10, 20, 300, 200);
    B = new TButtonRecorder(F, Log, "B");
    B->SetParent(P);
    B->SetBounds(200, 10, 75, 25);
    Q = new TPanelRecorder(F, Log, "Q");
    Q->SetParent(P);
    Q->SetBounds(30, 40, 150, 100);
    Q->SetBorderStyle(cl::bsSingle);
    C = new TButtonRecorder(F, Log, "C");
    C->SetParent(Q);
    C->SetBounds(5, 6, 75, 25);
  }

  TLog Log;
  TFormRecorder* F = nullptr;
  TPanelRecorder* P = nullptr;
  TButtonRecorder* B = nullptr;
  TPanelRecorder* Q = nullptr;
  TButtonRecorder* C = nullptr;
};

TEST_F(WindowSystemTest, HandlesAreMadeParentFirstAndEachChildIsAnnouncedToItsParent) {
  BuildTree();
  EXPECT_TRUE(Log.Lines.empty());  // nothing has a window yet
  C->HandleNeeded();               // asking for the deepest makes them all
  EXPECT_TRUE(F->HandleAllocated());
  EXPECT_NE(F->NativeWindow(), 0u);
  EXPECT_EQ(Log.Lines, (TLines{"F create",
                               "F move 0,0",
                               "F size 427x273 width=435",
                               "F size done",
                               "P create",
                               "P move 10,20",
                               "P size 300x200 width=300",
                               "P size done",
                               "F parentnotify create P",
                               "B create",
                               "B move 200,10",
                               "B size 75x25 width=75",
                               "B size done",
                               "P parentnotify create B",
                               "Q create",
                               "Q move 30,40",
                               "Q size 146x96 width=150",
                               "Q size done",
                               "P parentnotify create Q",
                               "C create",
                               "C move 5,6",
                               "C size 75x25 width=75",
                               "C size done",
                               "Q parentnotify create C"}));
}

TEST_F(WindowSystemTest, AChildGivenAParentWithAWindowGetsItsOwnAtOnce) {
  BuildTree();
  F->HandleNeeded();
  Log.Lines.clear();
  auto* late = new TButtonRecorder(F, Log, "L");
  late->SetParent(P);
  EXPECT_TRUE(late->HandleAllocated());
  EXPECT_EQ(Log.Lines, (TLines{"L create", "L move 0,0", "L size 75x25 width=75", "L size done",
                               "P parentnotify create L"}));
  Log.Lines.clear();
  cl::Free(late);
  EXPECT_EQ(Log.Lines, (TLines{"P parentnotify destroy L"}));
}

TEST_F(WindowSystemTest, SizeAndMoveMessagesArriveBeforeTheWriterReturns) {
  BuildTree();
  F->HandleNeeded();
  Log.Lines.clear();
  Q->SetWidth(160);
  Log.Lines.push_back("width set");
  Q->SetWidth(160);  // no change: no message
  Q->SetLeft(31);
  Log.Lines.push_back("left set");
  Q->SetBounds(32, 41, 170, 110);
  Log.Lines.push_back("bounds set");
  EXPECT_EQ(Log.Lines, (TLines{"Q size 156x96 width=160", "Q size done", "width set",
                               "Q move 31,40", "left set", "Q move 32,41",
                               "Q size 166x106 width=170", "Q size done", "bounds set"}));
  EXPECT_EQ(Q->Width(), 170);
  EXPECT_EQ(Q->Left(), 32);
}

TEST_F(WindowSystemTest, SizeHandlersNestInsideEachOther) {
  BuildTree();
  F->HandleNeeded();
  Log.Lines.clear();
  // P's size handler resizes Q, whose own handler resizes C: each message is
  // handled completely inside the writer that caused it.
  P->AfterInheritedSize = [&] { Q->SetWidth(P->Width() / 2); };
  Q->AfterInheritedSize = [&] { C->SetWidth(Q->ClientWidth() - 10); };
  P->SetWidth(400);
  EXPECT_EQ(Log.Lines,
            (TLines{"P size 400x200 width=400", "Q size 196x96 width=200",
                    "C size 186x25 width=186", "C size done", "Q size done", "P size done"}));
}

TEST_F(WindowSystemTest, ClientAlignedChildrenAreRealignedByTheInheritedSizeHandling) {
  BuildTree();
  auto* filler = new cl::TPanel(F);
  filler->SetParent(Q);
  filler->SetAlign(cl::alClient);
  F->HandleNeeded();
  std::vector<int> widths;
  Q->BeforeInheritedSize = [&] { widths.push_back(filler->Width()); };
  Q->AfterInheritedSize = [&] { widths.push_back(filler->Width()); };
  Q->SetWidth(250);
  // 150 - 2 * (2 border + 1 bevel) before; 250 - 6 after.
  EXPECT_EQ(widths, (std::vector<int>{144, 244}));
}

TEST_F(WindowSystemTest, AHandlerThatSkipsTheInheritedHandlingSkipsTheRealignment) {
  BuildTree();
  auto* filler = new cl::TPanel(F);
  filler->SetParent(Q);
  filler->SetAlign(cl::alClient);
  F->HandleNeeded();
  Q->CallInheritedSize = false;
  Q->SetWidth(250);
  EXPECT_EQ(filler->Width(), 144);
}

TEST_F(WindowSystemTest, APressOverAWindowedChildIsAnnouncedToEachAncestor) {
  BuildTree();
  F->Show();
  Log.Lines.clear();
  // C's top-left is at (10+30+2+5, 20+40+2+6) = (47, 68) in F's client area.
  Headless().PressMouse(F->NativeWindow(), 50, 70);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, (TLines{"Q parentnotify lbuttondown 8,8", "P parentnotify lbuttondown 40,50",
                               "F parentnotify lbuttondown 50,70", "C lbuttondown 3,2"}));
  Headless().ReleaseMouse(F->NativeWindow(), 50, 70);
  cl::Application->ProcessMessages();

  // Every button's press is announced with its own message.
  Log.Lines.clear();
  Headless().PressMouse(F->NativeWindow(), 50, 70, cl::mbRight);
  Headless().ReleaseMouse(F->NativeWindow(), 50, 70, cl::mbRight);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, (TLines{"Q parentnotify 516", "P parentnotify 516", "F parentnotify 516"}));

  // A press on the form itself has no ancestor to tell.
  Log.Lines.clear();
  Headless().PressMouse(F->NativeWindow(), 400, 250);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, (TLines{"F lbuttondown 400,250"}));
}

TEST_F(WindowSystemTest, APressWhoseAnnouncementDestroysThePressedWindowReachesNoDestroyedControl) {
  BuildTree();
  F->Show();
  Log.Lines.clear();
  // Q frees C, the window under the mouse, while it is told of the press:
  // neither the rest of the announcement, nor the press, nor the release
  // that follows may reach C or anything else through it.
  Q->OnParentNotify = [&] {
    if (C != nullptr)
      cl::FreeAndNil(C);
  };
  Headless().PressMouse(F->NativeWindow(), 50, 70);
  Headless().ReleaseMouse(F->NativeWindow(), 50, 70);
  cl::Application->ProcessMessages();
  EXPECT_EQ(C, nullptr);
  EXPECT_EQ(Log.Lines, (TLines{"Q parentnotify lbuttondown 8,8", "Q parentnotify destroy C"}));
  // The next press finds Q under the mouse and is announced as usual.
  Log.Lines.clear();
  Headless().PressMouse(F->NativeWindow(), 50, 70);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Log.Lines, (TLines{"P parentnotify lbuttondown 40,50",
                               "F parentnotify lbuttondown 50,70", "Q lbuttondown 10,10"}));
}

TEST_F(WindowSystemTest, AUserResizeRealignsTheFormsChildrenAndThenRaisesOnResize) {
  BuildTree();
  P->SetAlign(cl::alClient);
  F->SetOnResize(cltest::On<cl::TNotifyEvent>([&](cl::TObject* sender) {
    EXPECT_EQ(sender, F);
    Log.Lines.push_back("OnResize P=" + std::to_string(P->Width()) + "x" +
                        std::to_string(P->Height()));
  }));
  F->Show();
  Log.Lines.clear();
  Headless().ResizeWindow(F->NativeWindow(), 600, 400);
  EXPECT_EQ(F->Width(), 435);  // nothing happens before the event is handled
  cl::Application->ProcessMessages();
  EXPECT_EQ(F->Width(), 608);
  EXPECT_EQ(F->Height(), 427);
  EXPECT_EQ(F->ClientWidth(), 600);
  EXPECT_EQ(Log.Lines, (TLines{"F size 600x400 width=608", "P size 600x400 width=600",
                               "P size done", "OnResize P=600x400", "F size done"}));

  // The same size reported again is no change.
  Log.Lines.clear();
  Headless().ResizeWindow(F->NativeWindow(), 600, 400);
  cl::Application->ProcessMessages();
  EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(WindowSystemTest, ACodeDrivenFormResizeChangesTheModelAtOnceAndTheWindowFollows) {
  BuildTree();
  P->SetAlign(cl::alClient);
  int resizes = 0;
  F->SetOnResize(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    ++resizes;
    EXPECT_EQ(P->Width(), F->ClientWidth());
  }));
  F->Show();
  resizes = 0;
  F->SetWidth(500);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(P->Width(), 492);
  const auto* window = Headless().Window(F->NativeWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Desc.ClientWidth, 492);
  EXPECT_EQ(window->Desc.ClientHeight, 273);
  F->SetWidth(500);
  EXPECT_EQ(resizes, 1);
  F->SetBounds(40, 50, 500, 300);
  EXPECT_EQ(window->Desc.Left, 40);
  EXPECT_EQ(window->Desc.Top, 50);
  EXPECT_EQ(resizes, 1);  // a move is no resize
}

TEST_F(WindowSystemTest, ASizeThatAnOnResizeHandlerSetsDuringAUserResizeReachesTheWindow) {
  BuildTree();
  // The form keeps itself at least 500 wide.
  F->SetOnResize(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    if (F->Width() < 500)
      F->SetWidth(500);
  }));
  F->Show();
  Headless().ResizeWindow(F->NativeWindow(), 300, 200);
  cl::Application->ProcessMessages();
  EXPECT_EQ(F->Width(), 500);
  EXPECT_EQ(F->ClientWidth(), 492);
  EXPECT_EQ(Headless().Window(F->NativeWindow())->Desc.ClientWidth, 492);
  EXPECT_EQ(Headless().Window(F->NativeWindow())->Desc.ClientHeight, 200);
}

TEST_F(WindowSystemTest, AUserMoveMovesTheFormAndSendsItsMoveMessage) {
  BuildTree();
  F->Show();
  Log.Lines.clear();
  Headless().MoveWindow(F->NativeWindow(), 120, 80);
  cl::Application->ProcessMessages();
  EXPECT_EQ(F->Left(), 120);
  EXPECT_EQ(F->Top(), 80);
  EXPECT_EQ(Log.Lines, (TLines{"F move 120,80"}));
  const auto* window = Headless().Window(F->NativeWindow());
  EXPECT_EQ(window->Desc.Left, 120);
  EXPECT_EQ(window->Desc.Top, 80);
  EXPECT_EQ(window->Desc.ClientWidth, 427);
}

TEST_F(WindowSystemTest, AControlOutsideAFormCannotHaveAWindow) {
  TPanelRecorder loose(nullptr, Log, "X");
  auto* child = new TButtonRecorder(&loose, Log, "Y");
  child->SetParent(&loose);
  EXPECT_THROW(child->HandleNeeded(), cl::EInvalidOperation);
  EXPECT_FALSE(loose.HandleAllocated());
  EXPECT_FALSE(child->HandleAllocated());
  EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(WindowSystemTest, DestroyingTheHandlesKeepsTheControlsAndANewHandleAnnouncesItselfAgain) {
  BuildTree();
  F->HandleNeeded();
  Q->DestroyHandle();
  EXPECT_FALSE(Q->HandleAllocated());
  EXPECT_FALSE(C->HandleAllocated());
  EXPECT_TRUE(P->HandleAllocated());
  Log.Lines.clear();
  Q->HandleNeeded();
  EXPECT_TRUE(C->HandleAllocated());
  ASSERT_GE(Log.Lines.size(), 5u);
  EXPECT_EQ(Log.Lines[0], "Q create");
  EXPECT_EQ(Log.Lines[4], "P parentnotify create Q");
  EXPECT_EQ(Log.Lines.back(), "Q parentnotify create C");
}

}  // namespace
