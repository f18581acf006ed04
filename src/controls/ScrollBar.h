// TScrollBar: a scroll bar standing on its own, horizontal or vertical,
// whose Position the program reads (a zoom, a colour channel, a view that
// scrolls itself). Its behaviour and look are TScrollBarArea's over the
// whole of its bounds; its range is Min to Max with PageSize positions
// showing at a time (TScrollMetrics states the arithmetic).
//
// Every move the user makes goes through OnScroll first, with the kind of
// move and the position it goes to, which the handler may change; the bar
// then takes that position (clamped to the range) and raises OnChange if
// it differs. Setting Position in code raises OnChange alone.
#pragma once

#include "classlib/Accessible.h"
#include "classlib/WinControl.h"
#include "controls/ScrollBarArea.h"

namespace cl {

class TScrollBar : public TCustomControl,
                   public TAccessibleExtension,
                   private TScrollBarArea::THost {
  CL_CLASS(TScrollBar)
 public:
  // A new bar is horizontal, 121 by 17 pixels (a vertical one is 17 wide),
  // ranges from 0 to 100 by steps of 1, and takes the focus with Tab.
  explicit TScrollBar(TComponent* owner);
  ~TScrollBar() override;

  TScrollBarKind Kind() const { return FArea.Kind(); }
  // A change of kind outside a stored form's reading turns the bar: its
  // width and height swap.
  void SetKind(TScrollBarKind value);
  // Min and Max may be set in any order and to any values: a range whose
  // Max lies below Min, or that a page covers whole, cannot scroll (the
  // bar draws disabled, Position stays at Min).
  int Min() const { return FArea.Min(); }
  void SetMin(int value);
  int Max() const { return FArea.Max(); }
  void SetMax(int value);
  // Sets Min, Max and Position at once, with one OnChange at most.
  void SetParams(int position, int min, int max);
  // How many positions show at a time (0: no page; the thumb is a square).
  // Negative values raise EPropertyError.
  int PageSize() const { return FArea.PageSize(); }
  void SetPageSize(int value);
  // Brought into the range: Min to Max - PageSize + 1 (Max with no page).
  // While a stored form is read it is kept as read and brought into the
  // range once the reading ends.
  int Position() const { return FArea.Position(); }
  void SetPosition(int value);
  // What an arrow or an arrow key moves, and what the track, PgUp and PgDn
  // move; at least 1 (less raises EPropertyError).
  int SmallChange() const { return FArea.SmallChange(); }
  void SetSmallChange(int value);
  int LargeChange() const { return FArea.LargeChange(); }
  void SetLargeChange(int value);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = std::move(e); }
  const TScrollEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TScrollEvent e) { FOnScroll = std::move(e); }

  // The bar's area, for reading where its parts lie and what is held.
  const TScrollBarArea& Area() const { return FArea; }

  // Draws the area over the whole bounds, the focus on the thumb.
  void Paint(TCanvas& canvas) override;
  // The bar sets every pixel of its bounds.
  bool IsOpaque() const override { return true; }
  // Brings the Position read from a stored form into the range read.
  void Loaded() override;

  // A scroll bar, horizontal or vertical by Kind, whose value is Position
  // from Min to the last position it can take, in steps of SmallChange.
  void DescribeAccessible(TAccessibleNode& node) const override;
  // A client's new value is a move of the user's: rounded to a position,
  // it goes through OnScroll (scPosition, then scEndScroll, as a thumb let
  // go), and the bar takes it clamped to the range.
  bool SetAccessibleValue(double value) override;

 protected:
  // Raises OnScroll with the kind of move and `position`, which the
  // handler may change; the caller then takes the position it holds.
  virtual void Scroll(TScrollCode code, int& position);
  // Raises OnChange.
  virtual void Change();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void CancelMode() override;
  void DoEnter() override;
  void DoExit() override;
  void EnabledChanged() override;
  void BoundsChanged(const TRect& old) override;
  void ChangeScale(int m, int d) override;

 private:
  void AreaScrolled(TScrollBarArea& area, TScrollCode code, int position) override;
  void AreaChanged(TScrollBarArea& area, const TRect& rect) override;
  // The area over the bounds, at the form's density.
  void PlaceArea();
  // Stores a position and raises OnChange when it differs.
  void MoveTo(int position);

  TScrollBarArea FArea;
  // Set while Paint brings the area up to date, which marks nothing: the
  // paint draws it as it is.
  bool FPainting = false;
  // The Position read from a stored form before its range was complete.
  int FLoadedPosition = 0;
  TNotifyEvent FOnChange;
  TScrollEvent FOnScroll;
};

}  // namespace cl
