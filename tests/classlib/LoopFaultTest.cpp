// Faults that reach the message loop: painting that raises, a frame that
// cannot be allocated, the same error coming back while its box is up, and
// the session's quit while a box is up.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Keys.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Screen.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr cl::TColor FlakyColor = 0x00336699;

// A panel whose painting raises while FailPaints is above zero.
class TFlakyPanel : public cl::TPanel {
 public:
  explicit TFlakyPanel(cl::TComponent* owner) : cl::TPanel(owner) {}
  void Paint(cl::TCanvas& canvas) override {
    if (FailPaints > 0) {
      --FailPaints;
      throw cl::Exception("The panel cannot paint");
    }
    cl::TPanel::Paint(canvas);
  }
  int FailPaints = 0;
};

// A form of 427 by 273 client pixels with a flaky panel at (10, 10), whose
// OnResize raises what Throw raises, when it is set.
class TFaultForm : public cl::TForm {
 public:
  explicit TFaultForm(cl::TComponent* owner) : cl::TForm(owner) {
    SetBounds(0, 0, 435, 300);
    Panel = new TFlakyPanel(this);
    Panel->SetParent(this);
    Panel->SetBounds(10, 10, 50, 50);
    Panel->SetColor(FlakyColor);
    SetOnResize(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) {
      if (Throw)
        Throw();
    }));
  }
  TFlakyPanel* Panel = nullptr;
  std::function<void()> Throw;
};

TFaultForm* MainForm = nullptr;

class LoopFaultTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    // The message box is the standard controls'.
    cl::RegisterStandardClasses();
    cl::Application->CreateForm(MainForm);
    Window = MainForm->NativeWindow();
  }
  void TearDown() override {
    cltest::HeadlessTest::TearDown();
    MainForm = nullptr;
  }

  // A fresh backend, application and main form, for a test that runs the
  // loop once per case: a loop that ended leaves the application ended.
  void Restart() {
    TearDown();
    SetUp();
  }

  // Runs the loop; at each idle moment `step` gets the number of the moment
  // and the innermost modal form (or null).
  void RunWithIdle(std::function<void(int, cl::TForm*)> step) {
    int moment = 0;
    Headless().OnIdle = [&, step](cl::THeadlessBackend&) {
      cl::TForm* active = cl::Screen().ActiveForm();
      step(moment++, active != nullptr && active->IsModal() ? active : nullptr);
    };
    cl::Application->Run();
    Headless().OnIdle = nullptr;
  }

  // The message boxes showing: every form but the main one.
  int BoxesUp() const { return cl::Screen().FormCount() - 1; }

  static std::string BoxText(cl::TForm& box) {
    for (int i = 0; i < box.ControlCount(); ++i)
      if (box.Controls(i)->InheritsFrom(cl::TLabel::StaticClassInfo()))
        return box.Controls(i)->Caption();
    return {};
  }

  void Answer(cl::TForm& box) {
    Headless().PressKey(box.NativeWindow(), cl::VK_RETURN);
    Headless().ReleaseKey(box.NativeWindow(), cl::VK_RETURN);
  }

  const cl::THeadlessBackend::TWindowState& Shown() { return *Headless().Window(Window); }

  cl::TNativeWindow Window = 0;
};

TEST_F(LoopFaultTest, AFrameThatCannotBeHadIsReportedOnceAndTheFormPaintsAtItsLastSize) {
  // Room for a frame of 1024 x 1024 pixels, not for the sizes below.
  Headless().FrameByteLimit = 4u << 20;
  int boxes = 0;
  int presentsBefore = 0;
  cl::TForm* box = nullptr;
  Headless().ResizeWindow(Window, 3000, 2000);
  RunWithIdle([&](int moment, cl::TForm* modal) {
    switch (moment) {
      case 0:
        ASSERT_NE(modal, nullptr);
        ++boxes;
        box = modal;
        EXPECT_EQ(BoxText(*modal), "Not enough memory to paint the window at this size.");
        // The form and its window are back at the size that painted, and
        // the form is painted there behind the box.
        EXPECT_EQ(MainForm->ClientWidth(), 427);
        EXPECT_EQ(MainForm->ClientHeight(), 273);
        EXPECT_EQ(Shown().Desc.ClientWidth, 427);
        EXPECT_EQ(Shown().Desc.ClientHeight, 273);
        EXPECT_EQ(Shown().Frame.Width(), 427);
        EXPECT_FALSE(MainForm->HasPendingPaint());
        presentsBefore = Shown().Presents;
        // The same fault again, at the same and at another size, while the
        // box is up: no box more.
        Headless().ResizeWindow(Window, 3000, 2000);
        Headless().ResizeWindow(Window, 5000, 900);
        return;
      case 1:
        EXPECT_EQ(modal, box);
        EXPECT_EQ(BoxesUp(), 1);
        EXPECT_EQ(MainForm->ClientWidth(), 427);
        EXPECT_EQ(Shown().Desc.ClientHeight, 273);
        EXPECT_GT(Shown().Presents, presentsBefore);
        Answer(*modal);
        return;
      case 2:
        // The program goes on, and paints a size it can.
        EXPECT_EQ(modal, nullptr);
        Headless().ResizeWindow(Window, 600, 400);
        return;
      case 3:
        EXPECT_EQ(Shown().Frame.Width(), 600);
        EXPECT_EQ(Shown().Frame.Height(), 400);
        EXPECT_EQ(Shown().Frame.Pixel(30, 30), 0xFF996633u);
        Headless().CloseWindow(Window);
        return;
      default:
        ADD_FAILURE() << "the loop went on after the close";
    }
  });
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
  EXPECT_TRUE(cl::Application->Terminated());
}

TEST_F(LoopFaultTest, AFormWhoseFrameCannotBeHadGoesBackToASizeItCanPaint) {
  struct Case {
    const char* Name;
    bool PaintedBefore;
    int Width, Height;          // the client size asked for
    int BackWidth, BackHeight;  // the client size after the failure
    std::size_t Limit;          // bytes a frame may have
    bool Painted;               // a picture is shown there before the error
  };
  // The headless screen is 1280 x 1024 and its frame takes 8 x 27 pixels.
  const Case cases[] = {
      {"back to the size that painted", true, 3000, 2000, 427, 273, 4u << 20, true},
      {"never painted: no larger than the screen", false, 3000, 600, 1272, 600, 4u << 20, true},
      {"never painted, fits the screen: stays", false, 800, 500, 800, 500, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* form = new TFaultForm(cl::Application);
    form->Show();
    if (c.PaintedBefore)
      form->PaintPending();
    Headless().FrameByteLimit = c.Limit;
    form->SetClientWidth(c.Width);
    form->SetClientHeight(c.Height);
    const int presents = Headless().Window(form->NativeWindow())->Presents;
    EXPECT_THROW(form->PaintPending(), cl::EOutOfMemory);
    EXPECT_EQ(form->ClientWidth(), c.BackWidth);
    EXPECT_EQ(form->ClientHeight(), c.BackHeight);
    EXPECT_EQ(Headless().Window(form->NativeWindow())->Desc.ClientWidth, c.BackWidth);
    // Either the form is shown whole where it went back to, or nothing was
    // shown and all of it is still to paint.
    const cl::THeadlessBackend::TWindowState& shown = *Headless().Window(form->NativeWindow());
    EXPECT_EQ(shown.Presents, presents + (c.Painted ? 1 : 0));
    if (c.Painted) {
      EXPECT_EQ(shown.Frame.Width(), c.BackWidth);
    }
    EXPECT_EQ(form->HasPendingPaint(), !c.Painted);
    Headless().FrameByteLimit = SIZE_MAX;
    form->PaintPending();
    EXPECT_EQ(Headless().Window(form->NativeWindow())->Frame.Width(), c.BackWidth);
    EXPECT_FALSE(form->HasPendingPaint());
    cl::Free(form);
  }
}

TEST_F(LoopFaultTest, AFailedPaintKeepsItsAreaAndTheNextPaintShowsIt) {
  MainForm->Show();
  MainForm->PaintPending();
  MainForm->Panel->SetColor(0x00112233);
  MainForm->Panel->FailPaints = 1;
  const int presents = Shown().Presents;
  EXPECT_THROW(MainForm->PaintPending(), cl::Exception);
  EXPECT_TRUE(MainForm->HasPendingPaint());
  EXPECT_EQ(Shown().Presents, presents);
  MainForm->PaintPending();
  EXPECT_EQ(Shown().Presents, presents + 1);
  EXPECT_EQ(Shown().Frame.Pixel(30, 30), 0xFF332211u);
}

TEST_F(LoopFaultTest, AnErrorFromPaintingIsReportedInAModalLoopAndInRun) {
  std::vector<std::string> reports;
  cl::Application->OnException = [&](cl::TObject* sender, const std::string& message) {
    reports.push_back(message + (sender == MainForm ? " (main form)" : " (dialog)"));
  };
  // In a modal loop: the modal form's first paint fails; the form stays
  // modal until it is answered, and is painted at the next message.
  auto* dialog = new TFaultForm(cl::Application);
  dialog->Panel->FailPaints = 1;
  int moment = 0;
  Headless().OnIdle = [&](cl::THeadlessBackend&) {
    if (moment == 0) {
      EXPECT_TRUE(dialog->IsModal());
      EXPECT_TRUE(dialog->HasPendingPaint());
    } else if (moment == 1) {
      EXPECT_FALSE(dialog->HasPendingPaint());
      EXPECT_EQ(Headless().Window(dialog->NativeWindow())->Frame.Pixel(30, 30), 0xFF996633u);
      dialog->SetModalResult(cl::mrOk);
    }
    ++moment;
    Headless().MoveMouse(dialog->NativeWindow(), 200, 200);
  };
  EXPECT_EQ(dialog->ShowModal(), cl::mrOk);
  Headless().OnIdle = nullptr;
  EXPECT_EQ(moment, 2);
  EXPECT_EQ(reports, std::vector<std::string>{"The panel cannot paint (dialog)"});
  cl::Free(dialog);

  // In Run: the same with the main form.
  reports.clear();
  MainForm->Panel->FailPaints = 1;
  RunWithIdle([&](int moment, cl::TForm*) {
    if (moment == 0) {
      EXPECT_TRUE(MainForm->HasPendingPaint());
      Headless().MoveMouse(Window, 200, 200);
    } else if (moment == 1) {
      EXPECT_FALSE(MainForm->HasPendingPaint());
      EXPECT_EQ(Shown().Frame.Pixel(30, 30), 0xFF996633u);
      Headless().CloseWindow(Window);
    }
  });
  EXPECT_EQ(reports, std::vector<std::string>{"The panel cannot paint (main form)"});
}

TEST_F(LoopFaultTest, AnErrorIsReportedOncePerCauseWhileItsBoxIsUp) {
  auto first = [] { throw cl::Exception("Too many controls to handle"); };
  struct Case {
    const char* Name;
    std::function<void()> Again;
    int BoxesUp;
  };
  const Case cases[] = {
      {"same class and message", first, 1},
      {"same class, other message", [] { throw cl::Exception("Too many panels"); }, 2},
      {"other class, same message", [] { throw std::runtime_error("Too many controls to handle"); },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    int boxesUp = 0;
    int boxesAfter = 0;
    int phase = 0;
    MainForm->Throw = first;
    Headless().ResizeWindow(Window, 500, 350);
    RunWithIdle([&](int, cl::TForm* modal) {
      switch (phase) {
        case 0:  // the first error's box is up; the second error comes
          ASSERT_NE(modal, nullptr);
          MainForm->Throw = c.Again;
          Headless().ResizeWindow(Window, 520, 350);
          phase = 1;
          return;
        case 1:
          boxesUp = BoxesUp();
          phase = 2;
          [[fallthrough]];
        case 2:  // every box answered, innermost first
          if (modal != nullptr) {
            Answer(*modal);
            return;
          }
          // With its box gone, the first error is reported again.
          MainForm->Throw = first;
          Headless().ResizeWindow(Window, 540, 350);
          phase = 3;
          return;
        case 3:
          boxesAfter = BoxesUp();
          if (modal != nullptr)
            Answer(*modal);
          phase = 4;
          return;
        case 4:
          MainForm->Throw = nullptr;
          Headless().CloseWindow(Window);
          phase = 5;
          return;
        default:
          ADD_FAILURE() << "the loop went on after the close";
      }
    });
    EXPECT_EQ(boxesUp, c.BoxesUp);
    EXPECT_EQ(boxesAfter, 1);
    EXPECT_EQ(BoxesUp(), 0);
    EXPECT_EQ(MainForm->ClientWidth(), 540);
  }
}

TEST_F(LoopFaultTest, TheSessionsQuitWhileABoxIsUpEndsTheProgramAsWithoutOne) {
  for (bool withBox : {false, true}) {
    SCOPED_TRACE(withBox ? "with a box" : "without a box");
    Restart();
    MainForm->Throw = [] { throw cl::Exception("Too many controls to handle"); };
    if (withBox)
      Headless().ResizeWindow(Window, 500, 350);
    else
      Headless().Quit();
    bool boxSeen = false;
    RunWithIdle([&](int moment, cl::TForm* modal) {
      if (moment == 0 && modal != nullptr) {
        boxSeen = true;
        Headless().Quit();
        // What would come after the quit is left alone.
        Headless().ResizeWindow(Window, 520, 350);
      }
    });
    EXPECT_EQ(boxSeen, withBox);
    EXPECT_TRUE(cl::Application->Terminated());
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_EQ(BoxesUp(), 0);
    EXPECT_EQ(MainForm->ClientWidth(), withBox ? 500 : 427);
  }
}

}  // namespace

TEST_F(LoopFaultTest, ABoxThatCannotBeShownEndsAndItsReportGoesToStandardErrorOnce) {
  // No frame can be had at all, the box's no more than the form's: the box
  // would be a modal state that nobody can see or answer.
  Headless().FrameByteLimit = 0;
  testing::internal::CaptureStderr();
  RunWithIdle([&](int moment, cl::TForm* modal) {
    EXPECT_EQ(modal, nullptr) << "at moment " << moment;
    EXPECT_EQ(BoxesUp(), 0);
    if (moment < 2)
      Headless().ResizeWindow(Window, 500 + moment, 300);  // the same fault again
    else
      Headless().CloseWindow(Window);
  });
  std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written,
            cl::Application->Title() + ": Not enough memory to paint the window at this size.\n");
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
  EXPECT_TRUE(cl::Application->Terminated());
}
