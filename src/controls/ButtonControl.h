// TButtonControl: what the check box and the radio button share, a mark
// (a box, a circle) beside a caption, the whole control one target.
//
// A press of the left button shows the mark pressed while the pointer
// stays over the control; the release over it acts (a check box toggles,
// a radio button is checked), and a release elsewhere does nothing, so a
// press that is dragged off is cancelled. The caption is part of the
// target. Space acts on its release, with the pressed look from its press,
// as on desktop toolkits; the caption's accelerator ("&x") focuses the
// control and acts. The control stops Tab and takes the focus when
// pressed; focused, it draws the focus rectangle around its caption.
//
// The mark (13 pixels square for a box, 12 for a radio button's circle, at
// 96 dpi) scales with the density of the form (a box is 20 at 144, 26 at
// 192), its lines EdgeWidth deep as every other control's.
#pragma once

#include <string>
#include <vector>

#include "classlib/WinControl.h"
#include "controls/KeyEvents.h"
#include "graphics/TextWrap.h"

namespace cl {

class TButtonControl : public TCustomControl {
  CL_CLASS(TButtonControl)
 public:
  // A new one stops Tab; its class gives its size.
  explicit TButtonControl(TComponent* owner);

  // Which side of the mark the caption stands on, as a label's Alignment
  // says where its text goes: taRightJustify (the default) puts the caption
  // right of the mark, the mark at the control's left edge; taLeftJustify
  // puts the caption at the left and the mark at the right edge. taCenter
  // raises EPropertyError.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  // Whether the caption breaks into lines that fit the room beside the
  // mark (WrapText), centred as a block beside it; without, it is one line.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  // Whether the mark is drawn pressed (the left button or Space is held).
  bool Pressed() const { return FPressed; }

  // Raised with each key press and release that reaches the focused
  // control, before the control looks at the key: a handler that sets it
  // to 0 keeps it from the control (Space then neither presses nor acts).
  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent e) { FOnKeyDown = std::move(e); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent e) { FOnKeyUp = std::move(e); }

  // The mark's square, in client coordinates: at the left or the right
  // edge by Alignment, centred in the height.
  TRect MarkRect() const;
  // The room the caption has: beside the mark and its gap, less the band
  // the focus rectangle takes on every side.
  TRect CaptionArea() const;
  // The size of the caption as drawn (its wrapped lines with WordWrap),
  // accelerator marks left out; formview's minsize compares it with
  // CaptionArea.
  TSize CaptionExtent() const;
  // The caption without its accelerator marks.
  std::string DisplayText() const;

  // The caption's accelerator focuses the control and acts as a click.
  bool DialogChar(char c) override;
  // Checkable, with one action, "click", which acts as a click does
  // (without moving the focus); each kind gives its role and whether it
  // is checked.
  void DescribeAccessible(TAccessibleNode& node) const override;
  bool DoAccessibleAction(int index) override;
  // A release of the left button over the control after a press on it
  // acts; a double press counts as a press of its own.
  void Dispatch(TMessage& message) override;
  // The fill in the control's colour, the mark, the caption (engraved when
  // disabled) and, focused, the focus rectangle.
  void Paint(TCanvas& canvas) override;
  // The control fills its bounds in its colour before it draws, unless
  // that colour draws nothing.
  bool IsOpaque() const override;

 protected:
  // What a click, Space and the accelerator do.
  virtual void Activate() = 0;
  // Draws the mark in `mark` (MarkRect), pressed or not, in the look of
  // the control's state.
  virtual void PaintMark(TCanvas& canvas, const TRect& mark) = 0;
  // The side of the mark at 96 dpi: 13 for the box. Even for a round mark,
  // whose centre then lies between pixels at every density, so that it
  // scales by whole pixels.
  virtual int MarkSize96() const { return 13; }
  // The side of the mark at the density the control is painted at.
  int MarkSize() const;

  // The left button's press shows the mark pressed, a move shows whether a
  // release would act, and the release lets it spring back; each raises
  // its event after.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // OnKeyDown first, then Space's press (the pressed look).
  void KeyDown(int& key, TShiftState shift) override;
  // OnKeyUp first, then Space's release, which acts.
  void KeyUp(int& key, TShiftState shift) override;
  // A focus that leaves while Space is held lets the mark spring back
  // without acting.
  void DoExit() override;
  // A drag that takes the press lets the mark spring back.
  void CancelMode() override;

 private:
  void SetPressed(bool value);
  // The caption's lines as drawn, by byte range into `text`
  // (DisplayText), and the height of a line.
  std::vector<TTextLine> CaptionLines(const std::string& text, int& lineHeight) const;
  // Where the caption's text is drawn, in client coordinates.
  TRect CaptionTextRect() const;

  TAlignment FAlignment = taRightJustify;
  bool FWordWrap = false;
  bool FPressed = false;
  bool FSpaceDown = false;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
};

// The properties and events the check box and the radio button both
// publish, in their order; each then publishes TabStop, on by default.
extern const char* const ButtonControlPublishedNames[28];

}  // namespace cl
