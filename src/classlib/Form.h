// TForm: a top-level window, the root of a stored form definition.
//
// A form's Left, Top, Width and Height are its outer bounds on the screen;
// its client area is the outer size less the frame the backend reports. A
// form is made in two phases: the constructor builds the object, and
// AfterConstruction (run by TApplication::CreateForm, or by the code that
// made the form) reads the form's stored definition, binds its handlers by
// name and raises OnCreate — work that reaches the derived class and so
// cannot run inside TForm's constructor.
#pragma once

#include <algorithm>
#include <memory>

#include "backend/Backend.h"
#include "classlib/InvalidRegion.h"
#include "classlib/WinControl.h"
#include "graphics/Bitmap.h"

namespace cl {

// Results of a modal form.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public TCustomControl {
  CL_CLASS(TForm)
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  void BeforeDestruction() override;

  // The second phase of construction; see above. Runs once.
  virtual void AfterConstruction();

  // The stored definition's resource name: the class name in capitals.
  std::string ResourceName() const;

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent e) { FOnCreate = std::move(e); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent e) { FOnDestroy = std::move(e); }

  // Scaling for a display density other than the one the form was laid out
  // for: when Scaled is on and the stored PixelsPerInch differs from the
  // screen's, reading the definition scales the form's bounds and fonts.
  bool Scaled() const { return FScaled; }
  void SetScaled(bool value) { FScaled = value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int value) { FTextHeight = value; }
  // Scales the client area, the fonts and every child's bounds by m / d.
  void ScaleBy(int m, int d);

  // The focused control, or null when the form itself has the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to the next (or previous) control with TabStop.
  void SelectNext(bool forward);

  // Closes the form: hides it, ends a modal loop, and, for the main form,
  // ends the application.
  void Close();
  // Shows the form and handles messages until ModalResult is set or the
  // form is closed; gives ModalResult.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  bool IsModal() const { return FModal; }

  // Painting: a part of the client area that must be painted again. Inline
  // and without a virtual call, since every bounds write of every control
  // on the form comes here. The invalid area is a few rectangles
  // (InvalidRegion.h), so that changes far apart are painted and presented
  // apart.
  void InvalidateRect(const TRect& rect) {
    const TRect client = ClientRect();
    const TRect part{std::max(rect.Left, client.Left), std::max(rect.Top, client.Top),
                     std::min(rect.Right, client.Right), std::min(rect.Bottom, client.Bottom)};
    if (!part.IsEmpty())
      FInvalid.Add(part);
  }
  // As InvalidateRect of each rectangle first moved by `origin`
  // (OffsetRect), and the same area marked: the move is added in 64 bits and
  // clipped to the client area there, which leaves every part that a
  // clamped move leaves inside it and skips the clamps. A bounds write of a
  // control on the form comes here with the parent's client origin, so that
  // it pays one union per rectangle and nothing else; the two-rectangle
  // form marks the area a control left and the one it went to.
  void InvalidateRectAt(const TRect& rect, TPoint origin) {
    if (!FInvalid.Covers(rect, origin))
      AddMovedClipped(rect, origin);
  }
  void InvalidateRectsAt(const TRect& a, const TRect& b, TPoint origin) {
    if (!FInvalid.CoversBoth(a, b, origin))
      AddMovedClipped(a, b, origin);
  }
  void Invalidate() override;
  // Paints what is invalid and presents it; nothing when all is valid, the
  // frame has the client area's size and no Expose asked for the window's
  // pixels again (after a change of size that exposed nothing, the frame is
  // presented at the new size; after an Expose it is presented whole, with
  // only what is invalid painted). The frame keeps its picture across
  // changes of size, and a size message invalidates only what the new size
  // exposed. A
  // paint that raises keeps its area invalid, so that the next call paints
  // it again. When the frame for a new client size cannot be allocated, the
  // form goes back to the size of the frame it has (the last size whose
  // frame could be had), or, with no frame yet, to no more than the
  // screen's size; it paints and presents itself there and then raises
  // EOutOfMemory, which the loop reports. (When even that frame cannot be
  // had, it raises with its area still to paint.)
  void PaintPending();
  // Paints the whole client area into `bitmap` (sized to the client area).
  void PaintTo(TBitmap32& bitmap);
  bool HasPendingPaint() const { return !FInvalid.IsEmpty(); }
  // The rectangles the next PaintPending paints (for tests and tools that
  // check what a change marks); they may overlap.
  const TInvalidRegion& InvalidRegion() const { return FInvalid; }

  // The outer size less the frame. Final, as is BorderExtents: a form's
  // client area is what the backend's frame leaves, and InvalidateRect
  // counts on that without asking through the virtual table.
  TRect ClientRect() const final {
    const TFrameExtents f = Frame();
    // In 64 bits, as for any windowed control: see TWinControl::ClientRect.
    const long long w = static_cast<long long>(Width()) - f.Left - f.Right;
    const long long h = static_cast<long long>(Height()) - f.Top - f.Bottom;
    return {0, 0, w < 0 ? 0 : static_cast<int>(w), h < 0 ? 0 : static_cast<int>(h)};
  }

  // The native window, 0 while the form has no window.
  TNativeWindow NativeWindow() const { return FNative; }
  // What the user did to the native window.
  void HandleBackendEvent(const TBackendEvent& event);
  // A control of this form is leaving it: drop references to it.
  void ControlRemoved(TControl* control);

  void Dispatch(TMessage& message) override;

 protected:
  void CreateWnd() override;
  bool IsTopLevel() const override { return Parent() == nullptr; }
  void DestroyWnd() override;
  TRect BorderExtents() const final;
  void BoundsChanged(const TRect& old) override;
  // A form's Invalidate marks its whole client area, not its bounds.
  bool UnitesBoundsChanges() const override { return false; }
  // After a move, the whole client area; after a change of size, nothing
  // here: the size message marks what the new size exposed, and the
  // children what they changed.
  void InvalidateBoundsChange(const TRect& old, bool now) override;
  void TextChanged() override;
  void VisibleChanged() override;
  void Paint(TCanvas& canvas) override;
  virtual void DoCreate();
  virtual void DoDestroy();

 private:
  enum class TFrameFit { Kept, Allocated, Refused };
  // Gives the frame the size `size`: Kept when that fits the room the
  // frame has, whose picture then stays in place (pixels beyond the old
  // size are black); Allocated when a new frame, black, with room to grow,
  // had to be had from the backend; Refused, and the old frame kept, when
  // the backend cannot allocate one.
  TFrameFit FitFrame(TSize size);
  // Invalidates what of the client area lies beyond the picture the frame
  // keeps (FKeptExtent), after a change of size.
  void InvalidateExposed();
  // Adds the part of `rect` moved by `origin` that lies inside the client
  // area. Out of line, so that the look of Covers, which most writes end
  // at, is all that a bounds write inlines.
  void AddMovedClipped(const TRect& rect, TPoint origin);
  void AddMovedClipped(const TRect& a, const TRect& b, TPoint origin);
  // Sets the form back to a client size it can paint after a frame of
  // `refused` could not be had; see PaintPending.
  void GoBackToPaintableSize(TSize refused);
  // Takes the native window's frame from the backend again, and lets the
  // client origins inside follow when it changed. A window's frame changes
  // only as the backend reports (with Resized and Moved events, also when it
  // is shown), so the form asks after creating its window, after showing or
  // hiding it, and at each event for it; between those, BorderExtents and
  // ClientRect are arithmetic on the kept frame.
  void RefreshFrame();
  // The frame: the kept one while the native window exists, otherwise the
  // one the backend expects a new window to get.
  TFrameExtents Frame() const { return FNative != 0 ? FNativeFrame : Backend().FrameExtents(0); }
  void RouteMouse(const TBackendEvent& event);
  void RouteKey(const TBackendEvent& event);

  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  bool FScaled = true;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FConstructed = false;
  bool FDestroyRun = false;
  TWinControl* FActiveControl = nullptr;
  TControl* FCapture = nullptr;
  int FModalResult = mrNone;
  bool FModal = false;
  TNativeWindow FNative = 0;
  TFrameExtents FNativeFrame;  // the frame of FNative while it exists
  bool FFollowingNative = false;
  // Set by an Expose: the next PaintPending presents the whole frame, not
  // only what it painted, even when nothing is invalid.
  bool FPresentWhole = false;
  TInvalidRegion FInvalid;
  TBitmap32 FFrame;
  // The part of the frame, from its top-left, that holds the form's
  // picture apart from FInvalid: the smallest client size since the last
  // paint, since invalidation is cut to the client area.
  TSize FKeptExtent;
};

}  // namespace cl
