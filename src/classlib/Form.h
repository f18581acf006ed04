// TForm: a top-level window, the root of a stored form definition.
//
// A form's Left, Top, Width and Height are its outer bounds on the screen;
// its client area is the outer size less the frame the backend reports. A
// form is made in two phases: the constructor builds the object, and
// AfterConstruction (run by TApplication::CreateForm, or by the code that
// made the form) reads the form's stored definition, binds its handlers by
// name and raises OnCreate — work that reaches the derived class and so
// cannot run inside TForm's constructor.
//
// A form whose Enabled is off takes no presses, releases, wheel turns,
// keys, typed text or close requests, as a disabled window on the classic
// desktop. Pointer moves
// still reach it (its cursor, hints, OnMouseMove), as they reach the forms
// behind a modal one, and it keeps its window right.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "backend/Backend.h"
#include "classlib/InvalidRegion.h"
#include "classlib/WinControl.h"
#include "graphics/Bitmap.h"

namespace cl {

// What ended a modal form (TForm::ShowModal), as a button's ModalResult
// gives it or code sets it. mrNone, while the form runs, means "not ended";
// any other value ends it, these and a program's own alike.
enum TModalResult {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11
};
// The constant's name ("mrOk"), or the number in decimal for a value that
// names none.
std::string ModalResultName(int value);

// What a close does with the form, as OnClose may change it: caHide hides
// it (a modal one ends its loop), caNone keeps it as it is.
enum TCloseAction { caNone, caHide };
using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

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
  // OnDestroy runs once, first of all when the form is freed (by Free, its
  // owner or its parent), while the form and all it holds are whole and
  // before the form counts as destroying, so that a handler of the form's
  // own runs. Like every event it does not run when the component whose
  // method it names is destroying: a form nested in another one, whose
  // stored OnDestroy names a method of the outer form (the root), raises it
  // when it is freed on its own, and not when the outer form's destruction
  // takes it along, since the outer form is half destroyed by then.
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent e) { FOnDestroy = std::move(e); }

  // Scaling for a display density other than the one the form was laid out
  // for: when Scaled is on and the stored PixelsPerInch differs from the
  // screen's, reading the definition scales the form once by screen /
  // stored (ScaleBy: the form's own Left, Top, Width and Height, which are
  // its outer bounds, its fonts, its TextHeight and every control's bounds
  // and fonts, by the rule ScaleCoordinate states), and PixelsPerInch then
  // holds the screen's density. So a form written back after that stores
  // the density its bounds now have, and reads back unchanged on the same
  // screen and scaled in proportion on any other. With Scaled off, or at
  // the stored density, nothing is scaled and PixelsPerInch keeps the
  // stored value. Painting reads PixelsPerInch for its edge widths
  // (TControl::EdgeWidth); setting it in code repaints the form at that
  // density, with its frames (DensityChanged), and scales nothing.
  bool Scaled() const { return FScaled; }
  void SetScaled(bool value) { FScaled = value; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  // The density the stored definition was laid out at: the PixelsPerInch
  // it held (the screen's for a form without one). Code that adds controls
  // at design positions, in OnCreate, scales them by PixelsPerInch() /
  // DesignPixelsPerInch(), which is 1 when the form was not scaled.
  int DesignPixelsPerInch() const { return FDesignPixelsPerInch; }
  // The height of the form's font's text at the density it was laid out
  // for. Kept, scaled with the form and stored so that a stored form reads
  // back as it was written; nothing here reads it, since scaling goes by
  // PixelsPerInch alone and every control measures its own font.
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int value) { FTextHeight = value; }

  // Whether the form's window is the active one: it was just shown, or the
  // backend's last word on it was FocusGained.
  bool WindowActive() const { return FWindowActive; }
  // The focused control, or null when the form itself has the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to the next (or previous) control with TabStop.
  void SelectNext(bool forward);

  // Text input (TWinControl::WantsTextInput): on for the form's native
  // window while the form is shown and active (the backend's last word
  // was FocusGained, or the form was just shown) and its focused control
  // wants it, with that control's caret rectangle in window coordinates;
  // off otherwise. Tells the backend when the state or, while on, the
  // rectangle differs from what it was told last; the form calls it
  // itself at every change of focus, activation, showing and window, and
  // before each paint (a control that moved moves its caret). When the
  // state leaves the control that holds a composition, the control is
  // told that the composition ended.
  void UpdateTextInput();
  // Whether the form last told the backend to turn text input on. Text
  // that arrives while it is off comes from before (or, from an input
  // method on a bus, just after) it went off, and is for no control.
  bool TextInputOn() const { return FTextInputOn; }

  // Closes the form, as the window manager's close button, Alt+F4 and
  // code do. A form that is not modal asks CloseQuery, raises OnClose
  // with caHide and, unless the answer was no or the action became
  // caNone, hides; the main form then ends the application. A modal form
  // only sets its ModalResult to mrCancel (unless one is set already):
  // its loop then asks and raises the same, once (ShowModal).
  void Close();
  // Whether the form may close now: OnCloseQuery's answer (true without a
  // handler). Asked by every close; an override calls the inherited one.
  virtual bool CloseQuery();
  // Raised when a close is allowed, with caHide; a handler may set caNone
  // to keep the form as it is.
  const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent e) { FOnCloseQuery = std::move(e); }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent e) { FOnClose = std::move(e); }

  // Shows the form modally and gives what ended it. The form must be
  // hidden and not modal already (EInvalidOperation otherwise). Its
  // window is made a dialog of the owner form, the form that was active
  // (TBackend::SetNativeModalFor), and while the loop runs every other
  // form takes no input (TApplication drops it; a press on one brings the
  // modal form to the front instead). The loop is the application's own:
  // messages, timers, hints and painting of every form go on, and a form
  // shown modally from inside it nests, its loop ending first.
  //
  // The loop ends when ModalResult is set (a button's ModalResult, code,
  // Close, which sets mrCancel, as the window manager's close does): then
  // CloseQuery is asked and OnClose raised; a no, or caNone, sets
  // ModalResult back to mrNone and the form stays. Otherwise the form
  // hides, the form that was active before becomes so again, and the
  // result is returned. When the application terminates (the session's
  // quit, Application->Terminate) or no message can come any more, the
  // loop ends at once with mrCancel: nothing is asked and OnClose is not
  // raised, since nothing could keep the program from ending.
  int ShowModal();
  // Setting it on a form whose ShowModal runs ends the loop after the
  // message being handled (see there); on any other form it is kept, and
  // ShowModal starts it at mrNone.
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  bool IsModal() const { return FModal; }
  // Puts the form's window above the others and asks for it to get the
  // keyboard focus, where the window manager lets it. Nothing while the
  // form has no window or is hidden.
  void BringToFront();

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
  // `b` comes by value, so that a caller passing a rectangle it just made
  // (a control's new bounds) can end in the call of the rare case, with no
  // frame of its own to keep for it.
  void InvalidateRectsAt(const TRect& a, TRect b, TPoint origin) {
    if (!FInvalid.FirstCoversBoth(a, b, origin))
      MarkRectsAt(a, b, origin);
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
  // Paints the client area's rows from `top` on into `band`, whose row 0 is
  // client row `top` and whose column 0 is the client area's left edge; the
  // band keeps its size, and whatever of it lies beyond the client area is
  // left as it was. The rows come out as PaintTo paints them, wherever the
  // bands are cut, so that a picture too large to be held whole is painted
  // a band at a time. Neither the form's frame nor what is invalid changes.
  void PaintBand(TBitmap32& band, int top);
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

  // Asks the backend for the pointer shape that belongs where the pointer
  // was last seen over the form (Cursors.h): a drag's cursor while one is
  // on, else Screen's Cursor unless crDefault, else the cursor of the
  // control under the pointer (of the control that holds the mouse while a
  // button is down). Asks only when the shape changes. Runs after each
  // mouse event and whenever a cursor that may show changes.
  void UpdateCursor();

  // Where the pointer was last seen over the form, in client coordinates.
  TPoint PointerPos() const { return FPointer; }
  // The control that holds the mouse from a press until its release, or
  // null; ReleaseCapture lets it go (the rest of the press goes where the
  // pointer is).
  TControl* MouseCapture() const { return FCapture; }
  void ReleaseCapture() { FCapture = nullptr; }

  // The native window, 0 while the form has no window.
  TNativeWindow NativeWindow() const { return FNative; }
  // Whether the form is a popup (a menu, a hint; PopupWindow.h): a native
  // window without a frame that is shown without taking the focus or
  // becoming the active form, and takes input while another form is modal.
  virtual bool IsPopupWindow() const { return false; }
  // Where the client area's top-left lies on the screen.
  TPoint ClientOriginOnScreen() const {
    const TFrameExtents f = Frame();
    return {Left() + f.Left, Top() + f.Top};
  }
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
  // After a move, the whole client area; after a change of size, nothing
  // here: the size message marks what the new size exposed, and the
  // children what they changed.
  void InvalidateBoundsChange(const TRect& old, bool now) override;
  void TextChanged() override;
  void VisibleChanged() override;
  void Paint(TCanvas& canvas) override;
  // The form's outer bounds, as any control's, and its TextHeight.
  void ChangeScale(int m, int d) override;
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
  // The rest of InvalidateRectsAt after its first look: the region's later
  // looks, and the two rectangles added when those miss too.
  void MarkRectsAt(const TRect& a, TRect b, TPoint origin);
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
  // The control that text input is on for now, or null for off.
  TWinControl* TextInputTarget() const;
  // Tells the control that holds a composition, if any, that it ended.
  void EndComposition();
  // Hands a Composition event to the control that takes text input.
  void RouteComposition(const TBackendEvent& event);

  // Asks CloseQuery and raises OnClose for a modal form whose ModalResult
  // is set: whether it may end.
  bool MayEndModal();

  TNotifyEvent FOnCreate;
  TNotifyEvent FOnDestroy;
  TCloseQueryEvent FOnCloseQuery;
  TCloseEvent FOnClose;
  bool FScaled = true;
  int FPixelsPerInch = 96;
  int FDesignPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FConstructed = false;
  bool FDestroyRun = false;
  TWinControl* FActiveControl = nullptr;
  // What the backend was told of text input last (UpdateTextInput).
  bool FTextInputOn = false;
  TRect FTextInputRect;
  // Whether the native window is the active one: set when the form is
  // shown and by FocusGained, cleared by FocusLost and when it is hidden.
  bool FWindowActive = false;
  // The control shown a composition that has not ended, or null.
  TWinControl* FComposing = nullptr;
  TControl* FCapture = nullptr;
  // The control the last press went to, for telling a double click: both
  // its presses must go to one control. Null after a double click.
  TControl* FLastPressed = nullptr;
  // Where the pointer was last seen, in client coordinates, and whether it
  // has been seen since the window was made.
  TPoint FPointer;
  bool FPointerSeen = false;
  // The shape asked of the backend last, valid while FCursorAsked is set.
  TCursorShape FCursorShape = TCursorShape::Arrow;
  bool FCursorAsked = false;
  int FModalResult = mrNone;
  bool FModal = false;
  // Set when a key was taken as an accelerator, until the next key: the
  // text the platform makes of that key is for nobody.
  bool FKeyTextTaken = false;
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

// Here rather than with TControl, since they read the form's region.

inline bool TControl::MayWriteShort(int width, int height) const {
  // The short way is for a control showing on a form, placed by nobody
  // but the caller (an aligned one makes its parent align), with its
  // window if it is windowed (one without marks only the area it left),
  // all of which FShortWrites keeps; and with sizes that are not
  // negative, whose rectangles are those of its fields (the marking of
  // other sizes is left to the long way). A change of size raises no
  // OnResize on it, and for a window it aligns no children.
  if (!FShortWrites || (width | height | FWidth | FHeight) < 0)
    return false;
  if (width == FWidth && height == FHeight)
    return true;
  return FBoundsWriting == TBoundsWriting::MovesAndSizes && !(FEvents && FEvents->OnResize) &&
         (!FWindowed || static_cast<const TWinControl*>(this)->FAlignedCount == 0);
}

inline bool TControl::Within(const TSpan& marked, long long left, long long top, long long right,
                             long long bottom) {
  return left >= marked.Left && top >= marked.Top && right <= marked.Right &&
         bottom <= marked.Bottom;
}

inline void TControl::StoreBoundsShort(int left, int top, int width, int height) {
  const long long dx = static_cast<long long>(left) - FLeft;
  const long long dy = static_cast<long long>(top) - FTop;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FWindowed && (dx != 0 || dy != 0))
    static_cast<TWinControl*>(this)->MoveClientOrigins(dx, dy);
}

inline bool TControl::WriteBounds(int left, int top, int width, int height) {
  // Every write reaches an override of SetBounds, even one that changes
  // nothing.
  if (FBoundsWriting == TBoundsWriting::Hooks) {
    SetBounds(left, top, width, height);
    return true;
  }
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
    return false;
  // What the hooks would mark (both areas, and less or the new area alone
  // for a window's size) lies inside the rectangle the form's region grew
  // last: marking it changes nothing, and the bounds (with a window's
  // client origin, as StoreBounds moves it) are all that change. The span
  // of both areas is taken in 64 bits, unclamped: where BoundsRect would
  // clamp a side, the side found here lies further out, so the span is
  // found inside only when the clamped one would be.
  using W = long long;
  if (MayWriteShort(width, height) &&
      Within(FParent->MarkedSpan(), std::min(left, FLeft), std::min(top, FTop),
             std::max(W{left} + width, W{FLeft} + FWidth),
             std::max(W{top} + height, W{FTop} + FHeight))) {
    StoreBoundsShort(left, top, width, height);
    return false;
  }
  SetBounds(left, top, width, height);
  return true;
}

inline TControl::TSpan TWinControl::MarkedSpan() const {
  const TForm* form = ParentForm();
  if (form == nullptr)
    return {0, 0, 0, 0};
  const TRect& r = form->InvalidRegion()[0];
  return {static_cast<long long>(r.Left) - FClientOrigin.X,
          static_cast<long long>(r.Top) - FClientOrigin.Y,
          static_cast<long long>(r.Right) - FClientOrigin.X,
          static_cast<long long>(r.Bottom) - FClientOrigin.Y};
}

inline bool TControl::WriteBoundsAtOnce(int left, int top, int width, int height,
                                        const TSpan& marked) {
  // Every rectangle the control has on the way, whichever value is written
  // when, has its left side at one of the two lefts and its right side at
  // one of them plus one of the two widths (and the same downwards): all
  // lie in the span of the smaller sides and the larger lefts plus the
  // larger widths. Each of those writes takes the short way when that span
  // is marked, and the conditions of the short way hold for the sizes on
  // the way when they hold for both ends.
  using W = long long;
  if (!MayWriteShort(width, height) || !Within(marked, std::min(left, FLeft), std::min(top, FTop),
                                               W{std::max(left, FLeft)} + std::max(width, FWidth),
                                               W{std::max(top, FTop)} + std::max(height, FHeight)))
    return false;
  StoreBoundsShort(left, top, width, height);
  return true;
}

inline bool TControl::WriteBoundsAtOnce(int left, int top, int width, int height) {
  // FShortWrites first: it says there is a parent on a form to ask.
  return FShortWrites && WriteBoundsAtOnce(left, top, width, height, FParent->MarkedSpan());
}

}  // namespace cl
