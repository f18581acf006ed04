// Forms and the application's form creation: the global reference, the
// main form and its native window, OnCreate, OnResize and OnDestroy.
#include "classlib/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Resources.h"
#include "classlib/Screen.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "formstream/TextForm.h"
#include "support/HeadlessFixture.h"

namespace {

class TTestForm;
TTestForm* TestForm = nullptr;
TTestForm* OtherForm = nullptr;
std::vector<std::string>* EventLog = nullptr;

// A form as a program writes one: its handlers are methods bound in the
// constructor, and OnCreate builds children in code.
class TTestForm : public cl::TForm {
 public:
  explicit TTestForm(cl::TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 435, 300);
    SetOnCreate(cl::TNotifyEvent(this, &TTestForm::FormCreate));
    SetOnResize(cl::TNotifyEvent(this, &TTestForm::FormResize));
    SetOnDestroy(cl::TNotifyEvent(this, &TTestForm::FormDestroy));
  }

  void FormCreate(cl::TObject*) {
    ReferenceInOnCreate = TestForm;
    HadWindowInOnCreate = HandleAllocated();
    Panel = new cl::TPanel(this);
    Panel->SetParent(this);
    Panel->SetAlign(cl::alClient);
    Button = new cl::TButton(Panel);
    Button->SetParent(Panel);
    Log("create");
  }
  void FormResize(cl::TObject*) { Log("resize " + std::to_string(Panel->Width())); }
  void FormDestroy(cl::TObject*) {
    Log("destroy children=" + std::to_string(ControlCount()) +
        " window=" + std::to_string(HandleAllocated() && NativeWindow() != 0) +
        " button=" + std::to_string(Button->HandleAllocated()));
    // A program may free its children here; the form must not free them
    // again afterwards.
    cl::Free(Button);
    cl::Free(Panel);
  }

  void Log(const std::string& what) {
    if (EventLog != nullptr)
      EventLog->push_back(Name() + what);
  }

  TTestForm* ReferenceInOnCreate = nullptr;
  bool HadWindowInOnCreate = true;
  cl::TPanel* Panel = nullptr;
  cl::TButton* Button = nullptr;
};

class FormTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    EventLog = &Events;
  }
  void TearDown() override {
    cltest::HeadlessTest::TearDown();
    EventLog = nullptr;
    TestForm = nullptr;
    OtherForm = nullptr;
  }
  std::vector<std::string> Events;
};

TEST_F(FormTest, CreateFormStoresTheReferenceBeforeOnCreateRuns) {
  cl::Application->CreateForm(TestForm);
  ASSERT_NE(TestForm, nullptr);
  EXPECT_EQ(TestForm->ReferenceInOnCreate, TestForm);
  EXPECT_EQ(TestForm->Owner(), cl::Application);
  // OnCreate runs before the window exists; the window's first size message,
  // and with it the first OnResize, follow it.
  EXPECT_FALSE(TestForm->HadWindowInOnCreate);
  EXPECT_EQ(Events, (std::vector<std::string>{"create", "resize 427"}));
}

TEST_F(FormTest, TheFirstFormIsTheMainFormAndGetsItsNativeWindow) {
  cl::Application->CreateForm(TestForm);
  cl::Application->CreateForm(OtherForm);
  EXPECT_EQ(cl::Application->MainForm(), TestForm);
  EXPECT_TRUE(TestForm->HandleAllocated());
  ASSERT_NE(TestForm->NativeWindow(), 0u);
  const auto* window = Headless().Window(TestForm->NativeWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Visible);  // shown by Run
  EXPECT_EQ(window->Desc.ClientWidth, 427);
  EXPECT_EQ(window->Desc.ClientHeight, 273);
  EXPECT_FALSE(OtherForm->HandleAllocated());
  EXPECT_EQ(Headless().WindowCount(), 1);
}

TEST_F(FormTest, ACaptionIsTheNativeWindowsTitleBlanksIncluded) {
  cl::Application->CreateForm(TestForm);
  TestForm->SetCaption("Panel:(Width=427 ; Height=273) ");
  EXPECT_EQ(Headless().Window(TestForm->NativeWindow())->Desc.Title,
            "Panel:(Width=427 ; Height=273) ");
}

TEST_F(FormTest, OnDestroyRunsOnceWhileTheWindowAndTheChildrenStillExist) {
  cl::Application->CreateForm(TestForm);
  TestForm->SetName("A");
  TestForm->Show();
  Events.clear();
  cl::Free(TestForm);
  EXPECT_EQ(Events, (std::vector<std::string>{"Adestroy children=1 window=1 button=1"}));
  EXPECT_EQ(cl::Application->MainForm(), nullptr);
  EXPECT_EQ(cl::Application->ComponentCount(), 0);
  EXPECT_EQ(Headless().WindowCount(), 0);
  EXPECT_EQ(cl::Screen().FormCount(), 0);
}

// A form that holds others and handles their OnDestroy. The count is kept
// outside the object, which a handler raised too late would meet half
// destroyed.
int InnerDestroys = 0;
class THostForm : public cl::TForm {
 public:
  using TForm::TForm;
  void InnerDestroyed(cl::TObject*) { ++InnerDestroys; }
};

TEST_F(FormTest, AnInnerFormsOnDestroyOnItsHostRunsOnlyWhileTheHostIsWhole) {
  // Inside the host as a child, or owned by it without a parent: freed on
  // its own, its OnDestroy runs; freed by the host's destructor, it does not.
  for (const bool child : {true, false}) {
    SCOPED_TRACE(child ? "child" : "owned");
    InnerDestroys = 0;
    auto* host = new THostForm(nullptr);
    const auto makeInner = [host, child] {
      auto* inner = new cl::TForm(host);
      if (child)
        inner->SetParent(host);
      inner->SetOnDestroy(cl::TNotifyEvent(host, &THostForm::InnerDestroyed));
      return inner;
    };
    cl::Free(makeInner());
    EXPECT_EQ(InnerDestroys, 1);
    makeInner();
    cl::Free(host);
    EXPECT_EQ(InnerDestroys, 1);
  }
}

TEST_F(FormTest, ClosingASecondFormHidesItAndLeavesTheApplicationRunning) {
  cl::Application->CreateForm(TestForm);
  cl::Application->CreateForm(OtherForm);
  OtherForm->Show();
  EXPECT_TRUE(Headless().Window(OtherForm->NativeWindow())->Visible);
  OtherForm->Close();
  EXPECT_FALSE(OtherForm->Visible());
  EXPECT_FALSE(Headless().Window(OtherForm->NativeWindow())->Visible);
  EXPECT_FALSE(cl::Application->Terminated());
  TestForm->Close();
  EXPECT_TRUE(cl::Application->Terminated());
}

// A form that is shown puts the focus on its first control in tab order,
// so the keyboard works before any Tab or click: the panel takes no focus,
// the button inside it comes before a button placed later on the form, and
// a disabled button earlier in the order is passed over.
TEST_F(FormTest, AShownFormFocusesItsFirstTabStopAndSpaceClicksIt) {
  cl::Application->CreateForm(TestForm);
  auto* disabled = new cl::TButton(TestForm);
  disabled->SetParent(TestForm);
  disabled->SetTabOrder(0);
  disabled->SetEnabled(false);
  auto* later = new cl::TButton(TestForm);
  later->SetParent(TestForm);
  int clicks = 0, others = 0;
  TestForm->Button->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++clicks; }));
  auto other = cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++others; });
  later->SetOnClick(other);
  disabled->SetOnClick(other);
  EXPECT_EQ(TestForm->ActiveControl(), nullptr) << "a hidden form focuses nothing";

  TestForm->Show();
  EXPECT_EQ(TestForm->ActiveControl(), TestForm->Button);
  EXPECT_TRUE(TestForm->Button->Focused());
  Headless().PressKey(TestForm->NativeWindow(), cl::VK_SPACE);
  Headless().ReleaseKey(TestForm->NativeWindow(), cl::VK_SPACE);
  cl::Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(others, 0);
}

// Tab and Shift+Tab go round the controls in TabOrder; controls made in
// code without one follow those that have one, in the order they were
// added, and a control without TabStop is passed over.
TEST_F(FormTest, TabFollowsTabOrderAndControlsWithoutOneComeLast) {
  cl::Application->CreateForm(TestForm);
  TestForm->Button->SetTabStop(false);
  std::vector<cl::TButton*> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(new cl::TButton(TestForm));
    b.back()->SetParent(TestForm);
  }
  TestForm->Show();
  auto tab = [this](std::uint32_t shift) {
    Headless().PressKey(TestForm->NativeWindow(), cl::VK_TAB, shift);
    Headless().ReleaseKey(TestForm->NativeWindow(), cl::VK_TAB, shift);
    cl::Application->ProcessMessages();
    return TestForm->ActiveControl();
  };
  EXPECT_EQ(TestForm->ActiveControl(), b[0]);
  EXPECT_EQ(tab(0), b[1]);
  EXPECT_EQ(tab(0), b[2]);
  EXPECT_EQ(tab(0), b[0]);

  b[2]->SetTabOrder(0);
  b[1]->SetTabOrder(1);
  TestForm->SetActiveControl(nullptr);
  EXPECT_EQ(tab(0), b[2]) << "the first in the order";
  EXPECT_EQ(tab(0), b[1]);
  EXPECT_EQ(tab(0), b[0]) << "the one without a TabOrder comes last";
  const std::uint32_t shift = cl::TShiftState().Include(cl::TShiftFlag::Shift).Mask();
  EXPECT_EQ(tab(shift), b[1]);
  TestForm->SetActiveControl(nullptr);
  EXPECT_EQ(tab(shift), b[0]) << "Shift+Tab from nothing starts at the last";
}

// The focus a form had, or was given before it was shown, is the one it
// shows with: showing chooses only when nothing is focused.
TEST_F(FormTest, ShowingKeepsTheFocusChosenBefore) {
  cl::Application->CreateForm(TestForm);
  auto* later = new cl::TButton(TestForm);
  later->SetParent(TestForm);
  int clicks = 0;
  later->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++clicks; }));
  TestForm->SetActiveControl(later);
  TestForm->Show();
  EXPECT_EQ(TestForm->ActiveControl(), later);
  TestForm->Hide();
  TestForm->Show();
  EXPECT_EQ(TestForm->ActiveControl(), later);
  Headless().PressKey(TestForm->NativeWindow(), cl::VK_RETURN);
  cl::Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

// Handlers of the focus change nest inside it: an OnExit that frees the
// control about to get the focus, or that moves the focus on itself, leaves
// the focus where the handler put it, and no message reaches a freed control.
TEST_F(FormTest, AnOnExitThatFreesOrRefocusesDecidesWhereTheFocusEnds) {
  cl::Application->CreateForm(TestForm);
  auto* first = TestForm->Button;
  auto* second = new cl::TButton(TestForm);
  second->SetParent(TestForm);
  auto* third = new cl::TButton(TestForm);
  third->SetParent(TestForm);
  std::vector<std::string> entered;
  auto enter = [&](const char* name) {
    return cltest::On<cl::TNotifyEvent>(
        [&entered, name](cl::TObject*) { entered.push_back(name); });
  };
  second->SetOnEnter(enter("second"));
  third->SetOnEnter(enter("third"));
  TestForm->Show();
  ASSERT_EQ(TestForm->ActiveControl(), first);

  first->SetOnExit(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { cl::FreeAndNil(second); }));
  TestForm->SetActiveControl(second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(TestForm->ActiveControl(), nullptr);
  EXPECT_TRUE(entered.empty());

  first->SetOnExit({});
  TestForm->SetActiveControl(first);
  bool redirected = false;
  first->SetOnExit(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    if (!std::exchange(redirected, true))
      TestForm->SetActiveControl(third);
  }));
  auto* fourth = new cl::TButton(TestForm);
  fourth->SetParent(TestForm);
  fourth->SetOnEnter(enter("fourth"));
  TestForm->SetActiveControl(fourth);
  EXPECT_EQ(TestForm->ActiveControl(), third);
  EXPECT_EQ(entered, (std::vector<std::string>{"third"}));
}

// A modal showing that fails (here the first size message's OnResize
// raises) ends the modal state with it, so the form can be shown again.
TEST_F(FormTest, AShowModalThatFailsLeavesTheFormNoLongerModal) {
  auto* form = new cl::TForm(cl::Application);
  int resizes = 0;
  form->SetOnResize(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    if (resizes++ == 0)
      throw cl::EInvalidOperation("the first resize fails");
  }));
  EXPECT_THROW(form->ShowModal(), cl::EInvalidOperation);
  EXPECT_FALSE(form->IsModal());
  EXPECT_FALSE(form->Visible());
  // The headless input has run out, so the second showing ends cancelled.
  EXPECT_EQ(form->ShowModal(), cl::mrCancel);
  EXPECT_FALSE(form->IsModal());
}

// A form whose stored definition was laid out for 96 pixels per inch, shown
// on a screen of 120: reading the definition scales it.
class TScaledForm : public cl::TForm {
  CL_CLASS(TScaledForm)
 public:
  explicit TScaledForm(cl::TComponent* owner) : TForm(owner) {
    SetOnCreate(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { Events.push_back("create"); }));
    SetOnResize(cltest::On<cl::TNotifyEvent>(
        [this](cl::TObject*) { Events.push_back("resize " + std::to_string(Width())); }));
  }
  std::vector<std::string> Events;
};

const cl::TClassInfo& TScaledForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TScaledForm>("TScaledForm", &cl::TForm::StaticClassInfo()).Build();
  return *info;
}

class THighDensityBackend : public cl::THeadlessBackend {
 public:
  int PixelsPerInch() const override { return 120; }
};

// The scaling belongs to reading the definition: it raises no OnResize, so
// the first one still comes with the first size message, after OnCreate.
TEST_F(FormTest, ScalingToTheScreenOnLoadingRaisesNoOnResizeBeforeOnCreate) {
  static const std::vector<std::uint8_t> definition = cl::ObjectTextToBinary(
      "object ScaledForm: TScaledForm\n  Width = 435\n  Height = 300\n"
      "  PixelsPerInch = 96\nend\n");
  static const bool registered = [] {
    cl::RegisterResource(
        {cl::TResourceType::RCData, "TSCALEDFORM", definition.data(), definition.size()});
    return true;
  }();
  ASSERT_TRUE(registered);
  {
    testsupport::THeadlessScope<THighDensityBackend> highDensity;
    auto* form = new TScaledForm(cl::Application);
    form->AfterConstruction();
    // The outer bounds, which the definition gives, grow by 120/96: 435
    // wide becomes 544 (543.75 rounded), and the client area is that less
    // the headless frame.
    EXPECT_EQ(form->Width(), 544);
    EXPECT_EQ(form->ClientWidth(), 536);
    EXPECT_EQ(form->PixelsPerInch(), 120);
    EXPECT_EQ(form->Events, (std::vector<std::string>{"create"}));
    form->HandleNeeded();
    EXPECT_EQ(form->Events, (std::vector<std::string>{"create", "resize 544"}));
    cl::Free(form);
  }
}

// The application object's end destroys its forms, running their OnDestroy
// while the backend is still there.
TEST(FormLifetimeTest, TheApplicationsEndDestroysItsFormsWithTheirOnDestroy) {
  std::vector<std::string> events;
  EventLog = &events;
  testsupport::THeadlessScope<> backend;
  cl::THeadlessBackend* headless = &backend.Headless();
  {
    cl::TApplicationScope scope;
    cl::Application->CreateForm(TestForm);
    TestForm->SetName("Main");
    cl::Application->CreateForm(OtherForm);
    OtherForm->SetName("Other");
    EXPECT_EQ(headless->WindowCount(), 1);
    events.clear();
  }
  EXPECT_EQ(cl::Application, nullptr);
  EXPECT_EQ(headless->WindowCount(), 0);
  EXPECT_EQ(cl::Screen().FormCount(), 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "Otherdestroy children=1 window=0 button=0");
  EXPECT_EQ(events[1], "Maindestroy children=1 window=1 button=1");
  EventLog = nullptr;
  TestForm = OtherForm = nullptr;
}

}  // namespace

namespace {

// A form with a button and a bevel at fixed places and, when asked, a
// panel that fills its client area under them.
class TResizedForm : public cl::TForm {
 public:
  TResizedForm(cl::TComponent* owner, bool clientPanel) : TForm(owner) {
    SetBounds(0, 0, 308, 227);
    SetColor(0xFF336699u);
    if (clientPanel) {
      auto* panel = new cl::TPanel(this);
      panel->SetParent(this);
      panel->SetAlign(cl::alClient);
    }
    Button = new cl::TButton(this);
    Button->SetParent(this);
    Button->SetBounds(20, 20, 75, 25);
    auto* bevel = new cl::TBevel(this);
    bevel->SetParent(this);
    bevel->SetBounds(120, 60, 100, 50);
  }
  cl::TButton* Button = nullptr;
};

}  // namespace

// A resized form keeps its picture in its frame and paints again only what
// the resize exposed or changed; at every size the frame presented is what
// a fresh paint at that size shows, also when a child moved while the form
// was smaller, and when the frame had to grow past its room.
TEST_F(FormTest, AResizedFormPresentsWhatAFreshPaintShows) {
  struct TStep {
    const char* Name;
    int Width, Height;  // client size
    bool Paint;
    int ButtonLeft = -1;  // moves the button first, when set
  };
  const TStep steps[] = {
      {"first paint", 300, 200, true},
      {"wider", 340, 200, true},
      {"taller", 340, 230, true},
      {"smaller both ways", 250, 150, true},
      {"smaller, unpainted", 120, 100, false, 110},
      {"larger again: the button moved where the form was cut", 330, 220, true},
      {"past the frame's room", 1100, 700, true},
      {"moved and wider", 1150, 700, true, 400},
  };
  for (bool clientPanel : {false, true}) {
    SCOPED_TRACE(clientPanel ? "with a client panel" : "fixed children only");
    auto* form = new TResizedForm(cl::Application, clientPanel);
    form->Show();
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.Name);
      if (step.ButtonLeft >= 0)
        form->Button->SetLeft(step.ButtonLeft);
      form->SetClientWidth(step.Width);
      form->SetClientHeight(step.Height);
      if (!step.Paint)
        continue;
      form->PaintPending();
      const cl::THeadlessBackend::TWindowState& shown = *Headless().Window(form->NativeWindow());
      cl::TBitmap32 fresh;
      form->PaintTo(fresh);
      ASSERT_EQ(shown.Frame.Width(), step.Width);
      EXPECT_EQ(shown.Frame, fresh);
    }
    cl::Free(form);
  }
}

// Growing only exposes a strip; without a child that changes, that strip
// is all that is painted and said to have changed.
TEST_F(FormTest, AFormThatGrowsPaintsOnlyWhatTheNewSizeExposed) {
  auto* form = new TResizedForm(cl::Application, false);
  form->Show();
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  form->PaintPending();
  const cl::THeadlessBackend::TWindowState& shown = *Headless().Window(form->NativeWindow());
  form->SetClientWidth(320);
  form->PaintPending();
  EXPECT_EQ(shown.Dirty, cl::Rect(300, 0, 320, 200));
  form->SetClientHeight(210);
  form->PaintPending();
  EXPECT_EQ(shown.Dirty, cl::Rect(0, 200, 320, 210));
  // Smaller exposes nothing: nothing is painted, and the frame is
  // presented at the new size.
  const int presents = shown.Presents;
  form->SetClientWidth(310);
  EXPECT_FALSE(form->HasPendingPaint());
  form->PaintPending();
  EXPECT_EQ(shown.Presents, presents + 1);
  EXPECT_TRUE(shown.Dirty.IsEmpty());
  EXPECT_EQ(shown.Frame.Width(), 310);
  form->PaintPending();
  EXPECT_EQ(shown.Presents, presents + 1);
  cl::Free(form);
}
