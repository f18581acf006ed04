// The choice controls driven as a user drives them on the headless
// backend: the check box's states, the clicks, Space and accelerators of
// check boxes and radio buttons, radio groups by parent, the tab order's
// groups and the arrow keys, the radio group's items and columns, their
// pixels at 96 and 192 dpi, and stored forms with all of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/TypInfo.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/GroupBox.h"
#include "controls/Panel.h"
#include "controls/RadioButton.h"
#include "controls/RadioGroup.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "graphics/Bitmap.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr std::uint32_t Shift = 1u << static_cast<int>(cl::TShiftFlag::Shift);
constexpr std::uint32_t Alt = 1u << static_cast<int>(cl::TShiftFlag::Alt);

std::uint32_t Rgb(cl::TColor c) {
  return cl::ColorToRGB(c) & 0xFFFFFF;
}

class ChoiceTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 520, 400);
  }

  template <class T>
  T* Add(cl::TWinControl* parent, int x, int y, const std::string& caption = "") {
    auto* c = new T(Form);
    c->SetParent(parent);
    c->SetLeft(x);
    c->SetTop(y);
    c->SetCaption(caption);
    return c;
  }
  // Counts the OnClick events of `c` in `count`.
  static void CountClicks(cl::TControl* c, int& count) {
    c->SetOnClick(cltest::On<cl::TNotifyEvent>([&count](cl::TObject*) { ++count; }));
  }

  void Handle() { cl::Application->ProcessMessages(); }
  // Mouse and keys at a point of `c` in its own client coordinates.
  cl::TPoint At(const cl::TControl* c, int x, int y) const {
    return {c->ClientOrigin().X + x, c->ClientOrigin().Y + y};
  }
  void Press(const cl::TControl* c, int x, int y) {
    Headless().PressMouse(Form->NativeWindow(), At(c, x, y).X, At(c, x, y).Y);
    Handle();
  }
  void Move(const cl::TControl* c, int x, int y) {
    Headless().MoveMouse(Form->NativeWindow(), At(c, x, y).X, At(c, x, y).Y);
    Handle();
  }
  void Release(const cl::TControl* c, int x, int y) {
    Headless().ReleaseMouse(Form->NativeWindow(), At(c, x, y).X, At(c, x, y).Y);
    Handle();
  }
  void Click(const cl::TControl* c, int x, int y) {
    Press(c, x, y);
    Release(c, x, y);
  }
  void KeyDown(int key, std::uint32_t shift = 0) {
    Headless().PressKey(Form->NativeWindow(), key, shift);
    Handle();
  }
  void KeyUp(int key, std::uint32_t shift = 0) {
    Headless().ReleaseKey(Form->NativeWindow(), key, shift);
    Handle();
  }
  void Key(int key, std::uint32_t shift = 0) {
    KeyDown(key, shift);
    KeyUp(key, shift);
  }

  cl::TForm* Form = nullptr;
};

TEST_F(ChoiceTest, TheCheckBoxStepsThroughItsStatesWithAndWithoutAllowGrayed) {
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "Check");
  int clicks = 0;
  CountClicks(box, clicks);
  Form->Show();
  struct TCase {
    bool AllowGrayed;
    cl::TCheckBoxState From, To;
  };
  const TCase cases[] = {
      {false, cl::cbUnchecked, cl::cbChecked}, {false, cl::cbChecked, cl::cbUnchecked},
      {false, cl::cbGrayed, cl::cbChecked},  // grayed by code, checked by the user
      {true, cl::cbUnchecked, cl::cbChecked},  {true, cl::cbChecked, cl::cbGrayed},
      {true, cl::cbGrayed, cl::cbUnchecked},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.AllowGrayed << " from " << c.From);
    box->SetAllowGrayed(c.AllowGrayed);
    box->SetState(c.From);
    clicks = 0;
    Click(box, 6, 8);
    EXPECT_EQ(box->State(), c.To);
    EXPECT_EQ(box->Checked(), c.To == cl::cbChecked);
    EXPECT_EQ(clicks, 1);
  }
  // Checked from code: a grayed box set false is unchecked.
  box->SetState(cl::cbGrayed);
  box->SetChecked(false);
  EXPECT_EQ(box->State(), cl::cbUnchecked);
}

// Both kinds act (a check box toggles, a radio button is checked) on a
// release over themselves, the caption included, after a press there; a
// press dragged off does not, and the mark shows pressed only while a
// release would act. Space acts on its release; the accelerator focuses
// and acts.
TEST_F(ChoiceTest, BothKindsActOnAReleaseInsideOnSpaceAndOnTheirAccelerator) {
  auto* other = Add<cl::TButton>(Form, 300, 10, "Other");
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "&Check");
  auto* radio = Add<cl::TRadioButton>(Form, 10, 40, "&Radio");
  auto* sibling = Add<cl::TRadioButton>(Form, 10, 60, "Sibling");
  sibling->SetChecked(true);
  Form->Show();
  struct TKind {
    cl::TButtonControl* Control;
    std::function<bool()> Acted;
    std::function<void()> Reset;
    int Accel;
  };
  const TKind kinds[] = {
      {box, [&] { return box->Checked(); }, [&] { box->SetChecked(false); }, 'C'},
      {radio, [&] { return radio->Checked(); }, [&] { sibling->SetChecked(true); }, 'R'},
  };
  int clicks = 0;
  for (const TKind& k : kinds) {
    cl::TButtonControl* c = k.Control;
    SCOPED_TRACE(c->ClassName());
    CountClicks(c, clicks);
    const int right = c->Width() - 3;  // over the caption's end
    struct TGesture {
      const char* Name;
      std::function<void()> Do;
      bool Acts;
    };
    const TGesture gestures[] = {
        {"click on the mark", [&] { Click(c, 6, 8); }, true},
        {"click on the caption", [&] { Click(c, right, 8); }, true},
        {"press inside, release outside",
         [&] {
           Press(c, 6, 8);
           EXPECT_TRUE(c->Pressed());
           Move(c, -20, 8);
           EXPECT_FALSE(c->Pressed());
           Release(c, -20, 8);
         },
         false},
        {"dragged off and back",
         [&] {
           Press(c, 6, 8);
           Move(c, 6, 100);
           Move(c, right, 8);
           EXPECT_TRUE(c->Pressed());
           Release(c, right, 8);
         },
         true},
        {"press outside, release inside",
         [&] {
           Press(c, -5, 8);
           Release(c, 6, 8);
         },
         false},
        {"space",
         [&] {
           c->SetFocus();
           KeyDown(cl::VK_SPACE);
           EXPECT_TRUE(c->Pressed());
           EXPECT_FALSE(k.Acted());
           KeyUp(cl::VK_SPACE);
         },
         true},
        {"space that the focus leaves",
         [&] {
           c->SetFocus();
           KeyDown(cl::VK_SPACE);
           other->SetFocus();
           EXPECT_FALSE(c->Pressed());
           KeyUp(cl::VK_SPACE);
         },
         false},
        {"accelerator",
         [&] {
           other->SetFocus();
           Key(k.Accel, Alt);
           EXPECT_EQ(Form->ActiveControl(), c);
         },
         true},
    };
    for (const TGesture& g : gestures) {
      SCOPED_TRACE(g.Name);
      k.Reset();
      clicks = 0;
      g.Do();
      EXPECT_EQ(k.Acted(), g.Acts);
      EXPECT_EQ(clicks, g.Acts ? 1 : 0);
      EXPECT_FALSE(c->Pressed());
    }
  }
  // OnKeyDown sees the key first, and may keep it from the control.
  box->SetChecked(false);
  box->SetFocus();
  int seen = 0;
  box->SetOnKeyDown(cltest::On<cl::TKeyEvent>([&](cl::TObject*, int& key, cl::TShiftState) {
    seen = key;
    key = 0;
  }));
  Key(cl::VK_SPACE);
  EXPECT_EQ(seen, cl::VK_SPACE);
  EXPECT_FALSE(box->Checked());
  box->SetOnKeyDown(nullptr);
  // A disabled one takes no click.
  box->SetEnabled(false);
  Click(box, 6, 8);
  EXPECT_FALSE(box->Checked());
}

// OnClick follows every change of state, from code too, and nothing else:
// not a write of the state a control has, not the radio buttons a check
// clears, not a click on a checked radio button, and nothing while a
// stored form is read.
TEST_F(ChoiceTest, OnClickFollowsChangesFromCodeButNotTheReadingOfAStoredForm) {
  cl::RegisterStandardClasses();
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "Box");
  auto* first = Add<cl::TRadioButton>(Form, 10, 40, "First");
  auto* second = Add<cl::TRadioButton>(Form, 10, 60, "Second");
  auto* group = Add<cl::TRadioGroup>(Form, 200, 10, "Group");
  group->Items()->SetText("a\nb\nc");
  int boxClicks = 0, firstClicks = 0, secondClicks = 0, groupClicks = 0;
  CountClicks(box, boxClicks);
  CountClicks(first, firstClicks);
  CountClicks(second, secondClicks);
  CountClicks(group, groupClicks);
  Form->Show();

  box->SetChecked(true);
  box->SetChecked(true);
  box->SetState(cl::cbGrayed);
  EXPECT_EQ(boxClicks, 2);
  box->Click();  // raises OnClick alone
  EXPECT_EQ(boxClicks, 3);
  EXPECT_EQ(box->State(), cl::cbGrayed);

  first->SetChecked(true);
  second->SetChecked(true);
  EXPECT_FALSE(first->Checked());
  EXPECT_EQ(firstClicks, 1);
  EXPECT_EQ(secondClicks, 1);
  Click(second, 6, 8);  // checked already: nothing changes
  EXPECT_EQ(secondClicks, 1);
  second->SetChecked(false);
  EXPECT_EQ(secondClicks, 1);

  group->SetItemIndex(1);
  group->SetItemIndex(1);
  EXPECT_EQ(groupClicks, 1);
  Click(group->Buttons(2), 6, 8);
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_EQ(groupClicks, 2);

  // Read as stored forms, into the same controls: no OnClick.
  boxClicks = firstClicks = groupClicks = 0;
  const auto read = [](cl::TComponent& c, const std::string& text) {
    const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(text);
    cl::ReadComponent(c, bytes.data(), bytes.size());
  };
  box->SetName("Box");
  first->SetName("First");
  group->SetName("Group");
  read(*box, "object Box: TCheckBox\n  State = cbChecked\nend\n");
  read(*first, "object First: TRadioButton\n  Checked = True\nend\n");
  read(*group, "object Group: TRadioGroup\n  ItemIndex = 0\nend\n");
  box->SetChecked(false);
  boxClicks = 0;
  read(*box, "object Box: TCheckBox\n  Checked = True\nend\n");  // read, not stored
  group->Loaded();  // as a form's second phase finishes its root
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(first->Checked());
  EXPECT_FALSE(second->Checked());
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_TRUE(group->Buttons(0)->Checked());
  EXPECT_EQ(boxClicks + firstClicks + groupClicks, 0);
}

TEST_F(ChoiceTest, RadioButtonsAreOneGroupPerParent) {
  auto* a1 = Add<cl::TRadioButton>(Form, 10, 10, "A1");
  auto* a2 = Add<cl::TRadioButton>(Form, 10, 30, "A2");
  auto* box = Add<cl::TGroupBox>(Form, 150, 10, "Box");
  auto* b1 = Add<cl::TRadioButton>(box, 10, 20, "B1");
  auto* b2 = Add<cl::TRadioButton>(box, 10, 40, "B2");
  auto* panel = Add<cl::TPanel>(Form, 10, 200);
  auto* c1 = Add<cl::TRadioButton>(panel, 5, 5, "C1");
  auto* c2 = Add<cl::TRadioButton>(panel, 5, 20, "C2");
  auto* check = Add<cl::TCheckBox>(Form, 10, 50, "Check");  // in no group
  Form->Show();
  const std::vector<cl::TRadioButton*> all{a1, a2, b1, b2, c1, c2};
  const auto checked = [&] {
    std::string s;
    for (cl::TRadioButton* r : all)
      s += r->Checked() ? '1' : '0';
    return s;
  };
  check->SetChecked(true);
  a1->SetChecked(true);
  b2->SetChecked(true);
  c1->SetChecked(true);
  EXPECT_EQ(checked(), "100110");
  Click(b1, 6, 8);
  Click(c2, 6, 8);
  EXPECT_EQ(checked(), "101001");
  a2->SetChecked(true);
  EXPECT_EQ(checked(), "011001");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(a1->Group(), (std::vector<cl::TRadioButton*>{a1, a2}));
}

// Tab enters a group of radio buttons at its checked one, or at its first
// (Shift+Tab: its last) when none is checked, and the next Tab leaves the
// group; the arrow keys move in the group, check what they reach, pass a
// disabled button and wrap round at the ends.
TEST_F(ChoiceTest, TabEntersAGroupOnceAndTheArrowKeysMoveWithinIt) {
  auto* before = Add<cl::TButton>(Form, 10, 10, "Before");
  auto* r1 = Add<cl::TRadioButton>(Form, 10, 40, "R1");
  auto* r2 = Add<cl::TRadioButton>(Form, 10, 60, "R2");
  auto* r3 = Add<cl::TRadioButton>(Form, 10, 80, "R3");
  auto* after = Add<cl::TButton>(Form, 10, 110, "After");
  auto* box = Add<cl::TGroupBox>(Form, 200, 10, "Box");
  auto* inner1 = Add<cl::TRadioButton>(box, 10, 20, "I1");
  auto* inner2 = Add<cl::TRadioButton>(box, 10, 40, "I2");
  Form->Show();
  EXPECT_EQ(Form->ActiveControl(), before);

  struct TTab {
    cl::TRadioButton* Checked;  // null: none
    cl::TWinControl* From;
    bool Back;
    cl::TWinControl* To;
  };
  const TTab tabs[] = {
      {nullptr, before, false, r1},     {nullptr, after, true, r3},
      {r2, before, false, r2},          {r2, after, true, r2},
      {nullptr, r1, false, after},      {r3, r3, true, before},
      {r2, r2, false, after},           {nullptr, after, false, inner1},
      {nullptr, inner1, false, before},  // round past the end of the form
  };
  for (const TTab& t : tabs) {
    SCOPED_TRACE(testing::Message() << t.From->Caption() << (t.Back ? " back" : " on"));
    for (cl::TRadioButton* r : {r1, r2, r3})
      r->SetChecked(r == t.Checked);
    t.From->SetFocus();
    Key(cl::VK_TAB, t.Back ? Shift : 0);
    EXPECT_EQ(Form->ActiveControl(), t.To) << Form->ActiveControl()->Caption();
  }

  r1->SetFocus();
  r1->SetChecked(true);
  struct TArrow {
    int Key;
    cl::TRadioButton* To;
  };
  for (const TArrow& a :
       {TArrow{cl::VK_DOWN, r2}, TArrow{cl::VK_RIGHT, r3}, TArrow{cl::VK_DOWN, r1},
        TArrow{cl::VK_UP, r3}, TArrow{cl::VK_LEFT, r2}, TArrow{cl::VK_UP, r1}}) {
    Key(a.Key);
    EXPECT_EQ(Form->ActiveControl(), a.To) << a.To->Caption();
    EXPECT_TRUE(a.To->Checked()) << a.To->Caption();
    for (cl::TRadioButton* r : {r1, r2, r3})
      EXPECT_EQ(r->Checked(), r == a.To);
  }
  r2->SetEnabled(false);
  Key(cl::VK_DOWN);
  EXPECT_EQ(Form->ActiveControl(), r3);
  Key(cl::VK_UP);
  EXPECT_EQ(Form->ActiveControl(), r1);
  // The group box's own buttons are a group of their own.
  inner1->SetFocus();
  Key(cl::VK_UP);
  EXPECT_EQ(Form->ActiveControl(), inner2);
  EXPECT_TRUE(r1->Checked());
}

// A group box takes no focus, by Tab or by a press, and its accelerator
// focuses its first focusable child (the checked radio button of a group).
TEST_F(ChoiceTest, AGroupBoxTakesNoFocusAndItsAcceleratorFocusesItsFirstChild) {
  auto* outside = Add<cl::TButton>(Form, 10, 10, "Outside");
  auto* box = Add<cl::TGroupBox>(Form, 100, 10, "&Options");
  auto* disabled = Add<cl::TCheckBox>(box, 10, 20, "Disabled");
  disabled->SetEnabled(false);
  auto* check = Add<cl::TCheckBox>(box, 10, 40, "Check");
  Form->Show();
  Click(box, 150, 90);
  EXPECT_EQ(Form->ActiveControl(), outside);
  Key(cl::VK_TAB);
  EXPECT_EQ(Form->ActiveControl(), check);
  outside->SetFocus();
  Key('O', Alt);
  EXPECT_EQ(Form->ActiveControl(), check);
  EXPECT_FALSE(check->Checked());  // focused, not toggled

  auto* r1 = Add<cl::TRadioButton>(box, 10, 60, "R1");
  r1->SetTabOrder(0);
  auto* r2 = Add<cl::TRadioButton>(box, 10, 80, "R2");
  r2->SetChecked(true);
  outside->SetFocus();
  Key('O', Alt);
  EXPECT_EQ(Form->ActiveControl(), r2);
}

// The buttons come from Items, are checked by ItemIndex and fill the room
// inside the frame in Columns: at 96 dpi the frame leaves 4 pixels at the
// sides and the bottom and the caption's 13-pixel line and 2 more at the
// top, and column c of n starts c * width / n in, row r of m r * height / m
// down.
TEST_F(ChoiceTest, TheRadioGroupsButtonsFollowItemsItemIndexAndColumnsAndResizes) {
  auto* group = Add<cl::TRadioGroup>(Form, 10, 10, "Group");
  group->SetBounds(10, 10, 185, 105);
  group->Items()->SetText("a\nb\nc\nd\ne");
  group->SetColumns(2);
  Form->Show();
  ASSERT_EQ(group->ButtonCount(), 5);
  EXPECT_EQ(group->Buttons(4)->Caption(), "e");
  EXPECT_EQ(group->ItemIndex(), -1);
  const auto bounds = [&](int i) { return group->Buttons(i)->BoundsRect(); };
  // 177 by 86 inside; three rows of two columns.
  EXPECT_EQ(bounds(0), (cl::TRect{4, 15, 92, 43}));
  EXPECT_EQ(bounds(2), (cl::TRect{4, 72, 92, 101}));
  EXPECT_EQ(bounds(3), (cl::TRect{92, 15, 181, 43}));
  EXPECT_EQ(bounds(4), (cl::TRect{92, 43, 181, 72}));
  group->SetWidth(300);
  group->SetHeight(200);
  EXPECT_EQ(bounds(3), (cl::TRect{150, 15, 296, 75}));
  group->SetColumns(3);  // two rows
  EXPECT_EQ(bounds(2), (cl::TRect{4 + 292 / 3, 15, 4 + 2 * 292 / 3, 15 + 181 / 2}));
  EXPECT_EQ(bounds(4), (cl::TRect{4 + 2 * 292 / 3, 15, 296, 15 + 181 / 2}));
  group->SetColumns(9);  // no more columns than buttons
  EXPECT_EQ(bounds(4).Right, 296);
  EXPECT_THROW(group->SetColumns(0), cl::EPropertyError);

  group->SetItemIndex(3);
  EXPECT_TRUE(group->Buttons(3)->Checked());
  Click(group->Buttons(1), 6, 8);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_FALSE(group->Buttons(3)->Checked());
  EXPECT_THROW(group->SetItemIndex(5), cl::EPropertyError);
  EXPECT_THROW(group->SetItemIndex(-2), cl::EPropertyError);
  group->Items()->Delete(4);
  EXPECT_EQ(group->ItemIndex(), 1);
  group->Items()->SetText("x");
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->Buttons(0)->Checked());
  group->SetItemIndex(0);
  group->SetItemIndex(-1);
  EXPECT_FALSE(group->Buttons(0)->Checked());

  // Aligned in a panel that is resized: the buttons follow the new size.
  auto* panel = Add<cl::TPanel>(Form, 10, 220);
  panel->SetBevelOuter(cl::bvNone);
  panel->SetBounds(10, 220, 200, 100);
  auto* inPanel = Add<cl::TRadioGroup>(panel, 0, 0, "");
  inPanel->Items()->SetText("one\ntwo\nthree\nfour");
  inPanel->SetColumns(2);
  inPanel->SetAlign(cl::alClient);
  panel->SetBounds(10, 220, 400, 160);
  EXPECT_EQ(inPanel->BoundsRect(), (cl::TRect{0, 0, 400, 160}));
  EXPECT_EQ(inPanel->Buttons(2)->BoundsRect(), (cl::TRect{200, 15, 396, 15 + 141 / 2}));
  EXPECT_EQ(inPanel->Buttons(3)->BoundsRect(), (cl::TRect{200, 15 + 141 / 2, 396, 156}));
}

}  // namespace

namespace {

// The looks, from the form's picture at 96 and 192 dpi (twice every
// length; lines EdgeWidth deep).
class ChoiceLookTest : public ChoiceTest {
 protected:
  // Shows the form at `dpi`, with `c` scaled to it, and paints it.
  cl::TBitmap32 Paint(int dpi) {
    if (Form->PixelsPerInch() != dpi) {
      Form->SetPixelsPerInch(dpi);
      Form->ScaleBy(dpi, 96);
    }
    if (!Form->Visible())
      Form->Show();
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    return picture;
  }
  static std::uint32_t Pixel(const cl::TBitmap32& p, const cl::TControl* c, int x, int y) {
    return p.Pixel(c->ClientOrigin().X + x, c->ClientOrigin().Y + y) & 0xFFFFFF;
  }
};

// The marks scale with the form's density as edges do (halves up), their
// lines EdgeWidth deep; the radio button's stays even.
TEST_F(ChoiceLookTest, TheMarksScaleWithTheDensity) {
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "Check");
  auto* radio = Add<cl::TRadioButton>(Form, 10, 40, "Radio");
  struct TCase {
    int Dpi, Box, Radio, Edge;
  };
  for (const TCase& c : {TCase{96, 13, 12, 1}, TCase{144, 20, 18, 2}, TCase{192, 26, 24, 2}}) {
    Form->SetPixelsPerInch(c.Dpi);
    EXPECT_EQ(box->MarkRect().Width(), c.Box) << c.Dpi;
    EXPECT_EQ(box->MarkRect().Height(), c.Box) << c.Dpi;
    EXPECT_EQ(radio->MarkRect().Width(), c.Radio) << c.Dpi;
    EXPECT_EQ(box->EdgeWidth(), c.Edge) << c.Dpi;
  }
}

// With WordWrap the caption breaks into lines that fit beside the mark
// (six pixels a character, 13 a line), centred as a block in the height,
// each line drawn in its own row.
TEST_F(ChoiceLookTest, AWrappedCaptionBreaksIntoLinesBesideTheMark) {
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "one two three");
  box->SetBounds(10, 10, 60, 45);
  // 60 less the mark, its gap and the focus band: 41 pixels, in which
  // "one two" (42) does not fit.
  EXPECT_EQ(box->CaptionArea(), (cl::TRect{18, 1, 59, 44}));
  EXPECT_EQ(box->CaptionExtent(), (cl::TSize{78, 13}));  // one line, wider than its room
  box->SetWordWrap(true);
  EXPECT_EQ(box->CaptionExtent(), (cl::TSize{30, 39}));
  const cl::TBitmap32 picture = Paint(96);
  const int top = 1 + (43 - 39) / 2;
  for (int line = 0; line < 3; ++line) {
    int ink = 0;
    for (int y = top + 13 * line; y < top + 13 * (line + 1); ++y)
      for (int x = 18; x < 59; ++x)
        ink += Pixel(picture, box, x, y) != Rgb(cl::clBtnFace);
    EXPECT_GT(ink, 10) << "line " << line;
  }
}

// The check mark in the 9 by 9 pixels inside the box's rings at 96 dpi.
const char* const CheckMark[9] = {
    ".........", ".......#.", "......##.", ".#...###.", ".##.###..",
    ".#####...", "..###....", "...#.....", ".........",
};

// A sunken box, 13 pixels (26 at 192 dpi) at the left, centred in the
// height: a shadow ring and a dark one at the top and left, a highlight and
// a light one at the bottom and right, white inside with the check mark
// (each of its pixels 2 by 2 at 192 dpi); grayed, the mark in the shadow
// colour on the face colour; focused, the focus rectangle round the
// caption; disabled, the caption engraved.
TEST_F(ChoiceLookTest, TheCheckBoxAtNinetySixAndAHundredNinetyTwoDpi) {
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "Check");
  auto* other = Add<cl::TButton>(Form, 300, 10, "Other");
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    box->SetState(cl::cbChecked);
    cl::TBitmap32 picture = Paint(dpi);
    other->SetFocus();
    picture = Paint(dpi);
    const int s = dpi / 96, e = box->EdgeWidth();
    ASSERT_EQ(e, s);
    const cl::TRect mark = box->MarkRect();
    EXPECT_EQ(mark, (cl::TRect{0, 2 * s, 13 * s, 15 * s}));
    const auto at = [&](int x, int y) { return Pixel(picture, box, x, y); };
    for (int i = 0; i < e; ++i) {
      EXPECT_EQ(at(6 * s, mark.Top + i), Rgb(cl::clBtnShadow)) << "outer top " << i;
      EXPECT_EQ(at(i, mark.Top + 6 * s), Rgb(cl::clBtnShadow)) << "outer left " << i;
      EXPECT_EQ(at(6 * s, mark.Top + e + i), Rgb(cl::cl3DDkShadow)) << "inner top " << i;
      EXPECT_EQ(at(6 * s, mark.Bottom - 1 - i), Rgb(cl::clBtnHighlight)) << "outer bottom";
      EXPECT_EQ(at(mark.Right - 1 - i, mark.Top + 6 * s), Rgb(cl::clBtnHighlight));
      EXPECT_EQ(at(mark.Right - 1 - e - i, mark.Top + 6 * s), Rgb(cl::cl3DLight));
    }
    EXPECT_EQ(at(mark.Right, mark.Top + 6 * s), Rgb(cl::clBtnFace)) << "right of the box";
    const auto checkInside = [&](cl::TColor ink, cl::TColor ground) {
      int wrong = 0;
      for (int y = 0; y < 9 * s; ++y)
        for (int x = 0; x < 9 * s; ++x) {
          const bool inked = CheckMark[y / s][x / s] == '#';
          wrong += at(2 * e + x, mark.Top + 2 * e + y) != Rgb(inked ? ink : ground);
        }
      return wrong;
    };
    EXPECT_EQ(checkInside(cl::clWindowText, cl::clWindow), 0);
    box->SetState(cl::cbUnchecked);
    picture = Paint(dpi);
    EXPECT_EQ(checkInside(cl::clWindow, cl::clWindow), 0);
    box->SetState(cl::cbGrayed);
    picture = Paint(dpi);
    EXPECT_EQ(checkInside(cl::clBtnShadow, cl::clBtnFace), 0);

    // The focus rectangle: every other pixel of a band e deep round the
    // caption's text (the face colour inverted there), nothing unfocused.
    const cl::TRect area = box->CaptionArea();
    const cl::TSize text = box->CaptionExtent();
    EXPECT_EQ(text, cl::Backend().TextExtent(box->EffectiveFont().Desc(), "Check"));
    const int top = area.Top + (area.Height() - text.cy) / 2;
    const std::uint32_t face = Rgb(cl::clBtnFace);
    EXPECT_EQ(at(area.Left - e, top - e), face) << "unfocused";
    box->SetFocus();
    picture = Paint(dpi);
    EXPECT_EQ(at(area.Left - e, top - e), ~face & 0xFFFFFF) << "focused";
    EXPECT_EQ(at(area.Left - e - 1, top - e), face) << "left of the focus rectangle";

    // Disabled: the caption engraved, lighter than the face where the
    // highlight shows and darker where the shadow covers it, and nowhere
    // as dark as the text of an enabled caption (the glyphs' edges blend,
    // so their shades are compared by their green channel).
    const auto shades = [&](int& light, int& dark, int& black) {
      light = dark = black = 0;
      for (int y = top; y < top + text.cy; ++y)
        for (int x = area.Left; x < area.Left + text.cx + 1; ++x) {
          const std::uint32_t g = (at(x, y) >> 8) & 0xFF, faceG = (face >> 8) & 0xFF;
          light += g > faceG;
          dark += g < faceG;
          black += g < ((Rgb(cl::clBtnShadow) >> 8) & 0xFF);
        }
    };
    int light = 0, dark = 0, black = 0;
    other->SetFocus();
    picture = Paint(dpi);
    shades(light, dark, black);
    EXPECT_EQ(light, 0) << "enabled";
    EXPECT_GT(black, 0) << "enabled";
    box->SetEnabled(false);
    picture = Paint(dpi);
    shades(light, dark, black);
    EXPECT_GT(light, 0) << "disabled";
    EXPECT_GT(dark, 0) << "disabled";
    EXPECT_EQ(black, 0) << "disabled";
    box->SetEnabled(true);
  }
}

// A round well 12 pixels across (24 at 192 dpi): its top edge in the
// shadow and then the dark colour, its bottom edge in the highlight and
// then the light colour, white inside with a dot 4 pixels across (8)
// when checked; the corners of its square are the face colour. With
// taLeftJustify the mark is at the right.
TEST_F(ChoiceLookTest, TheRadioButtonAtNinetySixAndAHundredNinetyTwoDpi) {
  auto* radio = Add<cl::TRadioButton>(Form, 10, 10, "Radio");
  auto* right = Add<cl::TRadioButton>(Form, 10, 40, "Right");
  right->SetAlignment(cl::taLeftJustify);
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    radio->SetChecked(true);
    cl::TBitmap32 picture = Paint(dpi);
    const int s = dpi / 96;
    const cl::TRect mark = radio->MarkRect();
    EXPECT_EQ(mark, (cl::TRect{0, (17 * s - 12 * s) / 2, 12 * s, (17 * s - 12 * s) / 2 + 12 * s}));
    EXPECT_EQ(right->MarkRect().Right, right->Width());
    const auto column = [&](int x) {
      std::vector<std::uint32_t> out;
      for (int y = 0; y < 12 * s; ++y)
        out.push_back(Pixel(picture, radio, x, mark.Top + y));
      return out;
    };
    // The colours of a column at 96 dpi, each pixel s times over.
    const auto scaled = [&](std::initializer_list<cl::TColor> at96) {
      std::vector<std::uint32_t> out;
      for (cl::TColor c : at96)
        out.insert(out.end(), static_cast<std::size_t>(s), Rgb(c));
      return out;
    };
    using namespace cl;
    // The column left of the centre, through the dot.
    EXPECT_EQ(column(6 * s - 1),
              scaled({clBtnShadow, cl3DDkShadow, clWindow, clWindow, clWindowText, clWindowText,
                      clWindowText, clWindowText, clWindow, clWindow, cl3DLight, clBtnHighlight}));
    EXPECT_EQ(Pixel(picture, radio, 0, mark.Top), Rgb(cl::clBtnFace)) << "corner";
    EXPECT_EQ(Pixel(picture, radio, 4 * s, mark.Top + 6 * s), Rgb(cl::clWindowText));
    EXPECT_EQ(Pixel(picture, radio, 4 * s - 1, mark.Top + 6 * s), Rgb(cl::clWindow));
    radio->SetChecked(false);
    picture = Paint(dpi);
    EXPECT_EQ(column(6 * s - 1),
              scaled({clBtnShadow, cl3DDkShadow, clWindow, clWindow, clWindow, clWindow, clWindow,
                      clWindow, clWindow, clWindow, cl3DLight, clBtnHighlight}));
    radio->SetChecked(true);
    // Pressed: the face colour in the well.
    Press(radio, 3 * s, 8 * s);
    picture = Paint(dpi);
    EXPECT_EQ(column(6 * s - 1), scaled({clBtnShadow, cl3DDkShadow, clBtnFace, clBtnFace,
                                         clWindowText, clWindowText, clWindowText, clWindowText,
                                         clBtnFace, clBtnFace, cl3DLight, clBtnHighlight}));
    Move(radio, -10, 0);
    Release(radio, -10, 0);
  }
}

// An etched frame (shadow, then highlight one EdgeWidth right and down)
// whose top runs through the middle of the caption's line, open under the
// caption and the room of 2 pixels (4) either side of it.
TEST_F(ChoiceLookTest, TheGroupBoxAtNinetySixAndAHundredNinetyTwoDpi) {
  auto* box = Add<cl::TGroupBox>(Form, 10, 10, "&Group");
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    cl::TBitmap32 picture = Paint(dpi);
    const int s = dpi / 96, e = box->EdgeWidth();
    const int w = box->Width(), h = box->Height();
    EXPECT_EQ(w, 185 * s);
    const cl::TRect caption = box->CaptionRect();
    EXPECT_EQ(caption.Left, 8 * s);
    EXPECT_EQ(caption.Width(), cl::Backend().TextExtent(box->EffectiveFont().Desc(), "Group").cx);
    const int y0 = box->FrameRect().Top;
    EXPECT_EQ(y0, caption.Height() / 2);
    const auto at = [&](int x, int y) { return Pixel(picture, box, x, y); };
    const std::uint32_t shadow = Rgb(cl::clBtnShadow), light = Rgb(cl::clBtnHighlight),
                        face = Rgb(cl::clBtnFace);
    for (int i = 0; i < e; ++i) {
      // The top edge left of the gap and right of it.
      EXPECT_EQ(at(caption.Left - 2 * s - 1, y0 + i), shadow) << i;
      EXPECT_EQ(at(caption.Right + 2 * s, y0 + i), shadow) << i;
      EXPECT_EQ(at(caption.Right + 2 * s, y0 + e + i), light) << i;
      // The gap's room either side of the caption.
      for (int x :
           {caption.Left - 2 * s, caption.Left - 1, caption.Right, caption.Right + 2 * s - 1})
        EXPECT_EQ(at(x, y0 + i), face) << x;
      // Left, right and bottom edges.
      EXPECT_EQ(at(i, h / 2), shadow);
      EXPECT_EQ(at(e + i, h / 2), light);
      EXPECT_EQ(at(w - 2 * e + i, h / 2), shadow);
      EXPECT_EQ(at(w - e + i, h / 2), light);
      EXPECT_EQ(at(w / 2, h - 2 * e + i), shadow);
      EXPECT_EQ(at(w / 2, h - e + i), light);
    }
    EXPECT_EQ(at(2 * e, h / 2), face) << "inside the frame";
    EXPECT_EQ(at(w / 2, y0 - 1), face) << "above the frame";
  }
  // A child that runs past the box is cut at its edge.
  auto* wide = Add<cl::TPanel>(box, 370 - 20, 100, "");
  wide->SetBevelOuter(cl::bvNone);
  wide->SetColor(cl::clWhite);
  const cl::TBitmap32 picture = Paint(192);
  EXPECT_EQ(Pixel(picture, wide, 15, 30), 0xFFFFFFu) << "inside the box";
  EXPECT_EQ(Pixel(picture, wide, 25, 30), Rgb(cl::clBtnFace)) << "past its right edge";
  cl::Free(wide);
  // An aligned child goes inside the frame and below the caption's line:
  // at 192 dpi two lines of 2 pixels and 4 more, and a 24-pixel line and
  // 4 more.
  auto* panel = Add<cl::TPanel>(box, 0, 0);
  panel->SetAlign(cl::alClient);
  EXPECT_EQ(panel->BoundsRect(), (cl::TRect{8, 28, 370 - 8, 210 - 8}));
}

}  // namespace

namespace {

class ChoiceStreamTest : public ChoiceTest {};

// A form with every new control, its properties off their defaults,
// written as a binary stream and as text and read back from each: the same
// properties, the same stream written again, and the radio group's buttons
// made from its Items rather than stored.
TEST_F(ChoiceStreamTest, EveryNewControlRoundTripsThroughBothStoredForms) {
  cl::RegisterStandardClasses();
  Form->SetName("Form1");
  auto* box = Add<cl::TCheckBox>(Form, 10, 10, "&Wrap me");
  box->SetName("CheckBox1");
  box->SetAllowGrayed(true);
  box->SetState(cl::cbGrayed);
  box->SetAlignment(cl::taLeftJustify);
  box->SetWordWrap(true);
  box->SetHint("Hint");
  box->SetTabOrder(3);
  box->SetTabStop(false);
  auto* groupBox = Add<cl::TGroupBox>(Form, 10, 40, "&Choice");
  groupBox->SetName("GroupBox1");
  auto* r1 = Add<cl::TRadioButton>(groupBox, 8, 20, "One");
  r1->SetName("RadioButton1");
  auto* r2 = Add<cl::TRadioButton>(groupBox, 8, 40, "Two");
  r2->SetName("RadioButton2");
  r2->SetChecked(true);
  r2->Font()->SetHeight(-14);
  auto* group = Add<cl::TRadioGroup>(Form, 200, 10, "Size");
  group->SetName("RadioGroup1");
  group->Items()->SetText("Small\nMedium\nLarge 'quoted'");
  group->SetColumns(2);
  group->SetItemIndex(2);

  const std::vector<std::uint8_t> binary = cl::WriteComponent(*Form);
  const std::string text = cl::ObjectBinaryToText(binary.data(), binary.size());
  for (const char* part :
       {"object CheckBox1: TCheckBox", "AllowGrayed = True", "State = cbGrayed",
        "Alignment = taLeftJustify", "WordWrap = True", "object RadioButton2: TRadioButton",
        "Checked = True", "Items.Strings = (", "'Large ''quoted'''", "ItemIndex = 2", "Columns = 2",
        "object GroupBox1: TGroupBox"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
  // Only the radio buttons placed by hand are stored; Checked of a check
  // box is its State.
  std::size_t radios = 0;
  for (std::size_t at = text.find(": TRadioButton"); at != std::string::npos;
       at = text.find(": TRadioButton", at + 1))
    ++radios;
  EXPECT_EQ(radios, 2u) << text;
  EXPECT_EQ(text.find("Checked = True", text.find("object CheckBox1")),
            text.find("Checked = True", text.find("object RadioButton2")));
  EXPECT_EQ(cl::ObjectTextToBinary(text), binary);

  for (const std::vector<std::uint8_t>& stored : {binary, cl::ObjectTextToBinary(text)}) {
    auto* copy = new cl::TForm(nullptr);
    copy->SetLoading(true);
    cl::ReadComponent(*copy, stored.data(), stored.size());
    copy->SetLoading(false);
    copy->Loaded();
    EXPECT_EQ(cl::WriteComponent(*copy), binary);
    auto* box2 = dynamic_cast<cl::TCheckBox*>(copy->FindComponent("CheckBox1"));
    auto* r2b = dynamic_cast<cl::TRadioButton*>(copy->FindComponent("RadioButton2"));
    auto* group2 = dynamic_cast<cl::TRadioGroup*>(copy->FindComponent("RadioGroup1"));
    auto* groupBox2 = dynamic_cast<cl::TGroupBox*>(copy->FindComponent("GroupBox1"));
    ASSERT_TRUE(box2 && r2b && group2 && groupBox2);
    EXPECT_EQ(box2->State(), cl::cbGrayed);
    EXPECT_TRUE(box2->AllowGrayed());
    EXPECT_EQ(box2->Alignment(), cl::taLeftJustify);
    EXPECT_TRUE(box2->WordWrap());
    EXPECT_EQ(box2->Caption(), "&Wrap me");
    EXPECT_EQ(box2->Hint(), "Hint");
    EXPECT_FALSE(box2->TabStop());
    EXPECT_EQ(box2->TabOrder(), 3);
    EXPECT_EQ(r2b->Parent(), groupBox2);
    EXPECT_TRUE(r2b->Checked());
    EXPECT_EQ(r2b->Font()->Height(), -14);
    EXPECT_EQ(groupBox2->Caption(), "&Choice");
    EXPECT_EQ(group2->Items()->Text(), "Small\nMedium\nLarge 'quoted'\n");
    EXPECT_EQ(group2->Columns(), 2);
    EXPECT_EQ(group2->ItemIndex(), 2);
    ASSERT_EQ(group2->ButtonCount(), 3);
    EXPECT_TRUE(group2->Buttons(2)->Checked());
    EXPECT_EQ(group2->Buttons(1)->Caption(), "Medium");
    cl::Free(copy);
  }

  // The defaults are not stored.
  auto* plain = new cl::TForm(cl::Application);
  plain->SetName("Plain");
  for (cl::TControl* c :
       std::vector<cl::TControl*>{new cl::TCheckBox(plain), new cl::TRadioButton(plain),
                                  new cl::TGroupBox(plain), new cl::TRadioGroup(plain)}) {
    c->SetParent(plain);
    c->SetName(c->ClassName().substr(1) + "1");
  }
  const std::vector<std::uint8_t> plainBinary = cl::WriteComponent(*plain);
  const std::string plainText = cl::ObjectBinaryToText(plainBinary.data(), plainBinary.size());
  for (const char* name : {"TabStop", "State", "Checked", "Alignment", "WordWrap", "Items",
                           "ItemIndex", "Columns", "AllowGrayed"})
    EXPECT_EQ(plainText.find(name), std::string::npos) << name << " in\n" << plainText;
  cl::Free(plain);
}

}  // namespace
