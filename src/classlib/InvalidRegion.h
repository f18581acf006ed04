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

#include <algorithm>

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
    FRects[0] = {};
  }

  // Whether `rect` moved by `origin` lies inside one of the two
  // rectangles the region grew last, so that adding it changes nothing.
  // When the region is empty, only an empty rectangle at the origin
  // passes, which adds nothing either. Two looks, without the clip: the
  // writes of a re-layout mostly land in the rectangle their neighbour
  // widened a moment before, and a control that moved marks the area it
  // left and the one it went to, which lie in two such rectangles.
  bool Covers(const TRect& rect, TPoint origin) const {
    return Inside(FRects[0], rect, origin) || (FCount > 1 && Inside(FRects[1], rect, origin));
  }

  // Whether `a` and `b` moved by `origin` both lie inside one of the two
  // rectangles the region grew last, or each inside one of them: the
  // same as Covers of each, with one look when the first rectangle holds
  // both, as it mostly does for the two areas of one bounds write.
  bool CoversBoth(const TRect& a, const TRect& b, TPoint origin) const {
    // The first look inline, the rest out of line: the inline part stays
    // small enough for the compiler to keep it in registers.
    return FirstCoversBoth(a, b, origin) || (FCount > 1 && CoversBothLater(a, b, origin));
  }

  // Whether `a` and `b` moved by `origin` both lie inside the rectangle
  // the region grew last: CoversBoth's first look alone, for a caller that
  // leaves the rest to a call it can make as its last step.
  bool FirstCoversBoth(const TRect& a, const TRect& b, TPoint origin) const {
    // The sides of both, moved, as one rectangle's: inside the rectangle
    // exactly when each of them is. An empty region's first rectangle is
    // empty at (0, 0), which holds nothing but an empty rectangle there,
    // which adds nothing either.
    using W = long long;
    const TRect& r = FRects[0];
    return W{std::min(a.Left, b.Left)} + origin.X >= r.Left &&
           W{std::min(a.Top, b.Top)} + origin.Y >= r.Top &&
           W{std::max(a.Right, b.Right)} + origin.X <= r.Right &&
           W{std::max(a.Bottom, b.Bottom)} + origin.Y <= r.Bottom;
  }

  // Adds `rect`, which is not empty.
  void Add(const TRect& rect) {
    if (FCount == 0) {
      FRects[0] = rect;
      FCount = 1;
      return;
    }
    TRect& last = FRects[0];
    if (Contains(last, rect))
      return;
    if (Cheap(last, rect)) {
      last = UnionRect(last, rect);
      JoinHotIfCheap();
      return;
    }
    if (FCount > 1) {
      TRect& previous = FRects[1];
      if (Contains(previous, rect) || Cheap(previous, rect)) {
        previous = UnionRect(previous, rect);
        Touched(1);
        JoinHotIfCheap();
        return;
      }
    }
    AddElsewhere(rect);
  }

  // Joins the rectangles whose union wastes little (those that overlap
  // much, or lie side by side), so that a paint of the region paints
  // little twice.
  void Consolidate();

  // The pixels the union of `a` and `b`, neither empty, holds beyond what
  // `a` and `b` hold: the cost of painting their bounding box instead of
  // the two. What they share counts twice, so that the figure is negative
  // for rectangles that overlap much, and is found without their
  // intersection.
  static long long Waste(const TRect& a, const TRect& b) {
    const TRect u{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                  std::max(a.Bottom, b.Bottom)};
    return Area(u) - Area(a) - Area(b);
  }

  // Whether `a` and `b`, neither empty, are better painted as their
  // bounding box: it wastes no more than a quarter of what they cover, or
  // no more than a square of 128 pixels, whose fill costs less than a
  // second walk over the controls of a busy form would.
  static bool Cheap(const TRect& a, const TRect& b) {
    constexpr long long Slack = 128 * 128;
    const long long waste = Waste(a, b);
    return waste <= Slack || waste * 4 <= Area(a) + Area(b);
  }

 private:
  // In 64 bits from the start: a rectangle given in form coordinates may
  // span more than the int range holds (a control far outside the form).
  static long long Area(const TRect& r) {
    using W = long long;
    return (W{r.Right} - r.Left) * (W{r.Bottom} - r.Top);
  }
  static bool Contains(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
  }
  static bool Inside(const TRect& outer, const TRect& rect, TPoint origin) {
    using W = long long;
    return W{rect.Left} + origin.X >= outer.Left && W{rect.Top} + origin.Y >= outer.Top &&
           W{rect.Right} + origin.X <= outer.Right && W{rect.Bottom} + origin.Y <= outer.Bottom;
  }
  // The rectangle at `i` is the one grown last now: it moves to the front,
  // and the one that was there to the second place.
  void Touched(int i) {
    if (i == 0)
      return;
    const TRect grown = FRects[i];
    FRects[i] = FRects[1];
    FRects[1] = FRects[0];
    FRects[0] = grown;
  }
  void AddElsewhere(const TRect& rect);
  // The rest of CoversBoth when the first rectangle does not hold both.
  bool CoversBothLater(const TRect& a, const TRect& b, TPoint origin) const;
  // Joins the second rectangle into the first when the first grew
  // to where that wastes little. A re-layout that moves every control
  // grows two such rectangles side by side, the area the controls left
  // and the one they went to, which overlap more and more; as one, each
  // later write is one look.
  void JoinHotIfCheap() {
    if (FCount < 2 || !Cheap(FRects[0], FRects[1]))
      return;
    FRects[0] = UnionRect(FRects[0], FRects[1]);
    FRects[1] = FRects[--FCount];
  }

  // The rectangle grown last is the first, and the one grown before it
  // the second, which Covers and Add look at first, at places of their
  // own.
  TRect FRects[MaxRects];
  int FCount = 0;
};

}  // namespace cl
