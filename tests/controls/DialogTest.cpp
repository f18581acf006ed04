// Ending a dialog: Enter and Escape through the default and cancel
// buttons, a button's ModalResult, and ShowModal with its results, its
// nesting, its close questions, the error box on top of it and the end of
// the application under it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "classlib/Timer.h"
#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Label.h"
#include "controls/StandardControls.h"
#include "graphics/Color.h"
#include "support/HeadlessFixture.h"

namespace {

// A control that takes Enter for itself, as a multi-line edit does, and
// still leaves the key alone in its KeyDown.
class TEnterTaker : public cl::TCustomControl {
 public:
  explicit TEnterTaker(cl::TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  bool WantsKey(int key) const override { return key == cl::VK_RETURN; }
};

// A dialog as a program builds one: an edit, a default OK and a cancel
// button that end it, and a third button that ends nothing.
class TDialog : public cl::TForm {
 public:
  explicit TDialog(cl::TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 320, 160);
    SetCaption("Dialog");
    Edit = new cl::TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(10, 10, 200, 21);
    Ok = AddButton("OK", 10, cl::mrOk);
    Ok->SetDefault(true);
    Cancel = AddButton("Cancel", 100, cl::mrCancel);
    Cancel->SetCancel(true);
    Other = AddButton("Other", 190, cl::mrNone);
  }

  cl::TButton* AddButton(const std::string& caption, int left, int result) {
    auto* b = new cl::TButton(this);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, 80, 75, 25);
    b->SetModalResult(result);
    b->SetOnClick(cltest::On<cl::TNotifyEvent>([this, caption](cl::TObject*) {
      Clicked.push_back(caption);
      if (OnButton)
        OnButton(caption);
    }));
    return b;
  }

  cl::TEdit* Edit = nullptr;
  cl::TButton* Ok = nullptr;
  cl::TButton* Cancel = nullptr;
  cl::TButton* Other = nullptr;
  std::vector<std::string> Clicked;
  std::function<void(const std::string&)> OnButton;
};

class DialogTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    cl::RegisterStandardClasses();
    cl::Application->CreateForm(Main);
    Main->SetCaption("Main");
    MainButton = new cl::TButton(Main);
    MainButton->SetParent(Main);
    MainButton->SetBounds(10, 10, 75, 25);
    MainButton->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++MainClicks; }));
    Main->Show();
    Dialog = new TDialog(cl::Application);
  }

  void Key(cl::TForm& form, int key) {
    Headless().PressKey(form.NativeWindow(), key);
    Headless().ReleaseKey(form.NativeWindow(), key);
  }
  void Click(cl::TControl& c) {
    cl::TForm* form = c.ParentForm();
    const cl::TPoint at = c.Parent()->ClientOrigin();
    Headless().ClickMouse(form->NativeWindow(), at.X + c.Left() + 5, at.Y + c.Top() + 5);
  }
  // The colour the form last presented at client point (x, y).
  std::uint32_t Shown(cl::TForm& form, int x, int y) {
    return Headless().Window(form.NativeWindow())->Frame.Pixel(x, y) & 0xFFFFFF;
  }
  // Runs `steps` in turn, one each time the modal loop waits with nothing
  // to do; a step returns when it has injected its input. A loop that
  // still waits after the last step would wait for ever (the edit's caret
  // keeps a timer running): the test fails and the application ends. (A
  // few idle moments after it are a timer's wait, which the headless clock
  // lets pass once it has asked.)
  void Script(std::vector<std::function<void()>> steps) {
    auto next = std::make_shared<std::size_t>(0);
    Headless().OnIdle = [steps = std::move(steps), next](cl::THeadlessBackend& backend) {
      if (*next < steps.size()) {
        steps[(*next)++]();
        // A step that injects nothing (it sets a result, or only looks)
        // wakes the loop as any event would, or the headless input would
        // count as run out.
        if (!backend.HasPendingEvents())
          if (cl::TForm* modal = cl::Screen().ModalForm())
            backend.MoveMouse(modal->NativeWindow(), 1, 1);
      } else if (++*next > steps.size() + 3 && !cl::Application->Terminated()) {
        ADD_FAILURE() << "a modal loop still runs after the last step";
        cl::Application->Terminate();
      }
    };
  }
  void TearDown() override {
    Headless().OnIdle = nullptr;
    cltest::HeadlessTest::TearDown();
  }

  cl::TForm* Main = nullptr;
  cl::TButton* MainButton = nullptr;
  int MainClicks = 0;
  TDialog* Dialog = nullptr;
  cl::TTimer* Timer = nullptr;
};

// Enter and Escape wherever the focus is: Enter clicks the default button
// through a control that does not take it (the edit, a button-less focus),
// the focused button takes Enter over the default one, a control that
// takes Enter itself keeps it from every button, and Escape clicks the
// cancel button from anywhere. The button Enter would click is the one
// drawn with the dark outer frame.
TEST_F(DialogTest, EnterAndEscapeGoWhereTheFocusLetsThem) {
  auto* taker = new TEnterTaker(Dialog);
  taker->SetParent(Dialog);
  taker->SetBounds(220, 10, 50, 21);
  Dialog->Show();
  struct Case {
    const char* Name;
    cl::TWinControl* Focus;
    int Key;
    std::vector<std::string> Clicked;
    int Result;
    bool OkLooksDefault;
  };
  const int enter = cl::VK_RETURN, escape = cl::VK_ESCAPE;
  const Case cases[] = {
      {"Enter in the edit", Dialog->Edit, enter, {"OK"}, cl::mrOk, true},
      {"Enter on the form", nullptr, enter, {"OK"}, cl::mrOk, true},
      {"Enter on the default button", Dialog->Ok, enter, {"OK"}, cl::mrOk, true},
      {"Enter on another button", Dialog->Other, enter, {"Other"}, cl::mrNone, false},
      {"Enter on the cancel button", Dialog->Cancel, enter, {"Cancel"}, cl::mrCancel, false},
      {"Enter on a control that takes it", taker, enter, {}, cl::mrNone, false},
      {"Escape in the edit", Dialog->Edit, escape, {"Cancel"}, cl::mrCancel, true},
      {"Escape on the default button", Dialog->Ok, escape, {"Cancel"}, cl::mrCancel, true},
      {"Escape on a control that takes Enter", taker, escape, {"Cancel"}, cl::mrCancel, false},
  };
  const std::uint32_t dark = cl::ColorToRGB(cl::cl3DDkShadow) & 0xFFFFFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialog->Clicked.clear();
    Dialog->SetModalResult(cl::mrNone);
    Dialog->SetActiveControl(c.Focus);
    cl::Application->ProcessMessages();
    EXPECT_EQ(Dialog->Ok->ShowsDefault(), c.OkLooksDefault);
    // What shows follows the focus, however it moved: the frame's outer
    // ring is dark on the button Enter would click, and on no other.
    EXPECT_EQ(Shown(*Dialog, Dialog->Ok->Left(), Dialog->Ok->Top()) == dark, c.OkLooksDefault);
    for (cl::TButton* b : {Dialog->Cancel, Dialog->Other})
      EXPECT_EQ(Shown(*Dialog, b->Left(), b->Top()) == dark, b == c.Focus) << b->Caption();
    Key(*Dialog, c.Key);
    cl::Application->ProcessMessages();
    EXPECT_EQ(Dialog->Clicked, c.Clicked);
    EXPECT_EQ(Dialog->ModalResult(), c.Result);
  }
  // An edit whose OnKeyDown takes Enter keeps it from the default button.
  Dialog->Clicked.clear();
  Dialog->Edit->SetOnKeyDown(cltest::On<cl::TKeyEvent>([](cl::TObject*, int& key, cl::TShiftState) {
    if (key == cl::VK_RETURN)
      key = 0;
  }));
  Dialog->Edit->SetFocus();
  Key(*Dialog, enter);
  cl::Application->ProcessMessages();
  EXPECT_TRUE(Dialog->Clicked.empty());
  // A disabled default button neither clicks nor looks default.
  Dialog->Edit->SetOnKeyDown({});
  Dialog->Ok->SetEnabled(false);
  EXPECT_FALSE(Dialog->Ok->ShowsDefault());
  Key(*Dialog, enter);
  cl::Application->ProcessMessages();
  EXPECT_TRUE(Dialog->Clicked.empty());
}

// An accelerator typed with Alt in the edit clicks its button, and the
// text the platform makes of the same key (SDL on X11 does) is not typed
// into the edit; the next key's text is.
TEST_F(DialogTest, AnAcceleratorsTextIsNotTyped) {
  Dialog->Other->SetCaption("&Other");
  Dialog->Show();
  Dialog->Edit->SetFocus();
  const std::uint32_t alt = 1u << static_cast<int>(cl::TShiftFlag::Alt);
  const cl::TNativeWindow w = Dialog->NativeWindow();
  Headless().PressKey(w, 'O', alt);
  Headless().TypeText(w, "o");
  Headless().ReleaseKey(w, 'O', alt);
  Headless().PressKey(w, 'P');
  Headless().TypeText(w, "p");
  Headless().ReleaseKey(w, 'P');
  cl::Application->ProcessMessages();
  EXPECT_EQ(Dialog->Clicked, std::vector<std::string>{"Other"});
  EXPECT_EQ(Dialog->Edit->Text(), "p");
}

// What ends a modal dialog and what ShowModal gives: a button's
// ModalResult (by the mouse, by Enter typed into the edit, by Escape), a
// result set by code (any number, a timer's handler), Close and the window
// manager's close (mrCancel). A button without a result ends nothing. The
// dialog is transient for the form that was active only while it runs; the
// other form takes no input meanwhile, and a press on it brings the dialog
// to the front.
TEST_F(DialogTest, ShowModalGivesWhatEndedIt) {
  struct Case {
    const char* Name;
    std::vector<std::function<void()>> Steps;
    int Result;
    std::string Text;  // the edit's at the end
    int Raises;        // how often the dialog was brought to the front
  };
  const cl::TNativeWindow mainWindow = Main->NativeWindow();
  const Case cases[] = {
      {"OK clicked", {[&] { Click(*Dialog->Edit); }, [&] { Click(*Dialog->Ok); }}, cl::mrOk, "", 0},
      {"Enter in the edit",
       {[&] {
         Dialog->Edit->SetFocus();
         Headless().TypeText(Dialog->NativeWindow(), "abc");
         Key(*Dialog, cl::VK_RETURN);
       }},
       cl::mrOk,
       "abc",
       0},
      {"Escape", {[&] { Key(*Dialog, cl::VK_ESCAPE); }}, cl::mrCancel, "", 0},
      {"set by code", {[&] { Dialog->SetModalResult(cl::mrRetry); }}, cl::mrRetry, "", 0},
      {"set by a button's handler", {[&] { Click(*Dialog->Other); }}, cl::mrAbort, "", 0},
      // The loop runs the timers: one ends the dialog with a result of the
      // program's own.
      {"a program's own result, by a timer", {[&] { Timer->SetEnabled(true); }}, 42, "", 0},
      {"Close", {[&] { Dialog->Close(); }}, cl::mrCancel, "", 0},
      // The main form's close, keys and presses are dropped while the
      // dialog runs; the close and the press bring the dialog forward.
      {"the window manager's close",
       {[&] {
          Headless().CloseWindow(mainWindow);
          Key(*Main, cl::VK_RETURN);
          Click(*MainButton);
        },
        [&] { Headless().CloseWindow(Dialog->NativeWindow()); }},
       cl::mrCancel,
       "",
       2},
  };
  Timer = new cl::TTimer(Dialog);
  Timer->SetEnabled(false);
  Timer->SetInterval(300);
  Timer->SetOnTimer(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    Timer->SetEnabled(false);
    Dialog->SetModalResult(42);
  }));
  Dialog->OnButton = [&](const std::string& caption) {
    if (caption == "Other")
      Dialog->SetModalResult(cl::mrAbort);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialog->Clicked.clear();
    Dialog->Edit->SetText("");
    bool sawOwner = false;
    int raises = 0;
    std::vector<std::function<void()>> steps = c.Steps;
    steps.insert(steps.begin(), [&] {
      const cl::THeadlessBackend::TWindowState* w = Headless().Window(Dialog->NativeWindow());
      sawOwner = w->ModalFor == mainWindow && cl::Screen().ModalForm() == Dialog &&
                 Dialog->IsModal() && w->Visible;
      raises = w->Raises;
    });
    Script(steps);
    EXPECT_EQ(Dialog->ShowModal(), c.Result);
    EXPECT_TRUE(sawOwner);
    EXPECT_FALSE(Dialog->IsModal());
    EXPECT_FALSE(Dialog->Visible());
    EXPECT_EQ(Headless().Window(Dialog->NativeWindow())->ModalFor, 0u);
    EXPECT_EQ(Headless().Window(Dialog->NativeWindow())->Raises - raises, c.Raises);
    EXPECT_EQ(cl::Screen().ModalForm(), nullptr);
    EXPECT_EQ(cl::Screen().ActiveForm(), Main);
    EXPECT_TRUE(Main->Visible()) << "the main form's close waited for the dialog";
    EXPECT_EQ(MainClicks, 0);
    EXPECT_EQ(Dialog->Edit->Text(), c.Text);
  }
  EXPECT_FALSE(cl::Application->Terminated());
  // A visible form cannot be made modal.
  Dialog->Show();
  EXPECT_THROW(Dialog->ShowModal(), cl::EInvalidOperation);
}

// A dialog that opens another: the inner one takes the input and ends
// first, with its own result, and the outer one takes the input again
// (Enter clicks its default button, not the inner's) until it ends.
TEST_F(DialogTest, NestedDialogsEndInnermostFirst) {
  auto* inner = new TDialog(cl::Application);
  inner->SetCaption("Inner");
  inner->Ok->SetModalResult(cl::mrYes);
  std::vector<std::string> order;
  Dialog->OnButton = [&](const std::string& caption) {
    if (caption != "Other")
      return;
    const int result = inner->ShowModal();
    order.push_back("inner " + cl::ModalResultName(result));
  };
  bool innerOwned = false;
  Script({[&] { Click(*Dialog->Other); },
          [&] {
            innerOwned =
                Headless().Window(inner->NativeWindow())->ModalFor == Dialog->NativeWindow() &&
                cl::Screen().ModalForm() == inner;
            // The outer dialog's buttons take nothing while the inner runs.
            Click(*Dialog->Cancel);
            Key(*Dialog, cl::VK_ESCAPE);
          },
          [&] { Key(*inner, cl::VK_RETURN); },
          [&] {
            EXPECT_EQ(cl::Screen().ModalForm(), Dialog);
            EXPECT_EQ(cl::Screen().ActiveForm(), Dialog);
            Dialog->Edit->SetFocus();  // the press left it on the button that opens the inner
            Key(*Dialog, cl::VK_RETURN);
          }});
  const int result = Dialog->ShowModal();
  order.push_back("outer " + cl::ModalResultName(result));
  EXPECT_TRUE(innerOwned);
  EXPECT_EQ(order, (std::vector<std::string>{"inner mrYes", "outer mrOk"}));
  EXPECT_EQ(Dialog->Clicked, (std::vector<std::string>{"Other", "OK"}));
  EXPECT_EQ(inner->Clicked, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(cl::Screen().ActiveForm(), Main);
}

// OnCloseQuery and OnClose run for every end of a modal dialog as for any
// close: a no, or caNone, keeps it open with ModalResult back at mrNone;
// a handler that raises is reported and keeps it open too. The main form's
// close asks the same, and a no keeps the application running.
TEST_F(DialogTest, ACloseQueryThatRefusesKeepsTheDialogOpen) {
  std::vector<std::string> asked;
  int refusals = 2;
  bool raise = true;
  Dialog->SetOnCloseQuery(cltest::On<cl::TCloseQueryEvent>([&](cl::TObject*, bool& canClose) {
    asked.push_back("query " + cl::ModalResultName(Dialog->ModalResult()));
    if (std::exchange(raise, false))
      throw cl::Exception("Cannot decide");
    canClose = refusals-- <= 1;
  }));
  Dialog->SetOnClose(cltest::On<cl::TCloseEvent>([&](cl::TObject*, cl::TCloseAction& action) {
    asked.push_back("close");
    EXPECT_EQ(action, cl::caHide);
    if (asked.size() == 4)
      action = cl::caNone;
  }));
  std::vector<std::string> reported;
  cl::Application->OnException = [&](cl::TObject*, const std::string& m) { reported.push_back(m); };
  std::vector<int> resultsSeen;
  auto seen = [&] { resultsSeen.push_back(Dialog->ModalResult()); };
  Script({[&] { Key(*Dialog, cl::VK_ESCAPE); },                             // raises
          [&] { seen(), Click(*Dialog->Ok); },                              // refused
          [&] { seen(), Headless().CloseWindow(Dialog->NativeWindow()); },  // caNone
          [&] { seen(), Dialog->SetModalResult(cl::mrIgnore); },            // ends
          [&] { seen(); }});
  EXPECT_EQ(Dialog->ShowModal(), cl::mrIgnore);
  EXPECT_EQ(asked, (std::vector<std::string>{"query mrCancel", "query mrOk", "query mrCancel",
                                             "close", "query mrIgnore", "close"}));
  EXPECT_EQ(resultsSeen, (std::vector<int>{cl::mrNone, cl::mrNone, cl::mrNone}));
  EXPECT_EQ(reported, std::vector<std::string>{"Cannot decide"});

  bool mainMayClose = false;
  Main->SetOnCloseQuery(cltest::On<cl::TCloseQueryEvent>(
      [&](cl::TObject*, bool& canClose) { canClose = mainMayClose; }));
  Main->Close();
  EXPECT_TRUE(Main->Visible());
  EXPECT_FALSE(cl::Application->Terminated());
  mainMayClose = true;
  Main->Close();
  EXPECT_FALSE(Main->Visible());
  EXPECT_TRUE(cl::Application->Terminated());
}

// The error box over a modal dialog: a fault in the dialog's handler shows
// the box, modal on top of the dialog and transient for it, which keeps
// the input from the dialog until it is answered; the dialog then runs on.
TEST_F(DialogTest, TheErrorBoxShowsOverAModalDialog) {
  Dialog->OnButton = [](const std::string& caption) {
    if (caption == "Other")
      throw cl::Exception("The settings cannot be saved");
  };
  cl::TForm* box = nullptr;
  std::string text;
  Script({[&] { Click(*Dialog->Other); },
          [&] {
            box = cl::Screen().ModalForm();
            ASSERT_NE(box, Dialog);
            EXPECT_EQ(Headless().Window(box->NativeWindow())->ModalFor, Dialog->NativeWindow());
            for (int i = 0; i < box->ControlCount(); ++i)
              if (auto* l = dynamic_cast<cl::TLabel*>(box->Controls(i)))
                text = l->Caption();
            // Neither a key nor typed text is the dialog's now: dropped.
            Key(*Dialog, cl::VK_RETURN);
            Dialog->Edit->SetFocus();
            Headless().TypeText(Dialog->NativeWindow(), "zz");
          },
          [&] { Key(*box, cl::VK_ESCAPE); },  // the box's OK is its cancel too
          [&] {
            EXPECT_EQ(cl::Screen().ModalForm(), Dialog);
            Dialog->Edit->SetFocus();  // the press left it on the failing button
            Key(*Dialog, cl::VK_RETURN);
          }});
  EXPECT_EQ(Dialog->ShowModal(), cl::mrOk);
  EXPECT_EQ(text, "The settings cannot be saved.");
  EXPECT_EQ(Dialog->Edit->Text(), "");
  EXPECT_EQ(Dialog->Clicked, (std::vector<std::string>{"Other", "OK"}));
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
}

// When the application ends under a modal dialog (the session's quit,
// Terminate), every modal loop ends at once with mrCancel, innermost
// first, without asking the dialogs.
class DialogEndTest : public DialogTest {
 protected:
  void EndUnderNestedDialogs(std::function<void()> end) {
    auto* inner = new TDialog(cl::Application);
    int queries = 0;
    for (cl::TForm* f : {static_cast<cl::TForm*>(Dialog), static_cast<cl::TForm*>(inner)})
      f->SetOnCloseQuery(cltest::On<cl::TCloseQueryEvent>([&](cl::TObject*, bool&) { ++queries; }));
    std::vector<std::string> order;
    Dialog->OnButton = [&](const std::string& caption) {
      if (caption == "Other")
        order.push_back("inner " + cl::ModalResultName(inner->ShowModal()));
    };
    Script({[&] { Click(*Dialog->Other); }, std::move(end)});
    order.push_back("outer " + cl::ModalResultName(Dialog->ShowModal()));
    EXPECT_EQ(order, (std::vector<std::string>{"inner mrCancel", "outer mrCancel"}));
    EXPECT_EQ(queries, 0);
    EXPECT_TRUE(cl::Application->Terminated());
    EXPECT_FALSE(inner->Visible());
  }
};

TEST_F(DialogEndTest, TheSessionsQuitEndsEveryModalLoopWithCancel) {
  EndUnderNestedDialogs([&] { Headless().Quit(); });
  EXPECT_FALSE(Main->Visible()) << "the quit closed the main form";
}

TEST_F(DialogEndTest, TerminateEndsEveryModalLoopWithCancel) {
  EndUnderNestedDialogs([] { cl::Application->Terminate(); });
}

}  // namespace
