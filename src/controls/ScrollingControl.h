// TScrollingControl: the base of controls that show a part of something
// larger than themselves (the list box's items, the memo's lines), and the
// one way they scroll. It owns a vertical and a horizontal scroll bar area
// (TScrollBarArea) along its right and bottom edges, inside its optional
// sunken border, shows each only while the content is larger than the view
// along it (and the ScrollBars style allows it), takes the wheel, and
// offers the moves a derived control needs: to a point, by lines and
// pages, and "keep this rectangle in view".
//
// The contract for a derived control:
// - It says how large its content is, in pixels (SetContentSize), whenever
//   that changes (items added, lines wrapped, the font changed), and how
//   long a line is along each axis (SetLineSize: a list box's item height,
//   a memo's line height; the wheel and the arrows step by it).
// - It paints in PaintView, not Paint: the canvas's origin is then the
//   content's top-left (so the content is drawn where it lies in the whole,
//   without subtracting the scroll offset) and its clip is the view; the
//   rectangle passed is the part of the content in view, which is all it
//   need paint, and every pixel of which it must set (the control tells
//   the form it is opaque). The border, the bars and the corner between
//   them are the base's.
// - Its mouse handling goes in ViewMouseDown/ViewMouseMove/ViewMouseUp,
//   which get every press that is not on a bar and the moves and release
//   that follow it, in the control's own coordinates (ViewToContent turns
//   them into content coordinates). A press on a bar, its moves and its
//   release are the bar's alone.
// - Keys are its own: a list box moves its selection and a memo its caret
//   and then calls MakeVisible with the rectangle that must show; a control
//   that just scrolls may hand keys to ScrollKey.
// - It hears of every change of the offset in Scrolled (after the move,
//   with the offset before it), as the memo moves its caret's text input
//   rectangle; OnScroll tells the program.
//
// Coordinates: the view is ViewRect() in the control's own coordinates; a
// content point (cx, cy) shows at ViewRect().Left + cx - ScrollPos().X,
// ViewRect().Top + cy - ScrollPos().Y. The offset stays within 0 and the
// content's size less the view's along each axis (0 when it fits).
//
// A scroll paints only what changed: the view and the bar that moved, not
// the border, the other bar or the corner.
#pragma once

#include "classlib/WinControl.h"
#include "controls/ScrollBarArea.h"

namespace cl {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
extern const TEnumInfo ScrollStyleInfo;

class TScrollingControl : public TCustomControl, private TScrollBarArea::THost {
  CL_CLASS(TScrollingControl)
 public:
  // The wheel scrolls this many lines a notch.
  static constexpr int WheelLines = 3;
  // A bar's breadth at 96 dpi; scaled with the form's density.
  static constexpr int BarBreadth = 17;

  explicit TScrollingControl(TComponent* owner);
  ~TScrollingControl() override;

  // Which bars may show (each only while needed).
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // bsSingle: the sunken border of an edit, two lines of EdgeWidth.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);

  // The content's size in pixels; the offset is clamped to the new size.
  TSize ContentSize() const { return FContent; }
  void SetContentSize(TSize size);
  // The pixels one line spans along each axis (at least 1): an arrow or
  // arrow key steps one, the wheel WheelLines. A page is the view's size
  // less one line (at least one line), so that a line stays in sight.
  TSize LineSize() const { return FLine; }
  void SetLineSize(TSize size);

  // The view: the area inside the border, less the bars that show.
  TRect ViewRect() const { return FView; }
  // The content's point shown at the view's top-left.
  TPoint ScrollPos() const { return FOffset; }
  // Moves the view to show the content from `pos` on (clamped); paints the
  // view and the bars that moved, calls Scrolled and raises OnScroll when
  // the offset changed.
  void ScrollTo(TPoint pos);
  void ScrollBy(int dx, int dy);
  // Scrolls as little as makes `rect` (content coordinates) show whole,
  // along each axis; a rectangle larger than the view shows its top or
  // left edge. Answers whether the offset changed.
  bool MakeVisible(const TRect& rect);
  // A point of the control's own coordinates in content coordinates.
  TPoint ViewToContent(TPoint p) const {
    return {p.X - FView.Left + FOffset.X, p.Y - FView.Top + FOffset.Y};
  }
  // Whether a bar shows along that axis.
  bool HorizontalBarShown() const { return FHorzShown; }
  bool VerticalBarShown() const { return FVertShown; }
  // The bars, for reading their range and parts (empty bounds when hidden).
  const TScrollBarArea& HorizontalBar() const { return FHorz; }
  const TScrollBarArea& VerticalBar() const { return FVert; }

  // Raised after every change of the offset (ScrollPos has the new one).
  const TNotifyEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TNotifyEvent e) { FOnScroll = std::move(e); }

  // Draws the border, the bars and the corner between them, and has
  // PaintView draw the view; a derived control paints in PaintView.
  void Paint(TCanvas& canvas) final;
  // Every pixel is set: PaintView's default fills the view, and a derived
  // control's PaintView must set every pixel of what it is given.
  bool IsOpaque() const override { return true; }

 protected:
  // Paints the part `visible` (content coordinates) of the content; see
  // the contract above. The default fills it with Color.
  virtual void PaintView(TCanvas& canvas, const TRect& visible);
  // The offset moved from `old` to ScrollPos(). The default does nothing.
  virtual void Scrolled(TPoint old);
  // Presses that are not on a bar, and their moves and release, in the
  // control's coordinates. The defaults raise the mouse events.
  virtual void ViewMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void ViewMouseMove(TShiftState shift, int x, int y);
  virtual void ViewMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Scrolls for a key as a view without a caret does: Up and Down a line,
  // PgUp and PgDn a page, Left and Right a line sideways, Home to the top
  // (Ctrl+Home to the top-left corner) and End to the bottom. Answers
  // whether the key was one of them.
  bool ScrollKey(int key, TShiftState shift);
  // The wheel: WheelLines lines a notch, up and down, or sideways with
  // Shift or when only the horizontal bar shows. Taken whenever the
  // control can scroll along that axis, even at its end, so that the
  // wheel does not go on to scroll a parent.
  bool MouseWheel(TShiftState shift, int notches) override;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) final;
  void MouseMove(TShiftState shift, int x, int y) final;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) final;
  void CancelMode() override;
  void BoundsChanged(const TRect& old) override;
  void ChangeScale(int m, int d) override;
  void EnabledChanged() override;

 private:
  void AreaScrolled(TScrollBarArea& area, TScrollCode code, int position) override;
  void AreaChanged(TScrollBarArea& area, const TRect& rect) override;
  // Lays out the view and the bars for the size, border, density and
  // content, clamps the offset and sets the bars' ranges.
  void UpdateBars();
  // The inside of the border.
  TRect Inner() const;
  // Marks `rect` (the control's coordinates) for painting, and no more.
  void InvalidatePart(const TRect& rect);

  TScrollStyle FScrollBars = ssBoth;
  TBorderStyle FBorderStyle = bsSingle;
  TSize FContent;
  TSize FLine{1, 1};
  TPoint FOffset;
  TRect FView;
  bool FHorzShown = false;
  bool FVertShown = false;
  // Set while the layout moves the bars, whose areas are painted whole.
  bool FLayingOut = false;
  // The density the layout was made for.
  int FDensity = 0;
  TScrollBarArea FHorz;
  TScrollBarArea FVert;
  // The bar a press went to, until its release.
  TScrollBarArea* FPressedBar = nullptr;
  // Whether the view has a press that it took.
  bool FViewPressed = false;
  TNotifyEvent FOnScroll;
};

}  // namespace cl
