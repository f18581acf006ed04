// The program's end: closing the window ends the message loop, and the
// application's end destroys the window, whose FormDestroy frees the button
// first and then the panel with the other three children.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DemoFixture.h"

namespace demotest {
namespace {

// Asks to be told of the destruction of each component it watches, and
// writes down the order, with whether the main window's native window was
// still there at that moment and whether the container it was given was
// being destroyed then.
class TDestructionLog : public cl::TComponent {
 public:
  explicit TDestructionLog(cl::THeadlessBackend& backend)
      : cl::TComponent(nullptr), FBackend(backend) {}

  void Watch(cl::TComponent* component, std::string name, cl::TNativeWindow window) {
    FNames[component] = std::move(name);
    FWindow = window;
    component->FreeNotification(this);
  }
  void WatchContainer(cl::TComponent* container) { FContainer = container; }

  std::vector<std::string> Order;
  std::vector<bool> WindowAlive;
  std::vector<bool> InContainerDestruction;

 protected:
  void Notification(cl::TComponent* component, cl::TOperation operation) override {
    cl::TComponent::Notification(component, operation);
    if (operation != cl::TOperation::opRemove)
      return;
    auto it = FNames.find(component);
    if (it == FNames.end())
      return;
    Order.push_back(it->second);
    WindowAlive.push_back(FBackend.Window(FWindow) != nullptr);
    // The container is asked only up to its own notice, the last thing its
    // component base does while the object still stands.
    InContainerDestruction.push_back(FContainer != nullptr && FContainer->IsDestroying());
    if (component == FContainer)
      FContainer = nullptr;
  }

 private:
  cl::THeadlessBackend& FBackend;
  // Keys are only compared: the components they name may be gone.
  std::map<const cl::TComponent*, std::string> FNames;
  cl::TNativeWindow FWindow = 0;
  cl::TComponent* FContainer = nullptr;
};

using ShutDownTest = DemoTest;

TEST_F(ShutDownTest, ClosingEndsTheLoopAndFormDestroyFreesTheButtonFirst) {
  CreateMainForm();
  TDestructionLog log(Headless());
  const cl::TNativeWindow window = Form1->NativeWindow();
  log.Watch(Form1->Button(), "button", window);
  log.Watch(Form1->AligningPanel(), "aligning panel", window);
  log.Watch(Form1->Bevel(), "bevel", window);
  log.Watch(Form1->Panel(), "inner panel", window);
  log.Watch(Form1->Label(), "label", window);
  log.Watch(Form1, "window", window);
  log.WatchContainer(Form1->AligningPanel());

  ResizeClient(854, 546);
  Headless().CloseWindow(window);
  // The close comes as the only input; Run shows the window, takes it and
  // returns because the application was terminated, not because the input
  // ran out: the window was hidden, and nothing was destroyed.
  cl::Application->Run();
  EXPECT_TRUE(cl::Application->Terminated());
  ASSERT_NE(Headless().Window(window), nullptr);
  EXPECT_FALSE(Headless().Window(window)->Visible);
  EXPECT_TRUE(log.Order.empty());

  EndProgram();

  // The button goes first; the bevel, the inner panel and the label go
  // inside the panel's destruction, before the panel itself is done (its
  // own notice comes last, from its component base); all of it while the
  // native window still exists, and before the window goes.
  ASSERT_EQ(log.Order.size(), 6u);
  EXPECT_EQ(log.Order[0], "button");
  EXPECT_EQ(log.Order[4], "aligning panel");
  EXPECT_EQ(log.Order[5], "window");
  std::vector<std::string> withPanel(log.Order.begin() + 1, log.Order.begin() + 4);
  std::sort(withPanel.begin(), withPanel.end());
  EXPECT_EQ(withPanel, (std::vector<std::string>{"bevel", "inner panel", "label"}));
  EXPECT_EQ(log.InContainerDestruction, (std::vector<bool>{false, true, true, true, true, false}));
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(log.WindowAlive[i]) << log.Order[i];
  EXPECT_EQ(Headless().Window(window), nullptr);
}

// The window's references to what FormCreate made read null once each
// component goes, whoever frees it; a resize after the panel is gone leaves
// the caption as it was, and the end of the program frees nothing twice.
TEST_F(ShutDownTest, TheWindowForgetsEachComponentThatGoes) {
  CreateMainForm();
  cl::Free(Form1->Label());
  EXPECT_EQ(Form1->Label(), nullptr);
  EXPECT_NE(Form1->Panel(), nullptr);
  cl::Free(Form1->AligningPanel());
  EXPECT_EQ(Form1->AligningPanel(), nullptr);
  EXPECT_EQ(Form1->Button(), nullptr);
  EXPECT_EQ(Form1->Bevel(), nullptr);
  EXPECT_EQ(Form1->Panel(), nullptr);
  const std::string caption = Form1->Caption();
  ResizeClient(854, 546);
  EXPECT_EQ(Form1->Caption(), caption);
  EndProgram();
}

}  // namespace
}  // namespace demotest
