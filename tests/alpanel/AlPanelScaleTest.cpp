// The panel's own scaling (ChangeScale, as a form is scaled to a denser
// screen): the minimum scales with the children, the scaling moves every
// child once, not once more through the re-layout its own size message
// would run, and the next re-layout scales from the scaled design.
#include <gtest/gtest.h>

#include "AlPanelFixture.h"

namespace altest {
namespace {

using PanelScaleTest = PanelTest;

TEST_F(PanelScaleTest, ScalingAnActivePanelMovesItsChildrenOnceAndTheNextPassScalesFromThere) {
  TAligningPanel* p = NewPanel(400, 300);
  p->SetSizePanelsBevels(true);
  p->SetMinWidth(100);
  p->SetMinHeight(80);
  cl::TBevel* bevel = Add<cl::TBevel>(p, 10, 10);
  cl::TButton* button = Add<cl::TButton>(p, 100, 50);
  Prime(*p);
  Resize(*p, 800, 600);
  ASSERT_EQ(BoundsOf(*bevel), (Bounds{20, 20, 100, 100}));
  ASSERT_EQ(BoundsOf(*button), (Bounds{200, 100, 75, 25}));

  p->ScaleBy(3, 2);
  // Edges times 1.5, halves up: the button's 200..275 across become
  // 300..412.5, so 300..413, and 100..125 down become 150..187.5.
  EXPECT_EQ(BoundsOf(*p), (Bounds{0, 0, 1200, 900}));
  EXPECT_EQ(BoundsOf(*bevel), (Bounds{30, 30, 150, 150}));
  EXPECT_EQ(BoundsOf(*button), (Bounds{300, 150, 113, 38}));
  EXPECT_EQ(p->MinWidth(), 150);
  EXPECT_EQ(p->MinHeight(), 120);
  EXPECT_EQ(p->PrevWidth(), 1200);
  EXPECT_EQ(p->PrevHeight(), 900);
  EXPECT_TRUE(p->AligningActive());

  // Half the scaled size: every child at half its scaled place, captured
  // afresh from where the scaling left it.
  Resize(*p, 600, 450);
  EXPECT_EQ(BoundsOf(*bevel), (Bounds{15, 15, 75, 75}));
  EXPECT_EQ(BoundsOf(*button), (Bounds{150, 75, 113, 38}));
  // Below the scaled minimum the layout stops at it, 150 by 120: factors
  // 150/600 and 120/450 take the bevel's 15, 15, 75, 75 to 3.75, 4, 18.75, 20.
  Resize(*p, 100, 100);
  EXPECT_EQ(BoundsOf(*bevel), (Bounds{4, 4, 19, 20}));
}

}  // namespace
}  // namespace altest
