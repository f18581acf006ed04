// Hints: the pause before one shows, where and how it shows, what hides it,
// and the switches and events around it.
#include "classlib/HintWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Keys.h"
#include "classlib/Screen.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "graphics/TextWrap.h"
#include "support/HeadlessFixture.h"
#include "support/HeadlessScope.h"

namespace {

// A form at (100, 100) with a panel that has a hint, a label inside the
// panel with none of its own, and a panel whose hints are off.
class HintTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(100, 100, 400, 300);
    Panel = new cl::TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 200, 100);
    Panel->SetHint("Save|Saves the file");
    Panel->SetShowHint(true);
    Label = new cl::TLabel(Form);
    Label->SetParent(Panel);
    Label->SetBounds(150, 60, 40, 20);
    Quiet = new cl::TPanel(Form);
    Quiet->SetParent(Form);
    Quiet->SetBounds(10, 150, 200, 100);
    Quiet->SetHint("Off for now");
    Form->Show();
    cl::Application->ProcessMessages();
  }

  // Moves the pointer to (x, y) of the form's client area and lets `ms`
  // milliseconds go by.
  void MoveAndWait(int x, int y, int ms) {
    Headless().MoveMouse(Form->NativeWindow(), x, y);
    cl::Application->ProcessMessages();
    Wait(ms);
  }
  void Wait(int ms) {
    Headless().AdvanceTime(static_cast<std::uint64_t>(ms));
    cl::Application->ProcessMessages();
  }
  bool HintShowing() {
    cl::THintWindow* w = cl::Application->HintWindow();
    return w != nullptr && w->Visible() && Headless().Window(w->NativeWindow())->Visible;
  }
  const cl::THeadlessBackend::TWindowState& HintState() {
    return *Headless().Window(cl::Application->HintWindow()->NativeWindow());
  }

  cl::TForm* Form = nullptr;
  cl::TPanel* Panel = nullptr;
  cl::TLabel* Label = nullptr;
  cl::TPanel* Quiet = nullptr;
};

TEST_F(HintTest, AppearsAfterThePauseBelowThePointerInTheClassicLookAndGoesAfterTheHidePause) {
  int hints = 0;
  cl::Application->SetOnHint(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++hints; }));
  MoveAndWait(50, 40, 300);
  // Each move restarts the pause: the pointer has to rest.
  MoveAndWait(52, 40, 499);
  EXPECT_FALSE(HintShowing());
  EXPECT_EQ(cl::Application->Hint(), "Saves the file");
  EXPECT_EQ(hints, 1);
  Wait(1);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(cl::Application->HintWindow()->Lines(), std::vector<std::string>{"Save"});
  // The client area starts at (104, 123) on the screen; the hint 20 pixels
  // below the pointer, sized to "Save" (4 x 6 pixels, a 13-pixel line) and
  // its margins.
  const auto& w = HintState();
  EXPECT_TRUE(w.Desc.Popup);
  EXPECT_EQ(w.Desc.Left, 104 + 52);
  EXPECT_EQ(w.Desc.Top, 123 + 40 + 20);
  EXPECT_EQ(w.Desc.ClientWidth, 24 + 8);
  EXPECT_EQ(w.Desc.ClientHeight, 13 + 4);
  ASSERT_EQ(w.Frame.Width(), 32);
  const std::uint32_t frame = cl::ColorToRGB(cl::clWindowFrame) & 0xFFFFFF;
  const std::uint32_t info = cl::ColorToRGB(cl::clInfoBk) & 0xFFFFFF;
  EXPECT_EQ(w.Frame.Pixel(0, 0) & 0xFFFFFF, frame);
  EXPECT_EQ(w.Frame.Pixel(31, 16) & 0xFFFFFF, frame);
  EXPECT_EQ(w.Frame.Pixel(1, 1) & 0xFFFFFF, info);
  EXPECT_EQ(w.Frame.Pixel(30, 15) & 0xFFFFFF, info);
  // The focus stayed with the form.
  EXPECT_EQ(cl::Screen().ActiveForm(), Form);

  // Moving within the control keeps it; the hide pause ends it, and it
  // does not come back while the pointer stays on the control.
  MoveAndWait(60, 45, 2499);
  EXPECT_TRUE(HintShowing());
  Wait(1);
  EXPECT_FALSE(HintShowing());
  MoveAndWait(61, 45, 1000);
  EXPECT_FALSE(HintShowing());
  // Another control and back: after the pause again.
  MoveAndWait(300, 40, 10);
  MoveAndWait(61, 45, 500);
  EXPECT_TRUE(HintShowing());
  // From a showing hint to another control with one: after the short pause.
  Quiet->SetShowHint(true);
  MoveAndWait(50, 200, 49);
  EXPECT_FALSE(HintShowing());
  Wait(1);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(cl::Application->HintWindow()->Lines(), std::vector<std::string>{"Off for now"});
}

TEST_F(HintTest, HidesOnAnotherControlAPressAKeyOrLeavingTheWindow) {
  struct TCase {
    const char* Name;
    std::function<void(cl::THeadlessBackend&, cl::TNativeWindow)> Act;
  };
  const TCase cases[] = {
      {"move to a control without hints", [](auto& b, auto w) { b.MoveMouse(w, 50, 200); }},
      {"press", [](auto& b, auto w) { b.PressMouse(w, 50, 40); }},
      {"right press", [](auto& b, auto w) { b.PressMouse(w, 50, 40, cl::mbRight); }},
      {"key", [](auto& b, auto w) { b.PressKey(w, 'A'); }},
      {"leave", [](auto& b, auto w) {
         cl::TBackendEvent e;
         e.Kind = cl::TBackendEventKind::MouseLeave;
         e.Window = w;
         b.Post(e);
       }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MoveAndWait(300, 200, 10);
    MoveAndWait(50, 40, 500);
    ASSERT_TRUE(HintShowing());
    c.Act(Headless(), Form->NativeWindow());
    cl::Application->ProcessMessages();
    EXPECT_FALSE(HintShowing());
    Wait(1000);
    EXPECT_FALSE(HintShowing());
    Headless().ReleaseMouse(Form->NativeWindow(), 50, 40);
  }
}

TEST_F(HintTest, ParentShowHintTheApplicationSwitchAndOnShowHintDecide) {
  // The label has no hint and follows the panel's ShowHint: it shows the
  // panel's hint.
  MoveAndWait(170, 80, 500);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(cl::Application->HintWindow()->Lines(), std::vector<std::string>{"Save"});
  // A control whose ShowHint is off shows nothing, whatever its hint.
  MoveAndWait(50, 200, 1000);
  EXPECT_FALSE(HintShowing());
  // Off for the whole application, then on again.
  cl::Application->SetShowHint(false);
  MoveAndWait(50, 40, 1000);
  EXPECT_FALSE(HintShowing());
  cl::Application->SetShowHint(true);
  MoveAndWait(300, 200, 10);

  // OnShowHint changes the text, the place and the colour, or refuses.
  bool allow = true;
  cl::Application->SetOnShowHint(
      cltest::On<cl::TShowHintEvent>([&](std::string& text, bool& canShow, cl::THintInfo& info) {
        EXPECT_EQ(info.HintControl, Panel);
        EXPECT_EQ(info.CursorPos, (cl::TPoint{40, 30}));
        text = "Two\nlines here";
        info.HintPos = {500, 600};
        info.HintColor = cl::clWhite;
        canShow = allow;
      }));
  MoveAndWait(50, 40, 500);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(cl::Application->HintWindow()->Lines(),
            (std::vector<std::string>{"Two", "lines here"}));
  EXPECT_EQ(HintState().Desc.Left, 500);
  EXPECT_EQ(HintState().Desc.Top, 600);
  EXPECT_EQ(HintState().Desc.ClientHeight, 2 * 13 + 4);
  EXPECT_EQ(HintState().Frame.Pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
  allow = false;
  MoveAndWait(300, 200, 10);
  MoveAndWait(50, 40, 1000);
  EXPECT_FALSE(HintShowing());
}

TEST_F(HintTest, ALongHintIsWrappedAtItsSpacesAndALineBreakAlwaysBreaks) {
  // 6 pixels a character here: 48 characters fit the 292 pixels inside
  // the widest hint.
  Panel->SetHint(
      "Saves the file under its own name, or asks for one when it has "
      "none yet\nCtrl+S");
  MoveAndWait(50, 40, 500);
  ASSERT_TRUE(HintShowing());
  EXPECT_EQ(cl::Application->HintWindow()->Lines(),
            (std::vector<std::string>{"Saves the file under its own name, or asks for",
                                      "one when it has none yet", "Ctrl+S"}));
  const auto& w = HintState();
  EXPECT_EQ(w.Desc.ClientWidth, 46 * 6 + 8);
  EXPECT_EQ(w.Desc.ClientHeight, 3 * 13 + 4);
}

TEST_F(HintTest, StaysOnTheScreenAndGoesWithItsControl) {
  // The form near the screen's bottom-right corner: the hint goes above
  // the pointer and left of the screen's edge.
  Form->SetBounds(1100, 900, 180, 124);
  cl::Application->ProcessMessages();
  Panel->SetHint("A rather long hint text");
  MoveAndWait(170, 90, 500);
  ASSERT_TRUE(HintShowing());
  const auto& w = HintState();
  EXPECT_EQ(w.Desc.Left + w.Desc.ClientWidth, 1280);
  EXPECT_EQ(w.Desc.Top + w.Desc.ClientHeight, 923 + 90);
  // The control goes while its hint shows: the hint goes, and nothing
  // refers to the control any more.
  cl::Free(Panel);
  EXPECT_FALSE(HintShowing());
  MoveAndWait(20, 20, 1000);
  EXPECT_FALSE(HintShowing());
}

TEST_F(HintTest, WhereHintsAreDrawnInsideTheFormTheyStayInItsClientArea) {
  // The client area, (104, 123) to (496, 396), is all that popups may
  // cover: near its bottom-right corner the hint goes above the pointer and
  // left of the area's edge, though the screen has room.
  Headless().PopupAreaRect = {104, 123, 496, 396};
  Panel->SetBounds(10, 10, 380, 260);
  cl::Application->ProcessMessages();
  Panel->SetHint("A rather long hint text");
  MoveAndWait(370, 255, 500);
  ASSERT_TRUE(HintShowing());
  const auto& w = HintState();
  EXPECT_EQ(w.Desc.Left + w.Desc.ClientWidth, 496);
  EXPECT_EQ(w.Desc.Top + w.Desc.ClientHeight, 123 + 255);
}

// A hint of a megabyte is no larger than the area popups may cover, and
// covers not the pointer (which would take the pointer from the control,
// and the hint away with it): below the pointer, or above it where there
// is more room, as many lines as fit there, wrapped at the area's width
// where that is narrower than the widest hint, and the last one shown
// ending with an ellipsis, cut back to make room for it. Its title (which
// names the window for tools) is what shows, not the megabyte.
TEST_F(HintTest, AHintOfAMegabyteIsCutToTheRoomBesideThePointer) {
  std::string text;
  while (text.size() < (1u << 20))
    text += "alpha beta gamma delta epsilon ";
  Panel->SetBounds(10, 10, 380, 260);
  Panel->SetHint(text);
  struct TCase {
    const char* Name;
    cl::TRect Area;
    int PointerY;
  };
  const TCase cases[] = {
      {"the screen", {0, 0, 1280, 1024}, 40},
      {"the form's client area", {104, 123, 496, 396}, 40},
      {"above the pointer, where there is more room", {104, 123, 496, 396}, 250},
      {"a window narrower than a hint", {104, 123, 304, 396}, 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Headless().PopupAreaRect = c.Area;
    MoveAndWait(300, 280, 10);
    MoveAndWait(50, c.PointerY, 500);
    ASSERT_TRUE(HintShowing());
    const auto& w = HintState();
    const cl::TPoint pointer{104 + 50, 123 + c.PointerY};
    const int below = c.Area.Bottom - (pointer.Y + 20);
    const int above = pointer.Y - c.Area.Top;
    const int width = std::min(300, c.Area.Width());
    const std::vector<std::string>& lines = cl::Application->HintWindow()->Lines();
    // Six pixels a character, 13 a line, the frame and margins 8 across
    // and 4 down.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>((std::max(below, above) - 4) / 13));
    EXPECT_EQ(w.Desc.ClientHeight, static_cast<int>(lines.size()) * 13 + 4);
    EXPECT_EQ(w.Desc.Top, above > below ? pointer.Y - w.Desc.ClientHeight : pointer.Y + 20);
    EXPECT_LE(w.Desc.ClientWidth, width);
    EXPECT_GE(w.Desc.Left, c.Area.Left);
    EXPECT_LE(w.Desc.Left + w.Desc.ClientWidth, c.Area.Right);
    EXPECT_EQ(w.Frame.Height(), w.Desc.ClientHeight);
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(last.substr(last.size() - 3), cl::Ellipsis);
    // The ellipsis counts as one character, and the line with it fits.
    EXPECT_LE(static_cast<int>(last.size() - 2) * 6, width - 8);
    EXPECT_EQ(lines.front(), text.substr(0, lines.front().size()));
    EXPECT_LT(w.Desc.Title.size(), 10000u);
    EXPECT_EQ(w.Desc.Title.substr(w.Desc.Title.size() - 3), cl::Ellipsis);
  }
}

}  // namespace

namespace {

// The application's own loop, driven by the idle hook: the loop waits for
// the hint's pause on the clock, and the hint is painted on time.
TEST(HintLoopTest, TheRunningLoopShowsTheHintWhenThePauseHasPassed) {
  testsupport::THeadlessScope<> backend;
  cl::TApplicationScope application;
  cl::TForm* main = nullptr;
  cl::Application->CreateForm(main);
  main->SetShowHint(true);
  main->SetHint("On the form");
  cl::THeadlessBackend& headless = backend.Headless();
  std::uint64_t movedAt = 0;
  std::vector<std::string> seen;
  int step = 0;
  headless.OnIdle = [&](cl::THeadlessBackend& b) {
    cl::THintWindow* hint = cl::Application->HintWindow();
    const bool showing = hint != nullptr && b.Window(hint->NativeWindow())->Visible;
    switch (step++) {
      case 0:
        b.MoveMouse(main->NativeWindow(), 30, 30);
        movedAt = b.TickCount();
        return;
      case 1:
      case 2:
        // Before the loop's wait, and once it has waited out the pause:
        // the hint was painted before the loop waited again.
        seen.push_back(cl::IntToStr(static_cast<std::int64_t>(b.TickCount() - movedAt)) +
                       (showing ? " shown" : " hidden"));
        if (showing)
          seen.push_back(cl::IntToStr(b.Window(hint->NativeWindow())->Presents) + " present");
        return;
      case 3:
        seen.push_back(cl::IntToStr(static_cast<std::int64_t>(b.TickCount() - movedAt)) +
                       (showing ? " shown" : " hidden"));
        b.CloseWindow(main->NativeWindow());
        return;
      default:
        return;
    }
  };
  cl::Application->Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"0 hidden", "500 shown", "1 present", "3000 hidden"}));
}

}  // namespace
