// TCustomPanel: a windowed container with raised or lowered bevels, a
// border and a centred caption. TPanel publishes its properties.
#pragma once

#include "classlib/WinControl.h"

namespace cl {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
extern const TEnumInfo PanelBevelInfo;

class TCustomPanel : public TCustomControl {
  CL_CLASS(TCustomPanel)
 public:
  // A new panel is 185 by 41 pixels with a raised outer bevel.
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel value);
  // 1 or more.
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int value);
  // 0 or more: the space between the bevels.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value);
  // bsSingle puts a frame around the client area (2 pixels a side when
  // Ctl3D, otherwise 1), which makes the client area smaller than the panel.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  // Kept and stored; the library has no in-place activation that would use it.
  bool Locked() const { return FLocked; }
  void SetLocked(bool value) { FLocked = value; }

 protected:
  // Reads BorderStyle and Ctl3D; their writers call BorderChanged.
  TRect BorderExtents() const override;
  TRect AdjustClientRect(TRect rect) const override;
  void Paint(TCanvas& canvas) override;
  // A change of size alone marks only what it changes (see EdgeDepth):
  // the strips along the right and bottom sides between the old and the
  // new size, which hold the moved edges and rings, the area the panel
  // left or took in its parent, and what its face gained or lost. What
  // lies further in is the same face in the same place, and the children
  // that move with the new size mark themselves. A move, or a caption
  // (which the size places), marks both bounds whole, as for any control;
  // so does a change of a small panel's size.
  void InvalidateBoundsChange(const TRect& old, bool now) override;
  // The bounds change marked what a new size changed; a size message that
  // comes without one (a new frame style) comes with an Invalidate.
  void InvalidateSizeMessage() override {}

 public:
  // A panel draws its frame and bevel rings over its whole bounds and fills
  // what they leave in its colour, unless that colour draws nothing.
  bool IsOpaque() const override;

 private:
  // The frame changed size: the client area and the aligned children follow.
  void FrameChanged();
  // How far in from the right and the bottom side Paint draws what
  // depends on where those sides are: the border ring, both bevels and the
  // border between them. Kept beside Paint: whatever Paint draws along a
  // side must lie within this depth.
  long long EdgeDepth() const;
  // InvalidateBoundsChange for a change of size alone, from `old`.
  void InvalidateSidesChange(const TRect& old);

  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FLocked = false;
};

}  // namespace cl
