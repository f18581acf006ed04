// TBevel: a lowered or raised box, frame or line, drawn by its parent.
#pragma once

#include "classlib/WinControl.h"

namespace cl {

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
extern const TEnumInfo BevelShapeInfo;
extern const TEnumInfo BevelStyleInfo;

class TBevel : public TGraphicControl {
  CL_CLASS(TBevel)
 public:
  // A new bevel is a lowered box of 50 by 50 pixels.
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return FShape; }
  // A separator, named by nothing (a bevel holds no caption).
  void DescribeAccessible(TAccessibleNode& node) const override;
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle value);

  void Paint(TCanvas& canvas) override;

 protected:
  // A bevel's change of bounds marks both areas and raises OnResize, as
  // any control's: MovesAndSizes, for a bevel of exactly this class.
  TBoundsWriting OwnBoundsWriting() const override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

}  // namespace cl
