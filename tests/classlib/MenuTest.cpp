// Popup menus: shown by a right click, the menu key and Shift+F10, worked
// with the mouse and the keyboard, closed by a choice, Escape or a press
// outside; sub-menus beside their item and on the screen; items' life.
#include "classlib/Menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Keys.h"
#include "classlib/Accelerators.h"
#include "classlib/MenuWindow.h"
#include "classlib/Screen.h"
#include "controls/Panel.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr std::uint32_t Shift = 1;  // TShiftFlag::Shift
constexpr std::uint32_t Ctrl = 4;   // TShiftFlag::Ctrl

// A form at (100, 100) whose panel names a menu:
//   &Open (Ctrl+O) / - / &Recent > [&First, &Second (disabled)] / Check&ed / E&xit (default)
class MenuTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(100, 100, 400, 300);
    Panel = new cl::TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 200, 100);
    Panel->SetOnMouseDown(cltest::On<cl::TMouseEvent>(
        [this](cl::TObject*, cl::TMouseButton, cl::TShiftState, int, int) { ++PanelPresses; }));
    Menu = new cl::TPopupMenu(Form);
    Menu->SetOnPopup(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++Popups; }));
    Open = Item(Menu->Items(), "&Open");
    Open->SetShortCut(cl::scCtrl | 'O');
    Item(Menu->Items(), "-");
    Recent = Item(Menu->Items(), "&Recent");
    First = Item(Recent, "&First");
    Second = Item(Recent, "&Second");
    Second->SetEnabled(false);
    Checked = Item(Menu->Items(), "Check&ed");
    Checked->SetChecked(true);
    Exit = Item(Menu->Items(), "E&xit");
    Exit->SetDefault(true);
    Panel->SetPopupMenu(Menu);
    Form->Show();
    cl::Application->ProcessMessages();
  }

  cl::TMenuItem* Item(cl::TMenuItem* parent, const std::string& caption) {
    auto* item = new cl::TMenuItem(Form);
    item->SetCaption(caption);
    item->SetOnClick(cltest::On<cl::TNotifyEvent>(
        [this, caption](cl::TObject*) { Clicked.push_back(caption); }));
    parent->Add(item);
    return item;
  }

  void RightClick(int x, int y) {
    Headless().MoveMouse(Form->NativeWindow(), x, y);
    Headless().PressMouse(Form->NativeWindow(), x, y, cl::mbRight);
    Headless().ReleaseMouse(Form->NativeWindow(), x, y, cl::mbRight);
    cl::Application->ProcessMessages();
  }
  void Key(int key, std::uint32_t shift = 0) {
    Headless().PressKey(Form->NativeWindow(), key, shift);
    Headless().ReleaseKey(Form->NativeWindow(), key, shift);
    cl::Application->ProcessMessages();
  }
  // The level's window and its presented picture.
  cl::TMenuWindow* Level(std::size_t i) {
    std::vector<cl::TMenuWindow*> levels = cl::OpenMenuWindows();
    return i < levels.size() ? levels[i] : nullptr;
  }
  std::size_t Levels() { return cl::OpenMenuWindows().size(); }
  const cl::THeadlessBackend::TWindowState& State(cl::TMenuWindow* w) {
    return *Headless().Window(w->NativeWindow());
  }
  // Moves, presses or releases the pointer at the middle of item `index`
  // of level `level`.
  void AtItem(std::size_t level, int index, cl::TBackendEventKind kind) {
    cl::TMenuWindow* w = Level(level);
    ASSERT_NE(w, nullptr);
    const cl::TRect r = w->ItemRect(index);
    cl::TBackendEvent e;
    e.Kind = kind;
    e.Window = w->NativeWindow();
    e.X = (r.Left + r.Right) / 2;
    e.Y = (r.Top + r.Bottom) / 2;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  static std::uint32_t Rgb(cl::TColor c) { return cl::ColorToRGB(c) & 0xFFFFFF; }

  cl::TForm* Form = nullptr;
  cl::TPanel* Panel = nullptr;
  cl::TPopupMenu* Menu = nullptr;
  cl::TMenuItem *Open = nullptr, *Recent = nullptr, *First = nullptr, *Second = nullptr,
                *Checked = nullptr, *Exit = nullptr;
  std::vector<std::string> Clicked;
  int PanelPresses = 0;
  int Popups = 0;
};

TEST_F(MenuTest, ARightClickShowsTheMenuAtThePointerAndAClickOnAnItemRunsIt) {
  RightClick(50, 40);
  ASSERT_EQ(Levels(), 1u);
  EXPECT_EQ(cl::OpenPopupMenu(), Menu);
  EXPECT_EQ(Menu->PopupComponent(), Panel);
  EXPECT_EQ(Popups, 1);
  cl::TMenuWindow* w = Level(0);
  const auto& state = State(w);
  EXPECT_TRUE(state.Desc.Popup);
  EXPECT_TRUE(state.Visible);
  // The client area starts at (104, 123) on the screen.
  EXPECT_EQ(state.Desc.Left, 104 + 50);
  EXPECT_EQ(state.Desc.Top, 123 + 40);
  // Rows of 19 pixels (a 13-pixel line), the separator 8, a 3-pixel frame.
  EXPECT_EQ(state.Desc.ClientHeight, 4 * 19 + 8 + 2 * 3);
  EXPECT_EQ(w->ItemRect(2), (cl::TRect{3, 3 + 19 + 8, state.Desc.ClientWidth - 3, 3 + 2 * 19 + 8}));
  EXPECT_EQ(cl::Screen().ActiveForm(), Form);
  // The classic look: a raised frame around the menu colour, the etched
  // separator.
  const cl::TBitmap32& f = state.Frame;
  EXPECT_EQ(f.Pixel(0, 0) & 0xFFFFFF, Rgb(cl::cl3DLight));
  EXPECT_EQ(f.Pixel(1, 1) & 0xFFFFFF, Rgb(cl::clBtnHighlight));
  EXPECT_EQ(f.Pixel(f.Width() - 1, f.Height() - 1) & 0xFFFFFF, Rgb(cl::cl3DDkShadow));
  EXPECT_EQ(f.Pixel(f.Width() - 5, 5) & 0xFFFFFF, Rgb(cl::clMenu));
  EXPECT_EQ(f.Pixel(10, 3 + 19 + 3) & 0xFFFFFF, Rgb(cl::clBtnShadow));
  EXPECT_EQ(f.Pixel(10, 3 + 19 + 4) & 0xFFFFFF, Rgb(cl::clBtnHighlight));

  // The pointer over the first row highlights it, and its hint is the
  // application's.
  Open->SetHint("Open|Opens a file");
  AtItem(0, 0, cl::TBackendEventKind::MouseMove);
  EXPECT_EQ(w->Selected(), 0);
  EXPECT_EQ(cl::Application->Hint(), "Opens a file");
  EXPECT_EQ(State(w).Frame.Pixel(f.Width() - 5, 5) & 0xFFFFFF, Rgb(cl::clHighlight));
  // Over the separator nothing changes.
  AtItem(0, 1, cl::TBackendEventKind::MouseMove);
  EXPECT_EQ(w->Selected(), 0);
  AtItem(0, 0, cl::TBackendEventKind::MouseDown);
  AtItem(0, 0, cl::TBackendEventKind::MouseUp);
  EXPECT_EQ(Clicked, std::vector<std::string>{"&Open"});
  EXPECT_EQ(Levels(), 0u);
  EXPECT_EQ(cl::OpenPopupMenu(), nullptr);
  EXPECT_EQ(PanelPresses, 1);  // the right press only
}

TEST_F(MenuTest, TheKeyboardMovesChoosesOpensAndClosesLevels) {
  // The menu key shows the menu of the focused control at the pointer; the
  // form's own menu serves where the focus is on no control.
  Form->SetPopupMenu(Menu);
  Headless().MoveMouse(Form->NativeWindow(), 60, 50);
  Key(cl::VK_APPS);
  ASSERT_EQ(Levels(), 1u);
  EXPECT_EQ(State(Level(0)).Desc.Left, 104 + 60);
  cl::TMenuWindow* w = Level(0);
  EXPECT_EQ(w->Selected(), -1);
  Key(cl::VK_DOWN);
  EXPECT_EQ(w->Selected(), 0);
  Key(cl::VK_DOWN);  // over the separator
  EXPECT_EQ(w->Selected(), 2);
  Key(cl::VK_UP);
  Key(cl::VK_UP);  // wraps to the last
  EXPECT_EQ(w->Selected(), 4);
  Key(cl::VK_DOWN);
  Key(cl::VK_DOWN);
  EXPECT_EQ(w->Selected(), 2);
  // Right opens the sub-menu beside the row, its first item selected.
  Key(cl::VK_RIGHT);
  ASSERT_EQ(Levels(), 2u);
  cl::TMenuWindow* sub = Level(1);
  EXPECT_EQ(sub->ParentItem(), Recent);
  EXPECT_EQ(sub->Selected(), 0);
  EXPECT_EQ(sub->Left(), w->Left() + w->Width() - 3);
  EXPECT_EQ(sub->Top() + 3, w->Top() + w->ItemRect(2).Top);
  // A disabled item can be selected but not chosen.
  Key(cl::VK_DOWN);
  EXPECT_EQ(sub->Selected(), 1);
  Key(cl::VK_RETURN);
  EXPECT_EQ(Levels(), 2u);
  EXPECT_TRUE(Clicked.empty());
  // Left and Escape close one level each.
  Key(cl::VK_LEFT);
  EXPECT_EQ(Levels(), 1u);
  Key(cl::VK_RIGHT);
  Key(cl::VK_ESCAPE);
  EXPECT_EQ(Levels(), 1u);
  Key(cl::VK_ESCAPE);
  EXPECT_EQ(Levels(), 0u);
  EXPECT_TRUE(Clicked.empty());

  // Shift+F10 shows it too; accelerators choose, or open a sub-menu.
  Key(cl::VK_F10, Shift);
  ASSERT_EQ(Levels(), 1u);
  Key('R');
  ASSERT_EQ(Levels(), 2u);
  Key('F');
  EXPECT_EQ(Clicked, std::vector<std::string>{"&First"});
  EXPECT_EQ(Levels(), 0u);
  Key(cl::VK_APPS);
  Key('X');
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&First", "E&xit"}));
  // Enter chooses the selection.
  Key(cl::VK_APPS);
  Key(cl::VK_DOWN);
  Key(cl::VK_RETURN);
  EXPECT_EQ(Clicked.back(), "&Open");
  // Keys went to the menu, not to the form: no shortcut ran meanwhile, and
  // with no menu open, a shortcut chooses its item.
  Key('O', Ctrl);
  EXPECT_EQ(Clicked.size(), 4u);
  EXPECT_EQ(Clicked.back(), "&Open");
  EXPECT_EQ(Levels(), 0u);
}

TEST_F(MenuTest, TheMouseOpensSubMenusAndAPressOutsideClosesWithoutAClick) {
  RightClick(50, 40);
  AtItem(0, 2, cl::TBackendEventKind::MouseMove);
  ASSERT_EQ(Levels(), 2u);
  // The wheel over a level closes the sub-menu it opened, even where there
  // is nothing to scroll.
  Headless().TurnWheel(Level(0)->NativeWindow(), 10, 10, 1);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Levels(), 1u);
  EXPECT_EQ(Level(0)->ScrollPos(), 0);
  AtItem(0, 2, cl::TBackendEventKind::MouseMove);
  ASSERT_EQ(Levels(), 2u);
  // Back over another row of the first level: the sub-menu goes.
  AtItem(0, 4, cl::TBackendEventKind::MouseMove);
  EXPECT_EQ(Levels(), 1u);
  AtItem(0, 2, cl::TBackendEventKind::MouseMove);
  AtItem(1, 1, cl::TBackendEventKind::MouseMove);
  EXPECT_EQ(Level(1)->Selected(), 1);
  AtItem(1, 1, cl::TBackendEventKind::MouseUp);  // disabled: stays open
  EXPECT_EQ(Levels(), 2u);
  AtItem(1, 0, cl::TBackendEventKind::MouseUp);
  EXPECT_EQ(Clicked, std::vector<std::string>{"&First"});
  EXPECT_EQ(Levels(), 0u);

  // A press outside every level closes the menu and reaches nobody.
  const int presses = PanelPresses;
  RightClick(50, 40);
  ASSERT_EQ(Levels(), 1u);
  Headless().PressMouse(Form->NativeWindow(), 60, 60);
  Headless().ReleaseMouse(Form->NativeWindow(), 60, 60);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Levels(), 0u);
  EXPECT_EQ(PanelPresses, presses + 1);  // the right press that opened it
  EXPECT_EQ(Clicked.size(), 1u);
}

TEST_F(MenuTest, MenusAndSubMenusStayOnTheScreen) {
  // Right at the screen's bottom-right: the menu opens to the left of and
  // above the pointer, the sub-menu to the left of the menu.
  Form->SetBounds(1000, 800, 280, 224);
  Panel->SetAlign(cl::alClient);
  cl::Application->ProcessMessages();
  RightClick(260, 180);
  ASSERT_EQ(Levels(), 1u);
  cl::TMenuWindow* w = Level(0);
  const cl::TPoint pointer{1004 + 260, 823 + 180};
  EXPECT_EQ(w->Left() + w->Width(), pointer.X);
  EXPECT_EQ(w->Top() + w->Height(), pointer.Y);
  AtItem(0, 2, cl::TBackendEventKind::MouseMove);
  ASSERT_EQ(Levels(), 2u);
  cl::TMenuWindow* sub = Level(1);
  EXPECT_EQ(sub->Left() + sub->Width(), w->Left() + 3);
  EXPECT_LE(sub->Top() + sub->Height(), 1024);
  // A menu without AutoPopup does not show for a right click.
  cl::CloseOpenMenu();
  Menu->SetAutoPopup(false);
  RightClick(260, 180);
  EXPECT_EQ(Levels(), 0u);
  // Nor does one whose items are all hidden, though OnPopup is raised.
  Menu->SetAutoPopup(true);
  for (int i = 0; i < Menu->Items()->Count(); ++i)
    Menu->Items()->Items(i)->SetVisible(false);
  const int popups = Popups;
  RightClick(260, 180);
  EXPECT_EQ(Levels(), 0u);
  EXPECT_EQ(Popups, popups + 1);
}

TEST_F(MenuTest, WhereMenusAreDrawnInsideTheFormTheyStayInItsClientArea) {
  // The client area, (104, 123) to (496, 396), is all that popups may
  // cover: near its bottom-right corner the menu opens to the left of and
  // above the pointer, the sub-menu to the left of the menu, as at the
  // screen's edges, though the screen has room.
  Headless().PopupAreaRect = {104, 123, 496, 396};
  Panel->SetAlign(cl::alClient);
  cl::Application->ProcessMessages();
  RightClick(380, 260);
  ASSERT_EQ(Levels(), 1u);
  cl::TMenuWindow* w = Level(0);
  EXPECT_EQ(w->Left() + w->Width(), 104 + 380);
  EXPECT_EQ(w->Top() + w->Height(), 123 + 260);
  AtItem(0, 2, cl::TBackendEventKind::MouseMove);
  ASSERT_EQ(Levels(), 2u);
  cl::TMenuWindow* sub = Level(1);
  EXPECT_EQ(sub->Left() + sub->Width(), w->Left() + 3);
  EXPECT_GE(sub->Top(), 123);
  EXPECT_LE(sub->Top() + sub->Height(), 396);
}

TEST_F(MenuTest, ItemsLeaveTheirMenuAndAnOpenMenuClosesWhenItsPartsGo) {
  EXPECT_EQ(Recent->Parent(), Menu->Items());
  EXPECT_EQ(First->GetParentMenu(), Menu);
  EXPECT_THROW(First->Add(Recent), cl::EInvalidOperation);
  EXPECT_THROW(First->Add(First), cl::EInvalidOperation);
  // Moving an item takes it out of its old place.
  Exit->Add(Second);
  EXPECT_EQ(Recent->Count(), 1);
  EXPECT_EQ(Second->Parent(), Exit);
  // Destroying an item destroys its items, and the open menu closes.
  RightClick(50, 40);
  ASSERT_EQ(Levels(), 1u);
  const int before = Form->ComponentCount();
  cl::Free(Exit);
  EXPECT_EQ(Form->ComponentCount(), before - 2);
  EXPECT_EQ(Levels(), 0u);
  EXPECT_EQ(Menu->Items()->Count(), 4);
  RightClick(50, 40);
  cl::Free(Menu);
  EXPECT_EQ(Levels(), 0u);
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
  EXPECT_EQ(cl::OpenPopupMenu(), nullptr);
  EXPECT_EQ(Form->FindComponent("First"), nullptr);
  EXPECT_EQ(cl::ShortCutToText(cl::scCtrl | cl::scShift | 'S'), "Shift+Ctrl+S");
  EXPECT_EQ(cl::ParseAccelText("Save && E&xit").Text, "Save & Exit");
}

// The rows' layout is kept between paints and hit tests, and follows the
// items: hiding an item while the menu is open moves the rows after it.
TEST_F(MenuTest, TheRowsUnderThePointerFollowTheItemsWhileTheMenuIsOpen) {
  RightClick(50, 40);
  cl::TMenuWindow* w = Level(0);
  ASSERT_NE(w, nullptr);
  struct TCase {
    cl::TPoint At;
    int Item;
  };
  // Rows of 19 pixels, the separator 8, inside a 3-pixel frame.
  const TCase shown[] = {{{10, 1}, -1},
                         {{1, 10}, -1},
                         {{10, 3}, 0},
                         {{10, 21}, 0},
                         {{10, 22}, 1},
                         {{10, 29}, 1},
                         {{10, 30}, 2},
                         {{10, 86}, 4},
                         {{10, 87}, -1},
                         {{10, 500}, -1},
                         {{w->Width() - 3, 10}, -1}};
  for (const TCase& c : shown)
    EXPECT_EQ(w->ItemAt(c.At), c.Item) << c.At.X << ", " << c.At.Y;
  Open->SetVisible(false);
  EXPECT_TRUE(w->ItemRect(0).IsEmpty());
  EXPECT_EQ(w->ItemRect(2).Top, 3 + 8);
  const TCase hidden[] = {{{10, 3}, 1}, {{10, 11}, 2}, {{10, 29}, 2}, {{10, 30}, 3}};
  for (const TCase& c : hidden)
    EXPECT_EQ(w->ItemAt(c.At), c.Item) << c.At.X << ", " << c.At.Y;
  Menu->Items()->Remove(Checked);
  EXPECT_EQ(w->ItemAt({10, 30}), 3);  // Exit, now the fourth item
  Menu->Items()->Add(Checked);
}

// Items of the same width, every seventh with a shortcut, under a form
// whose menu is the fixture's.
void AddNumberedItems(cl::TForm* owner, cl::TMenuItem* parent, int count) {
  for (int i = 0; i < count; ++i) {
    auto* item = new cl::TMenuItem(owner);
    item->SetCaption("Item &" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i));
    if (i % 7 == 0)
      item->SetShortCut(cl::scCtrl | 'A');
    parent->Add(item);
  }
}

// A menu of 10,000 items in a 300-pixel area: the window is as tall as the
// area, shows the first rows exactly as a menu of only those rows does, and
// scrolls to keep the selection in view, so that the keyboard reaches the
// last item and the pointer can then pick it; the wheel scrolls it too.
TEST_F(MenuTest, AMenuTallerThanTheAreaShowsItsFirstRowsAndScrollsToTheSelection) {
  Headless().PopupAreaRect = {0, 0, 1280, 300};
  cl::TBitmap32 few;
  {
    cl::TPopupMenu small(Form);
    AddNumberedItems(Form, small.Items(), 15);  // 15 * 19 + 6 = 291 pixels
    small.Popup(20, 0);
    cl::Application->ProcessMessages();
    ASSERT_EQ(Levels(), 1u);
    ASSERT_EQ(Level(0)->Height(), 291);
    Level(0)->PaintTo(few);
    cl::CloseOpenMenu();
  }
  cl::TPopupMenu big(Form);
  AddNumberedItems(Form, big.Items(), 10000);
  big.Popup(20, 0);
  cl::Application->ProcessMessages();
  ASSERT_EQ(Levels(), 1u);
  cl::TMenuWindow* w = Level(0);
  EXPECT_EQ(w->Height(), 300);
  EXPECT_EQ(State(w).Frame.Height(), 300);
  ASSERT_EQ(w->Width(), few.Width());
  cl::TBitmap32 many;
  w->PaintTo(many);
  // Above the small menu's bottom frame, where the big one shows the 16th
  // row, every pixel is the same.
  int differ = 0;
  for (int y = 0; y < 288; ++y)
    for (int x = 0; x < few.Width(); ++x)
      differ += few.Pixel(x, y) != many.Pixel(x, y);
  EXPECT_EQ(differ, 0);
  // The bottom frame is drawn over the rows it cuts.
  EXPECT_EQ(many.Pixel(few.Width() - 1, 299) & 0xFFFFFF, Rgb(cl::cl3DDkShadow));
  EXPECT_EQ(w->ItemAt({10, 296}), 15);
  EXPECT_EQ(w->ItemAt({10, 297}), -1);

  // Up from no selection wraps to the last item, which scrolls into view
  // at the bottom.
  Key(cl::VK_UP);
  EXPECT_EQ(w->Selected(), 9999);
  const int scrolled = 10000 * 19 - 294;
  EXPECT_EQ(w->ScrollPos(), scrolled);
  EXPECT_EQ(w->ItemRect(9999), (cl::TRect{3, 297 - 19, w->Width() - 3, 297}));
  cl::TBitmap32 end;
  w->PaintTo(end);
  EXPECT_EQ(end.Pixel(w->Width() - 5, 290) & 0xFFFFFF, Rgb(cl::clHighlight));
  AtItem(0, 9998, cl::TBackendEventKind::MouseMove);
  EXPECT_EQ(w->Selected(), 9998);
  // Down wraps to the first, which scrolls back to the top.
  Key(cl::VK_DOWN);
  Key(cl::VK_DOWN);
  EXPECT_EQ(w->Selected(), 0);
  EXPECT_EQ(w->ScrollPos(), 0);
  // The wheel over the menu: three rows a notch, within the rows' range;
  // turned over the form, it does nothing while the menu is open.
  const auto wheel = [&](cl::TNativeWindow window, int notches) {
    Headless().TurnWheel(window, 10, 10, notches);
    cl::Application->ProcessMessages();
  };
  wheel(w->NativeWindow(), -2);
  EXPECT_EQ(w->ScrollPos(), 6 * 19);
  wheel(w->NativeWindow(), 1);
  EXPECT_EQ(w->ScrollPos(), 3 * 19);
  EXPECT_EQ(w->ItemAt({10, 3}), 3);
  wheel(Form->NativeWindow(), -1);
  EXPECT_EQ(w->ScrollPos(), 3 * 19);
  EXPECT_EQ(Levels(), 1u);
  wheel(w->NativeWindow(), 5);
  EXPECT_EQ(w->ScrollPos(), 0);
  wheel(w->NativeWindow(), -100000);
  EXPECT_EQ(w->ScrollPos(), scrolled);
  cl::CloseOpenMenu();
}

// A caption of a megabyte: the window is no wider than the area, the
// caption is cut, and the shortcut shows at the row's right as it does
// beside a short caption.
TEST_F(MenuTest, ACaptionWiderThanTheAreaIsCutAndItsShortCutStaysInView) {
  struct TCase {
    const char* Name;
    cl::TRect Area;
  };
  const TCase cases[] = {{"the screen", {0, 0, 1280, 1024}},
                         {"the form's client area", {104, 123, 496, 396}}};
  cl::TMenuItem* extra = Item(Menu->Items(), "x");
  extra->SetShortCut(cl::scCtrl | 'S');
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Headless().PopupAreaRect = c.Area;
    cl::TBitmap32 pictures[2];
    int widths[2] = {};
    cl::TRect rows[2];
    for (int pass = 0; pass < 2; ++pass) {
      extra->SetCaption(pass == 0 ? "x" : std::string(1 << 20, 'x'));
      RightClick(50, 40);
      ASSERT_EQ(Levels(), 1u);
      cl::TMenuWindow* w = Level(0);
      widths[pass] = w->Width();
      rows[pass] = w->ItemRect(5);
      w->PaintTo(pictures[pass]);
      EXPECT_EQ(State(w).Frame.Width(), w->Width());
      cl::CloseOpenMenu();
    }
    EXPECT_LT(widths[0], 300);
    EXPECT_EQ(widths[1], c.Area.Width());
    // The shortcut's pixels, counted from the right edge: past the arrow's
    // column and as far left as the text reaches.
    cl::TBitmap32 scratch(1, 1);
    cl::TCanvas measure(scratch);
    const int keys = measure.TextWidth("Ctrl+S") + 2;
    int differ = 0;
    int shown = 0;
    for (int y = rows[0].Top; y < rows[0].Bottom; ++y)
      for (int dx = 3 + 18; dx < 3 + 18 + keys; ++dx) {
        const std::uint32_t p = pictures[1].Pixel(widths[1] - dx, y);
        differ += pictures[0].Pixel(widths[0] - dx, y) != p;
        shown += (p & 0xFFFFFF) != Rgb(cl::clMenu);
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(shown, 20);
    // The cut caption still fills the row up to near the shortcut.
    int last = -1;
    for (int y = rows[1].Top; y < rows[1].Bottom; ++y)
      for (int x = 0; x < widths[1] - 3 - 18 - keys; ++x)
        if ((pictures[1].Pixel(x, y) & 0xFFFFFF) != Rgb(cl::clMenu))
          last = std::max(last, x);
    EXPECT_GT(last, widths[1] * 3 / 4);
  }
}

}  // namespace
