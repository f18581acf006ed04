/*
 * Shows a window onto content that may be larger than the control, with a bar at the right or
 * bottom edge when the content does not fit. UpdateBars derives the layout from the size, border,
 * density, enabled state and content, so a change to one of these runs it again. Keys, wheel, bars
 * and MakeVisible all move the offset through ScrollTo, which clamps it, sets both bars, marks the
 * view and then tells Scrolled and OnScroll. A mouse press belongs to one bar or to the view, as
 * FPressedBar and FViewPressed record.
 */
#include "controls/ScrollingControl.h"

#include <algorithm>

#include "base/Keys.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo ScrollStyleInfo{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};

// The info is built on the first call and kept; asking for the parent's info inside that call
// makes sure it exists first.
const TClassInfo& TScrollingControl::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TScrollingControl>("TScrollingControl", &TCustomControl::StaticClassInfo())
          .Build();
  return *info;
}

TScrollingControl::TScrollingControl(TComponent* owner)
    : TCustomControl(owner), FHorz(*this, sbHorizontal), FVert(*this, sbVertical) {
  SetColor(clWindow);
  UpdateBars();
}

TScrollingControl::~TScrollingControl() = default;

void TScrollingControl::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars)
    return;
  FScrollBars = value;
  UpdateBars();
  Invalidate();
}

void TScrollingControl::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle)
    return;
  FBorderStyle = value;
  UpdateBars();
  Invalidate();
}

void TScrollingControl::SetContentSize(TSize size) {
  size.cx = std::max(size.cx, 0);
  size.cy = std::max(size.cy, 0);
  if (size.cx == FContent.cx && size.cy == FContent.cy)
    return;
  FContent = size;
  UpdateBars();
}

void TScrollingControl::SetLineSize(TSize size) {
  // A line is at least 1 pixel, so a step is never zero or backwards.
  FLine = {std::max(size.cx, 1), std::max(size.cy, 1)};
  FHorz.SetSmallChange(FLine.cx);
  FVert.SetSmallChange(FLine.cy);
  // A page is the view less one line, which keeps a line of overlap for the reader: a view 100
  // high with lines of 16 pages by 84. It depends on the view, which is why UpdateBars calls this
  // again with the unchanged FLine.
  FHorz.SetLargeChange(std::max(FLine.cx, FView.Width() - FLine.cx));
  FVert.SetLargeChange(std::max(FLine.cy, FView.Height() - FLine.cy));
}

TRect TScrollingControl::Inner() const {
  const int border = FBorderStyle == bsSingle ? 2 * EdgeWidth() : 0;
  // The far edges stop at the border, so a tiny control gives an empty rectangle, not an inverted
  // one: width 3 with a border of 2 gives Left 2 and Right 2.
  return {border, border, std::max(border, Width() - border), std::max(border, Height() - border)};
}

void TScrollingControl::UpdateBars() {
  const TRect inner = Inner();
  const int density =
      ParentForm() != nullptr ? ParentForm()->PixelsPerInch() : Screen().PixelsPerInch();
  // Remembered so that Paint can tell when the density has changed since this layout.
  FDensity = density;
  const int breadth = ScaleCoordinate(BarBreadth, density, 96);
  const bool mayH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  const bool mayV = FScrollBars == ssVertical || FScrollBars == ssBoth;
  // A bar takes room from the other axis, which may then need its bar
  // too: settled in at most two more rounds.
  bool h = false;
  bool v = false;
  // With both bars allowed, a breadth of 16, an inner area of 100 by 100 and content of 100 by
  // 120, the first round finds only the vertical bar needed; the second has 84 across and adds the
  // horizontal one; the third changes nothing and ends the loop.
  for (int round = 0; round < 3; ++round) {
    const int w = inner.Width() - (v ? breadth : 0);
    const int ht = inner.Height() - (h ? breadth : 0);
    const bool nh = mayH && FContent.cx > w;
    const bool nv = mayV && FContent.cy > ht;
    if (nh == h && nv == v)
      break;
    h = nh;
    v = nv;
  }
  const TRect oldView = FView;
  const bool oldH = FHorzShown;
  const bool oldV = FVertShown;
  FHorzShown = h;
  FVertShown = v;
  FView = {inner.Left, inner.Top, std::max(inner.Left, inner.Right - (v ? breadth : 0)),
           std::max(inner.Top, inner.Bottom - (h ? breadth : 0))};
  // While the flag is set, AreaChanged ignores the bars' reports. The old value is put back
  // afterwards instead of false, so that a nested run would not lift an outer run's hold. The
  // SetPosition calls below come after that and do report.
  const bool layingOut = FLayingOut;
  FLayingOut = true;
  const int e = EdgeWidth();
  FHorz.SetEdgeWidth(e);
  FVert.SetEdgeWidth(e);
  FHorz.SetEnabled(Enabled());
  FVert.SetEnabled(Enabled());
  // Each bar spans only the view's side, which leaves the corner between them free for Paint to
  // fill. A hidden bar gets an empty rectangle, which MouseDown passes over.
  FHorz.SetBounds(h ? TRect{FView.Left, FView.Bottom, FView.Right, inner.Bottom} : TRect{});
  FVert.SetBounds(v ? TRect{FView.Right, FView.Top, inner.Right, FView.Bottom} : TRect{});
  // The range counts pixels from 0, both ends included, so content 300 wide in a view of 100 gives
  // a last position of 299 - 100 + 1 = 200, the same limit the offset is clamped to.
  FHorz.SetRange(0, FContent.cx - 1, FView.Width());
  FVert.SetRange(0, FContent.cy - 1, FView.Height());
  SetLineSize(FLine);
  FLayingOut = layingOut;
  // The offset keeps within the new content and view.
  const TPoint old = FOffset;
  FOffset = {std::clamp(FOffset.X, 0, std::max(0, FContent.cx - FView.Width())),
             std::clamp(FOffset.Y, 0, std::max(0, FContent.cy - FView.Height()))};
  FHorz.SetPosition(FOffset.X);
  FVert.SetPosition(FOffset.Y);
  // A moved view or a bar that came or went changes the whole control; a forced offset alone
  // changes only what the view shows.
  if (oldH != h || oldV != v || !(oldView == FView))
    Invalidate();
  else if (FOffset.X != old.X || FOffset.Y != old.Y)
    InvalidatePart(FView);
  if (FOffset.X != old.X || FOffset.Y != old.Y) {
    Scrolled(old);
    if (FOnScroll)
      FOnScroll(this);
  }
}

// Takes `rect` in the control's own coordinates and does nothing while there is no form or parent
// to mark it on, or the control is not showing.
void TScrollingControl::InvalidatePart(const TRect& rect) {
  TForm* form = ParentForm();
  if (form == nullptr || !IsShowing() || rect.IsEmpty() || Parent() == nullptr)
    return;
  // The control's top-left in the form's client coordinates.
  const TPoint origin = Parent()->ClientOrigin();
  form->InvalidateRectAt(rect, {origin.X + Left(), origin.Y + Top()});
}

// The limits come from content and view alone, so this also scrolls when no bar is shown. An
// unchanged offset returns early and notifies nobody. The offset and both bars are already up to
// date when Scrolled and OnScroll run, so a handler reads the new state.
void TScrollingControl::ScrollTo(TPoint pos) {
  pos.X = std::clamp(pos.X, 0, std::max(0, FContent.cx - FView.Width()));
  pos.Y = std::clamp(pos.Y, 0, std::max(0, FContent.cy - FView.Height()));
  if (pos.X == FOffset.X && pos.Y == FOffset.Y)
    return;
  const TPoint old = FOffset;
  FOffset = pos;
  // The bars mark their own areas when their thumbs move.
  FHorz.SetPosition(pos.X);
  FVert.SetPosition(pos.Y);
  InvalidatePart(FView);
  Scrolled(old);
  if (FOnScroll)
    FOnScroll(this);
}

void TScrollingControl::ScrollBy(int dx, int dy) {
  ScrollTo({ClampedSum(FOffset.X, dx), ClampedSum(FOffset.Y, dy)});
}

bool TScrollingControl::MakeVisible(const TRect& rect) {
  // With offset 0 and a view of 100, a span from 150 to 180 moves the offset to 80, just enough to
  // show its end. A span from 50 to 250 first gives 150, then falls back to 50.
  const auto axis = [](int offset, int view, int from, int to) {
    // Past the end first, then the start, so that a rectangle larger than
    // the view shows its start.
    if (to > offset + view)
      offset = static_cast<int>(std::int64_t{to} - view);
    if (from < offset)
      offset = from;
    return offset;
  };
  const TPoint old = FOffset;
  ScrollTo({axis(FOffset.X, FView.Width(), rect.Left, rect.Right),
            axis(FOffset.Y, FView.Height(), rect.Top, rect.Bottom)});
  // Compared after ScrollTo, since its clamping may cancel the move.
  return FOffset.X != old.X || FOffset.Y != old.Y;
}

// Completes the circle of a bar's move: the area proposes a position, ScrollTo takes it and sets
// it back on the area with SetPosition. scEndScroll carries the present position, so there is
// nothing to move.
void TScrollingControl::AreaScrolled(TScrollBarArea& area, TScrollCode code, int position) {
  if (code == scEndScroll)
    return;
  if (&area == &FHorz)
    ScrollTo({position, FOffset.Y});
  else
    ScrollTo({FOffset.X, position});
}

void TScrollingControl::AreaChanged(TScrollBarArea& area, const TRect& rect) {
  (void)area;
  if (!FLayingOut)
    InvalidatePart(rect);
}

// Answers whether the key is a scrolling key, not whether anything moved: Up at the very top still
// returns true.
bool TScrollingControl::ScrollKey(int key, TShiftState shift) {
  const bool ctrl = shift.Contains(TShiftFlag::Ctrl);
  const int page = std::max(FLine.cy, FView.Height() - FLine.cy);
  switch (key) {
    case VK_UP:
      ScrollBy(0, -FLine.cy);
      return true;
    case VK_DOWN:
      ScrollBy(0, FLine.cy);
      return true;
    case VK_LEFT:
      ScrollBy(-FLine.cx, 0);
      return true;
    case VK_RIGHT:
      ScrollBy(FLine.cx, 0);
      return true;
    case VK_PRIOR:
      ScrollBy(0, -page);
      return true;
    case VK_NEXT:
      ScrollBy(0, page);
      return true;
    case VK_HOME:
      // Home keeps the horizontal offset unless Ctrl is held, which goes to the left edge too.
      ScrollTo({ctrl ? 0 : FOffset.X, 0});
      return true;
    case VK_END:
      // The content's height lies at or past the last offset; ScrollTo clamps it to the end.
      ScrollTo({FOffset.X, FContent.cy});
      return true;
    default:
      return false;
  }
}

bool TScrollingControl::MouseWheel(TShiftState shift, int notches) {
  const bool canV = FVert.Active();
  const bool canH = FHorz.Active();
  // The wheel goes sideways with Shift, or when only the horizontal bar can move. With Shift but
  // no horizontal range it still scrolls vertically.
  const bool sideways = (shift.Contains(TShiftFlag::Shift) || !canV) && canH;
  if (!sideways && !canV)
    return false;
  // Away from the user is towards the start.
  const std::int64_t lines = -std::int64_t{notches} * WheelLines;
  // The product is clamped before the cast, so that a large one keeps its direction instead of
  // being cut to its low bits.
  if (sideways)
    ScrollBy(static_cast<int>(std::clamp<std::int64_t>(lines * FLine.cx, INT32_MIN, INT32_MAX)), 0);
  else
    ScrollBy(0, static_cast<int>(std::clamp<std::int64_t>(lines * FLine.cy, INT32_MIN, INT32_MAX)));
  return true;
}

void TScrollingControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Only a left press with no other press under way can go to a bar; further buttons stay with
  // whoever holds the first one.
  if (button == mbLeft && FPressedBar == nullptr && !FViewPressed) {
    for (TScrollBarArea* bar : {&FVert, &FHorz})
      if (!bar->Bounds().IsEmpty() && bar->Bounds().Contains(x, y)) {
        // A press on a bar, even one that cannot move, is the bar's.
        FPressedBar = bar;
        bar->MouseDown(x, y);
        return;
      }
  }
  if (FPressedBar != nullptr)
    return;
  // The corner between the bars and the border take nothing.
  if (!FViewPressed && !FView.Contains(x, y))
    return;
  // Once the view holds a press, another button goes to it even outside FView.
  FViewPressed = true;
  ViewMouseDown(button, shift, x, y);
}

void TScrollingControl::MouseMove(TShiftState shift, int x, int y) {
  if (FPressedBar != nullptr) {
    FPressedBar->MouseMove(x, y);
    return;
  }
  // Moves outside a bar's press reach the view whether or not a button is down.
  ViewMouseMove(shift, x, y);
}

void TScrollingControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FPressedBar != nullptr) {
    // Another button's release does not end the bar's press. FPressedBar is cleared before the
    // call, so code run by the bar's final report finds no press under way.
    if (button == mbLeft) {
      TScrollBarArea* bar = FPressedBar;
      FPressedBar = nullptr;
      bar->MouseUp(x, y);
    }
    return;
  }
  if (!FViewPressed)
    return;
  FViewPressed = false;
  ViewMouseUp(button, shift, x, y);
}

// The three View handlers get what the bars did not take, still in the control's coordinates; a
// content position needs FView's corner subtracted and FOffset added.
void TScrollingControl::ViewMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
}

void TScrollingControl::ViewMouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
}

void TScrollingControl::ViewMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
}

void TScrollingControl::CancelMode() {
  TCustomControl::CancelMode();
  FViewPressed = false;
  if (TScrollBarArea* bar = FPressedBar) {
    FPressedBar = nullptr;
    bar->CancelMode();
  }
}

void TScrollingControl::BoundsChanged(const TRect& old) {
  TCustomControl::BoundsChanged(old);
  UpdateBars();
}

void TScrollingControl::ChangeScale(int m, int d) {
  TCustomControl::ChangeScale(m, d);
  UpdateBars();
}

void TScrollingControl::EnabledChanged() {
  TCustomControl::EnabledChanged();
  // UpdateBars passes the new enabled state on to both bars.
  UpdateBars();
}

void TScrollingControl::Scrolled(TPoint old) {
  (void)old;
}

// `visible` is in content coordinates, as the canvas origin has already been moved by Paint.
void TScrollingControl::PaintView(TCanvas& canvas, const TRect& visible) {
  canvas.Brush().Color = Color();
  canvas.FillRect(visible);
}

void TScrollingControl::Paint(TCanvas& canvas) {
  // The density may have changed under the control (its form's
  // PixelsPerInch set in code), and the bars' breadth with it.
  const int density =
      ParentForm() != nullptr ? ParentForm()->PixelsPerInch() : Screen().PixelsPerInch();
  if (density != FDensity)
    UpdateBars();
  TRect r{0, 0, Width(), Height()};
  const int e = EdgeWidth();
  // Two rings of e pixels make up the 2 * EdgeWidth that Inner sets aside.
  if (FBorderStyle == bsSingle) {
    canvas.Frame3D(r, clBtnShadow, clBtnHighlight, e);
    canvas.Frame3D(r, cl3DDkShadow, cl3DLight, e);
  }
  FHorz.Paint(canvas, false);
  FVert.Paint(canvas, false);
  if (FHorzShown && FVertShown) {
    canvas.Brush().Color = clBtnFace;
    canvas.FillRect({FView.Right, FView.Bottom, FVert.Bounds().Right, FHorz.Bounds().Bottom});
  }
  if (FView.IsEmpty())
    return;
  const TCanvasState saved = canvas.SaveState();
  // The clip is set first because FView is in the control's coordinates. With FView.Left 2 and an
  // offset of 40 the origin then moves by -38, so content pixel 40 lands on the view's first
  // column.
  canvas.IntersectClipRect(FView);
  canvas.MoveOrigin(FView.Left - FOffset.X, FView.Top - FOffset.Y);
  PaintView(canvas, {FOffset.X, FOffset.Y, FOffset.X + FView.Width(), FOffset.Y + FView.Height()});
  canvas.RestoreState(saved);
  canvas.Brush().Style = TBrushStyle::Solid;
}

}  // namespace cl
