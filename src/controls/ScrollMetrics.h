// TScrollMetrics: the arithmetic of one scroll bar, with nothing drawn and
// no state: where its arrows, track and thumb lie for a range, a page and
// a length in pixels, which part a pixel hits, and which position a thumb
// dragged to a pixel stands for. TScrollBarArea (and through it TScrollBar
// and TScrollingControl) asks it for every pixel it draws and every press
// it takes, so that a table of cases here covers them all.
//
// All coordinates run along the bar's axis, from its start (its top or its
// left edge) at 0 to its length. The range is Min to Max, both included;
// with a PageSize above 0 a page of that many positions shows at a time,
// and the last position is Max - PageSize + 1, so that the page's end
// reaches Max. A range that holds no more than a page (Max < Min, or a
// PageSize larger than Max - Min + 1) cannot scroll: its only position is
// Min and it has no thumb.
#pragma once

#include <cstdint>

namespace cl {

// The parts of a bar, from its start to its end.
enum class TScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

class TScrollMetrics {
 public:
  // `length`: the bar's length in pixels; `arrow`: the length each arrow
  // button would like (a square: the bar's breadth); `minThumb`: the
  // shortest thumb. Negative lengths count as 0, a negative page as 0.
  TScrollMetrics(int min, int max, int pageSize, int length, int arrow, int minThumb);

  // The first position.
  int Min() const { return FMin; }
  // The last position the bar can take (see above); never below Min.
  int MaxPosition() const { return FMaxPosition; }
  // Whether there is more than one position.
  bool CanScroll() const { return FMaxPosition > FMin; }
  // `position` brought into Min..MaxPosition.
  int Clamp(int position) const;

  // Each arrow's length: the one asked for, or half the bar when the bar
  // is shorter than two of them (then there is no track).
  int ArrowLength() const { return FArrow; }
  // The track between the arrows: where it starts and how long it is.
  int TrackStart() const { return FArrow; }
  int TrackLength() const { return FTrack; }
  // The thumb's length: in proportion to the page (the track times
  // PageSize over the range's size), a square of the arrow's length with
  // no page, never below the minimum nor above the track; 0 when the bar
  // cannot scroll or the track is shorter than the minimum.
  int ThumbLength() const { return FThumb; }
  bool HasThumb() const { return FThumb > 0; }
  // Where the thumb starts for `position` (clamped first): at the track's
  // start for Min, flush with its end for MaxPosition, and in proportion
  // in between, rounded to the nearest pixel.
  int ThumbStart(int position) const;
  // The position whose thumb starts nearest to `thumbStart`, clamped to
  // the track: the inverse of ThumbStart wherever the track has a pixel
  // for each position.
  int PositionAt(int thumbStart) const;
  // The position of a thumb grabbed `grab` pixels past its start and
  // dragged so that the pointer is at `pointer`: the thumb keeps the place
  // under the pointer where it was taken.
  int DragPosition(int pointer, int grab) const { return PositionAt(pointer - grab); }
  // The part at pixel `at` with the thumb at `position`: None outside the
  // bar and, when there is no thumb, on the track.
  TScrollPart HitTest(int at, int position) const;

 private:
  int FMin;
  int FMaxPosition;
  int FLength;
  int FArrow;
  int FTrack;
  int FThumb;
};

}  // namespace cl
