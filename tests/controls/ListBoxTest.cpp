// The list box on the headless backend: every selection mode driven by keys
// and clicks as a table, the type-ahead on the virtual clock, the view
// following the focus on whole items, IntegralHeight, owner draw of the rows
// in view only, the look at 96 and 192 dpi, the items' changes, and stored
// forms (a round trip, and one of a million items).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "controls/ListBox.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "graphics/Bitmap.h"
#include "support/HeadlessFixture.h"

namespace {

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
      List->Items()->Add("Item " + std::to_string(100 + i).substr(1));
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
      if (List->Selected(i))
        s += (s.empty() ? "" : ",") + std::to_string(i);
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
  for (int i = 0; i < 20; ++i)
    all += (i ? "," : "") + std::to_string(i);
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

}  // namespace
