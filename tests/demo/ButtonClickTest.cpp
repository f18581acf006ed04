// The button: a click puts the window back to the width it had when it was
// made, keeps its height, and shows where the re-layout left the button.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DemoFixture.h"

namespace demotest {
namespace {

// The panel's state that a size message would change.
struct TPanelSnapshot {
  std::vector<TChildGeometry> Records;
  int PrevWidth;
  int PrevHeight;

  explicit TPanelSnapshot(const TAligningPanel& p)
      : Records(p.Geometry(), p.Geometry() + p.GeometryCount()),
        PrevWidth(p.PrevWidth()),
        PrevHeight(p.PrevHeight()) {}

  bool SameAs(const TAligningPanel& p) const {
    return p.GeometryCount() == static_cast<int>(Records.size()) &&
           std::memcmp(p.Geometry(), Records.data(), Records.size() * sizeof(TChildGeometry)) ==
               0 &&
           p.PrevWidth() == PrevWidth && p.PrevHeight() == PrevHeight;
  }
};

struct TClickCase {
  int ClientWidth;  // the size the user gave the window before the click
  int ClientHeight;
  const char* ButtonCaption;  // where the re-layout back to 427 wide put the button
};

void PrintTo(const TClickCase& c, std::ostream* os) {
  *os << c.ClientWidth << "x" << c.ClientHeight;
}

class ButtonClickTest : public DemoTest, public ::testing::WithParamInterface<TClickCase> {};

TEST_P(ButtonClickTest, RestoresTheStartWidthAndShowsTheNewPosition) {
  const TClickCase& c = GetParam();
  CreateMainForm();
  CountResizes();
  ResizeClient(c.ClientWidth, c.ClientHeight);
  ASSERT_EQ(Resizes(), 1);
  EXPECT_EQ(Form1->Button()->Caption(), "left=100,top=50");

  ClickOn(*Form1->Button());

  // 435 outer is 427 of client; the height is the user's.
  EXPECT_EQ(Form1->Width(), 435);
  EXPECT_EQ(Form1->Height(), c.ClientHeight + 27);
  EXPECT_EQ(MainWindow().Desc.ClientWidth, 427);
  EXPECT_EQ(MainWindow().Desc.ClientHeight, c.ClientHeight);
  EXPECT_EQ(Resizes(), 2);
  EXPECT_EQ(Title(), PanelCaption(427, c.ClientHeight));
  // The caption was built after the re-layout had run inside the width
  // assignment, from the button's position as it is now.
  EXPECT_EQ(Form1->Button()->Caption(), c.ButtonCaption);
  EXPECT_EQ(Form1->Button()->Caption(), "left=" + std::to_string(Form1->Button()->Left()) +
                                            ",top=" + std::to_string(Form1->Button()->Top()));
  EXPECT_EQ(Form1->Button()->Tag(), 435);
  // The press was a parent-notify message to the panel, which found its
  // four records and stayed on.
  EXPECT_TRUE(Form1->AligningPanel()->AligningActive());
  EXPECT_EQ(Form1->AligningPanel()->GeometryCount(), 4);

  // A second click at that width only builds the same caption again.
  const TPanelSnapshot before(*Form1->AligningPanel());
  const std::string layout = LayoutOf(*Form1);
  ClickOn(*Form1->Button());
  EXPECT_EQ(Resizes(), 2);
  EXPECT_TRUE(before.SameAs(*Form1->AligningPanel()));
  EXPECT_EQ(LayoutOf(*Form1), layout);
  EXPECT_EQ(Form1->Button()->Caption(), c.ButtonCaption);
  EXPECT_EQ(Title(), PanelCaption(427, c.ClientHeight));
}

INSTANTIATE_TEST_SUITE_P(
    FromSizes, ButtonClickTest,
    ::testing::Values(
        // Across by 427/854 = 0.5, down by 1: the button from 200, 100 to 100, 100.
        TClickCase{854, 546, "left=100,top=100"},
        // Back across by 427/640 to 100; down it stays at 50 x 480/273 = 87.9.
        TClickCase{640, 480, "left=100,top=88"},
        // From the minimum's reference 420 across to 427, and the height,
        // still below 260, keeps the layout's 260: top 50 x 260/273 = 47.6.
        TClickCase{300, 200, "left=100,top=48"}, TClickCase{1000, 200, "left=100,top=48"}),
    [](const ::testing::TestParamInfo<TClickCase>& info) {
      return std::to_string(info.param.ClientWidth) + "x" + std::to_string(info.param.ClientHeight);
    });

using ButtonAtStartWidthTest = DemoTest;

TEST_F(ButtonAtStartWidthTest, AClickChangesNothingButTheButtonCaption) {
  CreateMainForm();
  // Another caption first, so that the click visibly writes it again.
  Form1->Button()->SetCaption("pressed");
  CountResizes();
  const TPanelSnapshot before(*Form1->AligningPanel());

  ClickOn(*Form1->Button());

  EXPECT_EQ(Form1->Button()->Caption(), "left=100,top=50");
  EXPECT_EQ(Resizes(), 0);
  EXPECT_TRUE(before.SameAs(*Form1->AligningPanel()));
  EXPECT_EQ(LayoutOf(*Form1),
            "bevel 10,10 50x50 | label 10,90 30x13 | button 100,50 100x25 | panel 10,110 185x41");
  EXPECT_EQ(Form1->Width(), 435);
  EXPECT_EQ(Form1->Height(), 300);
  EXPECT_EQ(Title(), PanelCaption(427, 273));
}

}  // namespace
}  // namespace demotest
