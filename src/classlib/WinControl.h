// TWinControl: a control with a window of its own in the library's window
// system, and the parent of other controls.
//
// The window ("handle") is made on demand, parent first: making it sends the
// control WM_CREATE, WM_MOVE and WM_SIZE, tells the parent with
// WM_PARENTNOTIFY (WM_CREATE in the low word), then makes the windows of the
// windowed children in their order. Once the window exists, every change of
// position sends WM_MOVE and every change of size sends WM_SIZE, before the
// writer returns, so handlers nest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Control.h"

namespace cl {

using THandle = std::uintptr_t;

enum TBorderStyle { bsNone, bsSingle };
extern const TEnumInfo BorderStyleInfo;

class TWinControl : public TControl {
  CL_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // Children in the window system's order: every non-windowed child first,
  // then every windowed child, each group in the order it got this parent.
  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  // Inline: a re-layout reads every child through it at every pass.
  TControl* Controls(int index) const {
    // A negative index turns into a huge one, which both tests refuse.
    const std::size_t i = static_cast<std::size_t>(index);
    if (i < FControls.size())
      return FControls[i];
    if (i - FControls.size() < FWinControls.size())
      return FWinControls[i - FControls.size()];
    ControlIndexError(index);
  }
  // Changes whenever a child joins or leaves the control, so that while it
  // stays, Controls(i) names the same control for every i: for a caller
  // that keeps something per child from one pass over them to the next.
  // (It comes round to a value it had after 2^32 changes.)
  std::uint32_t ChildListGeneration() const { return FChildListGeneration; }
  // The rectangle of the form's region that grew last (the one
  // WriteBoundsAtOnce looks at), in this control's client coordinates:
  // valid until anything is marked on the form, which any write that does
  // not take the short way may do. Empty at the origin on no form.
  // Defined in Form.h.
  inline TSpan MarkedSpan() const;
  // Whether `control` is among the children (directly).
  bool ContainsControl(const TControl* control) const;
  // The deepest visible child at `p` (client coordinates), or null.
  TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;

  bool HandleAllocated() const { return FHandle != 0; }
  // The window's id; makes the window (and its parents' first) when needed.
  THandle Handle();
  void HandleNeeded();
  // Destroys the window and those of the children; the control stays.
  void DestroyHandle();

  TRect ClientRect() const override;
  // Where the client area starts inside the control's bounds (the frame's
  // left and top widths).
  TPoint ClientOffset() const {
    TRect b = BorderExtents();
    return {b.Left, b.Top};
  }

  // Places the aligned children (Align other than alNone) in the client area.
  // Inline: most containers align nothing, and the count spares them the
  // client area, the five passes and the call.
  void Realign() {
    if (FAlignedCount != 0)
      AlignControls(AdjustClientRect(ClientRect()));
  }
  // Tells the control and every windowed control inside it that the
  // density their frames are drawn at (EdgeWidth) has changed: the client
  // origins and the aligned children follow the new frames, and all of it
  // is painted again.
  void DensityChanged();

  // Whether the control's frame has the 3-D look: a panel's single border
  // (TCustomPanel::BorderStyle) is two sunken lines with it and one flat
  // line without. It shows only where a frame is drawn; a panel without a
  // border, and the library's other controls, look the same either way.
  // With ParentCtl3D the control takes its parent's and follows it.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool value);
  // The control's place among its parent's windowed children for Tab and
  // Shift+Tab (TForm::SelectNext): lower first, equal ones in the order
  // they got the parent, and -1 (never given) after all that were given.
  // Only controls with TabStop that can take the focus are stopped at.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value);
  // Whether Tab and Shift+Tab stop at the control, and whether a press on
  // it gives it the focus.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value) { FTabStop = value; }
  // The windowed children in the order Tab visits them (see TabOrder).
  std::vector<TWinControl*> TabOrderedChildren() const;
  // Tab groups: controls that Tab and Shift+Tab pass as one stop, as the
  // radio buttons of one parent, of which Tab enters one and the arrow
  // keys reach the others. Controls that answer the same key (not null)
  // are one group, whatever their place in the tab order; null, the
  // default, makes the control a stop of its own. Tab enters a group at
  // the member that is its entry (TabGroupEntry), or, where none is, at
  // its first member in tab order (Shift+Tab at its last), and leaves it
  // for the next stop that is not a member. Only members with TabStop
  // that can take the focus count.
  virtual const void* TabGroup() const { return nullptr; }
  // Whether Tab enters the control's group at this control (the checked
  // radio button). Asked only of members of a group.
  virtual bool TabGroupEntry() const { return false; }

  // Keyboard focus.
  // Whether the control takes typed characters (an edit box would): while
  // it has the focus, a letter without Alt goes to it rather than to the
  // form's accelerators (Accelerators.h). None of the library's own
  // controls takes them.
  virtual bool TakesChars() const { return false; }
  // Whether the control, while it has the focus, takes Enter (VK_RETURN)
  // or Escape (VK_ESCAPE) for itself (a push button's Enter, a multi-line
  // edit's), so that the form's default or cancel button does not: the
  // form then gives the key to the control alone, and a default button
  // does not look default while such a control has the focus. A key the
  // control does not want goes to it first all the same, and to the
  // form's buttons only when it is left alone (its KeyDown keeps it
  // non-zero). The default wants neither.
  virtual bool WantsKey(int key) const {
    (void)key;
    return false;
  }
  // Typed text (the backend's Text events, UTF-8) that reaches the control
  // while it has the focus of its form. The default takes none.
  virtual void TypeText(const std::string& text) { (void)text; }
  bool Focused() const;
  virtual bool CanFocus() const;

  // Text input and input methods. Whether the control takes typed text and
  // an input method's composition (an edit box would): while it has the
  // focus of an active form, the form keeps the backend's text input on
  // (TBackend::SetTextInput), and off otherwise, so that an input method
  // cannot keep keys meant for a button or a menu. A control whose answer
  // changes while it has the focus calls TextInputRectChanged.
  virtual bool WantsTextInput() const { return false; }
  // Where the caret is, in the control's client coordinates: the input
  // method's candidate window is placed beside it. Asked only while the
  // control takes text input.
  virtual TRect TextInputRect() const { return ClientRect(); }
  // Tells the form that TextInputRect (or WantsTextInput) may give
  // something else now, as after the caret moved. The backend hears of it
  // only when the control has the focus, text input is on and the
  // rectangle did change; otherwise it costs a few compares.
  void TextInputRectChanged();
  // The input method's composition (pre-edit) for this control, which has
  // the focus: `text` in UTF-8, `cursor` the caret's byte offset in it and
  // `selectionLength` the byte length of the part the input method marks
  // from there. An empty text ends the composition: cancelled, committed
  // (the committed text then comes as typed text), or cut short because
  // the focus left the control or text input went off. The control shows
  // it at its caret without taking it into its text.
  virtual void CompositionChanged(const std::string& /*text*/, int /*cursor*/,
                                  int /*selectionLength*/) {}
  void SetFocus();
  const TNotifyEvent& OnEnter() const { return Events().OnEnter; }
  void SetOnEnter(TNotifyEvent e) { MutableEvents().OnEnter = std::move(e); }
  const TNotifyEvent& OnExit() const { return Events().OnExit; }
  void SetOnExit(TNotifyEvent e) { MutableEvents().OnExit = std::move(e); }

  void Dispatch(TMessage& message) override;

  // The windowed children (for tab order and painting).
  const std::vector<TWinControl*>& WinControls() const { return FWinControls; }
  const std::vector<TControl*>& GraphicControls() const { return FControls; }

 protected:
  // Makes the control's window: the default takes a window record of the
  // library's window system; a form asks the backend for a native window.
  virtual void CreateWnd();
  // Whether the control may have a window without a parent (forms).
  virtual bool IsTopLevel() const { return false; }
  virtual void DestroyWnd();
  // The frame around the client area, per side. A class whose frame can
  // change calls BorderChanged after each change.
  virtual TRect BorderExtents() const { return {}; }
  // Tells the control that what BorderExtents gives may have changed, so
  // that the client origins it keeps for itself and the windows inside it
  // follow. Call it right after the state that BorderExtents reads changes,
  // before any message or painting of the change.
  void BorderChanged() { PlaceClientOrigins(); }
  // Where aligned children go, from the client rect (panels take off their
  // bevels and border).
  virtual TRect AdjustClientRect(TRect rect) const { return rect; }
  void BoundsChanged(const TRect& old) override;
  // Scales the control itself, then every child, and places the aligned
  // children again in the client area, whose frame may have changed with
  // the density (EdgeWidth).
  void ChangeScale(int m, int d) override;
  // What a size message marks for painting, after the children are
  // aligned: the whole control by default. A class whose change of bounds
  // already marks all that a new size changes (see
  // InvalidateBoundsChange) marks nothing more here.
  virtual void InvalidateSizeMessage() { Invalidate(); }
  // Sends the control WM_MOVE with its position (Left in the low 16 bits of
  // LParam, Top in the high ones), as the window system does after a move.
  // Handlers run before it returns; what they raise goes to the caller.
  void SendMoveMessage();
  // Sends the control WM_SIZE, SIZE_RESTORED, with its client size (width in
  // the low 16 bits of LParam, height in the high ones), as the window
  // system does after any change of the client area. Handlers run before it
  // returns; what they raise goes to the caller.
  void SendSizeMessage();
  virtual void DoEnter();
  virtual void DoExit();
  // A control that is disabled or hidden can hold the focus no longer:
  // when the focus is on it or inside it, its form's focus goes to none
  // (OnExit is raised), as on the classic desktop, so that no key reaches
  // a control the user cannot use. An override calls the inherited one.
  void EnabledChanged() override;
  void VisibleChanged() override;
  // Key messages that reach the focused control.
  virtual void KeyDown(int& key, TShiftState shift);
  virtual void KeyUp(int& key, TShiftState shift);

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  [[noreturn]] static void ControlIndexError(int index);
  void CreateHandle();
  void DestroyChildHandlesQuietly();
  // Sets FClientOrigin from the parent's, the position and the frame.
  void PlaceOwnClientOrigin();
  // PlaceOwnClientOrigin for this control and every windowed one inside it
  // whose origin moves with it.
  void PlaceClientOrigins();
  // What PlaceClientOrigins gives after this control, whose parent and
  // frame stay, moved by (dx, dy): every origin from this one down moves by
  // the same amount, so the frames need not be asked again. Counts on the
  // origins being right before the move, which BorderChanged and
  // PlaceInTree keep them.
  void MoveClientOrigins(long long dx, long long dy) {
    // Added in 64 bits and brought back to int: an origin that fits gets the
    // value PlaceOwnClientOrigin would give, and none overflows on the way.
    FClientOrigin = {static_cast<int>(FClientOrigin.X + dx),
                     static_cast<int>(FClientOrigin.Y + dy)};
    if (!FWinControls.empty())
      MoveChildClientOrigins(dx, dy);
  }
  void MoveChildClientOrigins(long long dx, long long dy);
  void AlignControls(TRect rect);
  // Stores a new Ctl3D and lets the client area follow; the caller decides
  // about ParentCtl3D and the children.
  void ApplyCtl3D(bool value);
  // Takes the focus of the form from this control or a control inside it
  // (EnabledChanged, VisibleChanged). A form keeps its own.
  void RemoveFocusInside();
  bool IsCtl3DStored() const { return !FParentCtl3D; }

  // What a bounds write reads (the window, the origin, the counts and the
  // windowed children's list) first and together, in the cache line the
  // object's first fields of its own start; a re-layout of thousands of
  // children pays for every further line in misses.
  THandle FHandle = 0;
  // Where the client area's top-left lies in the client coordinates of the
  // root of the parent chain (ClientOrigin); (0, 0) for the root itself.
  TPoint FClientOrigin;
  int FAlignLevel = 0;
  // How many children have an Align other than alNone, kept as children
  // come and go and change their Align, so that a container with none (a
  // button, a panel of a re-layout, at every size message) aligns nothing
  // without a look at its children.
  int FAlignedCount = 0;
  std::vector<TWinControl*> FWinControls;  // windowed children
  std::vector<TControl*> FControls;        // non-windowed children
  bool FCreatingHandle = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FTabStop = false;
  int FTabOrder = -1;
  std::uint32_t FChildListGeneration = 0;  // ChildListGeneration
};

// Inline, as Realign: every bounds write asks.
inline void TControl::RequestAlign() {
  if (FAlign != alNone && FParent != nullptr && FParent->FAlignLevel == 0)
    FParent->Realign();
}

// A windowed control that paints itself (panels, buttons, forms).
class TCustomControl : public TWinControl {
  CL_CLASS(TCustomControl)
 public:
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};

// A control without a window of its own (labels, bevels): its parent paints
// it and finds it under the mouse.
class TGraphicControl : public TControl {
  CL_CLASS(TGraphicControl)
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

}  // namespace cl
