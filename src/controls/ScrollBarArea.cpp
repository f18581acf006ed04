#include "controls/ScrollBarArea.h"

#include <algorithm>

#include "base/Keys.h"
#include "classlib/Timer.h"
#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo ScrollBarKindInfo{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};
const TEnumInfo ScrollCodeInfo{"TScrollCode",
                               {"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition",
                                "scTrack", "scTop", "scBottom", "scEndScroll"}};

// The repeat of a held arrow or track: a timer owned by its area rather
// than by a component owner, first due after the delay and then at the
// rate.
class TScrollBarArea::TRepeatTimer : public TTimer {
 public:
  explicit TRepeatTimer(TScrollBarArea& area) : TTimer(nullptr), FArea(area) {
    SetEnabled(false);
    Update();
  }

 protected:
  void Timer() override { FArea.Repeat(); }
  bool HasWork() const override { return true; }

 private:
  TScrollBarArea& FArea;
};

namespace {

// A checkerboard of `a` and `b` in cells of `cell` pixels, counted from
// the canvas's origin so that it does not crawl as parts of it are painted
// again: the classic track, light on the button face.
void FillDither(TCanvas& canvas, const TRect& r, TColor a, TColor b, int cell) {
  // The clip is limited to the bitmap, so its part of `r`, moved by the
  // origin, is all in the bitmap.
  const TRect part = IntersectRect(r, canvas.ClipRect());
  if (part.IsEmpty())
    return;
  const TPoint o = canvas.Origin();
  const TRect d = OffsetRect(part, o.X, o.Y);
  const std::uint32_t ca = ColorToRGB(a);
  const std::uint32_t cb = ColorToRGB(b);
  TBitmap32& bitmap = canvas.Bitmap();
  // Offset so that the divisions below see no negative number.
  constexpr int Bias = 1 << 24;
  for (int y = d.Top; y < d.Bottom; ++y) {
    std::uint32_t* row = bitmap.Scanline(y);
    const int cy = (y - o.Y + Bias) / cell;
    for (int x = d.Left; x < d.Right; ++x)
      row[x] = (((x - o.X + Bias) / cell + cy) & 1) != 0 ? cb : ca;
  }
}

// The direction an arrow glyph points.
enum class TArrow { Up, Down, Left, Right };

// A solid triangle pointing `dir`, centred in `r`: rows (or columns) one
// pixel longer on each side each step, about a quarter of the button's
// size high, as the classic arrows at every density.
void FillArrow(TCanvas& canvas, const TRect& r, TArrow dir, int edge, TColor color) {
  const int size = std::min(r.Width(), r.Height());
  const int k = std::max(1, (size - 4 * edge) / 4);
  canvas.Brush().Color = color;
  const bool vertical = dir == TArrow::Up || dir == TArrow::Down;
  // The glyph's depth runs along the arrow's direction, its base across.
  const int depth = k + 1;
  const int cx = r.Left + r.Width() / 2;
  const int cy = r.Top + r.Height() / 2;
  for (int i = 0; i < depth; ++i) {
    // The row i steps from the point holds 2i + 1 pixels.
    if (vertical) {
      const int top = cy - depth / 2;
      const int y = dir == TArrow::Up ? top + i : top + depth - 1 - i;
      canvas.FillRect({cx - i, y, cx + i + 1, y + 1});
    } else {
      const int left = cx - depth / 2;
      const int x = dir == TArrow::Left ? left + i : left + depth - 1 - i;
      canvas.FillRect({x, cy - i, x + 1, cy + i + 1});
    }
  }
}

// A raised button's edge (light outside top-left, dark bottom-right, two
// rings) and its face, as a push button draws it.
void RaisedFace(TCanvas& canvas, TRect r, int edge) {
  canvas.Frame3D(r, clBtnHighlight, cl3DDkShadow, edge);
  canvas.Frame3D(r, cl3DLight, clBtnShadow, edge);
  canvas.Brush().Color = clBtnFace;
  canvas.FillRect(r);
}

}  // namespace

TScrollBarArea::TScrollBarArea(THost& host, TScrollBarKind kind)
    : FHost(host), FKind(kind), FTimer(std::make_unique<TRepeatTimer>(*this)) {}

TScrollBarArea::~TScrollBarArea() = default;

void TScrollBarArea::SetKind(TScrollBarKind kind) {
  if (kind == FKind)
    return;
  EndPress(false);
  FKind = kind;
  Changed();
}

void TScrollBarArea::SetBounds(const TRect& bounds) {
  if (bounds == FBounds)
    return;
  // Both the area it left and the one it took look different.
  Changed();
  FBounds = bounds;
  Changed();
}

void TScrollBarArea::SetEdgeWidth(int width) {
  width = std::max(width, 1);
  if (width == FEdge)
    return;
  FEdge = width;
  Changed();
}

void TScrollBarArea::SetEnabled(bool value) {
  if (value == FEnabled)
    return;
  if (!value)
    EndPress(true);
  FEnabled = value;
  Changed();
}

void TScrollBarArea::SetRange(int min, int max, int pageSize) {
  if (min == FMin && max == FMax && pageSize == FPageSize)
    return;
  FMin = min;
  FMax = max;
  FPageSize = pageSize;
  FPosition = Metrics().Clamp(FPosition);
  // A range that can no longer scroll ends the press on it.
  if (!Active())
    EndPress(true);
  Changed();
}

void TScrollBarArea::SetPosition(int value) {
  value = Metrics().Clamp(value);
  if (value == FPosition)
    return;
  FPosition = value;
  Changed();
}

TScrollMetrics TScrollBarArea::Metrics() const {
  const bool vertical = FKind == sbVertical;
  const int length = vertical ? FBounds.Height() : FBounds.Width();
  const int breadth = vertical ? FBounds.Width() : FBounds.Height();
  return TScrollMetrics(FMin, FMax, FPageSize, length, breadth, MinThumb * FEdge);
}

bool TScrollBarArea::Active() const {
  return FEnabled && Metrics().CanScroll();
}

TRect TScrollBarArea::PartRect(TScrollPart part) const {
  const TScrollMetrics m = Metrics();
  const int length = FKind == sbVertical ? FBounds.Height() : FBounds.Width();
  const int thumb = m.ThumbStart(FPosition);
  int from = 0;
  int to = 0;
  switch (part) {
    case TScrollPart::None:
      return {};
    case TScrollPart::LineUp:
      to = m.ArrowLength();
      break;
    case TScrollPart::LineDown:
      from = length - m.ArrowLength();
      to = length;
      break;
    case TScrollPart::PageUp:
      if (!m.HasThumb())
        return {};
      from = m.TrackStart();
      to = thumb;
      break;
    case TScrollPart::Thumb:
      if (!m.HasThumb())
        return {};
      from = thumb;
      to = thumb + m.ThumbLength();
      break;
    case TScrollPart::PageDown:
      if (!m.HasThumb())
        return {};
      from = thumb + m.ThumbLength();
      to = m.TrackStart() + m.TrackLength();
      break;
  }
  if (FKind == sbVertical)
    return {FBounds.Left, FBounds.Top + from, FBounds.Right, FBounds.Top + to};
  return {FBounds.Left + from, FBounds.Top, FBounds.Left + to, FBounds.Bottom};
}

int TScrollBarArea::Along(int x, int y) const {
  return FKind == sbVertical ? y - FBounds.Top : x - FBounds.Left;
}

void TScrollBarArea::Scroll(TScrollCode code) {
  // Sums in 64 bits: a change of INT_MAX from near the top stops at the
  // end rather than wrapping round.
  const TScrollMetrics m = Metrics();
  std::int64_t to = FPosition;
  switch (code) {
    case scLineUp:
      to -= FSmallChange;
      break;
    case scLineDown:
      to += FSmallChange;
      break;
    case scPageUp:
      to -= FLargeChange;
      break;
    case scPageDown:
      to += FLargeChange;
      break;
    case scTop:
      to = m.Min();
      break;
    case scBottom:
      to = m.MaxPosition();
      break;
    case scPosition:
    case scTrack:
    case scEndScroll:
      break;
  }
  to = std::clamp<std::int64_t>(to, m.Min(), m.MaxPosition());
  FHost.AreaScrolled(*this, code, static_cast<int>(to));
}

TScrollCode TScrollBarArea::CodeOf(TScrollPart part) {
  switch (part) {
    case TScrollPart::LineUp:
      return scLineUp;
    case TScrollPart::LineDown:
      return scLineDown;
    case TScrollPart::PageUp:
      return scPageUp;
    default:
      return scPageDown;
  }
}

void TScrollBarArea::SetHeldLook(bool value) {
  if (value == FHeldLook)
    return;
  FHeldLook = value;
  Changed();
}

bool TScrollBarArea::MouseDown(int x, int y) {
  if (!FBounds.Contains(x, y) || !Active())
    return false;
  EndPress(true);
  FPointer = Along(x, y);
  const TScrollPart part = Metrics().HitTest(FPointer, FPosition);
  if (part == TScrollPart::None)
    return true;
  FPressed = part;
  if (part == TScrollPart::Thumb) {
    FGrab = FPointer - Metrics().ThumbStart(FPosition);
    FTrackPosition = FPosition;
    SetHeldLook(true);
    return true;
  }
  SetHeldLook(true);
  Scroll(CodeOf(part));
  // The step may have ended the press (a handler that disabled the bar).
  if (FPressed != TScrollPart::None) {
    FTimer->SetInterval(RepeatDelayMs);
    FTimer->SetEnabled(true);
  }
  return true;
}

void TScrollBarArea::Repeat() {
  if (FPressed == TScrollPart::None || FPressed == TScrollPart::Thumb) {
    FTimer->SetEnabled(false);
    return;
  }
  // After the delay, the rate.
  if (FTimer->Interval() != RepeatIntervalMs)
    FTimer->SetInterval(RepeatIntervalMs);
  // An arrow repeats while the pointer is on it; the track pages while
  // the pointer lies beyond the thumb on the side that was pressed, so
  // that the paging stops where the thumb reaches the pointer.
  if (Metrics().HitTest(FPointer, FPosition) == FPressed)
    Scroll(CodeOf(FPressed));
  else if (FPressed == TScrollPart::PageUp || FPressed == TScrollPart::PageDown)
    SetHeldLook(false);
}

void TScrollBarArea::MouseMove(int x, int y) {
  if (FPressed == TScrollPart::None)
    return;
  FPointer = Along(x, y);
  if (FPressed == TScrollPart::Thumb) {
    const int to = Metrics().DragPosition(FPointer, FGrab);
    if (to != FTrackPosition) {
      FTrackPosition = to;
      FHost.AreaScrolled(*this, scTrack, to);
    }
    return;
  }
  const TScrollPart over = Metrics().HitTest(FPointer, FPosition);
  SetHeldLook(over == FPressed);
}

void TScrollBarArea::MouseUp(int x, int y) {
  if (FPressed == TScrollPart::None)
    return;
  FPointer = Along(x, y);
  EndPress(true);
}

void TScrollBarArea::CancelMode() {
  EndPress(true);
}

void TScrollBarArea::EndPress(bool report) {
  if (FPressed == TScrollPart::None)
    return;
  const TScrollPart part = FPressed;
  FPressed = TScrollPart::None;
  FTimer->SetEnabled(false);
  SetHeldLook(false);
  Changed();
  if (!report)
    return;
  if (part == TScrollPart::Thumb)
    FHost.AreaScrolled(*this, scPosition, FTrackPosition);
  FHost.AreaScrolled(*this, scEndScroll, FPosition);
}

bool TScrollBarArea::KeyDown(int key) {
  TScrollCode code = scEndScroll;
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      code = scLineUp;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = scLineDown;
      break;
    case VK_PRIOR:
      code = scPageUp;
      break;
    case VK_NEXT:
      code = scPageDown;
      break;
    case VK_HOME:
      code = scTop;
      break;
    case VK_END:
      code = scBottom;
      break;
    default:
      return false;
  }
  if (Active())
    Scroll(code);
  return true;
}

bool TScrollBarArea::KeyUp(int key) {
  switch (key) {
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      if (Active())
        Scroll(scEndScroll);
      return true;
    default:
      return false;
  }
}

void TScrollBarArea::Paint(TCanvas& canvas, bool focused) const {
  if (FBounds.IsEmpty())
    return;
  const int e = FEdge;
  const bool active = Active();
  const bool vertical = FKind == sbVertical;
  const auto button = [&](TScrollPart part, TArrow dir) {
    const TRect r = PartRect(part);
    if (r.IsEmpty())
      return;
    const bool held = FPressed == part && FHeldLook;
    if (held) {
      // Pushed in: one flat ring of shadow, and the arrow moved down and
      // right by a line's width, as a pressed button's caption.
      TRect face = r;
      canvas.Frame3D(face, clBtnShadow, clBtnShadow, e);
      canvas.Brush().Color = clBtnFace;
      canvas.FillRect(face);
      FillArrow(canvas, OffsetRect(r, e, e), dir, e, clBtnText);
    } else {
      RaisedFace(canvas, r, e);
      if (active) {
        FillArrow(canvas, r, dir, e, clBtnText);
      } else {
        // Greyed: the arrow's highlight a line below and right of it.
        FillArrow(canvas, OffsetRect(r, e, e), dir, e, clBtnHighlight);
        FillArrow(canvas, r, dir, e, clBtnShadow);
      }
    }
  };
  button(TScrollPart::LineUp, vertical ? TArrow::Up : TArrow::Left);
  button(TScrollPart::LineDown, vertical ? TArrow::Down : TArrow::Right);
  const TScrollMetrics m = Metrics();
  TRect track = FBounds;
  if (vertical) {
    track.Top += m.TrackStart();
    track.Bottom = track.Top + m.TrackLength();
  } else {
    track.Left += m.TrackStart();
    track.Right = track.Left + m.TrackLength();
  }
  if (!active || !m.HasThumb()) {
    FillDither(canvas, track, clBtnFace, clBtnHighlight, e);
    return;
  }
  for (TScrollPart part : {TScrollPart::PageUp, TScrollPart::PageDown}) {
    // The held half of the track darkens while the pointer is on it.
    const bool held = FPressed == part && FHeldLook;
    FillDither(canvas, PartRect(part), held ? cl3DDkShadow : clBtnFace,
               held ? clBtnShadow : clBtnHighlight, e);
  }
  const TRect thumb = PartRect(TScrollPart::Thumb);
  RaisedFace(canvas, thumb, e);
  if (focused) {
    const TRect inner = InflateRect(thumb, -2 * e, -2 * e);
    if (!inner.IsEmpty())
      canvas.DrawFocusRect(inner, e);
  }
}

}  // namespace cl
