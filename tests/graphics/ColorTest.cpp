/*
 * Checks the two-way mapping between colour values, their identifiers and the pixels they are
 * drawn with. Values go through ColorToRGB to become pixels, while IdentToColor and ColorToIdent
 * are run against each other, so a name must survive the trip to a value and back. The tests share
 * no state and can run in any order.
 */
#include "graphics/Color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cl {
namespace {

TEST(ColorTest, ConvertsPlainAndSystemColoursToPixels) {
  struct Case {
    TColor Color;
    std::uint32_t Pixel;
  };
  // Pixels carry alpha in the top byte, then red, green and blue: RGB(0x12, 0x34, 0x56) becomes
  // 0xFF123456. An index with no system colour behind it, such as 200, gives opaque black, whereas
  // clNone and clDefault give 0, which is fully transparent.
  const Case cases[] = {
      {clRed, 0xFFFF0000u},
      {clLime, 0xFF00FF00u},
      {clBlue, 0xFF0000FFu},
      {clNavy, 0xFF000080u},
      {RGB(0x12, 0x34, 0x56), 0xFF123456u},
      {clBtnFace, 0xFFC0C0C0u},
      {clBtnHighlight, 0xFFFFFFFFu},
      {clBtnShadow, 0xFF808080u},
      {cl3DDkShadow, 0xFF000000u},
      {clWindow, 0xFFFFFFFFu},
      {clWindowText, 0xFF000000u},
      {clHighlight, 0xFF000080u},
      {clHighlightText, 0xFFFFFFFFu},
      {clInfoBk, 0xFFFFFFE1u},
      {clSystemColor | 200, 0xFF000000u},
      {clNone, 0u},
      {clDefault, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToRGB(c.Color), c.Pixel) << std::hex << c.Color;
  }
}

TEST(ColorTest, SystemColoursHaveTheirIndices) {
  // The low byte is the index, so clInfoBk with 0x18 is number 24.
  EXPECT_EQ(clScrollBar, static_cast<TColor>(0xFF000000u));
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000Fu));
  EXPECT_EQ(clInfoBk, static_cast<TColor>(0xFF000018u));
}

TEST(ColorTest, EveryNameRoundTripsThroughItsValue) {
  const std::vector<std::string> names = {
      "clBlack",        "clMaroon",      "clGreen",         "clOlive",
      "clNavy",         "clPurple",      "clTeal",          "clGray",
      "clSilver",       "clRed",         "clLime",          "clYellow",
      "clBlue",         "clFuchsia",     "clAqua",          "clWhite",
      "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
      "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
      "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
      "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
      "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
      "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
      "clInfoBk",       "clNone",        "clDefault"};
  std::vector<TColor> seen;
  for (const std::string& name : names) {
    TColor color = 12345;
    ASSERT_TRUE(IdentToColor(name, color)) << name;
    std::string back;
    ASSERT_TRUE(ColorToIdent(color, back)) << name;
    EXPECT_EQ(back, name);
    // Two names with one value could not both round-trip, since ColorToIdent returns a single
    // name.
    for (TColor other : seen) {
      EXPECT_NE(other, color) << name << " shares its value";
    }
    seen.push_back(color);
  }
  TColor color = 0;
  ASSERT_TRUE(IdentToColor("clNone", color));
  EXPECT_EQ(color, 0x1FFFFFFF);
  ASSERT_TRUE(IdentToColor("clDefault", color));
  EXPECT_EQ(color, 0x20000000);
}

TEST(ColorTest, UnknownNamesAndValuesAreRefusedAndLeaveTheOutputAlone) {
  // Lookup is exact: case, the prefix and a trailing space all count.
  for (const char* name : {"clbtnface", "clFoo", "", "clRed ", "BtnFace"}) {
    TColor color = 42;
    EXPECT_FALSE(IdentToColor(name, color)) << name;
    EXPECT_EQ(color, 42);
  }
  std::string ident = "unchanged";
  EXPECT_FALSE(ColorToIdent(RGB(1, 2, 3), ident));
  // Index 25 is one past clInfoBk and has no name.
  EXPECT_FALSE(ColorToIdent(clSystemColor | 25, ident));
  EXPECT_EQ(ident, "unchanged");
}

}  // namespace
}  // namespace cl
