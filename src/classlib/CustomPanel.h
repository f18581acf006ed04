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

 public:
  // A panel draws its frame and bevel rings over its whole bounds and fills
  // what they leave in its colour, unless that colour draws nothing.
  bool IsOpaque() const override;

 private:
  // The frame changed size: the client area and the aligned children follow.
  void FrameChanged();

  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FLocked = false;
};

}  // namespace cl
