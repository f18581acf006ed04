// A control's font as the backend's face and as the canvas's font: every
// field goes to its own counterpart, each style to its own flag.
#include "classlib/Font.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "backend/Backend.h"
#include "graphics/Canvas.h"

namespace {

struct TFlags {
  bool Bold, Italic, Underline, StrikeOut;
  friend bool operator==(const TFlags&, const TFlags&) = default;
};

template <class TFace>
TFlags FlagsOf(const TFace& f) {
  return {f.Bold, f.Italic, f.Underline, f.StrikeOut};
}

TEST(FontTest, TheFaceAndTheCanvasFontCarryEveryFieldOfTheFont) {
  struct TCase {
    cl::TFontStyles Style;
    TFlags Flags;
  };
  const std::array<TCase, 6> cases{{
      {{}, {false, false, false, false}},
      {{cl::fsBold}, {true, false, false, false}},
      {{cl::fsItalic}, {false, true, false, false}},
      {{cl::fsUnderline}, {false, false, true, false}},
      {{cl::fsStrikeOut}, {false, false, false, true}},
      {{cl::fsBold, cl::fsStrikeOut}, {true, false, false, true}},
  }};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    cl::TFont font;
    font.SetName("DejaVu Sans");
    font.SetHeight(-17);
    font.SetColor(cl::clRed);
    font.SetStyle(c.Style);

    const cl::TFontDesc desc = font.Desc();
    EXPECT_EQ(desc.Name, "DejaVu Sans");
    EXPECT_EQ(desc.Height, -17);
    EXPECT_EQ(FlagsOf(desc), c.Flags);

    // What the canvas had before is all replaced.
    cl::TCanvasFont canvasFont{"Other", 30, cl::clBlue, true, true, true, true};
    font.ApplyTo(canvasFont);
    EXPECT_EQ(canvasFont.Name, "DejaVu Sans");
    EXPECT_EQ(canvasFont.Height, -17);
    EXPECT_EQ(canvasFont.Color, cl::clRed);
    EXPECT_EQ(FlagsOf(canvasFont), c.Flags);
  }
}

}  // namespace
