// Resizing the main window: the caption follows the panel's real size, and
// the children go where the proportional re-layout puts them, with the
// layout held at 420 by 260 below that size and no drift over many resizes.
#include <gtest/gtest.h>

#include <string>

#include "DemoFixture.h"

namespace demotest {
namespace {

// The layout FormCreate makes in the 427 by 273 client area of the stored
// definition.
constexpr const char* StartLayout =
    "bevel 10,10 50x50 | label 10,90 30x13 | button 100,50 100x25 | panel 10,110 185x41";

// Twice the start in each direction: the bevel and the inner panel double
// in place and size, the button only in place, and the label stays 20 above
// the inner panel's new top (220) at its left.
constexpr const char* DoubleLayout =
    "bevel 20,20 100x100 | label 20,200 30x13 | button 200,100 100x25 | panel 20,220 370x82";

// The layout at the minimum of 420 by 260, whatever smaller size the window
// has: factors 420/427 = 0.98361 and 260/273 = 0.95238, so the bevel's 50
// by 50 become 49.18 by 47.62, the button's 100, 50 become 98.36, 47.62 and
// the inner panel's 10, 110, 185 by 41 become 9.84, 104.76, 181.97 by 39.05.
constexpr const char* MinimumLayout =
    "bevel 10,10 49x48 | label 10,85 30x13 | button 98,48 100x25 | panel 10,105 182x39";

struct TResizeCase {
  int ClientWidth;
  int ClientHeight;
  int EffectiveWidth;  // the size the layout was scaled to: clamped at 420 by 260
  int EffectiveHeight;
  const char* Layout;
};

void PrintTo(const TResizeCase& c, std::ostream* os) {
  *os << c.ClientWidth << "x" << c.ClientHeight;
}

class ResizeTest : public DemoTest, public ::testing::WithParamInterface<TResizeCase> {};

TEST_P(ResizeTest, CaptionAndLayoutFollowTheNewClientSize) {
  const TResizeCase& c = GetParam();
  CreateMainForm();
  CountResizes();
  ResizeClient(c.ClientWidth, c.ClientHeight);

  TAligningPanel* panel = Form1->AligningPanel();
  // The window and the panel take the size the user gave, however small;
  // the caption reports it.
  EXPECT_EQ(Form1->Width(), c.ClientWidth + 8);
  EXPECT_EQ(Form1->Height(), c.ClientHeight + 27);
  EXPECT_EQ(BoundsText(*panel),
            "0,0 " + std::to_string(c.ClientWidth) + "x" + std::to_string(c.ClientHeight));
  EXPECT_EQ(Title(), PanelCaption(c.ClientWidth, c.ClientHeight));
  EXPECT_EQ(Resizes(), 1);

  // Only the layout stops at the minimum.
  EXPECT_EQ(LayoutOf(*Form1), c.Layout);
  EXPECT_EQ(panel->PrevWidth(), c.EffectiveWidth);
  EXPECT_EQ(panel->PrevHeight(), c.EffectiveHeight);
  EXPECT_TRUE(panel->AligningActive());
  EXPECT_EQ(panel->GeometryCount(), 4);
  EXPECT_EQ(Form1->Label()->FocusControl(), Form1->Panel());
  // The re-layout never writes the button's caption.
  EXPECT_EQ(Form1->Button()->Caption(), "left=100,top=50");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeTest,
    ::testing::Values(TResizeCase{854, 546, 854, 546, DoubleLayout},
                      // 640/427 = 1.49883 and 480/273 = 1.75824.
                      TResizeCase{640, 480, 640, 480,
                                  "bevel 15,18 75x88 | label 15,173 30x13 | button 150,88 100x25 | "
                                  "panel 15,193 277x72"},
                      // Wide but low: across by 1000/427 = 2.34192, down as at the minimum.
                      TResizeCase{1000, 200, 1000, 260,
                                  "bevel 23,10 117x48 | label 23,85 30x13 | button 234,48 100x25 | "
                                  "panel 23,105 433x39"},
                      // One pixel below the minimum height: across by 500/427 = 1.17096.
                      TResizeCase{500, 259, 500, 260,
                                  "bevel 12,10 59x48 | label 12,85 30x13 | button 117,48 100x25 | "
                                  "panel 12,105 217x39"},
                      // Exactly the minimum is no clamp, and gives the minimum's layout.
                      TResizeCase{420, 260, 420, 260, MinimumLayout},
                      // One pixel narrower than the minimum and one higher: 261/273 rounds
                      // like 260/273 for every child.
                      TResizeCase{419, 261, 420, 261, MinimumLayout},
                      TResizeCase{300, 200, 420, 260, MinimumLayout},
                      TResizeCase{200, 100, 420, 260, MinimumLayout},
                      // A client area of nothing at all still lays out at the minimum.
                      TResizeCase{0, 0, 420, 260, MinimumLayout}),
    [](const ::testing::TestParamInfo<TResizeCase>& info) {
      return std::to_string(info.param.ClientWidth) + "x" + std::to_string(info.param.ClientHeight);
    });

using ResizeSequenceTest = DemoTest;

TEST_F(ResizeSequenceTest, ASizeThatDoesNotChangeSendsNothing) {
  CreateMainForm();
  CountResizes();
  ResizeClient(427, 273);
  EXPECT_EQ(Resizes(), 0);
  EXPECT_EQ(Title(), PanelCaption(427, 273));
  EXPECT_EQ(LayoutOf(*Form1), StartLayout);
}

TEST_F(ResizeSequenceTest, BelowTheMinimumAndBackTheLayoutReturnsExactly) {
  CreateMainForm();
  ResizeClient(300, 200);
  EXPECT_EQ(LayoutOf(*Form1), MinimumLayout);
  // Further below the minimum the factors are exactly 1: nothing moves.
  ResizeClient(250, 150);
  EXPECT_EQ(Title(), PanelCaption(250, 150));
  EXPECT_EQ(LayoutOf(*Form1), MinimumLayout);
  // From the minimum's reference to twice the start gives what a direct
  // resize gives, and back at the start everything is where it began.
  ResizeClient(854, 546);
  EXPECT_EQ(LayoutOf(*Form1), DoubleLayout);
  ResizeClient(427, 273);
  EXPECT_EQ(Title(), PanelCaption(427, 273));
  EXPECT_EQ(LayoutOf(*Form1), StartLayout);
}

TEST_F(ResizeSequenceTest, ManyResizesLeaveNoDrift) {
  CreateMainForm();
  // Sizes whose factors are no short binary fractions, so that every pass
  // rounds; the unrounded records carry the layout through all of them.
  const int sizes[][2] = {{640, 480}, {433, 277}, {1111, 333}, {421, 261}, {977, 911}};
  for (int round = 0; round < 20; ++round) {
    for (const auto& s : sizes)
      ResizeClient(s[0], s[1]);
    ResizeClient(854, 546);
    ASSERT_EQ(LayoutOf(*Form1), DoubleLayout) << "after round " << round;
    ResizeClient(427, 273);
    ASSERT_EQ(LayoutOf(*Form1), StartLayout) << "after round " << round;
  }
  EXPECT_EQ(Title(), PanelCaption(427, 273));
  EXPECT_EQ(Form1->Button()->Caption(), "left=100,top=50");
}

}  // namespace
}  // namespace demotest
