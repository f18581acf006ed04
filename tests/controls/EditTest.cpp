// The edit control driven as a user drives it on the headless backend:
// keys, typed text and the mouse reach the text layer's model (whose own
// rules its tests cover), the edit's limits (MaxLength, CharCase,
// PasswordChar, ReadOnly, what a paste may bring), scrolling, the form's
// keys around it, its context menu, storing, and the pixels it draws.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Clipboard.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/Menus.h"
#include "classlib/TypInfo.h"
#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Label.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "graphics/Bitmap.h"
#include "graphics/FontEngine.h"
#include "support/HeadlessFixture.h"
#include "text/TextEditModel.h"
#include "text/TrickyText.h"
#include "text/Utf8.h"

namespace {

using Sel = cl::TClipboardSelection;

constexpr std::uint32_t Shift = 1u << static_cast<int>(cl::TShiftFlag::Shift);
constexpr std::uint32_t Ctrl = 1u << static_cast<int>(cl::TShiftFlag::Ctrl);

// The text layer's table of tricky texts (ASCII words, combining marks,
// emoji sequences, flags, skin tones, Devanagari, CJK and more), joined:
// the edit must move, delete and hit by the model's boundaries, never by
// bytes or code points.
std::vector<std::string> TrickyStrings() {
  std::vector<std::string> out;
  for (const texttest::TTrickyText& row : texttest::TrickyTexts) {
    std::string text;
    for (const char* c = row.Clusters; *c != 0; ++c)
      if (*c != '|')
        text += *c;
    out.push_back(text);
  }
  return out;
}
const std::vector<std::string> Tricky = TrickyStrings();

class EditTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 320, 120);
    Edit = new cl::TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 200, 21);
    Form->Show();
    Edit->SetFocus();
  }

  void Key(int key, std::uint32_t shift = 0) {
    Headless().PressKey(Form->NativeWindow(), key, shift);
    Headless().ReleaseKey(Form->NativeWindow(), key, shift);
    cl::Application->ProcessMessages();
  }
  void Type(const std::string& text) {
    cl::TBackendEvent e;
    e.Kind = cl::TBackendEventKind::Text;
    e.Window = Form->NativeWindow();
    e.Text = text;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  // A press and release at the edit's client point (x, y).
  void Click(int x, std::uint32_t shift = 0, int y = 10) {
    Press(x, y, shift);
    Release(x, y, shift);
  }
  void Press(int x, int y, std::uint32_t shift = 0) {
    cl::TBackendEvent e;
    e.Kind = cl::TBackendEventKind::MouseDown;
    e.Window = Form->NativeWindow();
    e.X = Edit->Left() + x;
    e.Y = Edit->Top() + y;
    e.Shift = shift;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  void Release(int x, int y, std::uint32_t shift = 0) {
    cl::TBackendEvent e;
    e.Kind = cl::TBackendEventKind::MouseUp;
    e.Window = Form->NativeWindow();
    e.X = Edit->Left() + x;
    e.Y = Edit->Top() + y;
    e.Shift = shift;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  std::string Clip() { return Headless().ClipboardBytes(Sel::Clipboard); }

  cl::TForm* Form = nullptr;
  cl::TEdit* Edit = nullptr;
};

// Each key does to the edit's model what the same call does to a model of
// the same text: the wiring, over strings whose clusters and words are not
// bytes.
TEST_F(EditTest, KeysMoveAndEditByTheModelsClustersAndWords) {
  struct TStep {
    const char* Name;
    int Key;
    std::uint32_t Shift;
    std::function<void(cl::TTextEditModel&)> Same;
  };
  const std::vector<TStep> steps = {
      {"Left", cl::VK_LEFT, 0, [](auto& m) { m.MoveLeft(false); }},
      {"Right", cl::VK_RIGHT, 0, [](auto& m) { m.MoveRight(false); }},
      {"Shift+Right", cl::VK_RIGHT, Shift, [](auto& m) { m.MoveRight(true); }},
      {"Ctrl+Left", cl::VK_LEFT, Ctrl, [](auto& m) { m.MoveWordLeft(false); }},
      {"Ctrl+Shift+Right", cl::VK_RIGHT, Ctrl | Shift, [](auto& m) { m.MoveWordRight(true); }},
      {"Home", cl::VK_HOME, 0, [](auto& m) { m.MoveHome(false); }},
      {"Shift+End", cl::VK_END, Shift, [](auto& m) { m.MoveEnd(true); }},
      {"Delete", cl::VK_DELETE, 0, [](auto& m) { m.Delete(); }},
      {"Backspace", cl::VK_BACK, 0, [](auto& m) { m.Backspace(); }},
  };
  // Right from the start stops where the table's hand cut says.
  for (const texttest::TTrickyText& row : texttest::TrickyTexts) {
    std::vector<std::size_t> cuts;
    std::string text;
    for (const char* c = row.Clusters; *c != 0; ++c)
      if (*c == '|')
        cuts.push_back(text.size());
      else
        text += *c;
    cuts.push_back(text.size());
    Edit->SetText(text);
    Key(cl::VK_HOME);
    for (std::size_t cut : cuts) {
      Key(cl::VK_RIGHT);
      EXPECT_EQ(Edit->Model().Caret(), cut) << row.Name;
    }
  }
  for (const std::string& text : Tricky) {
    // From several starting carets, each step alone.
    cl::TTextEditModel probe(text);
    std::vector<std::size_t> starts{0, text.size()};
    starts.push_back(probe.Boundaries().NextCluster(probe.Boundaries().NextCluster(0)));
    for (std::size_t start : starts)
      for (const TStep& step : steps) {
        Edit->SetText(text);
        Edit->SetSelStart(static_cast<int>(start));
        cl::TTextEditModel model(text);
        model.MoveTo(start, false);
        Key(step.Key, step.Shift);
        step.Same(model);
        EXPECT_EQ(Edit->Text(), model.Text()) << step.Name << " in " << text << " at " << start;
        EXPECT_EQ(Edit->Model().Caret(), model.Caret()) << step.Name << " in " << text;
        EXPECT_EQ(Edit->Model().Anchor(), model.Anchor()) << step.Name << " in " << text;
      }
  }
}

// A click goes to the nearest cluster boundary, Shift+click extends from
// the anchor, and a double click selects the model's word.
TEST_F(EditTest, ClicksHitClusterBoundariesAndADoubleClickSelectsTheWord) {
  for (const std::string& text : Tricky) {
    Edit->SetText(text);
    const cl::TTextBoundaries& b = Edit->Model().Boundaries();
    ASSERT_EQ(Edit->ScrollOffset(), 0) << text;
    for (std::size_t at = 0;; at = b.NextCluster(at)) {
      // The headless metric: six pixels a code point in the default font.
      const int x =
          Edit->TextArea().Left + 6 * static_cast<int>(cl::Utf8CodePointCount(text.substr(0, at)));
      EXPECT_EQ(Edit->OffsetToX(at), x) << text << " at " << at;
      // Two pixels either side of the boundary: still nearest to it.
      for (int dx : {-2, 2}) {
        Click(x + dx);
        EXPECT_EQ(Edit->Model().Caret(), at) << text << " at " << at << " dx " << dx;
        EXPECT_FALSE(Edit->Model().HasSelection());
      }
      if (at == text.size())
        break;
    }
    Click(Edit->OffsetToX(0));
    Click(Edit->OffsetToX(text.size()), Shift);
    EXPECT_EQ(Edit->SelLength(), static_cast<int>(text.size())) << text;
    EXPECT_EQ(Edit->Model().Anchor(), 0u);

    const std::size_t second = b.NextCluster(0);
    const int x = Edit->OffsetToX(second) + 1;
    Headless().AdvanceTime(1000);
    Headless().DoubleClickMouse(Form->NativeWindow(), Edit->Left() + x, Edit->Top() + 10);
    cl::Application->ProcessMessages();
    cl::TTextEditModel model(text);
    model.SelectWordAt(second);
    EXPECT_EQ(Edit->Model().Selection(), model.Selection()) << text;
  }
}

TEST_F(EditTest, ATripleClickSelectsAllAndALaterPressDoesNot) {
  Edit->SetText("one two three");
  const int x = Edit->OffsetToX(5);
  Headless().DoubleClickMouse(Form->NativeWindow(), Edit->Left() + x, Edit->Top() + 10);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Edit->SelText(), "two");
  Click(x + 1);
  EXPECT_EQ(Edit->SelText(), "one two three");

  Headless().AdvanceTime(1000);
  Headless().DoubleClickMouse(Form->NativeWindow(), Edit->Left() + x, Edit->Top() + 10);
  cl::Application->ProcessMessages();
  Headless().AdvanceTime(1000);  // too late for a third
  Click(x);
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->SelStart(), 5);
}

TEST_F(EditTest, AMoveWithoutShiftCollapsesAndShiftExtendsFromAFixedAnchor) {
  Edit->SetText("abcdef");
  Edit->SetSelStart(3);
  Key(cl::VK_RIGHT, Shift);
  Key(cl::VK_RIGHT, Shift);
  EXPECT_EQ(Edit->SelText(), "de");
  Key(cl::VK_LEFT, Shift);
  Key(cl::VK_LEFT, Shift);
  Key(cl::VK_LEFT, Shift);
  EXPECT_EQ(Edit->SelText(), "c");
  EXPECT_EQ(Edit->Model().Anchor(), 3u);
  Key(cl::VK_RIGHT);  // collapses to the selection's end
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->SelStart(), 3);
  Key(cl::VK_HOME, Shift);
  Key(cl::VK_END);
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->SelStart(), 6);
  Key('A', Ctrl);
  EXPECT_EQ(Edit->SelText(), "abcdef");
}

TEST_F(EditTest, TypingReplacesTheSelectionAndUndoTakesBackWordByWord) {
  int changes = 0;
  Edit->SetOnChange(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++changes; }));
  Edit->SetText("old");
  EXPECT_FALSE(Edit->Modified());
  Key('A', Ctrl);
  for (const char* c : {"n", "e", "w", " ", "t", "e", "x", "t"})
    Type(c);
  EXPECT_EQ(Edit->Text(), "new text");
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(changes, 1 + 8);
  Key('Z', Ctrl);
  EXPECT_EQ(Edit->Text(), "new ");
  Key('Z', Ctrl);
  EXPECT_EQ(Edit->Text(), "old");
  EXPECT_EQ(Edit->SelText(), "old") << "undo brings the selection back";
  Key('Y', Ctrl);
  EXPECT_EQ(Edit->Text(), "new ");
  Key('Z', Ctrl | Shift);
  EXPECT_EQ(Edit->Text(), "new text");
  // Backspaces in a row are one step.
  Key(cl::VK_BACK);
  Key(cl::VK_BACK);
  EXPECT_EQ(Edit->Text(), "new te");
  Key('Z', Ctrl);
  EXPECT_EQ(Edit->Text(), "new text");
}

TEST_F(EditTest, ClipboardKeysCopyCutAndPaste) {
  Edit->SetText("hello world");
  Edit->SetSelStart(0);
  Edit->SetSelLength(5);
  Key('C', Ctrl);
  EXPECT_EQ(Clip(), "hello");
  Edit->SetSelStart(6);
  Edit->SetSelLength(5);
  Key(cl::VK_INSERT, Ctrl);
  EXPECT_EQ(Clip(), "world");
  Key(cl::VK_DELETE, Shift);
  EXPECT_EQ(Edit->Text(), "hello ");
  Key(cl::VK_HOME);
  Key(cl::VK_INSERT, Shift);
  EXPECT_EQ(Edit->Text(), "worldhello ");
  Key('X', Ctrl);  // no selection: nothing cut, the clipboard kept
  EXPECT_EQ(Clip(), "world");
  Key('A', Ctrl);
  Key('X', Ctrl);
  EXPECT_EQ(Edit->Text(), "");
  EXPECT_EQ(Clip(), "worldhello ");
  Key('V', Ctrl);
  EXPECT_EQ(Edit->Text(), "worldhello ");
}

// What a paste brings into one line: each line break one space, no
// control character, then CharCase, then MaxLength at a cluster boundary.
TEST_F(EditTest, APasteIsMadeOneLineMappedAndCutToTheRoomLeft) {
  struct TCase {
    const char* Name;
    std::string Pasted;
    cl::TEditCharCase Case;
    int MaxLength;
    std::string Want;
  };
  const std::vector<TCase> cases = {
      {"line breaks", "a\r\nb\nc\rd\n\n", cl::ecNormal, 0, "a b c d  "},
      {"controls", std::string("a\tb\x01") + "\x7F" + "c\u0085d\u009F", cl::ecNormal, 0, "abcd"},
      {"upper", "stra\u00DFe", cl::ecUpperCase, 0, "STRASSE"},
      {"lower", "\u00C9T\u00C9", cl::ecLowerCase, 0, "\u00E9t\u00E9"},
      // Mapped first, then cut: the sharp s is two letters of the room.
      {"upper then cut", "\u00DF\u00DF", cl::ecUpperCase, 3, "SSS"},
      {"cut at a cluster", "ab\u0065\u0301c", cl::ecNormal, 3, "ab"},
      {"cut before an emoji", "x\U0001F44D\U0001F3FDy", cl::ecNormal, 2, "x"},
  };
  for (const TCase& c : cases) {
    Edit->SetText("");
    Edit->SetCharCase(c.Case);
    Edit->SetMaxLength(c.MaxLength);
    Headless().TakeClipboard(Sel::Clipboard, c.Pasted);
    Key('V', Ctrl);
    EXPECT_EQ(Edit->Text(), c.Want) << c.Name;
  }
}

// The line filter repairs and filters in one pass, and hands a text that
// needs neither through untouched: whatever is cut, replaced or kept must
// sit exactly where it stood, past multi-byte characters too.
TEST_F(EditTest, TypedTextIsRepairedAndFilteredInOnePass) {
  const std::pair<std::string, std::string> cases[] = {
      {"caf\u00e9 \U0001F44D", "caf\u00e9 \U0001F44D"},
      {"\u00e9\r\n\u00e9\x01!", "\u00e9 \u00e9!"},
      {"a\xFF"
       "b\xE2\x82",
       "a\uFFFDb\uFFFD"},
      {"\xC3\n\u0085\u00e9", "\uFFFD \u00e9"},
  };
  for (const auto& [typed, want] : cases) {
    Edit->SetText("");
    Type(typed);
    EXPECT_EQ(Edit->Text(), want) << typed;
  }
}

TEST_F(EditTest, MaxLengthLimitsTypingAndPastingButNotCode) {
  Edit->SetMaxLength(4);
  Edit->SetText("abcdef");  // code may set more
  EXPECT_EQ(Edit->Text(), "abcdef");
  Edit->SetText("ab");
  Type("cde");
  EXPECT_EQ(Edit->Text(), "abc\u0064");
  Type("x");
  EXPECT_EQ(Edit->Text(), "abcd");
  // Over a selection, the room counts the selection as gone.
  Edit->SetSelStart(1);
  Edit->SetSelLength(2);
  Headless().TakeClipboard(Sel::Clipboard, "XYZ");
  Key('V', Ctrl);
  EXPECT_EQ(Edit->Text(), "aXYd");
  // A keystroke that does not fit keeps the selection it would replace.
  Edit->SetMaxLength(2);
  Key('A', Ctrl);
  Type("\U0001F44D\U0001F3FD\U0001F44D");  // thumb + tone is two code points
  EXPECT_EQ(Edit->Text(), "\U0001F44D\U0001F3FD");
  Type("q");
  EXPECT_EQ(Edit->Text(), "\U0001F44D\U0001F3FD");
  // Typed text is mapped too: a sharp s in upper case needs room for two.
  Edit->SetMaxLength(3);
  Edit->SetCharCase(cl::ecUpperCase);
  Edit->SetText("a");
  Type("\u00DF");
  EXPECT_EQ(Edit->Text(), "aSS");
}

TEST_F(EditTest, APasswordIsMaskedPerClusterAndNeverCopied) {
  Edit->SetText("e\u0301\U0001F468\u200D\U0001F469x");
  Edit->SetPasswordChar("\u25CF");
  EXPECT_EQ(Edit->DisplayText(), "\u25CF\u25CF\u25CF");
  EXPECT_THROW(Edit->SetPasswordChar("ab"), cl::EPropertyError);
  Headless().TakeClipboard(Sel::Clipboard, "kept");
  Key('A', Ctrl);
  Key('C', Ctrl);
  Key('X', Ctrl);
  EXPECT_EQ(Clip(), "kept");
  EXPECT_EQ(Edit->Text(), "e\u0301\U0001F468\u200D\U0001F469x");
  // Ctrl+arrows go to the ends: the words would tell what is hidden.
  Edit->SetText("one two");
  Edit->SetSelStart(5);
  Key(cl::VK_LEFT, Ctrl);
  EXPECT_EQ(Edit->SelStart(), 0);
  Key(cl::VK_RIGHT, Ctrl);
  EXPECT_EQ(Edit->SelStart(), 7);
  // The menu offers neither.
  cl::TPopupMenu& menu = Edit->StandardMenu();
  Key('A', Ctrl);
  Edit->StandardMenu();
  EXPECT_FALSE(menu.Items()->Items(2)->Enabled());
  EXPECT_FALSE(menu.Items()->Items(3)->Enabled());
}

TEST_F(EditTest, AReadOnlyEditMovesSelectsAndCopiesButNeverChanges) {
  Edit->SetText("fixed text");
  Edit->SetReadOnly(true);
  Headless().TakeClipboard(Sel::Clipboard, "new");
  Edit->SetSelStart(0);
  Key(cl::VK_RIGHT, Ctrl | Shift);
  EXPECT_EQ(Edit->SelText(), "fixed ");
  Key('C', Ctrl);
  EXPECT_EQ(Clip(), "fixed ");
  Type("x");
  Key(cl::VK_DELETE);
  Key(cl::VK_BACK);
  Key('X', Ctrl);
  Key('V', Ctrl);
  Key(cl::VK_DELETE, Shift);
  Key('Z', Ctrl);
  EXPECT_EQ(Edit->Text(), "fixed text");
  EXPECT_FALSE(Edit->Modified());
}

// A selection the user makes goes to the PRIMARY selection, as X11
// desktops offer it, when it is made: a drag at its release, Shift with a
// key, a double or triple click, Ctrl+A, the menu's Select All. Selections
// made by code, collapsed ones and those of a password do not, and the
// CLIPBOARD is never touched.
TEST_F(EditTest, TheUsersSelectionGoesToPrimary) {
  using Owner = cl::THeadlessBackend::TClipboardOwner;
  Headless().TakeClipboard(Sel::Clipboard, "clip");
  struct TCase {
    const char* Name;
    std::function<void()> Select;
    const char* Want;  // null: PRIMARY stays the other program's
  };
  const auto drag = [this](std::size_t from, std::size_t to) {
    Press(Edit->OffsetToX(from), 10);
    cl::TBackendEvent move;
    move.Kind = cl::TBackendEventKind::MouseMove;
    move.Window = Form->NativeWindow();
    move.X = Edit->Left() + Edit->OffsetToX(to);
    move.Y = Edit->Top() + 10;
    Headless().Post(move);
    cl::Application->ProcessMessages();
    EXPECT_EQ(Headless().ClipboardOwner(Sel::Primary), Owner::Other) << "not before the release";
    Release(Edit->OffsetToX(to), 10);
  };
  const auto doubleClick = [this](std::size_t at) {
    Headless().AdvanceTime(1000);
    Headless().DoubleClickMouse(Form->NativeWindow(), Edit->Left() + Edit->OffsetToX(at) + 1,
                                Edit->Top() + 10);
    cl::Application->ProcessMessages();
  };
  const std::vector<TCase> cases = {
      {"drag", [&] { drag(1, 7); }, "ne gr\u00fc"},
      {"shift+click", [&] { Click(Edit->OffsetToX(4), Shift); }, "one "},
      {"shift+keys", [&] { Key(cl::VK_RIGHT, Ctrl | Shift); }, "one "},
      {"shift+end", [&] { Key(cl::VK_END, Shift); }, "one gr\u00fc\u00dfe \U0001F44D\U0001F3FD"},
      {"double click", [&] { doubleClick(5); }, "gr\u00fc\u00dfe"},
      {"triple click",
       [&] {
         doubleClick(5);
         Click(Edit->OffsetToX(5) + 1);
       },
       "one gr\u00fc\u00dfe \U0001F44D\U0001F3FD"},
      {"ctrl+a", [&] { Key('A', Ctrl); }, "one gr\u00fc\u00dfe \U0001F44D\U0001F3FD"},
      {"menu select all", [&] { Edit->StandardMenu().Items()->Items(7)->Click(); },
       "one gr\u00fc\u00dfe \U0001F44D\U0001F3FD"},
      {"code", [&] { Edit->SelectAll(); }, nullptr},
      {"code sellength", [&] { Edit->SetSelLength(3); }, nullptr},
      {"collapsed drag", [&] { drag(3, 3); }, nullptr},
      {"move without shift", [&] { Key(cl::VK_RIGHT); }, nullptr},
      {"password",
       [&] {
         Edit->SetPasswordChar("*");
         Key('A', Ctrl);
       },
       nullptr},
  };
  for (const TCase& c : cases) {
    Edit->SetPasswordChar("");
    Edit->SetText("one gr\u00fc\u00dfe \U0001F44D\U0001F3FD");
    Edit->SetSelStart(0);
    Headless().TakeClipboard(Sel::Primary, "other");
    c.Select();
    if (c.Want == nullptr) {
      EXPECT_EQ(Headless().ClipboardOwner(Sel::Primary), Owner::Other) << c.Name;
    } else {
      EXPECT_EQ(Edit->SelText(), c.Want) << c.Name;
      EXPECT_EQ(Headless().ClipboardOwner(Sel::Primary), Owner::Program) << c.Name;
      EXPECT_EQ(Headless().ClipboardBytes(Sel::Primary), c.Want) << c.Name;
    }
    EXPECT_EQ(Clip(), "clip") << c.Name;
  }
}

// A middle click pastes PRIMARY where it clicks: the caret goes there
// first (the selection is not replaced), the text is made one line,
// mapped and cut as a paste is, and it is one step of the undo history.
TEST_F(EditTest, AMiddleClickPastesPrimaryAtTheClick) {
  auto* other = new cl::TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 50, 200, 21);
  other->SetFocus();
  const auto middle = [this](std::size_t at) {
    for (auto kind : {cl::TBackendEventKind::MouseDown, cl::TBackendEventKind::MouseUp}) {
      cl::TBackendEvent e;
      e.Kind = kind;
      e.Window = Form->NativeWindow();
      e.Button = cl::mbMiddle;
      e.X = Edit->Left() + Edit->OffsetToX(at);
      e.Y = Edit->Top() + 10;
      Headless().Post(e);
      cl::Application->ProcessMessages();
    }
  };
  Edit->SetText("hello world");
  Edit->SetSelStart(6);
  Edit->SetSelLength(5);
  Headless().TakeClipboard(Sel::Primary, "a\nb");
  Headless().TakeClipboard(Sel::Clipboard, "clip");
  middle(5);
  EXPECT_EQ(Edit->Text(), "helloa b world");
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelStart(), 8);
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_TRUE(Edit->Modified());
  Key('Z', Ctrl);
  EXPECT_EQ(Edit->Text(), "hello world");

  // CharCase maps it and MaxLength cuts it to the room left.
  Edit->SetCharCase(cl::ecUpperCase);
  Edit->SetMaxLength(13);
  Headless().TakeClipboard(Sel::Primary, "stra\u00dfe");
  middle(0);
  EXPECT_EQ(Edit->Text(), "STHELLO WORLD");
  Edit->SetCharCase(cl::ecNormal);
  Edit->SetMaxLength(0);

  // The program's own PRIMARY: the word a double click selected.
  Edit->SetText("one two");
  Headless().DoubleClickMouse(Form->NativeWindow(), Edit->Left() + Edit->OffsetToX(1),
                              Edit->Top() + 10);
  cl::Application->ProcessMessages();
  middle(7);
  EXPECT_EQ(Edit->Text(), "one twoone");

  // Nothing from an owner that never answers, or with no text, and
  // nothing at all, not even a move of the caret, when ReadOnly.
  Headless().TakeClipboardSilently(Sel::Primary);
  middle(3);
  EXPECT_EQ(Edit->Text(), "one twoone");
  EXPECT_EQ(Edit->SelStart(), 3);
  Headless().TakeClipboardWithoutText(Sel::Primary);
  middle(4);
  EXPECT_EQ(Edit->Text(), "one twoone");
  Headless().TakeClipboard(Sel::Primary, "x");
  Edit->SetReadOnly(true);
  middle(0);
  EXPECT_EQ(Edit->Text(), "one twoone");
  EXPECT_EQ(Edit->SelStart(), 4);
  EXPECT_EQ(Clip(), "clip");
}

// Text longer than the field scrolls so that the caret shows, and settles
// back when the field grows or the text shrinks: no empty room at the
// right while text is hidden at the left.
TEST_F(EditTest, TheTextScrollsToTheCaretAndSettlesBack) {
  const cl::TRect area = Edit->TextArea();
  Edit->SetText(std::string(60, 'w'));  // 360 pixels in a 200-pixel field
  EXPECT_GT(Edit->ScrollOffset(), 0);
  const int caret = Edit->OffsetToX(Edit->Model().Caret());
  EXPECT_GE(caret, area.Left);
  EXPECT_LT(caret, area.Right);
  Key(cl::VK_HOME);
  EXPECT_EQ(Edit->ScrollOffset(), 0);
  Key(cl::VK_END);
  const int atEnd = Edit->ScrollOffset();
  EXPECT_EQ(Edit->OffsetToX(Edit->Model().Caret()), area.Right - Edit->EdgeWidth());

  Edit->SetWidth(300);  // grows: less is hidden
  EXPECT_LT(Edit->ScrollOffset(), atEnd);
  EXPECT_EQ(Edit->OffsetToX(Edit->Model().Caret()), Edit->TextArea().Right - Edit->EdgeWidth());
  Edit->SetWidth(500);  // all of it fits
  EXPECT_EQ(Edit->ScrollOffset(), 0);
  Edit->SetWidth(200);
  EXPECT_GT(Edit->ScrollOffset(), 0);
  for (int i = 0; i < 40; ++i)
    Key(cl::VK_BACK);
  EXPECT_EQ(Edit->ScrollOffset(), 0) << "20 letters fit";
}

// A drag past the right edge selects on and scrolls the text while the
// pointer stays out there, on the timer.
TEST_F(EditTest, ADragPastAnEdgeScrollsOnTheTimer) {
  Edit->SetText(std::string(60, 'w'));
  Key(cl::VK_HOME);
  Press(Edit->OffsetToX(2), 10);
  cl::TBackendEvent move;
  move.Kind = cl::TBackendEventKind::MouseMove;
  move.Window = Form->NativeWindow();
  move.X = Edit->Left() + Edit->Width() + 20;
  move.Y = Edit->Top() + 10;
  Headless().Post(move);
  cl::Application->ProcessMessages();
  const std::size_t before = Edit->Model().Caret();
  EXPECT_EQ(Edit->ScrollOffset(), 0);
  for (int i = 0; i < 10; ++i) {
    Headless().AdvanceTime(60);
    cl::Application->ProcessMessages();
  }
  EXPECT_EQ(Edit->Model().Caret(), before + 10);
  EXPECT_GT(Edit->ScrollOffset(), 0);
  EXPECT_EQ(Edit->Model().Anchor(), 2u);
  Release(Edit->Width() + 20, 10);
  Headless().AdvanceTime(600);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Edit->Model().Caret(), before + 10) << "the release stops it";
}

// Enter is left to the form, whose default button takes it; Tab into an
// edit selects its text; a label's accelerator focuses its edit.
TEST_F(EditTest, EnterReachesTheDefaultButtonAndTabSelectsAll) {
  auto* ok = new cl::TButton(Form);
  ok->SetParent(Form);
  ok->SetBounds(220, 10, 75, 25);
  ok->SetDefault(true);
  int clicks = 0;
  ok->SetOnClick(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++clicks; }));
  auto* other = new cl::TEdit(Form);
  other->SetParent(Form);
  other->SetBounds(10, 50, 100, 21);
  other->SetText("second");
  auto* label = new cl::TLabel(Form);
  label->SetParent(Form);
  label->SetCaption("&Name");
  label->SetFocusControl(other);

  Edit->SetText("first");
  Type("n");  // typed letters are the edit's, not the label's accelerator
  EXPECT_EQ(Edit->Text(), "firstn");
  EXPECT_TRUE(Edit->Focused());
  Key(cl::VK_RETURN);
  EXPECT_EQ(clicks, 1);
  Key(cl::VK_TAB);  // to the button
  Key(cl::VK_TAB);  // to the other edit
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(other->SelText(), "second");
  Edit->SetFocus();
  Key('N', 1u << static_cast<int>(cl::TShiftFlag::Alt));
  EXPECT_TRUE(other->Focused());
  other->SetAutoSelect(false);
  Edit->SetFocus();
  other->SetSelStart(2);
  other->SetFocus();
  EXPECT_EQ(other->SelStart(), 2);
  EXPECT_EQ(other->SelLength(), 0);
}

TEST_F(EditTest, TheContextMenuEnablesWhatCanAct) {
  EXPECT_EQ(cl::GetEnumProp(*Edit, "BorderStyle"), "bsSingle");
  auto enabled = [&] {
    cl::TMenuItem& items = *Edit->StandardMenu().Items();
    std::string s;
    for (int i : {0, 2, 3, 4, 5, 7})
      s += items.Items(i)->Enabled() ? '1' : '0';
    return s;  // Undo, Cut, Copy, Paste, Delete, Select All
  };
  Headless().DropClipboard(Sel::Clipboard);
  EXPECT_EQ(enabled(), "000000");
  Type("ab");
  EXPECT_EQ(enabled(), "100001");
  Key(cl::VK_LEFT, Shift);
  Headless().TakeClipboard(Sel::Clipboard, "x");
  EXPECT_EQ(enabled(), "111111");
  Key('A', Ctrl);
  EXPECT_EQ(enabled(), "111110");
  Edit->SetReadOnly(true);
  EXPECT_EQ(enabled(), "001000");

  // A right click opens it, unless PopupMenu names another; a chosen item
  // acts on the edit.
  Edit->SetReadOnly(false);
  Click(20, 0);
  Headless().PressMouse(Form->NativeWindow(), Edit->Left() + 5, Edit->Top() + 5, cl::mbRight);
  Headless().ReleaseMouse(Form->NativeWindow(), Edit->Left() + 5, Edit->Top() + 5, cl::mbRight);
  cl::Application->ProcessMessages();
  EXPECT_EQ(cl::OpenPopupMenu(), &Edit->StandardMenu());
  cl::CloseOpenMenu();
  Key(cl::VK_F10, Shift);
  EXPECT_EQ(cl::OpenPopupMenu(), &Edit->StandardMenu());
  cl::CloseOpenMenu();
  Edit->StandardMenu().Items()->Items(7)->Click();
  EXPECT_EQ(Edit->SelText(), "ab");
  auto* mine = new cl::TPopupMenu(Form);
  mine->Items()->Add(new cl::TMenuItem(mine));
  mine->Items()->Items(0)->SetCaption("Mine");
  Edit->SetPopupMenu(mine);
  Key(cl::VK_APPS);
  EXPECT_EQ(cl::OpenPopupMenu(), mine);
  cl::CloseOpenMenu();
}

TEST_F(EditTest, PropertiesRoundTripInBothStoredForms) {
  cl::RegisterStandardClasses();
  Edit->SetName("Edit1");
  Edit->SetText("h\u00E9llo \U0001F44D");
  Edit->SetMaxLength(12);
  Edit->SetPasswordChar("*");
  Edit->SetCharCase(cl::ecLowerCase);
  Edit->SetReadOnly(true);
  Edit->SetAutoSelect(false);
  Edit->SetBorderStyle(cl::bsNone);
  Edit->SetHideSelection(false);
  const std::vector<std::uint8_t> binary = cl::WriteComponent(*Edit);
  const std::string text = cl::ObjectBinaryToText(binary.data(), binary.size());
  EXPECT_NE(text.find("PasswordChar = '*'"), std::string::npos) << text;
  for (const std::vector<std::uint8_t>& stored : {binary, cl::ObjectTextToBinary(text)}) {
    cl::TComponent owner(nullptr);
    auto* back = new cl::TEdit(&owner);
    cl::ReadComponent(*back, stored.data(), stored.size());
    EXPECT_EQ(back->Text(), Edit->Text());
    EXPECT_EQ(back->MaxLength(), 12);
    EXPECT_EQ(back->PasswordChar(), "*");
    EXPECT_EQ(back->CharCase(), cl::ecLowerCase);
    EXPECT_TRUE(back->ReadOnly());
    EXPECT_FALSE(back->AutoSelect());
    EXPECT_EQ(back->BorderStyle(), cl::bsNone);
    EXPECT_FALSE(back->HideSelection());
  }
  // The defaults are not stored.
  cl::TEdit plain(nullptr);
  plain.SetName("Plain");
  const std::vector<std::uint8_t> plainBinary = cl::WriteComponent(plain);
  const std::string stored = cl::ObjectBinaryToText(plainBinary.data(), plainBinary.size());
  for (const char* name : {"Color", "Cursor", "TabStop", "AutoSelect", "Text", "MaxLength"})
    EXPECT_EQ(stored.find(name), std::string::npos) << name << " in\n" << stored;
}

}  // namespace

namespace {

std::uint32_t Rgb(cl::TColor c) {
  return cl::ColorToRGB(c) & 0xFFFFFF;
}

// The look, read from the form's picture at 96 and 192 dpi: the sunken
// rings each EdgeWidth deep, the window colour inside, the selection in
// the highlight colours only while focused (HideSelection), and a caret
// EdgeWidth wide that blinks and shows only in the focused edit.
TEST_F(EditTest, TheLookAtNinetySixAndAHundredNinetyTwoDpi) {
  for (int dpi : {96, 192}) {
    if (dpi == 192) {
      Form->SetBounds(0, 0, 640, 240);
      Form->SetPixelsPerInch(192);
      Edit->ScaleBy(192, 96);
    }
    const int e = Edit->EdgeWidth();
    ASSERT_EQ(e, dpi / 96);
    Edit->SetText("abc def");
    Edit->SetFocus();
    Edit->SetSelStart(4);
    Edit->SetSelLength(3);
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    const int l = Edit->Left(), t = Edit->Top(), r = l + Edit->Width() - 1,
              b = t + Edit->Height() - 1;
    const auto at = [&](int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; };
    for (int i = 0; i < e; ++i) {
      EXPECT_EQ(at(l + 20, t + i), Rgb(cl::clBtnShadow)) << dpi << " outer top " << i;
      EXPECT_EQ(at(l + i, t + 10), Rgb(cl::clBtnShadow)) << dpi << " outer left";
      EXPECT_EQ(at(l + 20, b - i), Rgb(cl::clBtnHighlight)) << dpi << " outer bottom";
      EXPECT_EQ(at(r - i, t + 10), Rgb(cl::clBtnHighlight)) << dpi << " outer right";
      EXPECT_EQ(at(l + 20, t + e + i), Rgb(cl::cl3DDkShadow)) << dpi << " inner top";
      EXPECT_EQ(at(r - e - i, t + 10), Rgb(cl::cl3DLight)) << dpi << " inner right";
    }
    EXPECT_EQ(at(l + 2 * e, t + 2 * e), Rgb(cl::clWindow)) << dpi << " inside";
    // The selection's band (a line high in the taller area): highlight on
    // much of it, none beside it.
    const int x0 = l + Edit->OffsetToX(4), x1 = l + Edit->OffsetToX(7);
    const cl::TRect area = Edit->TextArea();
    const auto lit = [&](bool inside) {
      int n = 0, all = 0;
      for (int y = t + area.Top; y < t + area.Bottom; ++y)
        for (int x = l + area.Left; x < l + area.Right; ++x)
          if ((x >= x0 && x < x1) == inside) {
            ++all;
            n += at(x, y) == Rgb(cl::clHighlight);
          }
      return std::pair{n, all};
    };
    EXPECT_GT(lit(true).first, lit(true).second / 3) << dpi;
    EXPECT_EQ(lit(false).first, 0) << dpi;

    // The caret at the end, EdgeWidth wide, in the window text colour.
    Edit->SetSelStart(7);
    Form->PaintTo(picture);
    const int cx = l + Edit->OffsetToX(7), my = t + Edit->Height() / 2;
    for (int i = 0; i < e; ++i)
      EXPECT_EQ(at(cx + i, my), Rgb(cl::clWindowText)) << dpi << " caret column " << i;
    EXPECT_EQ(at(cx + e, my), Rgb(cl::clWindow)) << dpi << " right of the caret";
    // It blinks off on the application's timer, and back on.
    Headless().AdvanceTime(540);
    cl::Application->ProcessMessages();
    EXPECT_FALSE(Edit->CaretShown());
    Form->PaintTo(picture);
    EXPECT_EQ(at(cx, my), Rgb(cl::clWindow)) << dpi << " blinked off";
    Headless().AdvanceTime(540);
    cl::Application->ProcessMessages();
    EXPECT_TRUE(Edit->CaretShown());

    // Unfocused: no caret, and the selection hidden unless HideSelection
    // is off.
    auto* button = new cl::TButton(Form);
    button->SetParent(Form);
    button->SetBounds(10, 80, 75, 25);
    Edit->SelectAll();
    button->SetFocus();
    Form->PaintTo(picture);
    EXPECT_EQ(at(cx, my), Rgb(cl::clWindow)) << dpi << " no caret unfocused";
    EXPECT_EQ(lit(true).first, 0) << dpi << " hidden";
    Edit->SetHideSelection(false);
    Form->PaintTo(picture);
    EXPECT_GT(lit(true).first, lit(true).second / 3) << dpi << " shown";
    Edit->SetHideSelection(true);
    cl::Free(button);
  }
}

TEST_F(EditTest, AutoSizeTakesTheHeightFromTheFont) {
  EXPECT_EQ(Edit->Height(), 21);  // a 13-pixel line in the default font
  Edit->Font()->SetHeight(-20);   // a 22-pixel line
  EXPECT_EQ(Edit->Height(), 30);
  Edit->SetBorderStyle(cl::bsNone);
  EXPECT_EQ(Edit->Height(), 26);
  Edit->SetAutoSize(false);
  Edit->SetHeight(50);
  Edit->Font()->SetHeight(-11);
  EXPECT_EQ(Edit->Height(), 50);
  EXPECT_EQ(Edit->Cursor(), cl::crIBeam);
  EXPECT_TRUE(Edit->TakesChars());
}

}  // namespace

namespace {

// Text input is on while a changeable edit has the focus, with the caret's
// rectangle; a composition shows at the caret without entering the text
// (masked in password mode), and the committed text is typed.
TEST_F(EditTest, TextInputFollowsTheCaretAndACompositionShowsUntilCommitted) {
  const auto* window = Headless().Window(Form->NativeWindow());
  Edit->SetText("ab");
  Key(cl::VK_END);
  EXPECT_TRUE(window->TextInput);
  const cl::TRect caret = Edit->TextInputRect();
  EXPECT_EQ(caret.Left, Edit->OffsetToX(2));
  EXPECT_EQ(window->TextInputRect.Left, Edit->Left() + caret.Left);
  Key(cl::VK_LEFT);
  cl::Application->ProcessMessages();
  EXPECT_EQ(window->TextInputRect.Left, Edit->Left() + Edit->OffsetToX(1));
  Edit->SetReadOnly(true);
  EXPECT_FALSE(window->TextInput);
  Edit->SetReadOnly(false);
  EXPECT_TRUE(window->TextInput);

  Key(cl::VK_END);
  Headless().Compose(Form->NativeWindow(), "\u306B\u307B", 3);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Edit->Composition(), "\u306B\u307B");
  EXPECT_EQ(Edit->Text(), "ab");
  Edit->SetPasswordChar("*");
  EXPECT_EQ(Edit->Masked(Edit->Composition()), "**");
  Edit->SetPasswordChar("");
  Headless().TypeText(Form->NativeWindow(), "\u65E5\u672C");
  cl::Application->ProcessMessages();
  EXPECT_EQ(Edit->Composition(), "");
  EXPECT_EQ(Edit->Text(), "ab\u65E5\u672C");
}

}  // namespace

// The edit measures a long line from known points along it, which an edit
// must forget from where it changed the text: after every step below, each
// boundary's x, the hit of points along the line and (where the scroll is
// the same) the pixels equal those of an edit given the same text afresh.
TEST_F(EditTest, ALongLineMeasuresAsIfNewAfterEveryEdit) {
  std::string text;
  for (int i = 0; text.size() < 6000; ++i)
    text += i % 3 == 0 ? Tricky[static_cast<std::size_t>(i) % Tricky.size()] : "word Wave ";
  auto* fresh = new cl::TEdit(Form);
  fresh->SetParent(Form);
  fresh->SetBounds(Edit->Left(), Edit->Top() + 40, Edit->Width(), Edit->Height());
  Edit->SetText(text);
  const auto check = [&](const char* step) {
    fresh->SetPasswordChar(Edit->PasswordChar());
    fresh->SetText("");
    fresh->SetText(Edit->Text());
    fresh->SetSelStart(Edit->SelStart());
    const cl::TTextBoundaries& b = Edit->Model().Boundaries();
    const std::size_t size = Edit->Text().size();
    for (std::size_t at = 0;; at = b.NextCluster(at)) {
      ASSERT_EQ(Edit->OffsetToX(at) + Edit->ScrollOffset(),
                fresh->OffsetToX(at) + fresh->ScrollOffset())
          << step << " at " << at;
      if (at == size)
        break;
    }
    for (int x = -50; x < 260; x += 7)
      ASSERT_EQ(Edit->XToOffset(x),
                fresh->XToOffset(x + Edit->ScrollOffset() - fresh->ScrollOffset()))
          << step << " x " << x;
    if (Edit->ScrollOffset() == fresh->ScrollOffset()) {
      cl::TBitmap32 picture;
      Form->PaintTo(picture);
      // All but the caret, which only the focused edit shows.
      const int caret = Edit->OffsetToX(Edit->Model().Caret());
      for (int y = 0; y < Edit->Height(); ++y)
        for (int x = 0; x < Edit->Width(); ++x)
          if (x < caret || x >= caret + Edit->EdgeWidth()) {
            ASSERT_EQ(picture.Pixel(Edit->Left() + x, Edit->Top() + y),
                      picture.Pixel(fresh->Left() + x, fresh->Top() + y))
                << step << " pixel " << x << "," << y;
          }
    }
  };
  check("set");
  Type("xyz");
  check("typed at the end");
  Edit->SetSelStart(static_cast<int>(text.size() / 2));
  Type("\u00e9\u0301 Q");
  check("typed in the middle");
  Key(cl::VK_BACK);
  Key(cl::VK_BACK);
  check("backspace");
  Key(cl::VK_DELETE);
  check("delete");
  Edit->SetSelStart(1500);
  Edit->SetSelLength(3000);
  Type("W");
  check("typed over a selection");
  Key('Z', Ctrl);
  check("undo");
  Key('Y', Ctrl);
  check("redo");
  Edit->SetPasswordChar("\u2022");
  check("masked");
  Edit->SetSelStart(10);
  Type("ab");
  check("masked, typed near the start");
}

namespace {

// The headless backend with the font engine's own metric, the one the SDL
// backend gives, which lays text out as the canvas draws it: the headless
// metric's six pixels a code point do not.
class TDrawnMetricBackend : public cl::THeadlessBackend {
 public:
  cl::TTextMetric& TextMetric(const cl::TFontDesc& font) override {
    return cl::TFontEngine::Default().Face(font.Name, font.Height, font.Bold, font.Italic);
  }
};

// Only the clusters that show are drawn, and what shows of a scrolled
// text is what the whole text drawn unscrolled shows at those columns:
// no cluster is missing at either edge, in password mode too. A font
// change lays the text out anew.
TEST(EditPaintTest, AScrolledTextShowsWhatTheWholeTextDrawnShows) {
  testsupport::THeadlessScope<TDrawnMetricBackend> backend;
  cl::TApplicationScope application;
  auto* form = new cl::TForm(cl::Application);
  form->SetBounds(0, 0, 4100, 120);
  std::string text;
  for (const std::string& t : Tricky)
    text += t + " ";
  auto* narrow = new cl::TEdit(form);
  narrow->SetParent(form);
  narrow->SetBounds(10, 10, 150, 21);
  auto* wide = new cl::TEdit(form);
  wide->SetParent(form);
  wide->SetBounds(0, 50, 4000, 21);
  // The focus elsewhere, so that neither shows a caret.
  auto* focused = new cl::TEdit(form);
  focused->SetParent(form);
  focused->SetBounds(10, 90, 50, 21);
  form->Show();
  focused->SetFocus();
  for (const char* mask : {"", "\u25CF"}) {
    for (cl::TEdit* e : {narrow, wide}) {
      e->SetPasswordChar(mask);
      e->SetText(text);
    }
    ASSERT_EQ(wide->ScrollOffset(), 0);
    ASSERT_LT(wide->OffsetToX(text.size()), wide->TextArea().Right) << "the wide edit shows it all";
    const cl::TRect area = narrow->TextArea();
    cl::TBitmap32 picture;
    for (std::size_t at : {std::size_t{0}, text.size() / 3, text.size() / 2, text.size()}) {
      narrow->SetSelStart(static_cast<int>(at));
      form->PaintTo(picture);
      const int scroll = narrow->ScrollOffset();
      int differ = 0;
      for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
          differ += picture.Pixel(narrow->Left() + x, narrow->Top() + y) !=
                    picture.Pixel(wide->Left() + x + scroll, wide->Top() + y);
      EXPECT_EQ(differ, 0) << "mask '" << mask << "' caret at " << at << " scrolled " << scroll;
    }
  }
  narrow->SetPasswordChar("");
  narrow->SetSelStart(0);
  const int before = narrow->OffsetToX(10);
  narrow->Font()->SetHeight(narrow->Font()->Height() * 2);
  EXPECT_GT(narrow->OffsetToX(10), before) << "a font change lays the text out anew";
}

// An edit measured with its shaped face (TDrawnMetricBackend), on a shown
// form, focused.
class EditShapingTest : public testing::Test {
 protected:
  void SetUp() override {
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 700, 100);
    Edit = new cl::TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 600, 24);
    Edit->Font()->SetName("DejaVu Sans");
    Edit->Font()->SetHeight(-16);
    Form->Show();
    Edit->SetFocus();
    if (cl::TFontEngine::Default()
            .Face("DejaVu Sans", -16, false, false)
            .File()
            .find("DejaVuSans") == std::string::npos)
      GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  // The cluster boundaries of the edit's text, in order.
  std::vector<std::size_t> Boundaries() const {
    std::vector<std::size_t> out{0};
    const cl::TTextBoundaries& b = Edit->Model().Boundaries();
    while (out.back() < Edit->Text().size())
      out.push_back(b.NextCluster(out.back()));
    return out;
  }

  testsupport::THeadlessScope<TDrawnMetricBackend> Backend_;
  cl::TApplicationScope Application_;
  cl::TForm* Form = nullptr;
  cl::TEdit* Edit = nullptr;
};

// The caret's x and a click's offset come from the shaped clusters: a
// click at a caret's x gives that caret's boundary back, no click lands
// inside a grapheme cluster, a right-to-left run's carets go leftwards
// from its right edge (its first boundary there, the line's end at its
// left), and a boundary the platform allows inside a cluster the shaper
// made of several (the Devanagari syllable kssi) sits inside its width.
TEST_F(EditShapingTest, CaretsAndClicksFollowTheShapedClusters) {
  enum TOrder { Rightwards, LeftwardsFrom3, Leftwards };
  struct TCase {
    const char* Name;
    const char* Text;
    TOrder Order;
  };
  const TCase cases[] = {
      {"Latin", "Wolf AV x\u0301y", Rightwards},
      {"Latin then Arabic", "ab \u0645\u0631\u062D\u0628\u0627", LeftwardsFrom3},
      {"Arabic", "\u0645\u0631\u062D\u0628\u0627", Leftwards},
      {"Devanagari", "\u0915\u093F \u0915\u094D\u0937\u093F", Rightwards},
  };
  for (const TCase& c : cases) {
    Edit->SetText(c.Text);
    const std::vector<std::size_t> bounds = Boundaries();
    std::vector<int> xs;
    for (std::size_t b : bounds)
      xs.push_back(Edit->OffsetToX(b));
    for (std::size_t k = 0; k < bounds.size(); ++k)
      EXPECT_EQ(Edit->XToOffset(xs[k]), bounds[k]) << c.Name << " boundary " << bounds[k];
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    for (int x = *lo - 3; x <= *hi + 3; ++x)
      EXPECT_TRUE(Edit->Model().Boundaries().IsClusterBoundary(Edit->XToOffset(x)))
          << c.Name << " x " << x;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      const bool rightwards = c.Order == Rightwards || (c.Order == LeftwardsFrom3 && k < 3);
      if (rightwards)
        EXPECT_LT(xs[k], xs[k + 1]) << c.Name << " boundary " << bounds[k];
      else
        EXPECT_GT(xs[k], xs[k + 1]) << c.Name << " boundary " << bounds[k];
    }
    if (c.Order == LeftwardsFrom3) {
      // The Arabic word's first boundary is at its right edge, the line's
      // end at its left, just after the Latin and the space.
      EXPECT_EQ(*hi, xs[3]) << c.Name;
      EXPECT_GT(xs.back(), xs[2]) << c.Name;
    }
  }
  // kssi is two clusters of the platform's (ka virama, ssa i), one of the
  // shaper's: the boundary between them lies strictly inside its width.
  Edit->SetText("\u0915\u094D\u0937\u093F");
  const std::vector<std::size_t> bounds = Boundaries();
  if (bounds.size() == 3) {
    EXPECT_LT(Edit->OffsetToX(0), Edit->OffsetToX(bounds[1]));
    EXPECT_LT(Edit->OffsetToX(bounds[1]), Edit->OffsetToX(bounds[2]));
  }
}

// A key typed at the end of a long line lays out the piece it changed
// and none before it, and the text drawn is still what the whole line
// shaped at once shows; a selection across a change of direction is
// drawn in more than one band, over the clusters it holds.
TEST_F(EditShapingTest, AKeyAtTheEndOfALongLineLaysOutOnlyItsPiece) {
  std::string text;
  while (text.size() < 100000)
    text += "lorem ipsum \u0645\u0631\u062D\u0628\u0627 dolor ";
  Edit->SetText(text);
  cl::Application->ProcessMessages();
  const std::uint64_t before = Edit->PiecesLaidOut();
  Backend_.Headless().TypeText(Form->NativeWindow(), "z");
  cl::Application->ProcessMessages();
  EXPECT_EQ(Edit->Text().size(), text.size() + 1);
  EXPECT_EQ(Edit->PiecesLaidOut() - before, 1u);
  // The end still shows where the line shaped whole would put it.
  const std::string tail = Edit->Text();
  cl::TFontFace& face = cl::TFontEngine::Default().Face("DejaVu Sans", -16, false, false);
  const std::int64_t whole =
      face.Shaper().Shape(face, tail, INT64_MAX, cl::soLeftToRight | cl::soNotKept).Width;
  const std::int64_t end =
      std::int64_t{Edit->OffsetToX(tail.size())} - Edit->TextArea().Left + Edit->ScrollOffset();
  // Pieces end after spaces, where nothing is kerned: the same width.
  EXPECT_EQ(end, whole);
}

TEST_F(EditShapingTest, ASelectionAcrossDirectionsIsHighlightedOverItsClusters) {
  // "ab" and an Arabic word: selecting from b into the word's middle
  // takes b (at the left) and the word's first letters (at its right),
  // not the letters between.
  Edit->SetText("ab \u0645\u0631\u062D\u0628\u0627");
  Edit->SetSelStart(1);
  Edit->SetSelLength(6);  // b, the space, meem and reh
  cl::TBitmap32 picture;
  Form->PaintTo(picture);
  const int y = Edit->Top() + Edit->TextArea().Top + Edit->TextArea().Height() / 2;
  const auto highlighted = [&](int x) {
    return picture.Pixel(Edit->Left() + x, y) == cl::ColorToRGB(cl::clHighlight) ||
           picture.Pixel(Edit->Left() + x, y) == cl::ColorToRGB(cl::clHighlightText);
  };
  const int bMid = (Edit->OffsetToX(1) + Edit->OffsetToX(2)) / 2;
  const int lastLetter = (Edit->OffsetToX(Edit->Text().size()) + Edit->OffsetToX(11)) / 2;
  const int firstLetter = (Edit->OffsetToX(3) + Edit->OffsetToX(5)) / 2;
  EXPECT_TRUE(highlighted(bMid));
  EXPECT_TRUE(highlighted(firstLetter));
  EXPECT_FALSE(highlighted(lastLetter)) << "the word's last letter is not selected";
  EXPECT_FALSE(highlighted((Edit->OffsetToX(0) + Edit->OffsetToX(1)) / 2)) << "nor the a";
}

}  // namespace
