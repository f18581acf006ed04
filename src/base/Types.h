// Small value types shared by every layer: points, sizes and rectangles
// (which drawing, the backend contract and controls all use), sets, and the
// shift state and mouse buttons of input events.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>

namespace cl {

struct TPoint {
  int X = 0;
  int Y = 0;

  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The size of a piece of text or an area: cx across, cy down.
struct TSize {
  int cx = 0;
  int cy = 0;

  friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose Right and Bottom lie just outside it, as in every
// desktop toolkit: Rect(0, 0, 2, 2) covers four pixels. A rectangle with
// Right <= Left or Bottom <= Top is empty.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }

  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect{left, top, right, bottom};
}

// Coordinates are added in 64 bits and kept within the int range, so that a
// control placed anywhere a 32-bit coordinate allows still has a rectangle
// (it then reaches the edge of the range instead of wrapping round).
constexpr int ClampedSum(long long a, long long b) {
  long long s = a + b;
  return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

// The same clamp for two ints, as the bounds of every control take it: an
// addition that does not overflow, which is nearly every one, costs the
// addition and one test.
constexpr int ClampedIntSum(int a, int b) {
  int s = 0;
  if (__builtin_add_overflow(a, b, &s)) [[unlikely]]
    return b > 0 ? INT_MAX : INT_MIN;
  return s;
}

constexpr TRect Bounds(int left, int top, int width, int height) {
  return TRect{left, top, ClampedIntSum(left, width), ClampedIntSum(top, height)};
}

// The common part of two rectangles; an empty result is normalised to
// Rect(0, 0, 0, 0) so that callers can compare it.
TRect IntersectRect(const TRect& a, const TRect& b);

// The smallest rectangle that holds both; an empty one adds nothing, so
// that an area can be grown from nothing one part at a time.
inline TRect UnionRect(const TRect& a, const TRect& b) {
  if (b.IsEmpty())
    return a;
  if (a.IsEmpty())
    return b;
  return TRect{a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top,
               a.Right > b.Right ? a.Right : b.Right, a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// `r` moved by (dx, dy).
constexpr TRect OffsetRect(const TRect& r, int dx, int dy) {
  return TRect{ClampedSum(r.Left, dx), ClampedSum(r.Top, dy), ClampedSum(r.Right, dx),
               ClampedSum(r.Bottom, dy)};
}

// `r` grown by dx on the left and right and by dy on the top and bottom
// (negative values shrink it).
constexpr TRect InflateRect(const TRect& r, int dx, int dy) {
  return TRect{ClampedSum(r.Left, -static_cast<long long>(dx)),
               ClampedSum(r.Top, -static_cast<long long>(dy)), ClampedSum(r.Right, dx),
               ClampedSum(r.Bottom, dy)};
}

// A set of up to 64 members of an enumeration, kept as a bit mask.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E m : members)
      FBits |= Bit(m);
  }
  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.FBits = mask;
    return s;
  }
  constexpr std::uint64_t Mask() const { return FBits; }
  constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
  constexpr TSet& Include(E m) {
    FBits |= Bit(m);
    return *this;
  }
  constexpr TSet& Exclude(E m) {
    FBits &= ~Bit(m);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

 private:
  static constexpr std::uint64_t Bit(E m) { return std::uint64_t{1} << static_cast<unsigned>(m); }
  std::uint64_t FBits = 0;
};

enum class TShiftFlag { Shift, Alt, Ctrl, Left, Right, Middle, Double };
using TShiftState = TSet<TShiftFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

}  // namespace cl
