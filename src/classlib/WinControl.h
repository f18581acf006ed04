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
  bool IsWindowed() const override { return true; }

  // Places the aligned children (Align other than alNone) in the client area.
  void Realign();

  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool value);
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value) { FTabStop = value; }

  // Keyboard focus.
  bool Focused() const;
  virtual bool CanFocus() const;
  void SetFocus();
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent e) { FOnEnter = std::move(e); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent e) { FOnExit = std::move(e); }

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
  void AlignControls(TRect rect);
  // Stores a new Ctl3D and lets the client area follow; the caller decides
  // about ParentCtl3D and the children.
  void ApplyCtl3D(bool value);
  bool IsCtl3DStored() const { return !FParentCtl3D; }

  THandle FHandle = 0;  // first: read by every bounds change
  int FAlignLevel = 0;
  bool FCreatingHandle = false;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FTabStop = false;
  int FTabOrder = -1;
  // Where the client area's top-left lies in the client coordinates of the
  // root of the parent chain (ClientOrigin); (0, 0) for the root itself.
  TPoint FClientOrigin;
  // How many children have an Align other than alNone, kept as children
  // come and go and change their Align, so that a container with none (a
  // button, a panel of a re-layout, at every size message) aligns nothing
  // without a look at its children. It sits in what was padding before the
  // lists, so the control is no larger for it.
  int FAlignedCount = 0;
  std::vector<TControl*> FControls;        // non-windowed children
  std::vector<TWinControl*> FWinControls;  // windowed children
  TNotifyEvent FOnEnter;
  TNotifyEvent FOnExit;
};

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
