// The HarfBuzz shaper on the fonts scripts/deps.sh installs for the tests:
// DejaVu Sans (Latin, Arabic, combining marks), Liberation Sans (Latin with
// GPOS kerning) and Lohit Devanagari (found by fallback for Devanagari).
#include "text/HarfBuzzShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"

namespace cl {
namespace {

class ShapingTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallShaping(FEngine);
    FFace = &FEngine.Face("DejaVu Sans", -13, false, false);
    if (FFace->File().find("DejaVuSans") == std::string::npos)
      GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  const TShapedLine& Shape(std::string_view text, TFontFace* face = nullptr) {
    return FEngine.Shaper().Shape(face != nullptr ? *face : *FFace, text);
  }
  // The glyph numbers of a line, left to right.
  std::vector<std::uint32_t> Indices(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (const TShapedGlyph& g : Shape(text).Glyphs)
      out.push_back(g.Glyph->Index);
    return out;
  }
  std::vector<std::uint32_t> Clusters(const TShapedLine& line) {
    std::vector<std::uint32_t> out;
    for (const TShapedGlyph& g : line.Glyphs)
      out.push_back(g.Cluster);
    return out;
  }

  TFontEngine FEngine;
  TFontFace* FFace = nullptr;
};

// What each script's shaping must do, as facts that hold whatever the
// fonts' exact metrics: the order of the glyphs and their clusters, forms
// that differ from a character's own, marks over their base.
TEST_F(ShapingTest, ScriptsComeOutInTheirVisualOrderWithTheirForms) {
  // Latin: one glyph per character, left to right, each its own cluster,
  // and the pen runs on by the advances.
  {
    const TShapedLine& line = Shape("Wolf 42");
    EXPECT_FALSE(line.RightToLeft);
    EXPECT_EQ(Clusters(line), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    std::int64_t pen = 0;
    for (const TShapedGlyph& g : line.Glyphs) {
      EXPECT_EQ(g.Pen, pen);
      pen += g.Advance;
    }
    EXPECT_EQ(line.Width, pen);
  }
  // e and a combining acute become the font's precomposed e acute; x,
  // which has none, and the acute are one cluster, the mark of no advance
  // drawn over the x's advance.
  EXPECT_EQ(Indices("e\xCC\x81"), Indices("\xC3\xA9"));
  {
    const TShapedLine& line = Shape("x\xCC\x81");
    ASSERT_EQ(line.Glyphs.size(), 2u);
    EXPECT_EQ(Clusters(line), (std::vector<std::uint32_t>{0, 0}));
    const TShapedGlyph& base = line.Glyphs[0];
    const TShapedGlyph& mark = line.Glyphs[1];
    EXPECT_EQ(mark.Advance, 0);
    EXPECT_EQ(line.Width, base.Advance);
    const std::int64_t inkLeft = mark.Pen + mark.X + mark.Glyph->Left;
    EXPECT_GE(inkLeft, base.Pen);
    EXPECT_LE(inkLeft + mark.Glyph->Width, base.Pen + base.Advance + 1);
    EXPECT_GT(mark.Glyph->Top - mark.Rise, 0) << "the accent stands above the baseline";
  }
  // An Arabic word: a right-to-left paragraph, its first letter rightmost,
  // the clusters falling from left to right, and the letters joined: the
  // first one's initial form is another glyph than the letter alone.
  {
    const std::string word = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // marhaba
    const TShapedLine& line = Shape(word);
    EXPECT_TRUE(line.RightToLeft);
    const std::vector<std::uint32_t> clusters = Clusters(line);
    ASSERT_EQ(clusters.size(), 5u);
    EXPECT_TRUE(std::is_sorted(clusters.rbegin(), clusters.rend()));
    EXPECT_EQ(clusters.back(), 0u) << "the first letter is drawn rightmost";
    const std::uint32_t initialMeem = line.Glyphs.back().Glyph->Index;
    EXPECT_NE(initialMeem, Indices("\xD9\x85").front());
    EXPECT_TRUE(line.Glyphs.back().RightToLeft);
  }
  // Latin, then Arabic, in a left-to-right paragraph: the Latin first at
  // the left, then the Arabic word read from its right end.
  {
    const TShapedLine& line = Shape("ab \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");  // ab salam
    EXPECT_FALSE(line.RightToLeft);
    const std::vector<std::uint32_t> clusters = Clusters(line);
    ASSERT_GE(clusters.size(), 5u);
    EXPECT_EQ(std::vector<std::uint32_t>(clusters.begin(), clusters.begin() + 3),
              (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(clusters.back(), 3u) << "the Arabic word's first letter ends the line";
  }
  // The same two words with the Arabic first: a right-to-left paragraph,
  // so the Latin word stands at the left.
  {
    const TShapedLine& line = Shape("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ab");
    EXPECT_TRUE(line.RightToLeft);
    const std::vector<std::uint32_t> clusters = Clusters(line);
    ASSERT_GE(clusters.size(), 3u);
    EXPECT_EQ(clusters[0], 9u);   // a
    EXPECT_EQ(clusters[1], 10u);  // b
    EXPECT_EQ(clusters.back(), 0u);
  }
}

// Devanagari, which DejaVu Sans lacks, comes from the fallback face: the
// short i matra is drawn before (left of) its consonant, and a conjunct
// with it is one cluster of fewer glyphs than characters.
TEST_F(ShapingTest, DevanagariIsReorderedAndJoinedInItsFallbackFace) {
  TFontFace& deva = FFace->FaceFor(U'\u0915');
  if (&deva == FFace)
    GTEST_SKIP() << "no font with Devanagari is installed";
  const std::uint32_t ka = Shape("\xE0\xA4\x95").Glyphs.at(0).Glyph->Index;
  {
    const TShapedLine& line = Shape("\xE0\xA4\x95\xE0\xA4\xBF");  // ki
    ASSERT_EQ(line.Glyphs.size(), 2u);
    EXPECT_EQ(Clusters(line), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_NE(line.Glyphs[0].Glyph->Index, ka) << "the matra comes first";
    EXPECT_EQ(line.Glyphs[1].Glyph->Index, ka);
    EXPECT_LT(line.Glyphs[0].Pen, line.Glyphs[1].Pen);
  }
  {
    // ka, virama, ssa, i: the conjunct kssa with its matra before it.
    const TShapedLine& line = Shape("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF");
    EXPECT_LT(line.Glyphs.size(), 4u);
    for (const TShapedGlyph& g : line.Glyphs)
      EXPECT_EQ(g.Cluster, 0u);
    for (const TShapedGlyph& g : line.Glyphs)
      EXPECT_NE(g.Glyph->Index, ka) << "ka is part of the conjunct, not a glyph of its own";
  }
}

// GPOS kerning (which the built-in layout's kerning table does not have
// for Liberation Sans) pulls A and V together; the advances are the
// face's own hinted ones, changed by the kerning alone.
TEST_F(ShapingTest, KerningPairsComeCloserThanTheirAdvances) {
  TFontFace& liberation = FEngine.Face("Liberation Sans", -13, false, false);
  if (liberation.File().find("LiberationSans") == std::string::npos)
    GTEST_SKIP() << "Liberation Sans is not installed";
  const TShapedLine& line = Shape("AV", &liberation);
  ASSERT_EQ(line.Glyphs.size(), 2u);
  EXPECT_LT(line.Width, liberation.Glyph(U'A').Advance + liberation.Glyph(U'V').Advance);
  EXPECT_EQ(line.Glyphs[1].Advance, liberation.Glyph(U'V').Advance);
  const TShapedLine& plain = Shape("oo", &liberation);
  EXPECT_EQ(plain.Width, 2 * liberation.Glyph(U'o').Advance);
}

// A line shaped once is kept: asking again (as a repaint does) shapes
// nothing, for each face apart; a line the caller keeps is not.
TEST_F(ShapingTest, ShapedLinesAreKeptPerFaceAndText) {
  auto& shaper = static_cast<THarfBuzzShaper&>(FEngine.Shaper());
  TFontFace& bold = FEngine.Face("DejaVu Sans", -13, true, false);
  Shape("Cancel");
  const std::uint64_t once = shaper.LinesShaped();
  const std::int64_t width = Shape("Cancel").Width;
  EXPECT_EQ(shaper.LinesShaped(), once);
  EXPECT_NE(Shape("Cancel", &bold).Width, width);
  EXPECT_EQ(shaper.LinesShaped(), once + 1);
  EXPECT_EQ(FFace->TextExtent("Cancel").cx, width);
  shaper.Shape(*FFace, "Apply", INT64_MAX, soNotKept);
  shaper.Shape(*FFace, "Apply", INT64_MAX, soNotKept);
  EXPECT_EQ(shaper.LinesShaped(), once + 3);
}

// A shaped caption's pixels: the combining acute is drawn over its x,
// in the x's own columns, and the caption is as wide as the x.
TEST_F(ShapingTest, ACombiningMarkIsDrawnOverItsBase) {
  const auto ink = [&](std::string_view text, int& left, int& right, int& top) {
    TBitmap32 b(40, 30, 0xFFFFFFu);
    TCanvas c(b, FEngine);
    c.Font().Name = "DejaVu Sans";
    c.Font().Height = -20;
    c.Font().Color = clBlack;
    c.Brush().Style = TBrushStyle::Clear;
    c.TextOut(5, 2, text);
    left = INT32_MAX, right = INT32_MIN, top = INT32_MAX;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != 0xFFFFFFu) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
    return c.TextWidth(text);
  };
  int eLeft, eRight, eTop, left, right, top;
  const int eWidth = ink("x", eLeft, eRight, eTop);
  const int width = ink("x\xCC\x81", left, right, top);
  EXPECT_EQ(width, eWidth);
  EXPECT_LT(top, eTop) << "the accent's ink rises above the x's";
  EXPECT_GE(left, eLeft - 1);
  EXPECT_LE(right, eRight + 1);
}

// An accelerator's underline runs under its own cluster wherever the
// shaping put it: in "marhaba File", a right-to-left paragraph, File is
// drawn at the left, and the underline of its F is under the F's advance.
TEST_F(ShapingTest, TheAcceleratorIsUnderlinedUnderItsClusterInVisualOrder) {
  const std::string text = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 File";
  const std::size_t accel = text.find('F');
  TBitmap32 plain(300, 30, 0xFFFFFFu), marked(300, 30, 0xFFFFFFu);
  for (TBitmap32* b : {&plain, &marked}) {
    TCanvas c(*b, FEngine);
    c.Font().Name = "DejaVu Sans";
    c.Font().Height = -13;
    c.Font().Color = clBlack;
    c.Brush().Color = clWhite;
    if (b == &plain)
      c.TextRect(Rect(10, 5, 290, 25), text, tfLeft | tfVCenter);
    else
      c.TextRectAccel(Rect(10, 5, 290, 25), text, tfLeft | tfVCenter, accel);
  }
  int first = INT32_MAX, last = INT32_MIN;
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x)
      if (plain.Pixel(x, y) != marked.Pixel(x, y)) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  const TShapedLine& line = Shape(text);
  ASSERT_TRUE(line.RightToLeft);
  const auto f = std::find_if(line.Glyphs.begin(), line.Glyphs.end(),
                              [&](const TShapedGlyph& g) { return g.Cluster == accel; });
  ASSERT_NE(f, line.Glyphs.end());
  EXPECT_LT(f - line.Glyphs.begin(), 4) << "File is drawn first, at the left";
  EXPECT_EQ(last, 10 + f->Pen + f->Advance - 1);
  EXPECT_GE(first, 10 + (f == line.Glyphs.begin() ? 0 : std::prev(f)->Pen + std::prev(f)->Advance));
  EXPECT_LT(first, last);
}

}  // namespace
}  // namespace cl
