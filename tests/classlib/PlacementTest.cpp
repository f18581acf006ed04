// What a control keeps of its place in the tree (its form, whether it is
// showing, its client origin) and a form keeps of its frame must follow
// every change of the tree: a control that changes parent or form, a parent
// that moves or changes its border, a parent hidden and shown, a frame the
// window manager changes. Each case changes the tree, then moves a block
// inside it, and checks after each step that the frame the form presented
// (only its invalid part painted again) is the same as a whole new paint:
// a stale cache invalidates the wrong place, or nothing, and leaves old
// pixels behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classlib/Form.h"
#include "controls/Panel.h"
#include "graphics/Canvas.h"
#include "support/HeadlessFixture.h"

namespace {

// Grey, so that it reads the same in the control's colour and in a pixel.
constexpr cl::TColor BlockColor = 0x00404040;

// A non-windowed control that fills its bounds, so that where it was
// painted shows in every pixel.
class TBlock : public cl::TGraphicControl {
 public:
  explicit TBlock(cl::TComponent* owner) : cl::TGraphicControl(owner) {}
  void Paint(cl::TCanvas& canvas) override {
    canvas.Brush().Color = BlockColor;
    canvas.FillRect({0, 0, Width(), Height()});
  }
};

class PlacementTest : public cltest::HeadlessTest {
 protected:
  // A shown form with two panels side by side; the block lies in the
  // first.
  cl::TForm* MakeForm(int left) {
    auto* form = new cl::TForm(cl::Application);
    form->SetBounds(left, 0, 420, 300);
    form->SetColor(0x00C0C0C0);
    form->Show();
    return form;
  }
  cl::TPanel* MakePanel(cl::TForm* form, int left) {
    auto* panel = new cl::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(left, 20, 150, 150);
    panel->SetColor(0x0000FF00);
    return panel;
  }
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = MakeForm(0);
    A = MakePanel(Form, 10);
    B = MakePanel(Form, 200);
    Block = new TBlock(Form);
    Block->SetParent(A);
    Block->SetBounds(10, 10, 20, 20);
    ExpectPresentedIsWhole(*Form, "set-up");
  }

  // Paints what the form has pending and compares what it presented with
  // a whole new paint of it.
  void ExpectPresentedIsWhole(cl::TForm& form, const std::string& step) {
    form.PaintPending();
    const cl::TBitmap32& shown = Headless().Window(form.NativeWindow())->Frame;
    cl::TBitmap32 whole;
    form.PaintTo(whole);
    ASSERT_EQ(shown.Width(), whole.Width()) << step;
    ASSERT_EQ(shown.Height(), whole.Height()) << step;
    for (int y = 0; y < whole.Height(); ++y)
      for (int x = 0; x < whole.Width(); ++x)
        if (shown.Pixel(x, y) != whole.Pixel(x, y)) {
          ADD_FAILURE() << step << ": stale pixel at " << x << "," << y;
          return;
        }
  }

  // The block's client origin, and whether it shows, found by walking up
  // the parent chain as the window system defines them.
  static cl::TPoint WalkedOrigin(const cl::TControl& c) {
    cl::TPoint p{c.Left(), c.Top()};
    for (const cl::TWinControl* w = c.Parent(); w->Parent() != nullptr; w = w->Parent()) {
      cl::TPoint offset = w->ClientOffset();
      p.X += w->Left() + offset.X;
      p.Y += w->Top() + offset.Y;
    }
    return p;
  }

  // The block's pixel in the form's client area, and its place as the
  // control says it.
  void ExpectBlockShownAt(cl::TForm& form, const std::string& step) {
    ExpectPresentedIsWhole(form, step);
    EXPECT_EQ(Block->ParentForm(), &form) << step;
    EXPECT_TRUE(Block->IsShowing()) << step;
    cl::TPoint origin = WalkedOrigin(*Block);
    EXPECT_EQ(Block->ClientOrigin(), origin) << step;
    const cl::TBitmap32& shown = Headless().Window(form.NativeWindow())->Frame;
    EXPECT_EQ(shown.Pixel(origin.X + 1, origin.Y + 1) & 0x00FFFFFFu, BlockColor) << step;
  }

  // Moves the block inside its parent: what it left and where it went must
  // both be painted again.
  void MoveBlock(cl::TForm& form, const std::string& step) {
    Block->SetBounds(Block->Left() + 7, Block->Top() + 5, 20, 20);
    ExpectBlockShownAt(form, step + ", block moved");
  }

  cl::TForm* Form = nullptr;
  cl::TPanel* A = nullptr;
  cl::TPanel* B = nullptr;
  TBlock* Block = nullptr;
};

TEST_F(PlacementTest, ABlockMovedToAnotherParentIsPaintedAndMovesThere) {
  Block->SetParent(B);
  ExpectBlockShownAt(*Form, "new parent");
  MoveBlock(*Form, "new parent");
  // Into a panel inside the other one: two levels of origin.
  auto* inner = new cl::TPanel(Form);
  inner->SetParent(B);
  inner->SetBounds(30, 40, 80, 80);
  Block->SetParent(inner);
  ExpectBlockShownAt(*Form, "nested parent");
  MoveBlock(*Form, "nested parent");
}

// Coordinates whose sum with the parent's origin leaves the int range: a
// block whose form coordinates lie beyond it marks nothing, and marks its
// area again once it is back where it shows.
TEST_F(PlacementTest, ABlockAtCoordinatesBeyondTheIntRangeIsMarkedOnlyWhereItShows) {
  A->SetLeft(2'000'000'000);
  ExpectPresentedIsWhole(*Form, "panel far to the right");
  Block->SetBounds(2'000'000'000, 10, 20, 20);
  Block->SetBounds(2'100'000'000, 15, 20, 20);
  EXPECT_FALSE(Form->HasPendingPaint());
  A->SetLeft(-2'000'000'000);
  Block->SetBounds(-2'100'000'000, 10, 20, 20);
  ExpectPresentedIsWhole(*Form, "panel far to the left");
  Block->SetBounds(-2'000'000'000, 10, 20, 20);
  EXPECT_FALSE(Form->HasPendingPaint());
  A->SetLeft(10);
  Block->SetBounds(10, 10, 20, 20);
  ExpectBlockShownAt(*Form, "back in place");
  MoveBlock(*Form, "back in place");
}

TEST_F(PlacementTest, ABlockMovedToAnotherFormIsPaintedOnThatForm) {
  cl::TForm* other = MakeForm(500);
  cl::TPanel* there = MakePanel(other, 60);
  ExpectPresentedIsWhole(*other, "other form");
  Block->SetParent(there);
  ExpectPresentedIsWhole(*Form, "left the first form");
  ExpectBlockShownAt(*other, "on the other form");
  MoveBlock(*other, "on the other form");
  ExpectPresentedIsWhole(*Form, "first form after the move");
  // A whole panel with the block inside moves back to the first form.
  there->SetParent(Form);
  ExpectPresentedIsWhole(*other, "panel left");
  ExpectBlockShownAt(*Form, "panel back on the first form");
  MoveBlock(*Form, "panel back on the first form");
  // Out of every form: nothing to invalidate, and no form to name.
  there->SetParent(nullptr);
  EXPECT_EQ(Block->ParentForm(), nullptr);
  ExpectPresentedIsWhole(*Form, "panel taken off");
  Block->SetBounds(0, 0, 5, 5);
  EXPECT_FALSE(Form->HasPendingPaint());
  delete there;
}

TEST_F(PlacementTest, ABlockInsideAMovedParentIsPaintedWhereTheParentWent) {
  // The parent is a windowed control with a window: its move sends WM_MOVE,
  // and the block's origin must already be the new one then.
  cl::TPoint seen{-1, -1};
  auto* inside = new cl::TPanel(Form);
  inside->SetParent(A);
  inside->SetBounds(100, 100, 20, 20);
  A->SetOnResize(cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { seen = Block->ClientOrigin(); }));
  A->SetBounds(40, 60, 160, 150);
  EXPECT_EQ(seen, WalkedOrigin(*Block));
  EXPECT_EQ(inside->ClientOrigin(), WalkedOrigin(*inside));
  ExpectBlockShownAt(*Form, "parent moved");
  MoveBlock(*Form, "parent moved");
  // A parent two levels up.
  auto* outer = new cl::TPanel(Form);
  outer->SetParent(Form);
  outer->SetBounds(200, 150, 200, 140);
  A->SetParent(outer);
  A->SetBounds(5, 5, 100, 100);
  ExpectBlockShownAt(*Form, "grandparent set");
  outer->SetBounds(180, 120, 200, 140);
  ExpectBlockShownAt(*Form, "grandparent moved");
  MoveBlock(*Form, "grandparent moved");
}

TEST_F(PlacementTest, ABlockInsideAPanelWhoseBorderChangesIsPaintedInsideTheNewBorder) {
  struct TStep {
    const char* Name;
    cl::TBorderStyle Style;
    bool Ctl3D;
  };
  for (const TStep& s :
       {TStep{"single 3-D", cl::bsSingle, true}, TStep{"single flat", cl::bsSingle, false},
        TStep{"none", cl::bsNone, false}, TStep{"single again", cl::bsSingle, false},
        TStep{"3-D again", cl::bsSingle, true}}) {
    A->SetBorderStyle(s.Style);
    A->SetCtl3D(s.Ctl3D);
    ExpectBlockShownAt(*Form, s.Name);
    MoveBlock(*Form, s.Name);
  }
  // A 3-D look taken from the parent changes the border too.
  A->SetCtl3D(false);
  Form->SetCtl3D(false);
  A->SetParentCtl3D(true);
  Form->SetCtl3D(true);
  EXPECT_TRUE(A->Ctl3D());
  ExpectBlockShownAt(*Form, "3-D from the form");
  MoveBlock(*Form, "3-D from the form");
}

TEST_F(PlacementTest, ABlockInsidePanelsWhoseBordersChangedFollowsTheirMoves) {
  // A move carries the client origins inside along by the distance moved,
  // so each must be right before it: after a border changes, a move of the
  // panel, and of the panel around it, must still paint the block inside
  // the new border.
  auto* outer = new cl::TPanel(Form);
  outer->SetParent(Form);
  outer->SetBounds(200, 100, 200, 180);
  A->SetParent(outer);
  A->SetBounds(10, 10, 120, 120);
  A->SetBorderStyle(cl::bsSingle);
  A->SetBorderWidth(3);
  A->SetBounds(14, 12, 120, 120);
  ExpectBlockShownAt(*Form, "panel moved after its border grew");
  outer->SetBevelWidth(4);
  outer->SetBounds(190, 90, 200, 180);
  ExpectBlockShownAt(*Form, "outer panel moved after its bevel grew");
  MoveBlock(*Form, "outer panel moved after its bevel grew");
}

TEST_F(PlacementTest, ABlockWhoseParentIsHiddenAndShownAgainIsPaintedOnlyWhileShowing) {
  A->Hide();
  EXPECT_FALSE(Block->IsShowing());
  ExpectPresentedIsWhole(*Form, "parent hidden");
  // A hidden block invalidates nothing when it moves.
  Block->SetBounds(30, 30, 20, 20);
  EXPECT_FALSE(Form->HasPendingPaint());
  A->Show();
  ExpectBlockShownAt(*Form, "parent shown");
  MoveBlock(*Form, "parent shown");
  // The block itself, and the form under everything.
  Block->Hide();
  ExpectPresentedIsWhole(*Form, "block hidden");
  Block->Show();
  ExpectBlockShownAt(*Form, "block shown");
  Form->Hide();
  EXPECT_FALSE(Block->IsShowing());
  Form->Show();
  ExpectBlockShownAt(*Form, "form shown again");
  MoveBlock(*Form, "form shown again");
}

TEST_F(PlacementTest, AFormWhoseFrameChangesKeepsItsClientAreaAndPaintsInIt) {
  const cl::TNativeWindow w = Form->NativeWindow();
  const int clientWidth = Form->ClientWidth();
  const int clientHeight = Form->ClientHeight();
  Headless().SetWindowFrame(w, {1, 30, 2, 3});
  // Nothing changes before the reports are handled, as with any report.
  EXPECT_EQ(Form->ClientWidth(), clientWidth);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Form->ClientWidth(), clientWidth);
  EXPECT_EQ(Form->ClientHeight(), clientHeight);
  EXPECT_EQ(Form->Width(), clientWidth + 3);
  EXPECT_EQ(Form->Height(), clientHeight + 33);
  ExpectBlockShownAt(*Form, "new frame");
  MoveBlock(*Form, "new frame");
  // A size set by code is figured against the new frame.
  Form->SetBounds(Form->Left(), Form->Top(), 300, 200);
  EXPECT_EQ(Headless().Window(w)->Desc.ClientWidth, 297);
  EXPECT_EQ(Headless().Window(w)->Desc.ClientHeight, 167);
  ExpectBlockShownAt(*Form, "resized by code");
  // A panel moved to the right edge of the client area: the columns that
  // the old frame (4 pixels a side) would have cut off must be painted.
  A->SetBounds(Form->ClientWidth() - 150, 10, 150, 150);
  ExpectBlockShownAt(*Form, "panel at the right edge");
}

}  // namespace
