// TScrollBarArea: one scroll bar's behaviour and classic look inside a
// rectangle of a control that hosts it. TScrollBar hosts one over its whole
// bounds; TScrollingControl hosts a vertical and a horizontal one at its
// edges. The area keeps the range, the page, the position and what the
// pointer is doing to it, and draws; where the position goes is the
// host's to decide (TScrollBarArea::THost), so that a scroll bar control
// can let its OnScroll change it and a scrolling control can move its view.
//
// The mouse: an arrow steps a line at once and again, while it is held
// and the pointer is over it, after RepeatDelayMs and then every
// RepeatIntervalMs, on the application's timer; a press in the track
// pages towards the pointer the same way until the thumb reaches the
// pointer; the thumb, once grabbed, keeps the offset at which it was taken
// and follows the pointer wherever it goes (the form gives the press's
// control every move until the release), reporting scTrack at each move
// that changes its position and scPosition at the release. Every press
// ends with scEndScroll at its release.
//
// All rectangles and points are in the host's own coordinates (its
// bounds' top-left at 0, 0), as its Paint and mouse handlers see them.
#pragma once

#include <memory>

#include "base/Types.h"
#include "classlib/Event.h"
#include "classlib/TypInfo.h"
#include "controls/ScrollMetrics.h"

namespace cl {

class TCanvas;

enum TScrollBarKind { sbHorizontal, sbVertical };
extern const TEnumInfo ScrollBarKindInfo;

// What moved a bar: a line or a page either way (the arrows, the track,
// the keys), the thumb dragged (scTrack, at every move) and let go
// (scPosition), the ends (Home, End), and the end of a press or key
// (scEndScroll, with the position as it is).
enum TScrollCode {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};
extern const TEnumInfo ScrollCodeInfo;

// OnScroll: the kind of scroll and the position it goes to, which the
// handler may change (the bar then takes the handler's, clamped).
using TScrollEvent = TEvent<TObject*, TScrollCode, int&>;

class TScrollBarArea {
 public:
  // How long an arrow or the track is held before it repeats, and how
  // often it repeats then, in milliseconds.
  static constexpr int RepeatDelayMs = 400;
  static constexpr int RepeatIntervalMs = 50;
  // The shortest thumb, in pixels at 96 dpi (times EdgeWidth elsewhere).
  static constexpr int MinThumb = 8;

  // The control an area lives in.
  class THost {
   public:
    virtual ~THost() = default;
    // The user (or Scroll) moved the bar: `code` says how, `position` is
    // where it goes, already clamped. The host decides and calls the
    // area's SetPosition with the position it takes (or does not, to
    // refuse it). For scEndScroll the position is the present one.
    virtual void AreaScrolled(TScrollBarArea& area, TScrollCode code, int position) = 0;
    // `rect` (host coordinates) of the area looks different now.
    virtual void AreaChanged(TScrollBarArea& area, const TRect& rect) = 0;
  };

  TScrollBarArea(THost& host, TScrollBarKind kind);
  ~TScrollBarArea();
  TScrollBarArea(const TScrollBarArea&) = delete;
  TScrollBarArea& operator=(const TScrollBarArea&) = delete;

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind kind);
  // Where the area lies in the host.
  const TRect& Bounds() const { return FBounds; }
  void SetBounds(const TRect& bounds);
  // The width of the classic look's lines (the host's EdgeWidth); the
  // minimum thumb is MinThumb times it.
  void SetEdgeWidth(int width);
  // Whether the host is enabled: a disabled area draws disabled and takes
  // no input.
  void SetEnabled(bool value);

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int PageSize() const { return FPageSize; }
  // Sets the range and the page at once, and brings the position into the
  // new range (without telling the host: the caller knows it changed).
  void SetRange(int min, int max, int pageSize);
  int Position() const { return FPosition; }
  // Stores `value`, clamped to the range; marks what changed.
  void SetPosition(int value);
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int value) { FSmallChange = value; }
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int value) { FLargeChange = value; }

  // The arithmetic for the area as it is now, along its axis.
  TScrollMetrics Metrics() const;
  // The rectangle of `part` in host coordinates (empty for None, and for
  // the thumb and the track's halves when there is no thumb).
  TRect PartRect(TScrollPart part) const;
  // Whether the bar can move and takes input: enabled, with a range.
  bool Active() const;

  // Moves the bar as `code` asks (a line or a page either way, the ends;
  // scEndScroll reports the position), through the host.
  void Scroll(TScrollCode code);

  // The mouse, at host coordinates. MouseDown takes a left press inside the
  // area and answers whether it did; the moves and the release after it
  // go to MouseMove and MouseUp until the release. CancelMode ends a press
  // without its release's report (a drag took the mouse), with
  // scEndScroll.
  bool MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  void CancelMode();
  // The part a press holds (None between presses).
  TScrollPart PressedPart() const { return FPressed; }
  // The keys of a focused bar: Up or Left a line up, Down or Right a line
  // down, PgUp and PgDn a page, Home and End the ends. Answers whether the
  // key was one of them; KeyUp of such a key reports scEndScroll.
  bool KeyDown(int key);
  bool KeyUp(int key);

  // Draws the area: raised arrow buttons with their arrows (pushed in
  // while held under the pointer), the dithered track (dark where it is
  // held), the raised thumb, and with `focused` a focus rectangle on the
  // thumb. A bar that cannot move has grey arrows and no thumb.
  void Paint(TCanvas& canvas, bool focused) const;

 private:
  class TRepeatTimer;
  // The pointer's place along the axis, from the area's start.
  int Along(int x, int y) const;
  // The code a held arrow or track part repeats.
  static TScrollCode CodeOf(TScrollPart part);
  void Repeat();
  void SetHeldLook(bool value);
  void EndPress(bool report);
  // Tells the host that the area looks different.
  void Changed() { FHost.AreaChanged(*this, FBounds); }

  THost& FHost;
  TScrollBarKind FKind;
  TRect FBounds;
  int FEdge = 1;
  bool FEnabled = true;
  int FMin = 0;
  int FMax = 100;
  int FPageSize = 0;
  int FPosition = 0;
  int FSmallChange = 1;
  int FLargeChange = 1;
  // The press: the part held, where along the axis the pointer is, whether
  // the held part looks pushed in (the pointer is on it), and for the thumb
  // the grab offset and the position last reported.
  TScrollPart FPressed = TScrollPart::None;
  int FPointer = 0;
  bool FHeldLook = false;
  int FGrab = 0;
  int FTrackPosition = 0;
  std::unique_ptr<TRepeatTimer> FTimer;
};

}  // namespace cl
