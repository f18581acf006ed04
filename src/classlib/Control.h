// TControl: anything shown inside a form, windowed or not.
//
// A control has bounds relative to its parent's client area; each bounds
// writer takes effect at once and reads back the new value. The parent is
// the windowed control that shows the control and lists it among its
// children; the owner (TComponent) is a separate relation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "classlib/Component.h"
#include "classlib/Event.h"
#include "classlib/Font.h"
#include "graphics/Color.h"

namespace cl {

class TWinControl;
class TCanvas;
class TTextMetric;
struct TAccessibleNode;
struct TAccessibleText;

// The one rounding rule of scaling to another density: a coordinate x goes
// to round(x * m / d), halves up (towards plus infinity), clamped to the
// int range. It is applied to edges, never to sizes: a control's left and
// right (left + width) edges are scaled, and its new width is the
// difference, and the same for top, bottom and height. So two controls
// whose edges met still meet (they scale the same number), and nothing
// opens or overlaps by a pixel however the halves fall.
//
// Equal sizes stay equal wherever size * m / d is whole: for every size at
// a whole factor (96 to 192 dpi, 2), and for even sizes at 96 to 144 dpi
// (1.5). Where it is not whole (an odd size at 1.5), the scaled size is the
// exact one rounded down or up depending on where the control stands, so
// equal sizes may differ by one pixel, never more. No rule can keep both
// properties there: sizes that depend on the size alone and edges that
// still meet make the scaling of positions additive, which at a factor
// that is not whole cannot land on whole pixels. Touching edges are kept,
// since a gap or an overlap shows and a pixel of size does not.
//
// Font heights are scaled by the same rounding of their magnitude
// (ScaleFontHeight), and lengths that are no edge (a panel's minimum size)
// as edges from 0.
int ScaleCoordinate(long long x, int m, int d);
int ScaleFontHeight(int height, int m, int d);
class TPopupMenu;
class TForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crDrag = -12;

extern const TEnumInfo AlignInfo;
extern const TEnumInfo AlignmentInfo;
extern const TEnumInfo DragModeInfo;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TStartDragEvent = TEvent<TObject*, TObject*&>;

class TControl : public TComponent {
  CL_CLASS(TControl)
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // --- Parent and bounds ---------------------------------------------------
  TWinControl* Parent() const { return FParent; }
  // Removes the control from its old parent's children and appends it to the
  // new parent's. A windowed control gets its window at once when the new
  // parent already has one.
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  // Changes all four at once. Nothing happens when none of them changes;
  // otherwise the messages of the change are delivered before it returns.
  virtual void SetBounds(int left, int top, int width, int height);
  // SetBounds for a caller that writes many bounds in a row (a re-layout),
  // with the same effect, and whether code outside the library may have
  // run: false when nothing but the library's own code did (no handler,
  // no override), so that the caller need not look again at what a
  // handler could have changed. When this object's class is exactly one
  // of the library's whose reactions to a change of bounds are known (see
  // OwnBoundsWriting) and the form already has all of both areas to
  // paint, the change is stored here, inline, without the calls through
  // SetBounds and the hooks after it, which would find nothing to do; in
  // every other case it is SetBounds. Defined in Form.h, which a caller
  // includes.
  inline bool WriteBounds(int left, int top, int width, int height);
  // For a caller that would write several of the four values one at a
  // time (a re-layout writes a child's left, width, top and height in
  // turn): stores them all at once, and answers true, when each of those
  // writes, in whatever order they came, would take WriteBounds' short
  // way, so that none of them would run any code or mark anything; then
  // writing them one by one would leave the same. Otherwise changes
  // nothing and answers false, and the caller writes them one by one.
  // Defined in Form.h.
  inline bool WriteBoundsAtOnce(int left, int top, int width, int height);
  // A rectangle in 64 bits, for MarkedSpan.
  struct TSpan {
    long long Left, Top, Right, Bottom;
  };
  // WriteBoundsAtOnce for a caller that writes many children of one parent
  // in a row: `marked` is the parent's MarkedSpan (TWinControl), taken
  // since anything was last marked on the form, which spares each write
  // the look up to the form.
  inline bool WriteBoundsAtOnce(int left, int top, int width, int height, const TSpan& marked);
  // Whether the control's kind and place let WriteBounds and
  // WriteBoundsAtOnce store a change without SetBounds at all (each write
  // then depends on what it changes): for a caller that would prepare
  // work for WriteBoundsAtOnce only where it can succeed.
  bool MayWriteBoundsShort() const { return FShortWrites; }
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }

  // The area children are placed in, in the control's own coordinates. A
  // plain control's client area is all of it; windowed controls take off
  // their frame.
  virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  // Converts between this control's client coordinates and its form's (the
  // root of its parent chain's client area; (0, 0) for a control without a
  // parent). Kept up to date as controls move, change parent or border, so
  // that reading it walks nothing.
  TPoint ClientOrigin() const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);

  // --- Appearance and state -------------------------------------------------
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to the form visible as well. Kept with the
  // control as parents and visibility change, so that reading it walks
  // nothing.
  bool IsShowing() const { return FShowing; }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  // The control's font, which the caller may change; a change turns
  // ParentFont off. A control that follows its parent's font holds no font
  // object of its own until this is first asked for: the one made then
  // holds the values the control shows (its parent's).
  TFont* Font() const {
    if (FFont == nullptr)
      MakeOwnFont();
    return FFont.get();
  }
  void SetFont(const TFont* value) { Font()->Assign(*value); }
  // The font the control shows, paints and measures with, without making
  // one: its own, else (following its parent) the parent's, up the chain,
  // else, on no parent, a new font's values. Valid until the next change
  // of the control tree or of a font.
  const TFont& EffectiveFont() const;
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  // The pointer's shape over the control (Cursors.h); a change shows at
  // once when the pointer is over the control.
  TCursor Cursor() const { return Events().Cursor; }
  void SetCursor(TCursor value);
  // The pointer's shape while a drag from this control is over a control
  // that accepts it (DragManager.h).
  TCursor DragCursor() const { return Events().DragCursor; }
  void SetDragCursor(TCursor value) {
    if (value != DragCursor())
      MutableEvents().DragCursor = value;
  }
  // dmAutomatic: a left press on the control and a move past the drag
  // threshold start a drag; dmManual: only BeginDrag does.
  TDragMode DragMode() const { return Events().DragMode; }
  void SetDragMode(TDragMode value) {
    if (value != DragMode())
      MutableEvents().DragMode = value;
  }
  const std::string& Hint() const { return Events().Hint; }
  void SetHint(const std::string& value) {
    if (value != Hint())
      MutableEvents().Hint = value;
  }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);
  // Kept and stored for the program's own use; the library has no help
  // system that would show a topic for it.
  int HelpContext() const { return Events().HelpContext; }
  void SetHelpContext(int value) {
    if (value != HelpContext())
      MutableEvents().HelpContext = value;
  }
  TPopupMenu* PopupMenu() const { return Events().PopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  // The menu a right click or the menu key shows for the control when its
  // PopupMenu names none (an edit's own Undo, Cut, Copy, Paste menu), made
  // ready to show; null, the default, lets the parents' menus be asked.
  virtual TPopupMenu* OwnPopupMenu() { return nullptr; }

  // --- Events ---------------------------------------------------------------
  const TNotifyEvent& OnClick() const { return Events().OnClick; }
  void SetOnClick(TNotifyEvent e) { MutableEvents().OnClick = std::move(e); }
  const TNotifyEvent& OnDblClick() const { return Events().OnDblClick; }
  void SetOnDblClick(TNotifyEvent e) { MutableEvents().OnDblClick = std::move(e); }
  const TMouseEvent& OnMouseDown() const { return Events().OnMouseDown; }
  void SetOnMouseDown(TMouseEvent e) { MutableEvents().OnMouseDown = std::move(e); }
  const TMouseEvent& OnMouseUp() const { return Events().OnMouseUp; }
  void SetOnMouseUp(TMouseEvent e) { MutableEvents().OnMouseUp = std::move(e); }
  const TMouseMoveEvent& OnMouseMove() const { return Events().OnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent e) { MutableEvents().OnMouseMove = std::move(e); }
  const TNotifyEvent& OnResize() const { return Events().OnResize; }
  void SetOnResize(TNotifyEvent e) { MutableEvents().OnResize = std::move(e); }
  const TDragDropEvent& OnDragDrop() const { return Events().OnDragDrop; }
  void SetOnDragDrop(TDragDropEvent e) { MutableEvents().OnDragDrop = std::move(e); }
  const TDragOverEvent& OnDragOver() const { return Events().OnDragOver; }
  void SetOnDragOver(TDragOverEvent e) { MutableEvents().OnDragOver = std::move(e); }
  const TEndDragEvent& OnEndDrag() const { return Events().OnEndDrag; }
  void SetOnEndDrag(TEndDragEvent e) { MutableEvents().OnEndDrag = std::move(e); }
  const TStartDragEvent& OnStartDrag() const { return Events().OnStartDrag; }
  void SetOnStartDrag(TStartDragEvent e) { MutableEvents().OnStartDrag = std::move(e); }

  // --- Drag and drop (DragManager.h) -------------------------------------------
  // Starts a drag from this control: at once with `immediate`, otherwise
  // once the pointer moves more than `threshold` pixels (-1: the backend's
  // drag threshold) from where it is, with the button that pressed the
  // control still held. Does nothing while a drag is in progress, or for a
  // control on no form with a window.
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends this control's drag: with `drop`, as a release where the pointer
  // is; without, cancelled. Nothing when it is not dragging.
  void EndDrag(bool drop);
  // Whether a drag from this control is in progress.
  bool Dragging() const;

  // --- Messages ---------------------------------------------------------------
  // Sends a message straight to the control's Dispatch and gives its Result.
  // Inline: a re-layout sends thousands of moves and sizes a pass.
  std::intptr_t Perform(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    TMessage m{msg, wParam, lParam, 0};
    Dispatch(m);
    return m.Result;
  }
  void Dispatch(TMessage& message) override;

  // Simulates a click: raises OnClick.
  virtual void Click();
  // The form offers an accelerator character to its showing, enabled
  // controls in painting order, depth first (Accelerators.h): `c` is a
  // lower-case letter or digit. A control that answers to it acts (a
  // button clicks, a label focuses its control) and returns true, which
  // ends the offer. The default takes none.
  virtual bool DialogChar(char c) {
    (void)c;
    return false;
  }
  // The form offers Enter (VK_RETURN) or Escape (VK_ESCAPE) that the
  // focused control left alone to its showing, enabled windowed controls,
  // depth first. A control that answers to it (a default or cancel button)
  // acts and returns true, which ends the offer. The default takes none.
  virtual bool DialogKey(int key) {
    (void)key;
    return false;
  }
  // Raises OnDblClick; a double click of the left button calls it at its
  // second press, after the first press's OnClick and before that second
  // press's OnMouseDown (whose shift state holds ssDouble).
  virtual void DblClick();

  // --- Painting -----------------------------------------------------------------
  // Marks the control's area as needing paint; the form repaints it with the
  // next frame it presents.
  virtual void Invalidate();
  // Paints the control into `canvas`, whose origin is the control's top-left
  // and whose clip is the control's bounds. The default paints nothing.
  virtual void Paint(TCanvas& canvas);
  // Whether Paint sets every pixel of the control's bounds, whatever lay
  // there before, so that nothing under the control (its parent's own
  // painting, the siblings painted before it) need be painted where it
  // lies. The default says no. A class answers yes only for what its Paint
  // does; a subclass that paints less (a Paint override that leaves pixels
  // alone) answers no again. It is a question rather than a stored flag,
  // since the answer can follow the control's state (its colour, a label's
  // Transparent) and a field would cost every control its size.
  virtual bool IsOpaque() const { return false; }
  // True for windowed controls (TWinControl and below), which hold a window
  // of their own. A field rather than a virtual answer: every bounds write
  // asks, and the answer is fixed when the object is made.
  bool IsWindowed() const { return FWindowed; }
  // The form that shows this control (the root of its parent chain when that
  // is a form; a form without a parent is its own), or null. Kept with the
  // control as it changes parent, so that reading it walks nothing.
  TForm* ParentForm() const { return FForm; }

  void Loaded() override;

  // --- Accessibility (Accessible.h) --------------------------------------------
  // What assistive technology is told about the control: its role, name,
  // description, states, actions and whether it holds text; the tree fills
  // in bounds and relations itself. The default gives a windowed control
  // the panel's role and any other none, its caption as name, and the
  // states of enabled (up the parent chain), visible, showing, focusable
  // (a windowed control with TabStop) and focused (the focused control of
  // the active window). An override calls the inherited one first and
  // changes what differs.
  virtual void DescribeAccessible(TAccessibleNode& node) const;
  // Does action `index` of those DescribeAccessible names, for a client of
  // the bridge (a screen reader's "click"); false when there is none. The
  // tree calls it from the program's loop, never inside a bridge's answer.
  virtual bool DoAccessibleAction(int index) {
    (void)index;
    return false;
  }
  // The control this one names for assistive technology (a label's
  // FocusControl), which then takes its name from it; null by default.
  virtual TControl* AccessibleLabelFor() const { return nullptr; }
  // The control's text with its caret and selection, in byte offsets, for
  // a control that holds text a client may read (an edit); false, the
  // default, for none.
  virtual bool GetAccessibleText(TAccessibleText& text) const {
    (void)text;
    return false;
  }
  // Replaces bytes [start, end) of that text by `text` as an edit of the
  // user's would; false where the control holds no text or may not change
  // it (read-only).
  virtual bool ReplaceAccessibleText(int start, int end, std::string_view text) {
    (void)start, (void)end, (void)text;
    return false;
  }
  // Selects bytes [start, end) of that text (the caret at `end`); false
  // where the control holds no text.
  virtual bool SelectAccessibleText(int start, int end) {
    (void)start, (void)end;
    return false;
  }

  // --- Density ----------------------------------------------------------------
  // Scales the control from the density it was laid out for to one m / d
  // times it (a form designed at 96 shown at 192: 192 / 96): its bounds,
  // its font and everything inside it, by ChangeScale, and then, for an
  // aligned control, its parent places its aligned children again. Nothing
  // happens for m == d; raises EInvalidOperation unless both are positive.
  void ScaleBy(int m, int d);
  // The width in pixels of what the classic look draws one pixel wide (a
  // frame line, a bevel's edge, a focus rectangle, a button's 3-D edge):
  // round(density / 96), halves up, at least 1, where the density is the
  // PixelsPerInch of the control's form, or the screen's for a control
  // on no form. 1 at 96 and 120 dpi, 2 at 144 and 192.
  int EdgeWidth() const;

 protected:
  // One control's part of ScaleBy: its edges by ScaleCoordinate (for an
  // aligned control only the size its Align leaves it, as a length; the
  // parent places the rest), and its font where it has its own (a parent
  // font follows the parent's). An override that scales
  // values of its own calls the inherited one.
  virtual void ChangeScale(int m, int d);
  // Called after the bounds changed; `old` are the previous bounds. The
  // default marks both the old and the new area for painting (see
  // UnitesBoundsChanges); an override calls the inherited one.
  virtual void BoundsChanged(const TRect& old);
  // Whether Invalidate marks the control's own bounds on its form, as the
  // default does. Then a change of bounds marks the area before and the
  // area after in one step, in BoundsChanged; a class whose Invalidate marks
  // something else answers false, and SetBounds calls its Invalidate before
  // the change and BoundsChanged after it. A field the class sets once in
  // its constructor (SetUnitesBoundsChanges), not a virtual call: every
  // bounds write asks.
  bool UnitesBoundsChanges() const { return FUnitesBoundsChanges; }
  // Marks, as Invalidate does, the area `old` (bounds of this control that
  // it had in its parent) and, with `now`, the bounds it has. A class whose
  // UnitesBoundsChanges is false overrides this as well, to mark after a
  // change what its own Invalidate marks.
  virtual void InvalidateBoundsChange(const TRect& old, bool now);
  // Marks `a` and `b`, rectangles in the parent's client coordinates, on
  // the form as Invalidate marks the bounds: nothing while the control is
  // not showing on a form. For an override of InvalidateBoundsChange that
  // marks less than the whole of both bounds.
  void InvalidateInParent(const TRect& a, const TRect& b);
  // Raises OnResize (never while a stored form is being read).
  virtual void Resize();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // The wheel turned `notches` (positive away from the user) with the
  // pointer over the control, or over a child of it that did not take it
  // (the form offers the wheel to the control under the pointer and then
  // to its parents in turn, up to the form, until one takes it). Answers
  // whether the control took it; the default takes none.
  virtual bool MouseWheel(TShiftState shift, int notches);
  // The drag's calls (DragManager.h), each raising its event: the drag
  // from this control starts, with `dragObject` for the handler to set; a
  // drag is over this control (`accept` comes in true when OnDragOver is
  // set, false when not); a drag is dropped on it; the drag from it ended,
  // on `target` or on none.
  virtual void DoStartDrag(TObject*& dragObject);
  virtual void DoDragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DoDragDrop(TObject* source, int x, int y);
  virtual void DoEndDrag(TObject* target, int x, int y);
  // The press the control saw no longer counts (a drag took the mouse): a
  // release clicks nothing. An override calls the inherited one.
  virtual void CancelMode() { FMouseDownInside = false; }
  // For a class whose Invalidate marks something other than its bounds:
  // its constructor sets this false (see UnitesBoundsChanges).
  void SetUnitesBoundsChanges(bool value) { FUnitesBoundsChanges = value; }
  // Which changes of bounds WriteBounds may store without going through
  // SetBounds: Hooks, none (every write goes through SetBounds and the
  // hooks after it, BoundsChanged, InvalidateBoundsChange, Resize and, for
  // a window, the handlers of its move and size messages); Moves, a change
  // of position alone; MovesAndSizes, any change. A library class answers
  // other than Hooks only for objects of exactly its class, and only when
  // all that those hooks do for such an object, once both areas are
  // already to be painted and no OnResize is set, is to store the bounds
  // (and a window's origin): a class derived from it may override any of
  // them, and answers Hooks. Asked when the control gets a parent.
  enum class TBoundsWriting : std::uint8_t { Hooks, Moves, MovesAndSizes };
  virtual TBoundsWriting OwnBoundsWriting() const { return TBoundsWriting::Hooks; }
  // Reacts to a change of Caption, Font, Color, Enabled (for painting, sizing).
  virtual void TextChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  virtual void EnabledChanged() { Invalidate(); }
  virtual void VisibleChanged();
  void Notification(TComponent* component, TOperation operation) override;
  // Takes the parent's font, colour, hint switch and 3-D look where the
  // Parent* flags say so, and passes them on to the children.
  // `parentFontChanged` tells whether the parent's font (as this control
  // read it until now) changed since the last call; a control without a
  // font object of its own has no copy to compare, and learns of a change
  // of what it shows only from this.
  void ParentChanged(bool parentFontChanged = false);
  // Sets the canvas's font to this control's font.
  void ApplyFont(TCanvas& canvas) const;
  // The text metrics of this control's font, through the backend.
  TSize TextExtent(const std::string& text) const;
  // The metric of this control's font (TBackend::TextMetric), for measuring
  // many parts of one text, as the word wrap does.
  TTextMetric& TextMetric() const;

  // Whether a mouse button is down over the control (set between a press
  // and its release); a release over the control with it set is a click.
  bool FMouseDownInside = false;

 private:
  friend class TWinControl;
  friend class TForm;
  friend class TDragManager;
  // Realigns the parent when this control is aligned and the parent is not
  // aligning already (defined with TWinControl).
  inline void RequestAlign();
  // A value that children may follow changed by the control's own writer:
  // each child takes what its Parent* flags ask for. `fontChanged`: the
  // control's font is one of the values that changed.
  void ChildrenParentChanged(bool fontChanged = false);
  // Gives the control a font object of its own, holding the values of the
  // font it shows, and listens to it. Changes nothing the control shows.
  void MakeOwnFont() const;
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool IsShowHintStored() const { return !FParentShowHint; }

  // Re-derives what the control keeps of its place (its form, whether it is
  // showing, and for windowed controls the client origin) from its parent,
  // and then the same for everything inside it. Runs whenever the parent
  // chain or a visibility changes.
  void PlaceInTree();
  // Sets FShortWrites: a kind other than Hooks, a parent, showing on a
  // form, not aligned, and for a windowed control its window made. Runs
  // wherever one of those changes.
  void UpdateShortWrites();
  // The short way's parts (defined in Form.h): whether its conditions
  // hold for a change to these sizes, apart from what it marks; whether
  // the span from (left, top) to (right, bottom), in the parent's client
  // coordinates, lies inside `marked` (the parent's MarkedSpan); and the
  // stores of the change.
  inline bool MayWriteShort(int width, int height) const;
  static inline bool Within(const TSpan& marked, long long left, long long top, long long right,
                            long long bottom);
  inline void StoreBoundsShort(int left, int top, int width, int height);
  // SetBounds' two paths once the bounds are known to change: the new
  // values stored, the origins moved and BoundsChanged called with the old
  // rectangle; and the same after Invalidate of the old area, for a class
  // whose Invalidate marks something other than its bounds.
  void StoreBounds(int left, int top, int width, int height);
  void SetBoundsMarkingFirst(int left, int top, int width, int height);

  // The flags first and together: the control is small, and a re-layout of
  // thousands of children pays for every padding byte in cache misses.
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowing = true;  // FVisible and the parent showing (IsShowing)
  bool FParentColor = false;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  bool FShowHint = false;
  bool FParentShowHint = true;
  bool FWindowed = false;            // IsWindowed; set by TWinControl's constructor
  bool FUnitesBoundsChanges = true;  // UnitesBoundsChanges
  // OwnBoundsWriting, as asked when the control last got a parent.
  TBoundsWriting FBoundsWriting = TBoundsWriting::Hooks;
  // Whether WriteBounds may take its short way as far as the control's
  // kind and place go (UpdateShortWrites); what the write itself changes
  // (a size, OnResize, aligned children) it looks at each time.
  bool FShortWrites = false;
  TWinControl* FParent = nullptr;
  TForm* FForm = nullptr;  // ParentForm()
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  TColor FColor = clBtnFace;
  // The events and the rarely set values (see TControlEvents below) right
  // after the bounds, in the same cache line: a change of size looks
  // whether OnResize is set.
  struct TControlEvents;
  std::unique_ptr<TControlEvents> FEvents;
  std::string FText;
  // Null while the control follows its parent's font and nobody asked for
  // its Font(): most controls of a form never have a font of their own,
  // and one per control would be a good part of each control's memory.
  // Then ParentFont is on and the font shown is EffectiveFont's.
  mutable std::unique_ptr<TFont> FFont;

  // The events live apart from the control and are made when the first one
  // is set: most controls set none or one, and the closures would otherwise
  // triple the size of every control, which a re-layout of thousands of
  // children pays for in cache misses. The values that few controls
  // change from their defaults (hint, help context, cursors, drag mode,
  // popup menu, and a windowed control's OnEnter and OnExit) live here
  // too, made by the first writer of a value other than the one read: a
  // form's thousands of children would otherwise each carry them, about a
  // hundred bytes apiece.
  struct TControlEvents {
    TCursor Cursor = crDefault;
    TCursor DragCursor = crDrag;
    TDragMode DragMode = dmManual;
    int HelpContext = 0;
    std::string Hint;
    TPopupMenu* PopupMenu = nullptr;
    TNotifyEvent OnEnter;  // TWinControl's
    TNotifyEvent OnExit;   // TWinControl's
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;
  };
  const TControlEvents& Events() const;
  TControlEvents& MutableEvents();
};

}  // namespace cl
