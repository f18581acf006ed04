// TGroupBox: a container that frames its children with an etched line and
// sets its caption into a gap of the frame's top edge.
//
// Its children stand in its bounds as in any container's client area,
// from its top-left corner (the frame is drawn, not a border that moves
// them), and are clipped to its bounds; aligned children, and the buttons
// of a radio group, go inside the frame, below the caption (AdjustClientRect).
// It takes no focus itself: Tab passes it and a press on it leaves the
// focus where it is, and its caption's accelerator focuses its first child
// in tab order that can take the focus (for a group of radio buttons, its
// checked one). The radio buttons inside one group box are one group.
#pragma once

#include "classlib/WinControl.h"

namespace cl {

class TGroupBox : public TCustomControl {
  CL_CLASS(TGroupBox)
 public:
  // A new group box is 185 by 105 pixels.
  explicit TGroupBox(TComponent* owner);

  // The frame's rectangle, in client coordinates: its top runs through the
  // middle of the caption's line.
  TRect FrameRect() const;
  // Where the caption is drawn, in client coordinates (empty for no
  // caption); the frame's gap is this and the room either side of it.
  TRect CaptionRect() const;

  // Its caption's accelerator focuses its first focusable child.
  bool DialogChar(char c) override;
  // The fill in its colour, the etched frame and the caption in its gap
  // (engraved when disabled).
  void Paint(TCanvas& canvas) override;
  // A group box fills its bounds in its colour, unless that colour draws
  // nothing.
  bool IsOpaque() const override;
  // A group box (a named grouping of the controls inside), named by its
  // caption; the buttons of a radio group are its children.
  void DescribeAccessible(TAccessibleNode& node) const override;

 protected:
  // Inside the frame and below the caption's line.
  TRect AdjustClientRect(TRect rect) const override;
  // The caption's line, and so the room inside, follows the font.
  void FontChanged() override;
  // A new caption is painted; the room inside stays, as it follows the
  // font alone.
  void TextChanged() override { Invalidate(); }
  // The height of the caption's line, from the font (also without a
  // caption, so that the frame stays where it is when one is set).
  int CaptionLineHeight() const;
};

}  // namespace cl
