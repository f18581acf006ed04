// The scroller that list boxes and memos stand on (TScrollingControl),
// shown by a test control whose content is rows of colours: the bars show
// when needed, the wheel, the keys and the bars move the view, "keep this
// in view" scrolls as little as it must, and a scroll paints only the view
// and the bar that moved.
#include <gtest/gtest.h>

#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Panel.h"
#include "controls/ScrollingControl.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr std::uint32_t Shift = 1u << static_cast<int>(cl::TShiftFlag::Shift);

// Content of rows 20 pixels high whose colour tells the row, and columns
// 10 pixels wide; keys scroll as a plain view does.
class TRowsView : public cl::TScrollingControl {
 public:
  static constexpr int Row = 20;
  explicit TRowsView(cl::TComponent* owner) : cl::TScrollingControl(owner) {
    SetLineSize({10, Row});
    SetTabStop(true);
  }
  static cl::TColor RowColor(int row) { return static_cast<cl::TColor>(0x010101 * (row % 200)); }

  std::vector<cl::TRect> Painted;
  int Scrolls = 0;
  std::vector<cl::TPoint> Presses;

 protected:
  void PaintView(cl::TCanvas& canvas, const cl::TRect& visible) override {
    Painted.push_back(visible);
    for (int row = visible.Top / Row; row * Row < visible.Bottom; ++row) {
      canvas.Brush().Color = RowColor(row);
      canvas.FillRect({visible.Left, row * Row, visible.Right, row * Row + Row});
    }
  }
  void Scrolled(cl::TPoint) override { ++Scrolls; }
  void ViewMouseDown(cl::TMouseButton, cl::TShiftState, int x, int y) override {
    Presses.push_back(ViewToContent({x, y}));
  }
  void KeyDown(int& key, cl::TShiftState shift) override {
    if (ScrollKey(key, shift))
      key = 0;
  }
};

class ScrollingControlTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 500, 400);
    View = new TRowsView(Form);
    View->SetParent(Form);
    View->SetBounds(20, 20, 204, 154);  // inside the border: 200 by 150
    View->SetContentSize({1000, 2000});
    Form->Show();
  }
  void Mouse(cl::TBackendEventKind kind, int x, int y, std::uint32_t shift = 0) {
    cl::TBackendEvent e;
    e.Kind = kind;
    e.Window = Form->NativeWindow();
    e.X = View->Left() + x;
    e.Y = View->Top() + y;
    e.Shift = shift;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  void Wheel(int notches, std::uint32_t shift = 0, int x = 50, int y = 50) {
    cl::TBackendEvent e;
    e.Kind = cl::TBackendEventKind::MouseWheel;
    e.Window = Form->NativeWindow();
    e.X = View->Left() + x;
    e.Y = View->Top() + y;
    e.Wheel = notches;
    e.Shift = shift;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  void Key(int key) {
    Headless().PressKey(Form->NativeWindow(), key);
    Headless().ReleaseKey(Form->NativeWindow(), key);
    cl::Application->ProcessMessages();
  }

  cl::TForm* Form = nullptr;
  TRowsView* View = nullptr;
};

// A bar shows only along an axis whose content is larger than the view,
// and a bar that takes room may make the other axis need its bar too.
TEST_F(ScrollingControlTest, EachBarShowsOnlyWhileNeeded) {
  struct TCase {
    int W, H;
    cl::TScrollStyle Style;
    bool Horz, Vert;
  };
  const std::vector<TCase> cases = {
      {200, 150, cl::ssBoth, false, false},  // fits exactly
      {201, 100, cl::ssBoth, true, false},
      {100, 151, cl::ssBoth, false, true},
      // Wider than the view that the vertical bar leaves: both.
      {190, 300, cl::ssBoth, true, true},
      {190, 140, cl::ssBoth, false, false},
      {1000, 2000, cl::ssVertical, false, true},
      {1000, 2000, cl::ssNone, false, false},
  };
  for (const TCase& c : cases) {
    View->SetScrollBars(c.Style);
    View->SetContentSize({c.W, c.H});
    EXPECT_EQ(View->HorizontalBarShown(), c.Horz) << c.W << "x" << c.H;
    EXPECT_EQ(View->VerticalBarShown(), c.Vert) << c.W << "x" << c.H;
    const cl::TRect v = View->ViewRect();
    EXPECT_EQ(v.Width(), 200 - (c.Vert ? 17 : 0)) << c.W << "x" << c.H;
    EXPECT_EQ(v.Height(), 150 - (c.Horz ? 17 : 0)) << c.W << "x" << c.H;
    // The bars' ranges are the content and their pages the view.
    if (c.Vert) {
      EXPECT_EQ(View->VerticalBar().Max(), c.H - 1);
      EXPECT_EQ(View->VerticalBar().PageSize(), v.Height());
    }
  }
  // Shrinking the content brings the offset back within it.
  View->SetScrollBars(cl::ssBoth);
  View->SetContentSize({1000, 2000});
  View->ScrollTo({900, 1900});
  EXPECT_EQ(View->ScrollPos().X, 1000 - 183);
  EXPECT_EQ(View->ScrollPos().Y, 2000 - 133);
  View->SetContentSize({300, 400});
  EXPECT_EQ(View->ScrollPos().X, 300 - 183);
  EXPECT_EQ(View->ScrollPos().Y, 400 - 133);
}

// The wheel scrolls three lines a notch (sideways with Shift), stops at the
// ends and still takes the wheel there; a view with nothing to scroll
// passes it on to its parent.
TEST_F(ScrollingControlTest, TheWheelScrollsThreeLinesANotch) {
  Wheel(-1);
  EXPECT_EQ(View->ScrollPos().Y, 3 * TRowsView::Row);
  Wheel(-2);
  EXPECT_EQ(View->ScrollPos().Y, 9 * TRowsView::Row);
  Wheel(1);
  EXPECT_EQ(View->ScrollPos().Y, 6 * TRowsView::Row);
  Wheel(10);
  EXPECT_EQ(View->ScrollPos().Y, 0);
  Wheel(-1, Shift);
  EXPECT_EQ(View->ScrollPos().X, 30);
  EXPECT_EQ(View->Scrolls, 5);

  // A view inside a view: the inner one, whose content fits, hands the
  // wheel to the outer one; once it can scroll, it keeps the wheel, even
  // at its end.
  auto* inner = new TRowsView(Form);
  inner->SetParent(View);
  inner->SetBounds(10, 10, 80, 80);
  inner->SetContentSize({50, 50});
  const int before = View->ScrollPos().Y;
  Wheel(-1, 0, 30, 30);
  EXPECT_EQ(View->ScrollPos().Y, before + 60);
  inner->SetContentSize({50, 500});
  Wheel(3, 0, 30, 30);  // the inner one is at its top already
  EXPECT_EQ(inner->ScrollPos().Y, 0);
  EXPECT_EQ(View->ScrollPos().Y, before + 60);
  Wheel(-1, 0, 30, 30);
  EXPECT_EQ(inner->ScrollPos().Y, 60);
}

// "Keep this rectangle in view" moves as little as it must along each
// axis, and a rectangle larger than the view shows its start.
TEST_F(ScrollingControlTest, MakeVisibleScrollsAsLittleAsItMust) {
  // The view is 183 by 133 with both bars.
  struct TCase {
    cl::TPoint From;
    cl::TRect Rect;
    cl::TPoint To;
  };
  const std::vector<TCase> cases = {
      {{0, 0}, {10, 10, 50, 30}, {0, 0}},              // in view: no move
      {{0, 0}, {0, 200, 40, 220}, {0, 220 - 133}},     // below: its bottom at the view's
      {{0, 500}, {0, 200, 40, 220}, {0, 200}},         // above: its top at the view's
      {{0, 0}, {300, 0, 320, 20}, {320 - 183, 0}},     // right
      {{0, 0}, {0, 400, 40, 900}, {0, 400}},           // taller than the view: its top
      {{0, 0}, {0, 1990, 40, 2100}, {0, 2000 - 133}},  // past the end: clamped
      {{50, 50}, {40, 60, 60, 80}, {40, 50}},          // partly out at the left only
  };
  for (const TCase& c : cases) {
    View->ScrollTo(c.From);
    const bool moved = View->MakeVisible(c.Rect);
    EXPECT_EQ(View->ScrollPos().X, c.To.X) << c.Rect.Left << "," << c.Rect.Top;
    EXPECT_EQ(View->ScrollPos().Y, c.To.Y) << c.Rect.Left << "," << c.Rect.Top;
    EXPECT_EQ(moved, c.From.X != c.To.X || c.From.Y != c.To.Y);
  }
}

// The bars drive the view: an arrow steps a line, the track a page (the
// view less a line), the thumb dragged to the end shows the content's end;
// a press in the view is the view's, in content coordinates.
TEST_F(ScrollingControlTest, TheBarsAndKeysMoveTheView) {
  const cl::TRect bar = View->VerticalBar().Bounds();
  const int x = bar.Left + 8;
  Mouse(cl::TBackendEventKind::MouseDown, x, bar.Bottom - 5);
  Mouse(cl::TBackendEventKind::MouseUp, x, bar.Bottom - 5);
  EXPECT_EQ(View->ScrollPos().Y, TRowsView::Row);
  Mouse(cl::TBackendEventKind::MouseDown, x, bar.Bottom - 30);
  Mouse(cl::TBackendEventKind::MouseUp, x, bar.Bottom - 30);
  EXPECT_EQ(View->ScrollPos().Y, TRowsView::Row + 133 - TRowsView::Row);
  const cl::TRect thumb = View->VerticalBar().PartRect(cl::TScrollPart::Thumb);
  Mouse(cl::TBackendEventKind::MouseDown, x, thumb.Top + 2);
  Mouse(cl::TBackendEventKind::MouseMove, x + 200, 5000);
  EXPECT_EQ(View->ScrollPos().Y, 2000 - 133);
  Mouse(cl::TBackendEventKind::MouseUp, x + 200, 5000);
  EXPECT_TRUE(View->Presses.empty()) << "presses on a bar are the bar's";
  Mouse(cl::TBackendEventKind::MouseDown, 12, 32);
  Mouse(cl::TBackendEventKind::MouseUp, 12, 32);
  ASSERT_EQ(View->Presses.size(), 1u);
  EXPECT_EQ(View->Presses[0].X, 10);
  EXPECT_EQ(View->Presses[0].Y, 2000 - 133 + 30);

  View->SetFocus();
  Key(cl::VK_HOME);
  EXPECT_EQ(View->ScrollPos().Y, 0);
  Key(cl::VK_NEXT);
  EXPECT_EQ(View->ScrollPos().Y, 133 - TRowsView::Row);
  Key(cl::VK_DOWN);
  EXPECT_EQ(View->ScrollPos().Y, 133);
  Key(cl::VK_RIGHT);
  EXPECT_EQ(View->ScrollPos().X, 10);
  Key(cl::VK_END);
  EXPECT_EQ(View->ScrollPos().Y, 2000 - 133);
}

// A scroll marks the view and the bar that moved and nothing else, and
// the view paints only what is in it, at the new offset.
TEST_F(ScrollingControlTest, AScrollPaintsOnlyTheViewAndTheBarThatMoved) {
  Form->PaintPending();
  ASSERT_FALSE(Form->HasPendingPaint());
  View->ScrollBy(0, 3 * TRowsView::Row);
  const cl::TPoint o{View->Left(), View->Top()};
  const cl::TRect view = OffsetRect(View->ViewRect(), o.X, o.Y);
  const cl::TRect vbar = OffsetRect(View->VerticalBar().Bounds(), o.X, o.Y);
  const cl::TRect hbar = OffsetRect(View->HorizontalBar().Bounds(), o.X, o.Y);
  const cl::TRect marked = Form->InvalidRegion().Bounds();
  EXPECT_EQ(UnionRect(marked, UnionRect(view, vbar)), marked) << "the view and its bar";
  for (const cl::TRect& r : Form->InvalidRegion()) {
    EXPECT_TRUE(IntersectRect(r, hbar).IsEmpty()) << "the other bar stays";
    EXPECT_EQ(UnionRect(r, UnionRect(view, vbar)), UnionRect(view, vbar)) << "no border";
  }
  View->Painted.clear();
  cl::TBitmap32 picture;
  Form->PaintTo(picture);
  ASSERT_EQ(View->Painted.size(), 1u);
  EXPECT_EQ(View->Painted[0], (cl::TRect{0, 60, 183, 60 + 133}));
  const auto at = [&](int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(view.Left + 5, view.Top), cl::ColorToRGB(TRowsView::RowColor(3)) & 0xFFFFFF);
  EXPECT_EQ(at(view.Left + 5, view.Top + 25), cl::ColorToRGB(TRowsView::RowColor(4)) & 0xFFFFFF);
  // The corner between the bars is the button face.
  EXPECT_EQ(at(vbar.Left + 5, hbar.Top + 5), cl::ColorToRGB(cl::clBtnFace) & 0xFFFFFF);

  // Nothing to do, nothing marked.
  Form->PaintPending();
  View->ScrollBy(0, -1000);
  Form->PaintPending();
  View->ScrollBy(0, -10);
  EXPECT_FALSE(Form->HasPendingPaint());
}

// At 192 dpi the bars are twice as broad, with the border's lines.
TEST_F(ScrollingControlTest, TheBarsScaleWithTheDensity) {
  Form->SetPixelsPerInch(192);
  View->ScaleBy(192, 96);
  EXPECT_EQ(View->VerticalBar().Bounds().Width(), 34);
  EXPECT_EQ(View->ViewRect().Left, 4);
  EXPECT_EQ(View->ViewRect().Width(), 408 - 8 - 34);
  // The content is the derived control's to scale; a long one shows the
  // minimum thumb, twice as long as at 96 dpi.
  View->SetContentSize({1000, 100000});
  EXPECT_EQ(View->VerticalBar().Metrics().ThumbLength(), 16);
}

}  // namespace
