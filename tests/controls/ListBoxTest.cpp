// The list box on the headless backend: every selection mode driven by keys
// and clicks as a table, the type-ahead on the virtual clock, the view
// following the focus on whole items, IntegralHeight, owner draw of the rows
// in view only, the look at 96 and 192 dpi, the items' changes, and stored
// forms (a round trip, and one of a million items).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "controls/Edit.h"
#include "controls/ListBox.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "graphics/Bitmap.h"
#include "support/HeadlessFixture.h"

namespace {

// `a` and then `b`, joined in steps: g++ 12 at -O3 warns falsely about a
// literal joined to a temporary string with +.
std::string Join(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined += b;
  return joined;
}

constexpr std::uint32_t ShiftKey = 1u << static_cast<int>(cl::TShiftFlag::Shift);
constexpr std::uint32_t CtrlKey = 1u << static_cast<int>(cl::TShiftFlag::Ctrl);

// A list box of 20 items 16 pixels high whose view shows 10 of them, on a
// form with an edit to take the focus away.
class ListBoxTest : public cltest::HeadlessTest {
 protected:
  static constexpr int Row = 16;

  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 400, 300);
    List = new cl::TListBox(Form);
    List->SetParent(Form);
    List->SetItemHeight(Row);
    List->SetBounds(10, 10, 150, 10 * Row + 4);  // border 2 + 2
    Other = new cl::TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(200, 10, 100, 21);
    Fill(20);
    List->SetOnClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++Clicks; }));
    List->SetOnDblClick(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++DblClicks; }));
    Form->Show();
    List->SetFocus();
  }
  void Fill(int n) {
    List->Items()->BeginUpdate();
    List->Items()->Clear();
    for (int i = 0; i < n; ++i)
      List->Items()->Add(Join("Item ", std::to_string(100 + i).substr(1)));
    List->Items()->EndUpdate();
  }
  void Post(cl::TBackendEventKind kind, int x, int y, std::uint32_t shift = 0, int clicks = 1) {
    cl::TBackendEvent e;
    e.Kind = kind;
    e.Window = Form->NativeWindow();
    e.X = List->Left() + x;
    e.Y = List->Top() + y;
    e.Shift = shift;
    e.Clicks = clicks;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  // A click in the middle of item `index`, which must be in view.
  void ClickItem(int index, std::uint32_t shift = 0) {
    const cl::TRect r = List->ItemRect(index);
    ASSERT_TRUE(r.Top >= List->ViewRect().Top && r.Bottom <= List->ViewRect().Bottom) << index;
    const int y = (r.Top + r.Bottom) / 2;
    Post(cl::TBackendEventKind::MouseDown, 20, y, shift);
    Post(cl::TBackendEventKind::MouseUp, 20, y, shift);
  }
  void Key(int key, std::uint32_t shift = 0) {
    Headless().PressKey(Form->NativeWindow(), key, shift);
    Headless().ReleaseKey(Form->NativeWindow(), key, shift);
    cl::Application->ProcessMessages();
  }
  void Wait(int ms) {
    Headless().AdvanceTime(static_cast<std::uint64_t>(ms));
    cl::Application->ProcessMessages();
  }
  // The selected items as their indexes, "3,4,5".
  std::string SelectedList() const {
    std::string s;
    for (int i = 0; i < List->Items()->Count(); ++i)
      if (List->Selected(i)) {
        if (!s.empty())
          s += ',';
        s += std::to_string(i);
      }
    return s;
  }

  cl::TForm* Form = nullptr;
  cl::TListBox* List = nullptr;
  cl::TEdit* Other = nullptr;
  int Clicks = 0;
  int DblClicks = 0;
};

// Each mode as a table of steps: a key or a click on a row (of the view),
// with its shift state, and then ItemIndex, the focused item and the
// selected items.
TEST_F(ListBoxTest, KeysAndClicksInEverySelectionMode) {
  enum TMode { Single, Multiple, Extended };
  struct TStep {
    int Key;  // 0: a click on Row
    int Item;
    std::uint32_t Shift;
    int ItemIndex, Focus;
    const char* Selected;
  };
  struct TCase {
    const char* Name;
    TMode Mode;
    std::vector<TStep> Steps;
  };
  const std::vector<TCase> cases = {
      {"single: keys move focus and selection together",
       Single,
       {{cl::VK_DOWN, 0, 0, 0, 0, "0"},
        {cl::VK_DOWN, 0, 0, 1, 1, "1"},
        {cl::VK_UP, 0, 0, 0, 0, "0"},
        {cl::VK_UP, 0, 0, 0, 0, "0"},
        {cl::VK_END, 0, 0, 19, 19, "19"},
        {cl::VK_DOWN, 0, 0, 19, 19, "19"},
        {cl::VK_HOME, 0, 0, 0, 0, "0"},
        {cl::VK_NEXT, 0, 0, 9, 9, "9"},
        {cl::VK_NEXT, 0, 0, 18, 18, "18"},
        {cl::VK_PRIOR, 0, 0, 9, 9, "9"},
        // Shift, Ctrl and Space change nothing of that.
        {cl::VK_DOWN, 0, ShiftKey, 10, 10, "10"},
        {cl::VK_DOWN, 0, CtrlKey, 11, 11, "11"},
        {cl::VK_SPACE, 0, 0, 11, 11, "11"}}},
      {"single: a click selects, also with Ctrl and Shift",
       Single,
       {{0, 3, 0, 3, 3, "3"}, {0, 5, CtrlKey, 5, 5, "5"}, {0, 1, ShiftKey, 1, 1, "1"}}},
      {"multiple: keys move the focus alone, Space and clicks toggle",
       Multiple,
       {{cl::VK_DOWN, 0, 0, 0, 0, ""},
        {cl::VK_DOWN, 0, 0, 1, 1, ""},
        {cl::VK_SPACE, 0, 0, 1, 1, "1"},
        {cl::VK_END, 0, 0, 19, 19, "1"},
        {cl::VK_SPACE, 0, 0, 19, 19, "1,19"},
        {cl::VK_HOME, 0, 0, 0, 0, "1,19"},
        {0, 4, 0, 4, 4, "1,4,19"},
        {0, 1, 0, 1, 1, "4,19"},
        {cl::VK_SPACE, 0, 0, 1, 1, "1,4,19"},
        {'A', 0, CtrlKey, 1, 1, "all"}}},
      {"extended: keys select alone, Shift ranges from the anchor, Ctrl moves the focus",
       Extended,
       {{cl::VK_DOWN, 0, 0, 0, 0, "0"},
        {cl::VK_DOWN, 0, 0, 1, 1, "1"},
        {cl::VK_DOWN, 0, ShiftKey, 2, 2, "1,2"},
        {cl::VK_DOWN, 0, ShiftKey, 3, 3, "1,2,3"},
        {cl::VK_UP, 0, ShiftKey, 2, 2, "1,2"},
        {cl::VK_HOME, 0, ShiftKey, 0, 0, "0,1"},
        {cl::VK_DOWN, 0, CtrlKey, 1, 1, "0,1"},
        {cl::VK_DOWN, 0, CtrlKey, 2, 2, "0,1"},
        {cl::VK_DOWN, 0, CtrlKey, 3, 3, "0,1"},
        {cl::VK_SPACE, 0, CtrlKey, 3, 3, "0,1,3"},
        {cl::VK_SPACE, 0, CtrlKey, 3, 3, "0,1"},
        {cl::VK_SPACE, 0, CtrlKey, 3, 3, "0,1,3"},
        // The toggled item is the anchor now.
        {cl::VK_DOWN, 0, ShiftKey, 4, 4, "3,4"},
        {cl::VK_END, 0, 0, 19, 19, "19"},
        {'A', 0, CtrlKey, 19, 19, "all"}}},
      {"extended: clicks with Shift range, with Ctrl toggle",
       Extended,
       {{0, 2, 0, 2, 2, "2"},
        {0, 5, ShiftKey, 5, 5, "2,3,4,5"},
        {0, 0, ShiftKey, 0, 0, "0,1,2"},
        {0, 7, CtrlKey, 7, 7, "0,1,2,7"},
        {0, 1, CtrlKey, 1, 1, "0,2,7"},
        // The anchor is the item Ctrl toggled last.
        {0, 3, ShiftKey, 3, 3, "1,2,3"},
        {0, 6, CtrlKey | ShiftKey, 6, 6, "1,2,3,4,5,6"},
        {0, 4, 0, 4, 4, "4"}}},
  };
  std::string all;
  for (int i = 0; i < 20; ++i) {
    if (i > 0)
      all += ',';
    all += std::to_string(i);
  }
  for (const TCase& c : cases) {
    List->SetMultiSelect(c.Mode != Single);
    List->SetExtendedSelect(c.Mode == Extended);
    List->SetItemIndex(-1);
    List->SetTopIndex(0);
    int step = 0;
    for (const TStep& s : c.Steps) {
      if (s.Key != 0)
        Key(s.Key, s.Shift);
      else
        ClickItem(s.Item, s.Shift);
      const std::string at = std::string(c.Name) + ", step " + std::to_string(step++);
      EXPECT_EQ(List->ItemIndex(), s.ItemIndex) << at;
      EXPECT_EQ(List->FocusIndex(), s.Focus) << at;
      EXPECT_EQ(SelectedList(), std::string(s.Selected) == "all" ? all : s.Selected) << at;
      const std::string selected = SelectedList();
      EXPECT_EQ(List->SelCount(),
                selected.empty() ? 0 : std::count(selected.begin(), selected.end(), ',') + 1)
          << at;
    }
  }
}

// Letters jump to the first item from the focus on that begins with what
// was typed, without regard to case; the same letter again goes on among
// the items that begin with it; a pause longer than TypeAheadMs, on the
// backend's clock, starts a new prefix.
TEST_F(ListBoxTest, TypeAheadFollowsThePrefixAndTheClock) {
  List->Items()->SetText("apple\nApricot\nbanana\nBlueberry\nblackcurrant\ncherry\n2cats\n");
  struct TStep {
    int Key;
    int WaitMs;  // before the key
    int Focus;
  };
  const std::vector<TStep> steps = {
      {'B', 0, 2},     // banana
      {'L', 100, 3},   // "bl": Blueberry
      {'A', 100, 4},   // "bla": blackcurrant
      {'Z', 100, 4},   // "blaz": none, the focus stays
      {'A', 1001, 0},  // a new prefix after the pause: apple
      {'A', 100, 1},   // the same letter again: the next, Apricot
      {'A', 100, 0},   // and round to the first
      {'P', 100, 0},   // "aaap" begins nothing: stays
      {'C', 1001, 5},  // cherry
      {'2', 1001, 6},  // digits too
      // A pause of exactly TypeAheadMs goes on with the prefix: "2b",
      // which no item has.
      {'B', 1000, 6},
  };
  int step = 0;
  for (const TStep& s : steps) {
    Wait(s.WaitMs);
    Key(s.Key);
    EXPECT_EQ(List->FocusIndex(), s.Focus) << "step " << step;
    EXPECT_EQ(List->ItemIndex(), s.Focus) << "step " << step;
    ++step;
  }
  // Each move changed the selection and raised OnClick; a letter that
  // found nothing did not.
  EXPECT_EQ(Clicks, 8);
  // Ctrl with a letter is no typing.
  Wait(2000);
  Key('A', CtrlKey);
  EXPECT_EQ(List->ItemIndex(), 6);
  // In the multiple mode the letters move the focus alone.
  List->SetMultiSelect(true);
  List->SetExtendedSelect(false);
  List->SetItemIndex(-1);
  Key('C');
  EXPECT_EQ(List->FocusIndex(), 5);
  EXPECT_EQ(List->SelCount(), 0);
}

// The view follows the focused item and always stands at a whole item:
// after key moves, a thumb dragged between items, the wheel, and in a
// view that is not a whole number of items high, where the last item
// shows whole at the end.
TEST_F(ListBoxTest, TheViewFollowsTheFocusOnWholeItems) {
  Fill(100);
  struct TStep {
    int Key;
    int Top;
  };
  const std::vector<TStep> steps = {
      {cl::VK_DOWN, 0}, {cl::VK_NEXT, 0},   {cl::VK_DOWN, 1}, {cl::VK_NEXT, 10},
      {cl::VK_END, 90}, {cl::VK_PRIOR, 90}, {cl::VK_UP, 89},  {cl::VK_HOME, 0},
  };
  for (const TStep& s : steps) {
    Key(s.Key);
    EXPECT_EQ(List->TopIndex(), s.Top) << "after key " << s.Key << " at " << List->FocusIndex();
    EXPECT_EQ(List->ScrollPos().Y, s.Top * Row);
    EXPECT_GE(List->FocusIndex(), List->TopIndex());
    EXPECT_LT(List->FocusIndex(), List->TopIndex() + 10);
  }
  // Between items, the view goes to the nearest whole one.
  List->ScrollTo({0, 5 * Row + 7});
  EXPECT_EQ(List->ScrollPos().Y, 5 * Row);
  List->ScrollTo({0, 5 * Row + 9});
  EXPECT_EQ(List->ScrollPos().Y, 6 * Row);
  EXPECT_EQ(List->TopIndex(), 6);
  List->SetTopIndex(1000);
  EXPECT_EQ(List->TopIndex(), 90);
  // The wheel scrolls three items a notch.
  cl::TBackendEvent e;
  e.Kind = cl::TBackendEventKind::MouseWheel;
  e.Window = Form->NativeWindow();
  e.X = List->Left() + 20;
  e.Y = List->Top() + 20;
  e.Wheel = 1;
  Headless().Post(e);
  cl::Application->ProcessMessages();
  EXPECT_EQ(List->TopIndex(), 87);

  // A view of 10.5 items: the end shows the last item whole, at a whole
  // top index; a move down to an item half in view scrolls it whole.
  List->SetHeight(10 * Row + Row / 2 + 4);
  List->SetTopIndex(0);
  Key(cl::VK_HOME);
  for (int i = 0; i < 10; ++i)
    Key(cl::VK_DOWN);
  EXPECT_EQ(List->FocusIndex(), 10);
  EXPECT_EQ(List->TopIndex(), 1);
  EXPECT_EQ(List->ScrollPos().Y, Row);
  Key(cl::VK_END);
  EXPECT_EQ(List->TopIndex(), 90);
  EXPECT_LE(List->ItemRect(99).Bottom, List->ViewRect().Bottom);
  EXPECT_EQ(List->ItemRect(99).Top, List->ViewRect().Top + 9 * Row);
}

// IntegralHeight keeps the height at the border and whole items, for any
// height asked and when the item height changes.
TEST_F(ListBoxTest, IntegralHeightKeepsWholeItems) {
  List->SetHeight(10 * Row + 4 + 9);
  EXPECT_EQ(List->Height(), 10 * Row + 4 + 9);
  List->SetIntegralHeight(true);
  EXPECT_EQ(List->Height(), 10 * Row + 4);
  for (const auto& [asked, got] : std::vector<std::pair<int, int>>{
           {3 * Row + 4 + Row - 1, 3 * Row + 4}, {3 * Row + 4, 3 * Row + 4}, {5, Row + 4}}) {
    List->SetHeight(asked);
    EXPECT_EQ(List->Height(), got) << asked;
  }
  List->SetHeight(100);  // 6 items of 16
  EXPECT_EQ(List->Height(), 6 * Row + 4);
  List->SetItemHeight(20);
  EXPECT_EQ(List->Height(), 4 * 20 + 4);
  // The font's height by default, and after a change of the font.
  List->SetItemHeight(0);
  const int fontRow = List->ItemHeight();
  EXPECT_GT(fontRow, 8);
  EXPECT_EQ((List->Height() - 4) % fontRow, 0);
  List->Font()->SetSize(List->Font()->Size() * 2);
  EXPECT_GT(List->ItemHeight(), fontRow);
  EXPECT_EQ((List->Height() - 4) % List->ItemHeight(), 0);
}

// Owner draw is asked for the rows in view and no others, however many
// items the list holds, with each row's state; without a handler the list
// draws its text itself.
TEST_F(ListBoxTest, OwnerDrawIsAskedForTheRowsInViewOnly) {
  List->Items()->BeginUpdate();
  List->Items()->Clear();
  for (int i = 0; i < 1000000; ++i)
    List->Items()->Add(std::to_string(i));
  List->Items()->EndUpdate();
  List->SetStyle(cl::lbOwnerDrawFixed);
  struct TDrawn {
    int Index;
    cl::TRect Rect;
    cl::TOwnerDrawState State;
  };
  std::vector<TDrawn> drawn;
  List->SetOnDrawItem(cltest::On<cl::TDrawItemEvent>(
      [&](cl::TObject* sender, int index, const cl::TRect& r, cl::TOwnerDrawState state) {
        EXPECT_EQ(sender, List);
        ASSERT_NE(List->Canvas(), nullptr);
        drawn.push_back({index, r, state});
      }));
  List->SetItemIndex(500003);
  EXPECT_EQ(List->TopIndex(), 499994);
  cl::TBitmap32 picture;
  Form->PaintTo(picture);
  ASSERT_EQ(drawn.size(), 10u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(drawn[k].Index, 499994 + k);
    EXPECT_EQ(drawn[k].Rect.Height(), Row);
    EXPECT_EQ(drawn[k].Rect.Top, (499994 + k) * Row);
    EXPECT_EQ(drawn[k].State.Contains(cl::TOwnerDrawFlag::Selected), k == 9);
    EXPECT_EQ(drawn[k].State.Contains(cl::TOwnerDrawFlag::Focused), k == 9);
    EXPECT_FALSE(drawn[k].State.Contains(cl::TOwnerDrawFlag::Disabled));
  }
  EXPECT_EQ(List->Canvas(), nullptr);
  // Unfocused and disabled: the state says so.
  drawn.clear();
  Other->SetFocus();
  List->SetEnabled(false);
  Form->PaintTo(picture);
  ASSERT_EQ(drawn.size(), 10u);
  EXPECT_TRUE(drawn[9].State.Contains(cl::TOwnerDrawFlag::Selected));
  EXPECT_FALSE(drawn[9].State.Contains(cl::TOwnerDrawFlag::Focused));
  EXPECT_TRUE(drawn[9].State.Contains(cl::TOwnerDrawFlag::Disabled));
  // A standard list never asks.
  drawn.clear();
  List->SetStyle(cl::lbStandard);
  Form->PaintTo(picture);
  EXPECT_TRUE(drawn.empty());
}

std::uint32_t Rgb(cl::TColor c) {
  return cl::ColorToRGB(c) & 0xFFFFFF;
}

// The look, read from the form's picture at 96 and 192 dpi: the sunken
// rings, the selected item in the highlight colours with the dotted focus
// rectangle while the list box has the focus, in the button face colour
// without either when it has not, and the other items on the window colour
// with their text in the window text colour.
TEST_F(ListBoxTest, TheLookAtNinetySixAndAHundredNinetyTwoDpi) {
  const int fontRow = [&] {
    List->SetItemHeight(0);
    const int h = List->ItemHeight();
    List->SetItemHeight(Row);
    return h;
  }();
  for (int dpi : {96, 192}) {
    if (dpi == 192) {
      // As a form designed at 96 dpi is read at 192: everything scaled,
      // the fonts with it.
      Form->SetPixelsPerInch(192);
      Form->ScaleBy(192, 96);
    }
    const int e = List->EdgeWidth();
    ASSERT_EQ(e, dpi / 96);
    ASSERT_EQ(List->ItemHeight(), Row * e) << dpi;
    List->SetItemIndex(2);
    List->SetFocus();
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    const auto at = [&](int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; };
    const int l = List->Left(), t = List->Top();
    for (int i = 0; i < e; ++i) {
      EXPECT_EQ(at(l + 20, t + i), Rgb(cl::clBtnShadow)) << dpi << " outer top " << i;
      EXPECT_EQ(at(l + 20, t + e + i), Rgb(cl::cl3DDkShadow)) << dpi << " inner top " << i;
    }
    // Counts the pixels of colour `c` in an item's row, and answers one
    // pixel of the row away from its text and edges.
    // The text is smoothed: its pixels are those near its colour.
    const auto near = [](std::uint32_t a, std::uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 48)
          return false;
      return true;
    };
    const auto row = [&](int index, cl::TColor c, std::uint32_t* plain) {
      const cl::TRect r = List->ItemRect(index);
      int n = 0;
      for (int y = t + r.Top; y < t + r.Bottom; ++y)
        for (int x = l + r.Left; x < l + r.Right; ++x)
          n += near(at(x, y), Rgb(c));
      if (plain != nullptr)
        *plain = at(l + r.Right - 4 * e, t + (r.Top + r.Bottom) / 2);
      return n;
    };
    std::uint32_t plain = 0;
    const cl::TRect sel = List->ItemRect(2);
    EXPECT_GT(row(2, cl::clHighlightText, &plain), 10 * e * e) << dpi << " selected text";
    EXPECT_EQ(plain, Rgb(cl::clHighlight)) << dpi << " selected";
    // The focus rectangle's first dot, and the gap after it at 96 dpi.
    EXPECT_EQ(at(l + sel.Left, t + sel.Top), Rgb(cl::clHighlight) ^ 0xFFFFFF) << dpi;
    if (dpi == 96) {
      EXPECT_EQ(at(l + sel.Left + 1, t + sel.Top), Rgb(cl::clHighlight)) << dpi;
    }
    EXPECT_GT(row(1, cl::clWindowText, &plain), 10 * e * e) << dpi << " plain text";
    EXPECT_EQ(plain, Rgb(cl::clWindow)) << dpi << " plain";
    EXPECT_EQ(row(1, cl::clHighlight, nullptr), 0) << dpi;
    // The text is drawn at the density: its ink is about twice as tall.
    int inkTop = INT32_MAX, inkBottom = -1;
    const cl::TRect r1 = List->ItemRect(1);
    for (int y = t + r1.Top; y < t + r1.Bottom; ++y)
      for (int x = l + r1.Left; x < l + r1.Right; ++x)
        if (near(at(x, y), Rgb(cl::clWindowText))) {
          inkTop = std::min(inkTop, y);
          inkBottom = std::max(inkBottom, y);
        }
    EXPECT_GT(inkBottom - inkTop, (fontRow / 2) * e) << dpi;

    // Without the focus: the selection in the button face, no focus dots.
    Other->SetFocus();
    Form->PaintTo(picture);
    EXPECT_EQ(row(2, cl::clHighlight, &plain), 0) << dpi << " inactive";
    EXPECT_EQ(plain, Rgb(cl::clBtnFace)) << dpi << " inactive";
    EXPECT_EQ(at(l + sel.Left, t + sel.Top), Rgb(cl::clBtnFace)) << dpi << " no focus";
    EXPECT_GT(row(2, cl::clWindowText, nullptr), 10 * e * e) << dpi << " inactive text";
    List->SetFocus();

    // A move repaints only the rows that changed, and what the window
    // shows then is what a whole paint gives.
    cl::Application->ProcessMessages();
    Key(cl::VK_DOWN);
    Key(cl::VK_DOWN);
    EXPECT_EQ(List->ItemIndex(), 4);
    Form->PaintTo(picture);
    const cl::TBitmap32& shown = Headless().Window(Form->NativeWindow())->Frame;
    int differ = 0;
    for (int y = t; y < t + List->Height(); ++y)
      for (int x = l; x < l + List->Width(); ++x)
        differ += (shown.Pixel(x, y) & 0xFFFFFF) != at(x, y);
    EXPECT_EQ(differ, 0) << dpi;
  }
  // The default item height follows the font, which the density scaled.
  List->SetItemHeight(0);
  EXPECT_GE(List->ItemHeight(), fontRow * 3 / 2);
  EXPECT_LE(List->ItemHeight(), 2 * fontRow + 1);
}

// Changes to the items paint the list and give the scroller its size once
// for a batch; the selection stays with its item through insertions, a
// sort and deletions, and goes with it.
TEST_F(ListBoxTest, TheItemsChangesMoveTheSelectionAndTheRange) {
  List->SetItemIndex(5);  // "Item 05"
  const int before = List->ContentSize().cy;
  EXPECT_EQ(before, 20 * Row);
  List->Items()->BeginUpdate();
  for (int i = 0; i < 10; ++i)
    List->Items()->Insert(0, Join("Z", std::to_string(i)));
  EXPECT_EQ(List->ContentSize().cy, before) << "not inside the batch";
  List->Items()->EndUpdate();
  EXPECT_EQ(List->ContentSize().cy, 30 * Row);
  EXPECT_EQ(List->ItemIndex(), 15);
  EXPECT_EQ(List->Items()->Strings(List->ItemIndex()), "Item 05");
  List->SetSorted(true);
  EXPECT_EQ(List->Items()->Strings(List->ItemIndex()), "Item 05");
  EXPECT_EQ(List->ItemIndex(), 5);
  List->Items()->Delete(0);
  EXPECT_EQ(List->ItemIndex(), 4);
  List->Items()->Delete(4);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->SelCount(), 0);
  // In the multiple modes the focus stays within the list as it shrinks.
  List->SetMultiSelect(true);
  List->SetItemIndex(27);
  List->Items()->Delete(27);
  EXPECT_EQ(List->FocusIndex(), 26);
  List->Items()->Clear();
  EXPECT_EQ(List->FocusIndex(), -1);
  EXPECT_EQ(List->ContentSize().cy, 0);
  EXPECT_FALSE(List->VerticalBarShown());
  Key(cl::VK_DOWN);
  Key(cl::VK_SPACE);
  EXPECT_EQ(List->FocusIndex(), -1);
  EXPECT_THROW(List->SetItemIndex(0), cl::EListError);
}

// A drag in single selection takes the selection with the pointer and,
// held below the view, scrolls on the timer an item at a time; the release
// clicks. A double click in the view raises OnDblClick, one on the bar
// does not, and a click on the bar raises no OnClick.
TEST_F(ListBoxTest, ADragMovesTheSelectionAndScrollsOnTheTimer) {
  const int x = 20;
  Post(cl::TBackendEventKind::MouseDown, x, 2 + Row / 2);
  EXPECT_EQ(List->ItemIndex(), 0);
  Post(cl::TBackendEventKind::MouseMove, x, 2 + 4 * Row + 3);
  EXPECT_EQ(List->ItemIndex(), 4);
  // Below the view: the last item in view at once, then one more every
  // AutoScrollMs.
  Post(cl::TBackendEventKind::MouseMove, x, 10 * Row + 40);
  EXPECT_EQ(List->ItemIndex(), 9);
  EXPECT_EQ(List->TopIndex(), 0);
  Wait(cl::TListBox::AutoScrollMs);
  EXPECT_EQ(List->ItemIndex(), 10);
  EXPECT_EQ(List->TopIndex(), 1);
  Wait(3 * cl::TListBox::AutoScrollMs);
  EXPECT_EQ(List->ItemIndex(), 13);
  EXPECT_EQ(List->TopIndex(), 4);
  // Back inside, the scrolling stops.
  Post(cl::TBackendEventKind::MouseMove, x, 2 + Row / 2);
  EXPECT_EQ(List->ItemIndex(), 4);
  Wait(5 * cl::TListBox::AutoScrollMs);
  EXPECT_EQ(List->ItemIndex(), 4);
  EXPECT_EQ(Clicks, 0);
  Post(cl::TBackendEventKind::MouseUp, x, 2 + Row / 2);
  EXPECT_EQ(Clicks, 1);
  Wait(5 * cl::TListBox::AutoScrollMs);
  EXPECT_EQ(List->TopIndex(), 4);

  // A double click on an item.
  Post(cl::TBackendEventKind::MouseDown, x, 2 + Row / 2);
  Post(cl::TBackendEventKind::MouseUp, x, 2 + Row / 2);
  Post(cl::TBackendEventKind::MouseDown, x, 2 + Row / 2, 0, 2);
  Post(cl::TBackendEventKind::MouseUp, x, 2 + Row / 2);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_EQ(List->ItemIndex(), 4);
  // On the bar's arrow: the bar scrolls, and nothing is clicked.
  ASSERT_TRUE(List->VerticalBarShown());
  const int clicks = Clicks;
  const int bx = List->VerticalBar().Bounds().Left + 4;
  const int by = List->VerticalBar().Bounds().Bottom - 4;
  Post(cl::TBackendEventKind::MouseDown, bx, by);
  Post(cl::TBackendEventKind::MouseUp, bx, by);
  Post(cl::TBackendEventKind::MouseDown, bx, by, 0, 2);
  Post(cl::TBackendEventKind::MouseUp, bx, by);
  EXPECT_EQ(Clicks, clicks);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_EQ(List->TopIndex(), 6);
  EXPECT_EQ(List->ItemIndex(), 4);

  // In an extended list a drag stretches the range from the press; in a
  // multiple one it selects nothing more than the press toggled.
  for (bool extended : {true, false}) {
    List->SetMultiSelect(true);
    List->SetExtendedSelect(extended);
    List->SetItemIndex(-1);
    List->SetTopIndex(0);
    Post(cl::TBackendEventKind::MouseDown, x, 2 + 2 * Row + Row / 2);
    Post(cl::TBackendEventKind::MouseMove, x, 2 + 5 * Row + Row / 2);
    Post(cl::TBackendEventKind::MouseUp, x, 2 + 5 * Row + Row / 2);
    EXPECT_EQ(SelectedList(), extended ? "2,3,4,5" : "2") << extended;
  }
}

// A form whose stored definition holds a list box and names its handlers.
class TListForm : public cl::TForm {
  CL_CLASS(TListForm)
 public:
  explicit TListForm(cl::TComponent* owner) : cl::TForm(owner) {}
  void ListClick(cl::TObject*) { Log.push_back("click"); }
  void ListDblClick(cl::TObject*) { Log.push_back("dblclick"); }
  void ListDrawItem(cl::TObject*, int index, const cl::TRect&, cl::TOwnerDrawState) {
    Log.push_back(Join("draw ", std::to_string(index)));
  }
  void ListKeyDown(cl::TObject*, int& key, cl::TShiftState) {
    Log.push_back(Join("key ", std::to_string(key)));
  }
  std::vector<std::string> Log;
};

const cl::TClassInfo& TListForm::StaticClassInfo() {
  using C = TListForm;
  static const cl::TClassInfo* info =
      cl::TClassBuilder<C>("TListForm", &cl::TForm::StaticClassInfo())
          .Method("ListClick", &C::ListClick)
          .Method("ListDblClick", &C::ListDblClick)
          .Method("ListDrawItem", &C::ListDrawItem)
          .Method("ListKeyDown", &C::ListKeyDown)
          .Build();
  return *info;
}

class ListBoxStoredTest : public cltest::HeadlessTest {
 protected:
  // Reads `stored` into a new form, raising what the reader raises.
  TListForm* Read(const std::vector<std::uint8_t>& stored) {
    auto* form = new TListForm(cl::Application);
    try {
      cl::ReadComponent(*form, stored.data(), stored.size());
    } catch (...) {
      cl::Free(form);
      throw;
    }
    form->Loaded();
    return form;
  }
};

// A form with a list box read from its text, written as a binary stream,
// turned into text and read again: the same list each time (its items
// sorted, the height cut to whole items), its handlers bound by name, and
// the text written the same as the one read.
TEST_F(ListBoxStoredTest, AStoredFormWithAListBoxRoundTripsThroughBothFormats) {
  cl::RegisterStandardClasses();
  const std::string source = R"(object ListForm: TListForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Visible = True
  PixelsPerInch = 96
  TextHeight = 13
  object Fruit: TListBox
    Left = 8
    Top = 8
    Width = 120
    Height = 94
    IntegralHeight = True
    ItemHeight = 18
    Items.Strings = (
      'apple'
      'fig'
      'pear')
    MultiSelect = True
    Sorted = True
    Style = lbOwnerDrawFixed
    TabOrder = 0
    OnClick = ListClick
    OnDblClick = ListDblClick
    OnDrawItem = ListDrawItem
    OnKeyDown = ListKeyDown
  end
end
)";
  // The height asked is cut to five whole items, and the items are read
  // in any order and sorted.
  std::string unsorted = source;
  unsorted.replace(unsorted.find("Height = 94"), 11, "Height = 99");
  unsorted.replace(unsorted.find("'apple'"), 7, "'pear'X");
  unsorted.replace(unsorted.rfind("'pear'"), 6, "'apple'");
  unsorted.replace(unsorted.find("'pear'X"), 7, "'pear'");
  std::vector<std::uint8_t> stored = cl::ObjectTextToBinary(unsorted);
  for (int pass = 0; pass < 2; ++pass) {
    TListForm* form = Read(stored);
    auto* list = dynamic_cast<cl::TListBox*>(form->FindComponent("Fruit"));
    ASSERT_NE(list, nullptr) << pass;
    EXPECT_EQ(list->Items()->StringsVector(), (std::vector<std::string>{"apple", "fig", "pear"}));
    EXPECT_EQ(list->ItemHeight(), 18);
    EXPECT_EQ(list->Height(), 4 + 5 * 18) << pass;
    EXPECT_TRUE(list->MultiSelect());
    EXPECT_TRUE(list->ExtendedSelect());
    EXPECT_EQ(list->Style(), cl::lbOwnerDrawFixed);
    form->Show();
    list->SetFocus();
    cl::TBitmap32 picture;
    form->PaintTo(picture);
    EXPECT_EQ(form->Log, (std::vector<std::string>{"draw 0", "draw 1", "draw 2"})) << pass;
    form->Log.clear();
    Headless().PressKey(form->NativeWindow(), cl::VK_DOWN);
    cl::Application->ProcessMessages();
    // The key's handler, then the click of the focus's move (the list
    // then paints again).
    ASSERT_GE(form->Log.size(), 2u);
    EXPECT_EQ(form->Log[0], "key 40") << pass;
    EXPECT_EQ(form->Log[1], "click") << pass;
    const std::vector<std::uint8_t> written = cl::WriteComponent(*form);
    const std::string text = cl::ObjectBinaryToText(written.data(), written.size());
    EXPECT_EQ(text, source) << pass;
    stored = cl::ObjectTextToBinary(text);
    EXPECT_EQ(stored, written) << pass;
    cl::Free(form);
  }
  // A plain list box stores nothing of its own defaults.
  cl::TForm plain(cl::Application);
  auto* list = new cl::TListBox(&plain);
  list->SetParent(&plain);
  const std::vector<std::uint8_t> binary = cl::WriteComponent(plain);
  const std::string text = cl::ObjectBinaryToText(binary.data(), binary.size());
  for (const char* name : {"ItemHeight", "Items", "MultiSelect", "ExtendedSelect", "Sorted",
                           "Style", "IntegralHeight", "TabStop", "Color", "BorderStyle"})
    EXPECT_EQ(text.find("    " + std::string(name) + " "), std::string::npos) << name << " in\n"
                                                                              << text;
}

// A stored list of a million items, sorted before its strings come and
// given them in falling order, with one item of 8 MiB among them: it reads
// (a sort, not a million insertions at the front) and shows its first
// rows; the long item costs its row no more than what can show.
TEST_F(ListBoxStoredTest, AMillionStoredItemsReadAndShow) {
  cl::RegisterStandardClasses();
  std::string text = R"(object ListForm: TListForm
  Width = 300
  Height = 200
  object Big: TListBox
    Width = 200
    Height = 164
    ItemHeight = 16
    Sorted = True
    Items.Strings = (
)";
  text.reserve(20u << 20);
  text += "      '" + std::string(8u << 20, 'a') + "'\n";
  for (int i = 999999; i > 0; --i)
    text += Join(Join("      'Item ", std::to_string(1000000 + i)), "'\n");
  text += "      'Item 1000000')\n  end\nend\n";
  const std::vector<std::uint8_t> stored = cl::ObjectTextToBinary(text);
  text.clear();
  text.shrink_to_fit();
  TListForm* form = Read(stored);
  auto* list = dynamic_cast<cl::TListBox*>(form->FindComponent("Big"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Items()->Count(), 1000001);
  EXPECT_EQ(list->Items()->Strings(0).size(), 8u << 20);
  EXPECT_EQ(list->Items()->Strings(1), "Item 1000000");
  EXPECT_EQ(list->Items()->Strings(1000000), "Item 1999999");
  form->Show();
  list->SetFocus();
  cl::TBitmap32 picture;
  form->PaintTo(picture);
  list->SetItemIndex(1000000);
  EXPECT_EQ(list->TopIndex(), 1000001 - 10);
  form->PaintTo(picture);
  EXPECT_EQ(list->ScrollPos().Y, (1000001 - 10) * 16);
  // Items of the largest height make more content than the scroller's
  // pixels hold: the list goes as far as they reach, and paints there.
  list->SetItemHeight(32767);
  list->SetItemIndex(1000000);
  EXPECT_EQ(list->TopIndex(), INT32_MAX / 32767 - 1);
  EXPECT_LE(list->ScrollPos().Y, list->ContentSize().cy - list->ViewRect().Height());
  form->PaintTo(picture);
  cl::Free(form);
}

}  // namespace
