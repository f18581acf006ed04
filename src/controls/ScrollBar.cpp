/*
 * Joins a windowed control to the TScrollBarArea that does the hit testing, dragging, repeating
 * and drawing. Mouse and key input goes down to the area, which answers through AreaScrolled; that
 * runs OnScroll, then stores the position and raises OnChange if it moved. Bounds, edge width and
 * enabled state are pushed into the area by PlaceArea, which has to run after any of them changes.
 * During loading the position waits in FLoadedPosition until the range is complete.
 */
#include "controls/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "backend/Accessibility.h"
#include "classlib/Form.h"
#include "graphics/Canvas.h"

namespace cl {

// The defaults given here are the values a new bar holds; DefaultIs(1) belongs to TabStop, which
// the constructor turns on.
const TClassInfo& TScrollBar::StaticClassInfo() {
  using C = TScrollBar;
  static const TClassInfo* info =
      TClassBuilder<C>("TScrollBar", &TCustomControl::StaticClassInfo())
          .Publish("Align")
          .Publish("Ctl3D")
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Enumeration("Kind", &C::Kind, &C::SetKind, ScrollBarKindInfo,
                       std::optional(sbHorizontal))
          .Integer("LargeChange", &C::LargeChange, &C::SetLargeChange, 1, 1, INT32_MAX)
          .Integer("Max", &C::Max, &C::SetMax, 100)
          .Integer("Min", &C::Min, &C::SetMin, 0)
          .Integer("PageSize", &C::PageSize, &C::SetPageSize, 0, 0, INT32_MAX)
          .Publish("ParentCtl3D")
          .Publish("ParentShowHint")
          .Publish("PopupMenu")
          .Integer("Position", &C::Position, &C::SetPosition, 0)
          .Publish("ShowHint")
          .Integer("SmallChange", &C::SmallChange, &C::SetSmallChange, 1, 1, INT32_MAX)
          .Publish("TabOrder")
          .Publish("TabStop")
          .DefaultIs(1)
          .Publish("Visible")
          .Event("OnChange", &C::OnChange, &C::SetOnChange)
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Publish("OnEndDrag")
          .Publish("OnEnter")
          .Publish("OnExit")
          .Event("OnScroll", "TScrollEvent", &C::OnScroll, &C::SetOnScroll)
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TScrollBar::TScrollBar(TComponent* owner) : TCustomControl(owner), FArea(*this, sbHorizontal) {
  SetBounds(0, 0, 121, 17);
  SetTabStop(true);
  PlaceArea();
}

TScrollBar::~TScrollBar() = default;

void TScrollBar::SetKind(TScrollBarKind value) {
  if (value == FArea.Kind())
    return;
  // The area drops a press in progress when its kind changes, without reporting scPosition or
  // scEndScroll.
  FArea.SetKind(value);
  // A bar turned in code turns its bounds with it; a stored form holds the
  // bounds it was designed with.
  if (!IsLoading())
    SetBounds(Left(), Top(), Height(), Width());
  PlaceArea();
  Invalidate();
}

// The range goes in first, as the position is clamped to whatever range the area holds. From 50 in
// 0 to 100, SetParams(150, 0, 200) reaches 150; in the other order it would stop at 100. Comparing
// with the position before both steps makes one OnChange of the two.
void TScrollBar::SetParams(int position, int min, int max) {
  const int before = FArea.Position();
  FArea.SetRange(min, max, FArea.PageSize());
  if (IsLoading()) {
    FLoadedPosition = position;
    return;
  }
  FArea.SetPosition(position);
  if (FArea.Position() != before)
    Change();
}

void TScrollBar::SetMin(int value) {
  // SetParams writes its position argument to FLoadedPosition during loading, so the pending value
  // is handed back unchanged; Position() would overwrite it with the area's current one.
  SetParams(IsLoading() ? FLoadedPosition : Position(), value, Max());
}

void TScrollBar::SetMax(int value) {
  SetParams(IsLoading() ? FLoadedPosition : Position(), Min(), value);
}

void TScrollBar::SetPageSize(int value) {
  if (value < 0)
    throw EPropertyError("PageSize must be 0 or more");
  if (value == FArea.PageSize())
    return;
  const int before = FArea.Position();
  // A larger page lowers the last position and can move the bar. At 100 in 0 to 100, a page of 10
  // brings Position to 100 - 10 + 1 = 91 and raises OnChange.
  FArea.SetRange(Min(), Max(), value);
  if (!IsLoading() && FArea.Position() != before)
    Change();
}

void TScrollBar::SetPosition(int value) {
  if (IsLoading()) {
    FLoadedPosition = value;
    return;
  }
  MoveTo(value);
}

void TScrollBar::SetSmallChange(int value) {
  if (value < 1)
    throw EPropertyError("SmallChange must be 1 or more");
  FArea.SetSmallChange(value);
}

void TScrollBar::SetLargeChange(int value) {
  if (value < 1)
    throw EPropertyError("LargeChange must be 1 or more");
  FArea.SetLargeChange(value);
}

void TScrollBar::DescribeAccessible(TAccessibleNode& node) const {
  TCustomControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::ScrollBar;
  node.States |= Kind() == sbHorizontal ? asHorizontal : asVertical;
  node.HasValue = true;
  node.Value.Minimum = Min();
  // The last position the bar can take, not Max: with Max 100 and a page of 10 a client is told
  // 91.
  node.Value.Maximum = FArea.Metrics().MaxPosition();
  node.Value.Current = Position();
  node.Value.Increment = SmallChange();
}

// Infinities and NaN are refused, since they have no position to round to. In a range of 0 to 100
// without a page, 41.5 becomes 42 and 1e12 becomes 100.
bool TScrollBar::SetAccessibleValue(double value) {
  if (!std::isfinite(value))
    return false;
  // Clamped first, so that a value far outside the range still rounds to
  // an int.
  const TScrollMetrics metrics = FArea.Metrics();
  const double clamped = std::clamp(value, static_cast<double>(metrics.Min()),
                                    static_cast<double>(metrics.MaxPosition()));
  AreaScrolled(FArea, scPosition, static_cast<int>(std::lround(clamped)));
  // Position() is read again here because an OnScroll handler may have sent the first call
  // somewhere else.
  AreaScrolled(FArea, scEndScroll, Position());
  return true;
}

// The inherited call comes first and ends the loading state. The position then goes straight to
// the area rather than through MoveTo, so reading a form raises no OnChange.
void TScrollBar::Loaded() {
  TCustomControl::Loaded();
  // The range is whole now: the position read takes its place in it.
  FArea.SetPosition(FLoadedPosition);
  PlaceArea();
}

// The comparison uses the clamped result, not the request: at 100 in 0 to 100, MoveTo(150) raises
// nothing.
void TScrollBar::MoveTo(int position) {
  const int before = FArea.Position();
  FArea.SetPosition(position);
  if (FArea.Position() != before)
    Change();
}

void TScrollBar::Scroll(TScrollCode code, int& position) {
  if (FOnScroll)
    FOnScroll(this, code, position);
}

void TScrollBar::Change() {
  if (FOnChange)
    FOnChange(this);
}

// The handler may rewrite the position, so it works on a local copy and MoveTo takes what it left
// there. This holds for every code, so a handler that limits scTrack during a drag has to limit
// scPosition too: on release the area sends the dragged position again.
void TScrollBar::AreaScrolled(TScrollBarArea& area, TScrollCode code, int position) {
  (void)area;
  int to = position;
  Scroll(code, to);
  MoveTo(to);
}

void TScrollBar::AreaChanged(TScrollBarArea& area, const TRect& rect) {
  (void)area;
  (void)rect;
  // PlaceArea inside Paint can report a change; invalidating then would ask for another paint from
  // within the current one.
  if (!FPainting)
    Invalidate();
}

// The area's setters return early on an equal value, so this can be called freely. Its bounds
// start at 0, 0, which lets mouse coordinates pass to it unconverted. Disabling the area ends a
// press and reports it, so OnScroll, and OnChange if the position moves, can be raised from here.
void TScrollBar::PlaceArea() {
  FArea.SetEdgeWidth(EdgeWidth());
  FArea.SetEnabled(Enabled());
  FArea.SetBounds({0, 0, Width(), Height()});
}

void TScrollBar::BoundsChanged(const TRect& old) {
  TCustomControl::BoundsChanged(old);
  PlaceArea();
}

void TScrollBar::ChangeScale(int m, int d) {
  TCustomControl::ChangeScale(m, d);
  PlaceArea();
}

void TScrollBar::EnabledChanged() {
  TCustomControl::EnabledChanged();
  PlaceArea();
}

// The focus is drawn on the thumb, so gaining or losing it changes the picture.
void TScrollBar::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TScrollBar::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // The hit test measures with the edge width, which may be out of date if the density changed
    // since the last paint.
    PlaceArea();
    FArea.MouseDown(x, y);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
  // No button is checked here, because the area ignores moves unless a press is under way.
  FArea.MouseMove(x, y);
  TCustomControl::MouseMove(shift, x, y);
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft)
    FArea.MouseUp(x, y);
  TCustomControl::MouseUp(button, shift, x, y);
}

void TScrollBar::CancelMode() {
  TCustomControl::CancelMode();
  // A held thumb is not put back: the area reports scPosition with the last dragged position, then
  // scEndScroll.
  FArea.CancelMode();
}

void TScrollBar::KeyDown(int& key, TShiftState shift) {
  // The area claims the arrows, PgUp, PgDn, Home and End even when the bar cannot scroll, so these
  // keys never reach the inherited handler unless Alt or Ctrl is down. Setting the key to 0 marks
  // it as used.
  if (!shift.Contains(TShiftFlag::Alt) && !shift.Contains(TShiftFlag::Ctrl) && FArea.KeyDown(key)) {
    key = 0;
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

void TScrollBar::KeyUp(int& key, TShiftState shift) {
  // Letting go of a scroll key sends scEndScroll if the bar can scroll, closing the run of steps
  // that the held key made.
  if (FArea.KeyUp(key)) {
    key = 0;
    return;
  }
  TCustomControl::KeyUp(key, shift);
}

void TScrollBar::Paint(TCanvas& canvas) {
  // The density may have changed under the bar (its form's PixelsPerInch
  // set in code), and the edge width with it.
  FPainting = true;
  PlaceArea();
  FPainting = false;
  FArea.Paint(canvas, Focused());
}

}  // namespace cl
