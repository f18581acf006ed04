// The font engine on graphics alone: faces lay text out with the built-in
// shaper unless a test sets another (TextShaper.h).
#include "graphics/FontEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "graphics/Canvas.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

// A directory of the test's own that is removed afterwards.
struct TTempDir {
  fs::path Path;
  TTempDir() {
    // The process id keeps test processes running at the same time out of each other's directory.
    Path = fs::temp_directory_path() / ("graphics_tests_fonts_" + std::to_string(::getpid()));
    fs::create_directories(Path);
  }
  ~TTempDir() {
    // The overload taking an error code reports failure without throwing, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(Path, ignored);
  }
};

TEST(FontEngineTest, DecodesUtf8AndReplacesWhatIsNotACharacter) {
  struct Case {
    std::string Text;
    std::u32string Expected;
  };
  // Each byte that cannot be part of a valid character yields its own U+FFFD, so the truncated E2
  // 82 gives two. After C3 the bracket is kept, because only the bad lead byte is consumed. The
  // literal with 80 is split before the "a", which would otherwise be read as another hex digit of
  // the escape.
  const Case cases[] = {
      {"Az", U"Az"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x82\xAC!", U"\u20AC!"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xE2\x82", U"\uFFFD\uFFFD"},                      // truncated
      {"\xC0\x80", U"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80"
       "a",
       U"\uFFFDa"},
      {"\xC3(", U"\uFFFD("},
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    // DecodeUtf8 moves pos forward itself, so it must consume at least one byte even on bad input
    // or this loop would not end.
    for (std::size_t pos = 0; pos < c.Text.size();) {
      decoded += DecodeUtf8(c.Text, pos);
    }
    EXPECT_EQ(decoded, c.Expected) << testing::PrintToString(c.Text);
  }
}

TEST(FontEngineTest, MissingFamiliesFallBackToSansSerif) {
  TFontEngine engine;
  const TFontMatch sans = engine.Match("sans-serif", false, false);
  if (sans.File.empty()) {
    GTEST_SKIP() << "no font installed";
  }
  EXPECT_TRUE(fs::exists(sans.File));
  for (const char* family : {"No Such Family 12345", ""}) {
    const TFontMatch& match = engine.Match(family, false, false);
    EXPECT_TRUE(match.FellBack) << family;
    EXPECT_EQ(match.File, sans.File) << family;
  }
  // A family that is there is taken as it is.
  const TFontMatch& real = engine.Match(sans.Family, false, false);
  EXPECT_FALSE(real.FellBack);
  EXPECT_EQ(real.File, sans.File);
  // The classic dialog face falls back too, to a face of its narrow widths
  // where one is installed, else to the generic one; two names for one font
  // share one face and so one glyph cache.
  const TFontMatch& dialog = engine.Match("MS Sans Serif", false, false);
  EXPECT_TRUE(dialog.FellBack);
  // FellBack tells here whether Liberation Sans is installed, which decides the file expected for
  // the dialog face.
  const TFontMatch& narrow = engine.Match("Liberation Sans", false, false);
  const std::string expected = narrow.FellBack ? sans.File : narrow.File;
  EXPECT_EQ(dialog.File, expected);
  EXPECT_EQ(&engine.Face("MS Sans Serif", -11, false, false),
            &engine.Face(narrow.FellBack ? "sans-serif" : "Liberation Sans", -11, false, false));
  // Height is part of what identifies a face, so one unit of difference gives another object.
  EXPECT_NE(&engine.Face("MS Sans Serif", -11, false, false),
            &engine.Face("MS Sans Serif", -12, false, false));
}

TEST(FontEngineTest, ReportsTheChosenFileOncePerFamily) {
  TFontEngine engine;
  // Capturing starts before the first Match, since that is the call that writes the report.
  testing::internal::CaptureStderr();
  const std::string file = engine.Match("MS Sans Serif", false, false).File;
  engine.Face("MS Sans Serif", -11, false, false);
  engine.Face("MS Sans Serif", 14, true, false);
  // Neither another spelling in lower case nor another style may add a second line.
  engine.Match("ms sans serif", false, true);
  const std::string report = testing::internal::GetCapturedStderr();
  const std::string expected = "font \"MS Sans Serif\" -> " +
                               (file.empty() ? "(none found; text is not drawn)" : file) + "\n";
  // The first newline being the last character means exactly one line. An empty report would pass
  // this too, as npos equals 0 - 1 in size_t, but the size check below stops it.
  EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
  ASSERT_GE(report.size(), expected.size()) << report;
  EXPECT_EQ(report.substr(report.size() - expected.size()), expected);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(report.rfind(std::string(program_invocation_short_name) + ": ", 0), 0u) << report;
}

TEST(FontEngineTest, StylesPickMatchingFacesOrSynthesiseThem) {
  TFontEngine engine;
  const TFontMatch regular = engine.Match("sans-serif", false, false);
  if (regular.File.empty()) {
    GTEST_SKIP() << "no font installed";
  }
  const TFontMatch bold = engine.Match("sans-serif", true, false);
  const TFontMatch italic = engine.Match("sans-serif", false, true);
  // Either a separate file supplies the style or the regular one is altered to imitate it; both
  // are acceptable.
  EXPECT_TRUE(bold.File != regular.File || bold.SyntheticBold);
  EXPECT_TRUE(italic.File != regular.File || italic.SyntheticItalic);
  EXPECT_FALSE(regular.SyntheticBold || regular.SyntheticItalic);
  EXPECT_NE(&engine.Face("sans-serif", -12, true, false),
            &engine.Face("sans-serif", -12, false, false));
}

TEST(FontEngineTest, KerningIsTheFontsForEveryPairInAnyOrder) {
  // ASCII pairs, which the face keeps all of, and far more pairs of other
  // letters than its shared slots hold: each engine meets them in another
  // order, so a pair looked up again may have lost its place to another.
  std::u32string chars = U"AVTWYLPFavoywe.,-0123456789";
  for (char32_t c = 0xC0; c <= 0xFF; ++c) {
    chars += c;
  }
  TFontEngine forward;
  TFontEngine backward;
  TFontFace& a = forward.Face("MS Sans Serif", -13, false, false);
  TFontFace& b = backward.Face("MS Sans Serif", -13, false, false);
  if (!a.HasGlyphs()) {
    GTEST_SKIP() << "no font installed";
  }
  std::map<std::pair<char32_t, char32_t>, int> first;
  for (char32_t l : chars) {
    for (char32_t r : chars) {
      first[{l, r}] = a.Kerning(l, r);
    }
  }
  int kerned = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (auto l = chars.rbegin(); l != chars.rend(); ++l) {
      for (auto r = chars.rbegin(); r != chars.rend(); ++r) {
        const int want = first[{*l, *r}];
        const auto pair = testing::PrintToString(std::u32string{*l, *r});
        EXPECT_EQ(b.Kerning(b.Glyph(*l), b.Glyph(*r)), want) << pair << " pass " << pass;
        EXPECT_EQ(a.Kerning(*l, *r), want) << pair << " pass " << pass;
        kerned += want != 0;
      }
    }
  }
  if (kerned == 0) {
    GTEST_SKIP() << "the installed font kerns none of the pairs";
  }
}

TEST(FontEngineTest, NegativeHeightsSizeTheCharacterPositiveOnesTheCell) {
  TFontEngine engine;
  TFontFace& character = engine.Face("sans-serif", -20, false, false);
  if (!character.HasGlyphs()) {
    GTEST_SKIP() << "no font installed";
  }
  TFontFace& cell = engine.Face("sans-serif", 20, false, false);
  // A cell holds the em plus the font's internal leading.
  EXPECT_GT(character.Metrics().LineHeight, 20);
  // Scaling to whole pixels may miss the requested cell height of 20 by one either way.
  EXPECT_GE(cell.Metrics().LineHeight, 19);
  EXPECT_LE(cell.Metrics().LineHeight, 21);
  for (TFontFace* face : {&character, &cell}) {
    const TFontMetrics& m = face->Metrics();
    EXPECT_EQ(m.LineHeight, m.Ascent + m.Descent);
    EXPECT_GT(m.Ascent, m.Descent);
    EXPECT_GE(m.UnderlinePosition, 1);
    // The underline has to end within the descent, or it would reach below the line.
    EXPECT_LE(m.UnderlinePosition + m.UnderlineThickness, m.Descent);
    EXPECT_GT(m.StrikeOutPosition, 0);
    EXPECT_LT(m.StrikeOutPosition, m.Ascent);
  }
  // Height 0 stands for the default size, the same as -11.
  EXPECT_EQ(engine.Face("sans-serif", 0, false, false).Metrics().LineHeight,
            engine.Face("sans-serif", -11, false, false).Metrics().LineHeight);
  // Absurd heights from a damaged form are cut, not overflowed.
  EXPECT_EQ(&engine.Face("sans-serif", INT32_MIN, false, false),
            &engine.Face("sans-serif", -2048, false, false));
  EXPECT_GT(engine.Face("sans-serif", INT32_MAX, false, false).Metrics().LineHeight, 2000);
}

TEST(FontEngineTest, WithoutAnyFontTextIsMeasuredByTheFixedMetricAndNotDrawn) {
  TTempDir empty;
  // The engine is given only this empty directory to search, so the result does not depend on
  // installed fonts.
  TFontEngine engine({empty.Path.string()});
  testing::internal::CaptureStderr();
  TFontFace& face = engine.Face("MS Sans Serif", -13, false, false);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("none found"), std::string::npos) << report;
  EXPECT_FALSE(face.HasGlyphs());
  // The expected sizes fit a width of half the height, rounded up, and a line of the height plus
  // 2: 13 gives 7 and 15, 20 gives 10 and 22. Height 0 counts as 11 and gives 6 and 13.
  EXPECT_EQ(face.TextExtent("abc"), (TSize{3 * 7, 15}));
  // The string is five bytes but three characters, and the width counts characters. Bold adds
  // nothing to it.
  EXPECT_EQ(engine.Face("Any", 20, true, false).TextExtent("\xC3\xA9t\xC3\xA9"),
            (TSize{3 * 10, 22}));
  EXPECT_EQ(engine.Face("Any", 0, false, false).TextExtent("x"), (TSize{6, 13}));

  TBitmap32 b(60, 20, 0xFFFFFFFFu);
  TCanvas c(b, engine);
  // With a clear brush no background is filled, so any changed pixel would come from the text or
  // its underline.
  c.Brush().Style = TBrushStyle::Clear;
  c.Font().Height = -13;
  c.Font().Underline = true;
  c.TextOut(2, 2, "abc");
  c.TextRect(b.BoundsRect(), "abc", tfCenter | tfVCenter | tfDisabled);
  // Even the underline, which needs no glyph, must be left out.
  EXPECT_EQ(b, TBitmap32(60, 20, 0xFFFFFFFFu));
  // The canvas measures through the same face, so layout still gets 3 x 7 by 15 though nothing is
  // drawn.
  EXPECT_EQ(c.TextExtent("abc"), (TSize{21, 15}));
}

// A face lacking a character hands it to a face of the same size that has
// it (Devanagari is not in DejaVu Sans; Lohit Devanagari, a test font of
// scripts/deps.sh, has it), and keeps what it has itself; the glyph a
// shaper asks for by number is the one the character gives.
TEST(FontEngineTest, ACharacterTheFaceLacksComesFromAFallbackFaceOfTheSameSize) {
  TFontEngine engine;
  TFontFace& face = engine.Face("DejaVu Sans", -13, false, false);
  if (!face.HasGlyphs() || face.File().find("DejaVuSans") == std::string::npos) {
    GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  EXPECT_EQ(&face.FaceFor(U'a'), &face);
  TFontFace& deva = face.FaceFor(U'\u0915');
  ASSERT_NE(&deva, &face) << "no installed font has Devanagari";
  EXPECT_TRUE(deva.HasChar(U'\u0915'));
  // The same face as the family asked for by name at that size.
  if (deva.File().find("Lohit-Devanagari") != std::string::npos) {
    EXPECT_EQ(&deva, &engine.Face("Lohit Devanagari", -13, false, false));
  }
  EXPECT_EQ(&face.FaceFor(U'\u0937'), &deva) << "the same script's next character";
  const TGlyph& byChar = face.Glyph(U'W');
  const TGlyph& byIndex = face.GlyphByIndex(byChar.Index);
  EXPECT_EQ(byIndex.Advance, byChar.Advance);
  EXPECT_EQ(byIndex.Coverage, byChar.Coverage);
}

// A shaper that joins "fi" into one cluster of one glyph (the "f"'s, twice
// as wide), as a ligature does: the face's measures and its steps follow
// the shaper in use, the second character of the cluster stepping 0.
class TJoiningShaper final : public TTextShaper {
 public:
  const TShapedLine& Shape(TFontFace& face, std::string_view text, std::int64_t,
                           TShapeOptions) override {
    FLine = TShapedLine{};
    for (std::size_t i = 0; i < text.size(); ++i) {
      const TGlyph& g = face.Glyph(static_cast<unsigned char>(text[i]));
      const bool joined = text.substr(i, 2) == "fi";
      const int advance = joined ? 2 * g.Advance : g.Advance;
      FLine.Glyphs.push_back(
          TShapedGlyph{&g, FLine.Width, advance, 0, 0, static_cast<std::uint32_t>(i), false});
      FLine.Width += advance;
      i += joined ? 1 : 0;
    }
    return FLine;
  }

 private:
  TShapedLine FLine;
};

TEST(FontEngineTest, TheFacesMeasuresAndStepsFollowTheShaperInUse) {
  TFontEngine engine;
  TFontFace& face = engine.Face("DejaVu Sans", -13, false, false);
  if (!face.HasGlyphs()) {
    GTEST_SKIP() << "no font installed";
  }
  const int f = face.Glyph(U'f').Advance;
  const int x = face.Glyph(U'x').Advance;
  engine.SetShaper(std::make_unique<TJoiningShaper>());
  EXPECT_EQ(face.TextExtent("xfix").cx, 2 * x + 2 * f);
  const std::string text = "xfix";
  std::vector<int> steps;
  TTextMetric::TCarry carry = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    steps.push_back(face.Step(text, pos, carry));
  }
  EXPECT_EQ(steps, (std::vector<int>{x, 2 * f, 0, x}));
  // A walk from inside the text walked from its start steps through that
  // shaping (the i is inside the ligature); in a text of its own, a walk
  // from the middle shapes from there ("ix" has no ligature).
  std::size_t pos = 2;
  carry = 0;
  EXPECT_EQ(face.Step(text, pos, carry), 0);
  const std::string other = "xfix";
  pos = 2;
  carry = 0;
  EXPECT_EQ(face.Step(other, pos, carry), face.Glyph(U'i').Advance);
  // The same buffer changed in place is shaped anew when a walk starts.
  std::string changed = "xfix";
  carry = 0;
  pos = 0;
  face.Step(changed, pos, carry);
  changed[2] = 'x';
  carry = 0;
  EXPECT_EQ(face.Width(changed), 3 * x + f);
}

}  // namespace
}  // namespace cl
