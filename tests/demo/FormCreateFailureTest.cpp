// An exception inside FormCreate, before the aligning panel exists: it is
// reported once, the window opens all the same, and FormResize leaves the
// caption from the definition alone and touches no panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoFixture.h"
#include "base/Keys.h"
#include "classlib/Screen.h"
#include "controls/Label.h"

namespace demotest {
namespace {

// Refuses every component inserted into the window it guards, which hands
// it the news of each insertion. While a component is being inserted its
// own constructor is still at the TComponent stage, so its class cannot be
// asked; on the main window that is no loss, as the only component
// FormCreate inserts into the window is the aligning panel (the four
// children go into the panel). The refusal therefore fails FormCreate's
// first step.
class TInsertionGuard : public cl::TComponent {
 public:
  using cl::TComponent::TComponent;
  int Refusals = 0;

  // Raises for every component but the guard itself.
  void Inserted(cl::TComponent* component) {
    if (component == this)
      return;
    ++Refusals;
    throw cl::Exception("No panel on this window");
  }
};

// The main window with the guard on it before FormCreate runs. It is the
// program's window in every other respect: the same class name, so the
// same stored definition and handlers, and the global Form1 set before
// FormCreate reaches for it.
class TGuardedForm1 : public TForm1 {
 public:
  explicit TGuardedForm1(cl::TComponent* owner) : TForm1(owner) {
    Guard = new TInsertionGuard(this);
  }
  void AfterConstruction() override {
    Form1 = this;
    TForm1::AfterConstruction();
  }

  TInsertionGuard* Guard = nullptr;

 protected:
  // The window is the owner, the one component told of an insertion.
  void Notification(cl::TComponent* component, cl::TOperation operation) override {
    TForm1::Notification(component, operation);
    if (operation == cl::TOperation::opInsert && Guard != nullptr)
      Guard->Inserted(component);
  }
};

class FormCreateFailureTest : public DemoTest {
 protected:
  void CreateGuardedForm() {
    TGuardedForm1* form = nullptr;
    cl::Application->CreateForm(form);
    FGuarded = form;
  }
  TGuardedForm1* Guarded() const { return FGuarded; }

 private:
  TGuardedForm1* FGuarded = nullptr;
};

TEST_F(FormCreateFailureTest, IsReportedOnceAndTheWindowOpensWithItsStoredCaption) {
  std::vector<std::string> reports;
  cl::Application->OnException = [&](cl::TObject* sender, const std::string& message) {
    EXPECT_EQ(sender, Form1);
    reports.push_back(message);
  };
  CreateGuardedForm();
  ASSERT_EQ(Form1, Guarded());

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "No panel on this window");
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
  EXPECT_EQ(Guarded()->Guard->Refusals, 1);
  // The refused panel is not left in the window's list, and FormCreate
  // stopped before it stored anything.
  ASSERT_EQ(Form1->ComponentCount(), 1);
  EXPECT_EQ(Form1->Components(0), Guarded()->Guard);
  EXPECT_EQ(Form1->ControlCount(), 0);
  EXPECT_EQ(Form1->AligningPanel(), nullptr);
  EXPECT_EQ(Form1->Button(), nullptr);

  // The stored definition was applied, and the window exists; its first
  // size message ran FormResize, which kept the caption.
  EXPECT_EQ(Form1->Width(), 435);
  EXPECT_EQ(Form1->Height(), 300);
  ASSERT_NE(Form1->NativeWindow(), 0u);
  EXPECT_EQ(Title(), "Form1");
  cl::Application->Run();
  EXPECT_TRUE(MainWindow().Visible);
  EXPECT_EQ(Title(), "Form1");

  // Resizing calls FormResize again and again; nothing to report, nothing
  // changed.
  CountResizes();
  ResizeClient(854, 546);
  ResizeClient(300, 200);
  EXPECT_EQ(Resizes(), 2);
  EXPECT_EQ(Title(), "Form1");
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(reports.size(), 1u);

  // Closing ends the program as usual; FormDestroy frees nothing twice.
  Headless().CloseWindow(Form1->NativeWindow());
  cl::Application->Run();
  EXPECT_TRUE(cl::Application->Terminated());
  EndProgram();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FormCreateFailureTest, TheReportIsOneMessageBoxThatTheUserDismisses) {
  // No OnException: the application shows its message box. The user
  // answers each box with Enter, which its OK button takes.
  std::vector<std::string> boxes;
  Headless().OnIdle = [&](cl::THeadlessBackend& backend) {
    cl::TForm* box = cl::Screen().ActiveForm();
    if (box == nullptr || !box->IsModal())
      return;
    std::string text;
    for (int i = 0; i < box->ControlCount(); ++i)
      if (auto* label = dynamic_cast<cl::TLabel*>(box->Controls(i)))
        text = label->Caption();
    boxes.push_back(box->Caption() + ": " + text);
    backend.PressKey(box->NativeWindow(), cl::VK_RETURN);
  };
  CreateGuardedForm();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], cl::Application->Title() + ": No panel on this window.");
  EXPECT_EQ(cl::Application->ExceptionsReported(), 1);
  // The box is gone; the main window came after it.
  EXPECT_EQ(cl::Screen().FormCount(), 1);
  ASSERT_EQ(Headless().TitlesSeen().size(), 2u);
  EXPECT_EQ(Headless().TitlesSeen()[1], "Form1");
  cl::Application->Run();
  EXPECT_TRUE(MainWindow().Visible);
  EXPECT_EQ(Title(), "Form1");
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace demotest
