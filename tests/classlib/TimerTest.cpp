// Timers on the backend's clock, fired by the application's loop, and the
// popup windows that menus and hints are made of.
#include "classlib/Timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "classlib/PopupWindow.h"
#include "classlib/Screen.h"
#include "support/HeadlessFixture.h"

namespace {

class TimerTest : public cltest::HeadlessTest {};

TEST_F(TimerTest, FiresEveryIntervalFromTheLoopAndStopsWhenDisabled) {
  cl::TTimer timer(nullptr);
  int fired = 0;
  timer.SetInterval(100);
  timer.SetOnTimer(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++fired; }));
  EXPECT_TRUE(timer.Running());
  Headless().AdvanceTime(99);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 0);
  Headless().AdvanceTime(1);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 1);
  // Late by several intervals: one tick, and the next counts from now.
  Headless().AdvanceTime(350);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 2);
  Headless().AdvanceTime(99);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 2);
  timer.SetEnabled(false);
  Headless().AdvanceTime(1000);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 2);
  // Enabled again, the interval starts anew.
  timer.SetEnabled(true);
  Headless().AdvanceTime(99);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 2);
  Headless().AdvanceTime(1);
  cl::Application->ProcessMessages();
  EXPECT_EQ(fired, 3);
  EXPECT_THROW(timer.SetInterval(-1), cl::EPropertyError);
}

TEST_F(TimerTest, TheWaitingLoopWakesForTheTimerAndReportsItsFault) {
  cl::TTimer timer(nullptr);
  std::vector<std::string> reports;
  cl::Application->OnException = [&](cl::TObject*, const std::string& m) { reports.push_back(m); };
  int fired = 0;
  // The handler may stop the very timer that fires, and destroy another
  // that is due at the same time.
  cl::TTimer* other = nullptr;
  timer.SetInterval(250);
  timer.SetOnTimer(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) {
    if (++fired == 2) {
      timer.SetEnabled(false);
      throw std::runtime_error("tick failed");
    }
    cl::Free(other);
  }));
  other = new cl::TTimer(nullptr);
  other->SetInterval(250);
  other->SetOnTimer(cltest::On<cl::TNotifyEvent>([](cl::TObject*) { FAIL(); }));
  // No input: the loop waits out the interval, then the next, and ends when
  // no timer runs any more.
  while (cl::Application->HandleMessage()) {
  }
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(reports, std::vector<std::string>{"tick failed"});
}

TEST_F(TimerTest, APopupWindowHasNoFrameAndLeavesTheActiveFormAlone) {
  cl::TForm main(nullptr);
  main.Show();
  auto* popup = new cl::TPopupWindow(&main);
  // Partly off the right and bottom edges of the 1280 x 1024 screen.
  popup->ShowAt(cl::Bounds(1250, 1000, 100, 50));
  const auto* w = Headless().Window(popup->NativeWindow());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Desc.Popup);
  EXPECT_TRUE(w->Visible);
  EXPECT_EQ(w->Extents, cl::TFrameExtents{});
  EXPECT_EQ(popup->BoundsRect(), cl::Bounds(1180, 974, 100, 50));
  EXPECT_EQ(popup->ClientRect(), (cl::TRect{0, 0, 100, 50}));
  EXPECT_EQ(w->Desc.ClientWidth, 100);
  EXPECT_EQ(cl::Screen().ActiveForm(), &main);
  EXPECT_FALSE(Headless().Window(main.NativeWindow())->Desc.Popup);
  // Wider than the area: no wider than it, and inside it.
  EXPECT_EQ(cl::KeepOnScreen(cl::Bounds(-5, -5, 2000, 10), {0, 0, 1280, 1024}),
            cl::Bounds(0, 0, 1280, 10));
  EXPECT_EQ(cl::KeepOnScreen(cl::Bounds(300, 200, 50, 5000), {100, 100, 500, 400}),
            cl::Bounds(300, 100, 50, 300));
}

}  // namespace
