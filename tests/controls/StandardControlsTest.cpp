// The library's standard controls: their sizes at creation, the label's
// automatic size and focus control, and the button's click rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Keys.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/MessageForm.h"
#include "controls/Panel.h"
#include "graphics/Bitmap.h"
#include "support/HeadlessFixture.h"

namespace {

class StandardControlsTest : public cltest::HeadlessTest {};

TEST_F(StandardControlsTest, ControlsHaveTheirSizesAtCreation) {
  cl::TComponent owner(nullptr);
  auto* label = new cl::TLabel(&owner);
  auto* button = new cl::TButton(&owner);
  auto* panel = new cl::TPanel(&owner);
  auto* bevel = new cl::TBevel(&owner);
  EXPECT_EQ(label->BoundsRect(), (cl::TRect{0, 0, 65, 17}));
  EXPECT_TRUE(label->AutoSize());
  EXPECT_EQ(button->BoundsRect(), (cl::TRect{0, 0, 75, 25}));
  EXPECT_TRUE(button->TabStop());
  EXPECT_EQ(panel->BoundsRect(), (cl::TRect{0, 0, 185, 41}));
  EXPECT_EQ(bevel->BoundsRect(), (cl::TRect{0, 0, 50, 50}));
  EXPECT_EQ(bevel->Shape(), cl::bsBox);
  EXPECT_EQ(bevel->Style(), cl::bsLowered);
  EXPECT_EQ(cl::GetEnumProp(*bevel, "Shape"), "bsBox");
  EXPECT_EQ(cl::GetEnumProp(*bevel, "Style"), "bsLowered");
}

TEST_F(StandardControlsTest, AnAutoSizedLabelTakesTheSizeOfItsCaption) {
  cl::TLabel label(nullptr);
  label.SetLeft(10);
  label.SetTop(90);
  label.SetCaption("Label");
  // Six pixels a character and a 13-pixel line in an 11-pixel font.
  EXPECT_EQ(label.BoundsRect(), (cl::TRect{10, 90, 40, 103}));
  label.SetCaption("&Name");  // the accelerator mark is not drawn
  EXPECT_EQ(label.Width(), 24);
  label.Font()->SetHeight(-20);  // 10 a character, 22 a line
  EXPECT_EQ(label.Width(), 40);
  EXPECT_EQ(label.Height(), 22);
  label.SetAutoSize(false);
  label.SetCaption("A much longer caption");
  EXPECT_EQ(label.Width(), 40);
  label.SetAutoSize(true);
  EXPECT_EQ(label.Width(), 210);
}

TEST_F(StandardControlsTest, ARightJustifiedLabelKeepsItsRightEdge) {
  cl::TLabel label(nullptr);
  label.SetAlignment(cl::taRightJustify);
  label.SetBounds(100, 0, 65, 17);
  label.SetCaption("ab");
  EXPECT_EQ(label.Left() + label.Width(), 165);
  EXPECT_EQ(label.Width(), 12);
}

TEST_F(StandardControlsTest, ALabelsFocusControlIsClearedWhenThatControlIsDestroyed) {
  cl::TPanel container(nullptr);
  auto* panel = new cl::TPanel(&container);
  auto* label = new cl::TLabel(&container);
  panel->SetParent(&container);
  label->SetParent(&container);
  label->SetFocusControl(panel);
  EXPECT_EQ(label->FocusControl(), panel);
  cl::Free(panel);
  EXPECT_EQ(label->FocusControl(), nullptr);

  // The same across owners: the label is told because it asked.
  cl::TComponent elsewhere(nullptr);
  auto* other = new cl::TButton(&elsewhere);
  label->SetFocusControl(other);
  cl::Free(other);
  EXPECT_EQ(label->FocusControl(), nullptr);

  // A label that names another control no longer hears of the first.
  auto* first = new cl::TPanel(&elsewhere);
  auto* second = new cl::TPanel(&elsewhere);
  label->SetFocusControl(first);
  label->SetFocusControl(second);
  cl::Free(first);
  EXPECT_EQ(label->FocusControl(), second);
}

TEST_F(StandardControlsTest, AFocusControlOutlivingItsLabelIsSafe) {
  auto* panel = new cl::TPanel(nullptr);
  auto* label = new cl::TLabel(nullptr);
  label->SetFocusControl(panel);
  cl::Free(label);
  // The panel must not tell the freed label (AddressSanitizer watches), and
  // still tells a label that names it now.
  cl::TLabel second(nullptr);
  second.SetFocusControl(panel);
  cl::Free(panel);
  EXPECT_EQ(second.FocusControl(), nullptr);
}

class PushButtonTest : public StandardControlsTest {
 protected:
  void SetUp() override {
    StandardControlsTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 435, 300);
    Button = new cl::TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(100, 50, 75, 25);
    Button->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject* sender) {
      EXPECT_EQ(sender, Button);
      ++Clicks;
    }));
    Form->Show();
  }

  void Press(int x, int y) { Headless().PressMouse(Form->NativeWindow(), x, y); }
  void Release(int x, int y) { Headless().ReleaseMouse(Form->NativeWindow(), x, y); }
  void Handle() { cl::Application->ProcessMessages(); }

  cl::TForm* Form = nullptr;
  cl::TButton* Button = nullptr;
  int Clicks = 0;
};

TEST_F(PushButtonTest, AButtonClicksWhenReleasedOverItself) {
  Press(110, 60);
  Handle();
  EXPECT_TRUE(Button->Pressed());
  EXPECT_EQ(Clicks, 0);
  Release(170, 70);
  Handle();
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Button->Pressed());
}

TEST_F(PushButtonTest, APressInsideReleasedOutsideIsNoClick) {
  Press(110, 60);
  Headless().MoveMouse(Form->NativeWindow(), 300, 200);
  Handle();
  EXPECT_FALSE(Button->Pressed());  // it shows that a release would not click
  Release(300, 200);
  Handle();
  EXPECT_EQ(Clicks, 0);
  // Coming back before the release clicks after all.
  Press(110, 60);
  Headless().MoveMouse(Form->NativeWindow(), 300, 200);
  Headless().MoveMouse(Form->NativeWindow(), 120, 60);
  Release(120, 60);
  Handle();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(PushButtonTest, APressOutsideReleasedInsideIsNoClick) {
  Press(10, 10);
  Release(110, 60);
  Handle();
  EXPECT_EQ(Clicks, 0);
}

TEST_F(PushButtonTest, AFocusedButtonClicksOnSpaceAndEnter) {
  Button->SetFocus();
  Headless().PressKey(Form->NativeWindow(), cl::VK_SPACE);
  Handle();
  EXPECT_EQ(Clicks, 0);  // space clicks on release
  Headless().ReleaseKey(Form->NativeWindow(), cl::VK_SPACE);
  Headless().PressKey(Form->NativeWindow(), cl::VK_RETURN);
  Handle();
  EXPECT_EQ(Clicks, 2);
}

TEST_F(PushButtonTest, EnterAndEscapeClickTheDefaultAndCancelButtonsWhereverTheFocusIs) {
  auto* other = new cl::TButton(Form);
  other->SetParent(Form);
  other->SetBounds(200, 50, 75, 25);
  int otherClicks = 0;
  other->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++otherClicks; }));
  auto* panel = new cl::TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(0, 100, 300, 100);
  auto* inner = new cl::TPanel(Form);
  inner->SetParent(panel);
  inner->SetTabStop(true);
  Button->SetParent(panel);  // the default button may lie deeper than the focus
  Button->SetDefault(true);
  other->SetCancel(true);
  inner->SetFocus();
  Headless().PressKey(Form->NativeWindow(), cl::VK_RETURN);
  Headless().PressKey(Form->NativeWindow(), cl::VK_ESCAPE);
  Handle();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(otherClicks, 1);
  // A focused button takes Enter for itself: the default one does not click.
  other->SetFocus();
  Headless().PressKey(Form->NativeWindow(), cl::VK_RETURN);
  Handle();
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(otherClicks, 2);
}

TEST_F(PushButtonTest, ADisabledButtonDoesNotClick) {
  Button->SetEnabled(false);
  Press(110, 60);
  Release(110, 60);
  Handle();
  EXPECT_EQ(Clicks, 0);
}

// A focused button that is disabled or hidden, or whose parent is, loses
// the focus (with its OnExit), so Space and Enter no longer reach it; an
// enabled one that was not focused keeps the focus where it was.
TEST_F(PushButtonTest, ADisabledOrHiddenButtonLosesTheFocus) {
  auto* panel = new cl::TPanel(Form);
  panel->SetParent(Form);
  panel->SetBounds(200, 100, 100, 50);
  auto* other = new cl::TButton(Form);
  other->SetParent(panel);
  int exits = 0;
  Button->SetOnExit(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++exits; }));
  other->SetOnExit(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++exits; }));
  struct Case {
    const char* Name;
    cl::TButton* Focused;
    std::function<void(bool)> Set;
  };
  for (const Case& c :
       {Case{"disabled", Button, [&](bool on) { Button->SetEnabled(on); }},
        Case{"hidden", Button, [&](bool on) { Button->SetVisible(on); }},
        Case{"in a disabled panel", other, [&](bool on) { panel->SetEnabled(on); }},
        Case{"in a hidden panel", other, [&](bool on) { panel->SetVisible(on); }}}) {
    exits = 0;
    Clicks = 0;
    c.Focused->SetFocus();
    c.Set(false);
    EXPECT_EQ(Form->ActiveControl(), nullptr) << c.Name;
    EXPECT_EQ(exits, 1) << c.Name;
    c.Set(true);
    Headless().PressKey(Form->NativeWindow(), cl::VK_SPACE);
    Headless().ReleaseKey(Form->NativeWindow(), cl::VK_SPACE);
    Handle();
    EXPECT_EQ(Clicks, 0) << c.Name;
  }
  Button->SetFocus();
  other->SetEnabled(false);
  EXPECT_EQ(Form->ActiveControl(), Button);
}

// A disabled form takes neither the mouse nor the keyboard, whatever its
// controls' own Enabled says, and takes both again once enabled.
TEST_F(PushButtonTest, ADisabledFormTakesNoPressesOrKeys) {
  Button->SetDefault(true);
  int formClicks = 0;
  Form->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++formClicks; }));
  auto pressAndType = [&] {
    Press(110, 60);
    Release(110, 60);
    Press(10, 10);
    Release(10, 10);
    Headless().PressKey(Form->NativeWindow(), cl::VK_RETURN);
    Headless().ReleaseKey(Form->NativeWindow(), cl::VK_RETURN);
    Handle();
  };
  Form->SetEnabled(false);
  pressAndType();
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(formClicks, 0);
  EXPECT_FALSE(Button->Pressed());

  Form->SetEnabled(true);
  pressAndType();
  EXPECT_EQ(Clicks, 2) << "one click by the mouse, one by Enter";
  EXPECT_EQ(formClicks, 1);
}

// The message box sizes itself to its message: one line while it fits
// three quarters of the screen's 1280 pixels, wrapped at that width (and
// at its line breaks) otherwise, and never larger than the screen: a
// message of a megabyte is cut with an ellipsis, and its button stays in
// the box.
TEST_F(StandardControlsTest, TheMessageBoxFitsItsMessageToTheScreen) {
  std::string huge;
  while (huge.size() < (1u << 20))
    huge += "Cannot assign when AligningActive ";
  struct TCase {
    const char* Name;
    std::string Text;
    std::size_t Lines;
    std::string Shown;
  };
  const TCase cases[] = {
      {"one line", "Tom & Jerry", 1, "Tom & Jerry"},
      {"two lines", "First line\nsecond line", 2, "First line\nsecond line"},
      {"a megabyte", huge, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    cl::TForm* box = cl::CreateMessageForm(cl::Application, "Error", c.Text);
    cl::TLabel* label = nullptr;
    cl::TButton* ok = nullptr;
    for (int i = 0; i < box->ControlCount(); ++i) {
      if (auto* l = dynamic_cast<cl::TLabel*>(box->Controls(i)))
        label = l;
      if (auto* b = dynamic_cast<cl::TButton*>(box->Controls(i)))
        ok = b;
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_GE(box->Left(), 0);
    EXPECT_GE(box->Top(), 0);
    EXPECT_LE(box->Left() + box->Width(), 1280);
    EXPECT_LE(box->Top() + box->Height(), 1024);
    // The text lies in the box, above its button; the button in the box.
    EXPECT_LE(label->Left() + label->Width(), box->ClientWidth());
    EXPECT_LE(label->Top() + label->Height(), ok->Top());
    EXPECT_LE(ok->Top() + ok->Height(), box->ClientHeight());
    // Six pixels a character, 13 a line.
    EXPECT_LE(label->Width(), 1280 * 3 / 4 - 80);
    if (c.Lines > 0) {
      EXPECT_EQ(label->Caption(), c.Shown);
      EXPECT_EQ(label->Height(), static_cast<int>(c.Lines) * 13);
    } else {
      const std::string& shown = label->Caption();
      ASSERT_GE(shown.size(), 3u);
      EXPECT_LT(shown.size(), 200000u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
      EXPECT_EQ(shown.substr(0, 100), huge.substr(0, 100));
      // As many lines as the screen leaves: 1024 less the frame (27), the
      // margin above (20) and the button's row (60).
      EXPECT_EQ(label->Height(), (1024 - 27 - 20 - 60) / 13 * 13);
    }
    cl::TBitmap32 picture;
    box->PaintTo(picture);
    cl::Free(box);
  }
  // A one-line box is as wide as its text and its margins.
  cl::TForm* box = cl::CreateMessageForm(cl::Application, "Error", std::string(100, 'x'));
  EXPECT_EQ(box->ClientWidth(), 60 + 600 + 20);
  cl::Free(box);
}

}  // namespace
