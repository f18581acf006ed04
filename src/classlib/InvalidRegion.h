// TInvalidRegion: the part of a form's client area that must be painted
// again, as a few rectangles rather than one bounding box.
//
// One bounding box makes two small changes far apart (a window's right
// edge and its bottom edge, say) cost the whole area between them. The
// region keeps up to MaxRects rectangles; a rectangle added joins one it
// lies close to when their bounding box wastes little (see Cheap), takes a
// slot of its own otherwise, and when every slot is taken the two
// rectangles whose union wastes least are joined to make room. The
// rectangles may overlap; what lies in two of them is painted twice, which
// Consolidate keeps rare by joining those that overlap much before a paint.
//
// The type is a value; it knows nothing of controls or clipping: its owner
// clips what it adds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Types.h"

namespace cl {

class TInvalidRegion {
 public:
  static constexpr int MaxRects = 8;

  bool IsEmpty() const { return FCount == 0; }
  int Count() const { return FCount; }
  const TRect* begin() const { return FRects; }
  const TRect* end() const { return FRects + FCount; }
  const TRect& operator[](int i) const { return FRects[i]; }
  // The smallest rectangle that holds the whole region (empty when it is).
  TRect Bounds() const {
    TRect r;
    for (int i = 0; i < FCount; ++i)
      r = UnionRect(r, FRects[i]);
    return r;
  }

  void Clear() {
    FCount = 0;
    FLast = 0;
    FRects[0] = {};
  }

  // Whether `rect` moved by `origin` lies inside the rectangle the region
  // grew last, so that adding it changes nothing. When the region is empty,
  // only an empty rectangle at the origin passes, which adds nothing
  // either. One look, without the clip: the writes of a re-layout mostly
  // land in the rectangle their neighbour widened a moment before.
  bool Covers(const TRect& rect, TPoint origin) const {
    using W = long long;
    const TRect& last = FRects[FLast];
    return W{rect.Left} + origin.X >= last.Left && W{rect.Top} + origin.Y >= last.Top &&
           W{rect.Right} + origin.X <= last.Right && W{rect.Bottom} + origin.Y <= last.Bottom;
  }

  // Adds `rect`, which is not empty.
  void Add(const TRect& rect) {
    if (FCount == 0) {
      FRects[0] = rect;
      FCount = 1;
      FLast = 0;
      return;
    }
    TRect& last = FRects[FLast];
    if (Contains(last, rect))
      return;
    if (Cheap(last, rect)) {
      last = UnionRect(last, rect);
      return;
    }
    AddElsewhere(rect);
  }

  // Joins the rectangles whose union wastes little (those that overlap
  // much, or lie side by side), so that a paint of the region paints
  // little twice.
  void Consolidate();

  // The pixels the union of `a` and `b` holds beyond what `a` and `b`
  // hold between them: the cost of painting their bounding box instead of
  // the two.
  static long long Waste(const TRect& a, const TRect& b) {
    const TRect u = UnionRect(a, b);
    const TRect i = IntersectRect(a, b);
    return Area(u) - Area(a) - Area(b) + Area(i);
  }

 private:
  static long long Area(const TRect& r) {
    return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
  }
  static bool Contains(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
  }
  // Whether `a` and `b` are better painted as their bounding box: it wastes
  // no more than a quarter of what they cover, or a few small rows, which
  // painting two rectangles apart would cost in walking the controls again.
  static bool Cheap(const TRect& a, const TRect& b) {
    constexpr long long Slack = 1024;
    const long long waste = Waste(a, b);
    return waste <= Slack || waste * 4 <= Area(a) + Area(b);
  }
  void AddElsewhere(const TRect& rect);

  TRect FRects[MaxRects];
  int FCount = 0;
  // The rectangle that grew last, which Covers and Add look at first.
  int FLast = 0;
};

}  // namespace cl
