// Text input and input methods' compositions: the form keeps the backend's
// text input on exactly while its focused control takes text, tells it
// where the caret is in window coordinates, and hands a composition to
// that control alone, ending it wherever the composition is cut short.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Form.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "support/HeadlessFixture.h"

namespace {

using Call = cl::THeadlessBackend::TTextInputCall;

// A control that takes text, as an edit box does, and writes what it is
// told to a log shared with the test ("name:composition|cursor|length",
// "name:exit").
class TTextControl : public cl::TCustomControl {
 public:
  TTextControl(cl::TComponent* owner, std::string name, std::vector<std::string>& log)
      : TCustomControl(owner), FName(std::move(name)), FLog(log) {
    SetTabStop(true);
  }
  bool WantsTextInput() const override { return Wants; }
  cl::TRect TextInputRect() const override { return Caret; }
  void CompositionChanged(const std::string& text, int cursor, int length) override {
    FLog.push_back(FName + ":" + text + "|" + std::to_string(cursor) + "|" +
                   std::to_string(length));
  }
  void TypeText(const std::string& text) override { FLog.push_back(FName + ":typed " + text); }
  void DoExit() override {
    FLog.push_back(FName + ":exit");
    TCustomControl::DoExit();
  }

  bool Wants = true;
  cl::TRect Caret{3, 2, 4, 15};

 private:
  std::string FName;
  std::vector<std::string>& FLog;
};

class TextInputTest : public cltest::HeadlessTest {
 protected:
  // A button first in tab order; an edit in a panel with a border (so that
  // the edit's client origin in the window is the panel's position, plus
  // its border, plus the edit's own position); a second edit on the form.
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 408, 323);
    Button = new cl::TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(200, 10, 75, 25);
    Panel = new cl::TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(20, 30, 150, 80);
    Panel->SetBorderStyle(cl::bsSingle);  // 2 pixels at 96 dpi
    Edit = new TTextControl(Form, "edit", Log);
    Edit->SetParent(Panel);
    Edit->SetBounds(5, 6, 100, 20);
    Other = new TTextControl(Form, "other", Log);
    Other->SetParent(Form);
    Other->SetBounds(10, 200, 100, 20);
    Other->Caret = {0, 0, 1, 13};
    Form->Show();
  }

  cl::TNativeWindow Window() const { return Form->NativeWindow(); }
  std::vector<Call>& Calls() { return Headless().TextInputCalls; }
  void Handle() { cl::Application->ProcessMessages(); }
  // The edit focused and showing a composition, the calls so far cleared.
  void Composing() {
    Edit->SetFocus();
    Headless().Compose(Window(), "ka", 2);
    Handle();
    ASSERT_EQ(Log, std::vector<std::string>{"edit:ka|2|0"});
    Log.clear();
    Calls().clear();
  }

  // Where Edit's caret rectangle lies in the window: panel 20,30, its
  // border 2, the edit at 5,6 inside, the caret at 3,2 to 4,15 in the edit.
  static constexpr cl::TRect EditCaret{30, 40, 31, 53};
  static constexpr cl::TRect OtherCaret{10, 200, 11, 213};

  cl::TForm* Form = nullptr;
  cl::TButton* Button = nullptr;
  cl::TPanel* Panel = nullptr;
  TTextControl* Edit = nullptr;
  TTextControl* Other = nullptr;
  std::vector<std::string> Log;
};

TEST_F(TextInputTest, FocusTurnsItOnAndOffExactlyAtTheChanges) {
  // Shown with the button focused: text input stays off, so nothing is said.
  ASSERT_EQ(Form->ActiveControl(), Button);
  EXPECT_TRUE(Calls().empty());
  Edit->SetFocus();
  Button->SetFocus();
  // Tab from the button reaches the edit next.
  Headless().PressKey(Window(), cl::VK_TAB);
  Handle();
  ASSERT_EQ(Form->ActiveControl(), Edit);
  // From one control that takes text to another: only the caret moves.
  Other->SetFocus();
  Other->SetFocus();
  EXPECT_EQ(Calls(), (std::vector<Call>{{Window(), true, EditCaret},
                                        {Window(), false, {}},
                                        {Window(), true, EditCaret},
                                        {Window(), true, OtherCaret}}));
  EXPECT_TRUE(Headless().Window(Window())->TextInput);
}

TEST_F(TextInputTest, TheCaretFollowsTheControlAndItsParent) {
  Edit->SetFocus();
  Calls().clear();
  Edit->Caret = {40, 2, 41, 15};
  Edit->TextInputRectChanged();
  // Nothing moved since: not told again.
  Edit->TextInputRectChanged();
  // A control without the focus moves no caret.
  Other->Caret = {5, 5, 6, 6};
  Other->TextInputRectChanged();
  ASSERT_EQ(Calls(), (std::vector<Call>{{Window(), true, {67, 40, 68, 53}}}));
  // The panel moves the edit, and its caret, by 30 pixels; the form tells
  // the backend before it paints.
  Panel->SetLeft(50);
  Form->PaintPending();
  EXPECT_EQ(Calls().back(), (Call{Window(), true, {97, 40, 98, 53}}));
  EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(TextInputTest, ACompositionReachesTheFocusedControlAlone) {
  Edit->SetFocus();
  // Byte offsets within the text, as the backend gives them; ones beyond
  // it are brought back to its end.
  Headless().Compose(Window(), "\xE3\x81\x8B\xE3\x81\xAA", 3, 3);
  Headless().Compose(Window(), "ab", 5, 9);
  Headless().Compose(Window(), "", 0, 0);
  // An end with nothing composed says nothing.
  Headless().Compose(Window(), "", 0, 0);
  Handle();
  EXPECT_EQ(Log, (std::vector<std::string>{"edit:\xE3\x81\x8B\xE3\x81\xAA|3|3", "edit:ab|2|0",
                                           "edit:|0|0"}));
  // One that arrives while a button has the focus (text input is off) is
  // for nobody.
  Button->SetFocus();
  Log.clear();
  Headless().Compose(Window(), "x", 1);
  Handle();
  EXPECT_TRUE(Log.empty());
}

TEST_F(TextInputTest, FocusLeavingMidCompositionEndsIt) {
  Composing();
  Other->SetFocus();
  // The end before the exit; the input method's own composition is dropped
  // (off) before text input goes on for the next control.
  EXPECT_EQ(Log, (std::vector<std::string>{"edit:|0|0", "edit:exit"}));
  EXPECT_EQ(Calls(), (std::vector<Call>{{Window(), false, {}}, {Window(), true, OtherCaret}}));
  // Committed text ends a composition too.
  Headless().Compose(Window(), "ni", 2);
  Headless().TypeText(Window(), "\xE4\xBA\x8C");
  Handle();
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[Log.size() - 2], "other:|0|0");
  EXPECT_EQ(Log.back(), "other:typed \xE4\xBA\x8C");
}

// Text that comes while text input is off (an input method commits the
// composition that the focus took away, just after it left) reaches no
// control, not even one that takes text once it is on again.
TEST_F(TextInputTest, TextWhileItIsOffReachesNoControl) {
  Edit->Wants = false;
  Edit->SetFocus();
  ASSERT_FALSE(Form->TextInputOn());
  Headless().TypeText(Window(), "e");
  Handle();
  EXPECT_TRUE(Log.empty());
  Edit->Wants = true;
  Form->UpdateTextInput();
  Headless().TypeText(Window(), "f");
  Handle();
  EXPECT_EQ(Log, std::vector<std::string>{"edit:typed f"});
}

// Every way the focused control can stop taking text input while it shows
// a composition: text input goes off (the last call), and the control, if
// it is still there, hears that the composition ended.
TEST_F(TextInputTest, EveryWayOffEndsTheComposition) {
  struct Case {
    const char* Name;
    std::function<void()> Do;
    bool EditRemains;
  };
  const Case cases[] = {
      {"the form is deactivated",
       [this] {
         cl::TBackendEvent e;
         e.Kind = cl::TBackendEventKind::FocusLost;
         e.Window = Window();
         Headless().Post(e);
         Handle();
       },
       true},
      {"the form is hidden", [this] { Form->Hide(); }, true},
      {"the control is disabled", [this] { Edit->SetEnabled(false); }, true},
      {"its parent is hidden", [this] { Panel->SetVisible(false); }, true},
      {"it stops taking text",
       [this] {
         Edit->Wants = false;
         Edit->TextInputRectChanged();
       },
       true},
      {"the control is destroyed", [this] { delete Edit; }, false},
      {"the form's window is destroyed", [this] { delete Form; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    Log.clear();
    SetUp();
    Composing();
    const cl::TNativeWindow window = Window();
    c.Do();
    EXPECT_EQ(Calls(), (std::vector<Call>{{window, false, {}}}));
    EXPECT_EQ(Log.empty() ? "" : Log.front(), c.EditRemains ? "edit:|0|0" : "");
  }
}

TEST_F(TextInputTest, ActivatedAgainItComesBackOn) {
  Edit->SetFocus();
  Calls().clear();
  for (auto kind : {cl::TBackendEventKind::FocusLost, cl::TBackendEventKind::FocusGained}) {
    cl::TBackendEvent e;
    e.Kind = kind;
    e.Window = Window();
    Headless().Post(e);
  }
  Handle();
  EXPECT_EQ(Calls(), (std::vector<Call>{{Window(), false, {}}, {Window(), true, EditCaret}}));
}

// The platforms count a composition's caret in characters; the contract
// in bytes.
TEST(Utf8CharsToBytes, CountsCharactersOfAnyLength) {
  const std::string text = "a\xC3\xA9\xE3\x81\x8B\xF0\x9F\x98\x80z";  // a é か 😀 z
  const struct {
    int Chars;
    int Bytes;
  } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 11}, {6, 11}};
  for (const auto& c : cases)
    EXPECT_EQ(cl::Utf8CharsToBytes(text, c.Chars), c.Bytes) << c.Chars;
  EXPECT_EQ(cl::Utf8CharsToBytes("", 3), 0);
}

}  // namespace
