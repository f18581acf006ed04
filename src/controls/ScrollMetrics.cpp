#include "controls/ScrollMetrics.h"

#include <algorithm>

namespace cl {

namespace {

// a * b / c rounded to the nearest whole number, halves up, for a, b >= 0
// and c > 0 that fit 33 bits; the product is taken in 128 bits, since a
// range may span all of int and a track all of a pixel coordinate.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  const __int128 twice = static_cast<__int128>(a) * b * 2 + c;
  return static_cast<std::int64_t>(twice / (static_cast<__int128>(c) * 2));
}

}  // namespace

TScrollMetrics::TScrollMetrics(int min, int max, int pageSize, int length, int arrow, int minThumb)
    : FMin(min) {
  const std::int64_t span = std::int64_t{max} - min + 1;
  const std::int64_t page = std::max(pageSize, 0);
  // The last position lets the page end at Max; with no page it is Max.
  const std::int64_t last = page > 0 ? std::int64_t{max} - page + 1 : max;
  FMaxPosition = static_cast<int>(std::max<std::int64_t>(last, min));
  FLength = std::max(length, 0);
  FArrow = std::min(std::max(arrow, 0), FLength / 2);
  FTrack = FLength - 2 * FArrow;
  minThumb = std::max(minThumb, 1);
  if (!CanScroll() || FTrack < minThumb) {
    FThumb = 0;
    return;
  }
  const std::int64_t wanted = page > 0 ? MulDivRound(FTrack, page, span) : std::max(FArrow, 1);
  FThumb = static_cast<int>(std::clamp<std::int64_t>(wanted, minThumb, FTrack));
}

int TScrollMetrics::Clamp(int position) const {
  return std::clamp(position, FMin, FMaxPosition);
}

int TScrollMetrics::ThumbStart(int position) const {
  const std::int64_t free = FTrack - FThumb;
  if (!HasThumb() || free <= 0)
    return FArrow;
  const std::int64_t range = std::int64_t{FMaxPosition} - FMin;
  const std::int64_t at = std::int64_t{Clamp(position)} - FMin;
  return FArrow + static_cast<int>(MulDivRound(free, at, range));
}

int TScrollMetrics::PositionAt(int thumbStart) const {
  const std::int64_t free = FTrack - FThumb;
  if (!HasThumb() || free <= 0)
    return FMin;
  const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{thumbStart} - FArrow, 0, free);
  const std::int64_t range = std::int64_t{FMaxPosition} - FMin;
  return static_cast<int>(FMin + MulDivRound(offset, range, free));
}

TScrollPart TScrollMetrics::HitTest(int at, int position) const {
  if (at < 0 || at >= FLength)
    return TScrollPart::None;
  if (at < FArrow)
    return TScrollPart::LineUp;
  if (at >= FLength - FArrow)
    return TScrollPart::LineDown;
  if (!HasThumb())
    return TScrollPart::None;
  const int start = ThumbStart(position);
  if (at < start)
    return TScrollPart::PageUp;
  if (at < start + FThumb)
    return TScrollPart::Thumb;
  return TScrollPart::PageDown;
}

}  // namespace cl
