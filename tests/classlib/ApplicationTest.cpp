// The application's message loop and its report of exceptions that leave
// handlers.
#include "classlib/Application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/HeadlessBackend.h"
#include "base/Keys.h"
#include "classlib/Screen.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "support/HeadlessFixture.h"

namespace {

// Drives cl::Application on the headless backend: a test queues input through Headless(), runs the
// loop, and then reads what the form, the screen and the application have become. The fixture
// makes a new main form before a test and keeps it in a global that the test bodies share. Reports
// of exceptions are observed in two ways: through the message box, read and closed from the idle
// callback of RunWithIdle, or through OnException, which collects the messages in a list. Input
// must be queued before the loop starts or from an idle moment, since Run returns once no events
// are left.
class TMainForm;
// CreateForm takes this pointer by reference and fills it in SetUp; TearDown sets it back to null.
TMainForm* MainForm = nullptr;

// A main form with two buttons: one whose click handler throws what the
// test asks for, one that only counts.
class TMainForm : public cl::TForm {
 public:
  // The buttons lie side by side, x from 10 to 85 and from 100 to 175, so a click meant for one
  // cannot land on the other. Both are owned by the form and have it as parent, which lets Click
  // use their Left and Top as window coordinates.
  explicit TMainForm(cl::TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 435, 300);
    Failing = new cl::TButton(this);
    Failing->SetParent(this);
    Failing->SetBounds(10, 10, 75, 25);
    Failing->SetOnClick(cl::TNotifyEvent(this, &TMainForm::FailingClick));
    Counting = new cl::TButton(this);
    Counting->SetParent(this);
    Counting->SetBounds(100, 10, 75, 25);
    Counting->SetOnClick(cl::TNotifyEvent(this, &TMainForm::CountingClick));
  }

  // The field is written before Throw runs, so a test can tell that the handler was entered and
  // that its work is not rolled back.
  void FailingClick(cl::TObject*) {
    Caption1 = "changed before the throw";
    Throw();
  }
  void CountingClick(cl::TObject*) { ++Counted; }

  // Replaced by tests that need another exception type; this default has no full stop, so the box
  // has to add one.
  std::function<void()> Throw = [] { throw cl::Exception("Cannot assign when AligningActive"); };
  std::string Caption1;
  int Counted = 0;
  cl::TButton* Failing = nullptr;
  cl::TButton* Counting = nullptr;
};

// What the library's message box showed.
struct TBoxSeen {
  std::string Caption;
  std::vector<std::string> Labels;
  std::vector<std::string> Buttons;
  // Points into the box itself, so it may be followed only while the box is up. The strings beside
  // it are copies and can be compared after the box has gone.
  cl::TButton* Ok = nullptr;
};

// Looks only at the direct children of the box, in their order there. With several buttons Ok
// would be the last one; with none it stays null, which the caller has to check.
TBoxSeen ReadBox(cl::TForm& box) {
  TBoxSeen seen;
  seen.Caption = box.Caption();
  for (int i = 0; i < box.ControlCount(); ++i) {
    cl::TControl* c = box.Controls(i);
    if (c->InheritsFrom(cl::TLabel::StaticClassInfo()))
      seen.Labels.push_back(c->Caption());
    if (c->InheritsFrom(cl::TButton::StaticClassInfo())) {
      seen.Buttons.push_back(c->Caption());
      // The class check above is what permits this cast from TControl.
      seen.Ok = static_cast<cl::TButton*>(c);
    }
  }
  return seen;
}

class ApplicationTest : public cltest::HeadlessTest {
 protected:
  // The base comes first, because the registration and CreateForm need the application and the
  // backend it prepares. Asking for NativeWindow here gives tests a window to send input to before
  // the loop has run.
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    // The message box is the standard controls'.
    cl::RegisterStandardClasses();
    cl::Application->CreateForm(MainForm);
    Window = MainForm->NativeWindow();
  }
  // The global is cleared after the base's teardown, so no pointer to this test's form is left for
  // the next test.
  void TearDown() override {
    cltest::HeadlessTest::TearDown();
    MainForm = nullptr;
  }

  // The point is 5 pixels inside the control's corner: for Failing at (10, 10) it is (15, 15). The
  // control must be a direct child of the window's form, as Left and Top count from the parent.
  // The click is only queued; its handler runs once a loop takes it.
  void Click(cl::TNativeWindow window, cl::TControl& c) {
    Headless().ClickMouse(window, c.Left() + 5, c.Top() + 5);
  }

  // Runs the loop; at each idle moment `step` gets the number of the moment
  // and the modal form shown then (or null).
  void RunWithIdle(std::function<void(int, cl::TForm*)> step) {
    int moment = 0;
    // A modal box runs a loop of its own inside Run, and its idle moments arrive here too. That is
    // how `step` can act while a box is up, and why one counter numbers the moments of both loops.
    Headless().OnIdle = [&, step](cl::THeadlessBackend&) {
      cl::TForm* active = cl::Screen().ActiveForm();
      step(moment++, active != nullptr && active->IsModal() ? active : nullptr);
    };
    cl::Application->Run();
    // The callback holds a reference to the local `moment`, so it must not stay installed after
    // this method returns.
    Headless().OnIdle = nullptr;
  }

  cl::TNativeWindow Window = 0;
};

TEST_F(ApplicationTest, RunShowsTheMainFormAndHandlesEventsUntilTheyRunOut) {
  Headless().ResizeWindow(Window, 500, 350);
  cl::Application->Run();
  EXPECT_TRUE(Headless().Window(Window)->Visible);
  EXPECT_TRUE(MainForm->Visible());
  // The backend's 500 is the client width, while Width includes the frame: 500 + 8 = 508.
  EXPECT_EQ(MainForm->Width(), 508);
  EXPECT_GT(Headless().Window(Window)->Presents, 0);  // the form painted itself
}

// The resize is queued behind the close on purpose. If the loop went on after the close, the width
// would be 508 and the queue empty.
TEST_F(ApplicationTest, ClosingTheMainFormEndsRun) {
  Headless().CloseWindow(Window);
  Headless().ResizeWindow(Window, 500, 350);
  cl::Application->Run();
  EXPECT_TRUE(cl::Application->Terminated());
  EXPECT_FALSE(MainForm->Visible());
  EXPECT_TRUE(Headless().HasPendingEvents());  // the loop stopped at the close
  EXPECT_EQ(MainForm->Width(), 435);
}

TEST_F(ApplicationTest, TheSessionsQuitClosesTheMainForm) {
  Headless().Quit();
  cl::Application->Run();
  EXPECT_TRUE(cl::Application->Terminated());
}

TEST_F(ApplicationTest, AnExceptionInAClickHandlerIsReportedOnceAndTheLoopGoesOn) {
  std::vector<TBoxSeen> boxes;
  // Queued before Run, so the first idle moment already falls inside the box that the failed click
  // brought up.
  Click(Window, *MainForm->Failing);
  RunWithIdle([&](int moment, cl::TForm* modal) {
    switch (moment) {
      case 0:  // the box is up: read it, then press Enter in it
        // A failed ASSERT leaves only this lambda, not the test, so the checks after the loop
        // still run.
        ASSERT_NE(modal, nullptr);
        boxes.push_back(ReadBox(*modal));
        EXPECT_TRUE(Headless().Window(modal->NativeWindow())->Visible);
        // The key goes to the box's window, not the main form's; it is queued and closes the box
        // once the box's own loop takes it.
        Headless().PressKey(modal->NativeWindow(), cl::VK_RETURN);
        Headless().ReleaseKey(modal->NativeWindow(), cl::VK_RETURN);
        return;
      case 1:  // the box is gone; the loop takes the next message
        EXPECT_EQ(modal, nullptr);
        Click(Window, *MainForm->Counting);
        return;
      case 2:
        EXPECT_EQ(modal, nullptr);
        // Ends Run by terminating the application, so no further idle moment may follow; the
        // default branch fails the test if one does.
        Headless().CloseWindow(Window);
        return;
      default:
        ADD_FAILURE() << "the loop went on after the close";
    }
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, cl::Application->Title());
  // The thrown text has no full stop and the box adds it.
  EXPECT_EQ(boxes[0].Labels, std::vector<std::string>{"Cannot assign when AligningActive."});
  EXPECT_EQ(boxes[0].Buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
  // The second click was handled after the report, which shows that the loop survived the
  // exception.
  EXPECT_EQ(MainForm->Counted, 1);
  // What the failed handler changed stays changed.
  EXPECT_EQ(MainForm->Caption1, "changed before the throw");
  EXPECT_TRUE(cl::Application->Terminated());
  EXPECT_EQ(cl::Screen().FormCount(), 1);  // the box is gone
}

TEST_F(ApplicationTest, TheBoxClosesWithAClickOnOk) {
  int boxes = 0;
  Click(Window, *MainForm->Failing);
  RunWithIdle([&](int moment, cl::TForm* modal) {
    if (moment == 0) {
      ASSERT_NE(modal, nullptr);
      ++boxes;
      TBoxSeen seen = ReadBox(*modal);
      ASSERT_NE(seen.Ok, nullptr);
      // Input to the main form while the box is up is dropped.
      Click(Window, *MainForm->Counting);
      // Queued after the click on Counting, so that click is taken while the box is still modal;
      // Counted staying 0 proves that it was dropped and not kept for later.
      Click(modal->NativeWindow(), *seen.Ok);
      return;
    }
    if (moment == 1) {
      EXPECT_EQ(modal, nullptr);
      Headless().CloseWindow(Window);
    }
  });
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(MainForm->Counted, 0);
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
}

TEST_F(ApplicationTest, EAbortIsSilent) {
  MainForm->Throw = [] { throw cl::EAbort(); };
  int boxes = 0;
  Click(Window, *MainForm->Failing);
  Click(Window, *MainForm->Counting);
  // No box is expected, but one that did come up is counted and closed here, so that the test
  // fails on the count and does not get stuck in a modal loop.
  RunWithIdle([&](int, cl::TForm* modal) {
    if (modal != nullptr) {
      ++boxes;
      modal->SetModalResult(cl::mrOk);
    }
  });
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(cl::Application->ExceptionsReported(), 0);
  // The click queued behind the aborted one is still handled: EAbort ends its handler, not the
  // loop.
  EXPECT_EQ(MainForm->Counted, 1);
}

TEST_F(ApplicationTest, AnyExceptionIsReportedWithItsMessageAndOneFullStop) {
  // Pairs a function that throws with the one label text the box must show for it.
  struct Case {
    std::function<void()> Throw;
    std::string Shown;
  };
  std::vector<Case> cases{
      {[] { throw std::runtime_error("disk full"); }, "disk full."},
      {[] { throw cl::EOutOfMemory(); }, "Out of memory."},
      // In words, not by its type's name, which is all what() says.
      {[] { throw std::bad_alloc(); }, "Out of memory."},
      {[] { throw cl::Exception("Ends with a stop."); }, "Ends with a stop."},
      // The place a reader of stored forms gave it is part of the report.
      {[] {
         cl::Exception e("Cannot assign when AligningActive");
         // The first text goes before the message with a colon and a space, the second directly
         // after it, and the full stop comes last.
         e.Locate("Setting P.GlueLabels", " at offset 57");
         throw e;
       },
       "Setting P.GlueLabels: Cannot assign when AligningActive at offset 57."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    std::vector<std::string> shown;
    MainForm->Throw = c.Throw;
    Click(Window, *MainForm->Failing);
    // The same application is run once per case. That works because closing the box does not
    // terminate it: Run ends when the queue is empty, and RunWithIdle counts from 0 again.
    RunWithIdle([&](int moment, cl::TForm* modal) {
      if (moment == 0 && modal != nullptr) {
        shown = ReadBox(*modal).Labels;
        modal->SetModalResult(cl::mrOk);
      }
    });
    // `shown` stays empty if no box came up, so a missing report fails here as well.
    EXPECT_EQ(shown, std::vector<std::string>{c.Shown});
  }
}

TEST_F(ApplicationTest, AnExceptionInOnResizeIsReportedAndTheResizeStays) {
  std::vector<std::string> messages;
  // The handler gets the message as it was thrown, without the full stop that the box adds.
  cl::Application->OnException = [&](cl::TObject* sender, const std::string& message) {
    EXPECT_EQ(sender, MainForm);
    messages.push_back(message);
  };
  MainForm->SetOnResize(cltest::On<cl::TNotifyEvent>(
      [](cl::TObject*) { throw cl::Exception("Too many controls to handle"); }));
  // Two sizes are queued and two reports are expected, so the events are not merged and the first
  // failure does not stop the second resize.
  Headless().ResizeWindow(Window, 500, 350);
  Headless().ResizeWindow(Window, 520, 350);
  cl::Application->ProcessMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{"Too many controls to handle",
                                                "Too many controls to handle"}));
  // The last size holds although OnResize threw both times.
  EXPECT_EQ(MainForm->ClientWidth(), 520);
}

TEST_F(ApplicationTest, AnExceptionInOnCreateIsReportedAndTheFormIsMadeAllTheSame) {
  std::vector<std::string> messages;
  cl::Application->OnException = [&](cl::TObject*, const std::string& message) {
    messages.push_back(message);
  };
  struct TFailingForm : cl::TForm {
    explicit TFailingForm(cl::TComponent* owner) : TForm(owner) {
      // Set in the constructor because the event fires before CreateForm returns, too early for
      // the caller to attach a handler.
      SetOnCreate(cltest::On<cl::TNotifyEvent>([](cl::TObject*) { throw cl::Exception("bad"); }));
    }
  };
  TFailingForm* form = nullptr;
  cl::Application->CreateForm(form);
  // The pointer is filled although OnCreate threw, so callers may use the form after a reported
  // failure.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Owner(), cl::Application);
  EXPECT_EQ(messages, std::vector<std::string>{"bad"});
}

TEST_F(ApplicationTest, AnExceptionInOnDestroyIsReportedAndTheFormGoesAllTheSame) {
  std::vector<std::string> messages;
  cl::Application->OnException = [&](cl::TObject*, const std::string& message) {
    messages.push_back(message);
  };
  auto* form = new cl::TForm(cl::Application);
  auto* button = new cl::TButton(form);
  button->SetParent(form);
  form->SetOnDestroy(
      cltest::On<cl::TNotifyEvent>([](cl::TObject*) { throw cl::Exception("late"); }));
  form->Show();
  // Read after Show and before Free, so that the difference of one is this form alone.
  const int forms = cl::Screen().FormCount();
  cl::Free(form);
  EXPECT_EQ(messages, std::vector<std::string>{"late"});
  EXPECT_EQ(cl::Screen().FormCount(), forms - 1);
  EXPECT_EQ(Headless().WindowCount(), 1);  // only the main form's window is left
}

TEST_F(ApplicationTest, TheTitleIsTheProgramsFileName) {
  char path[PATH_MAX] = {};
  // readlink writes no terminating zero and returns the number of bytes, so the name is built from
  // that length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  ASSERT_GT(n, 0);
  std::string name(path, static_cast<std::size_t>(n));
  // Keeps what follows the last slash. Without a slash, find_last_of gives npos, and npos + 1
  // wraps to 0, which keeps the whole name.
  name = name.substr(name.find_last_of('/') + 1);
  EXPECT_EQ(cl::Application->Title(), name);
  cl::Application->SetTitle("Aligning demo");
  EXPECT_EQ(cl::Application->Title(), "Aligning demo");
}

}  // namespace

namespace {

// A form whose child window refuses its first size message.
class TFailingChild : public cl::TPanel {
 public:
  explicit TFailingChild(cl::TComponent* owner) : cl::TPanel(owner) {}
  // Throws before the panel sees the size message and passes the others on. It does so for any
  // WM_SIZE, so the single report expected below also means that only one arrives.
  void Dispatch(cl::TMessage& message) override {
    if (message.Msg == cl::WM_SIZE)
      throw cl::Exception("No room");
    cl::TPanel::Dispatch(message);
  }
};

class TFormWithFailingChild : public cl::TForm {
 public:
  // The child gets its parent in the constructor, so it is already there when CreateForm brings up
  // the form's window.
  explicit TFormWithFailingChild(cl::TComponent* owner) : cl::TForm(owner) {
    auto* child = new TFailingChild(this);
    child->SetParent(this);
  }
};

}  // namespace

// Does without the fixture, whose own form would already be the main form; here the failing form
// is the first one created and must still become it. The backend is declared before the
// application scope, so it outlives the application.
TEST(ApplicationCreateFormTest, AnErrorOfAMessageDuringWindowCreationIsReported) {
  testsupport::THeadlessScope<> backend;
  cl::TApplicationScope scope;
  std::vector<std::string> messages;
  cl::Application->OnException = [&](cl::TObject*, const std::string& message) {
    messages.push_back(message);
  };
  TFormWithFailingChild* form = nullptr;
  cl::Application->CreateForm(form);
  EXPECT_EQ(messages, std::vector<std::string>{"No room"});
  EXPECT_EQ(cl::Application->MainForm(), form);
  // The child's failure did not undo the window of the form around it.
  EXPECT_TRUE(form->HandleAllocated());
}
