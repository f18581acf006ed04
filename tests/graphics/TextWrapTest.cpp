// The word wrap: where lines break for a given width, that the breaks are
// those of the line breaker it replaced (which measured every candidate
// line anew from its start), and that it steps through a text a bounded
// number of times. Graphics alone: the faces here lay text out with the
// built-in shaper (TextShaper.h).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "graphics/FontEngine.h"
#include "graphics/TextWrap.h"

namespace cl {
// A line as a failure shows it.
void PrintTo(const TTextLine& line, std::ostream* os) {
  *os << '[' << line.Start << '+' << line.Length << ']';
}
}  // namespace cl

namespace {

using cl::TTextLine;
using cl::TTextMetric;

// Ten pixels a character (UTF-8 code point), as a fixed-pitch font: a
// continuation byte takes no room.
class TPitchMetric final : public TTextMetric {
 public:
  int Step(std::string_view text, std::size_t& pos, TCarry&) override {
    return (static_cast<unsigned char>(text[pos++]) & 0xC0) == 0x80 ? 0 : 10;
  }
};

// A proportional font with kerning, on the library's own UTF-8 decoding
// (a malformed byte is a character of its own). One pair pulls back more
// than its advance, so that a longer line can be narrower than a shorter
// one, which the first candidate that does not fit must still end.
class TKernedMetric final : public TTextMetric {
 public:
  int Step(std::string_view text, std::size_t& pos, TCarry& carry) override {
    const char32_t ch = cl::DecodeUtf8(text, pos);
    int step = Advance(ch);
    if (carry != 0)
      step += Kerning(static_cast<char32_t>(carry - 1), ch);
    carry = TCarry{ch} + 1;
    return step;
  }

 private:
  static int Advance(char32_t ch) {
    switch (ch) {
      case ' ':
        return 4;
      case 'i':
        return 3;
      case 'W':
        return 14;
      case '&':
        return 9;
      default:
        return 5 + static_cast<int>(ch % 4);
    }
  }
  static int Kerning(char32_t left, char32_t right) {
    if ((left == 'A' && right == 'V') || (left == 'V' && right == 'A'))
      return -3;
    if (left == 'T' && right == 'o')
      return -2;
    if (left == 'x' && right == 'y')
      return -25;
    if (left == ' ' && right == 'y')
      return 5;
    return 0;
  }
};

// The line breaker as it was before it took steps: every candidate line
// measured on its own, from its start. The new one must break where this
// one did.
std::vector<TTextLine> ReferenceWrap(std::string_view text, int width,
                                     const std::function<int(std::string_view)>& measure) {
  const auto trimmedLength = [](std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == ' ')
      --n;
    return n;
  };
  const auto charLength = [&](std::size_t i) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
      ++n;
    return n;
  };
  std::vector<TTextLine> lines;
  const auto paragraph = [&](std::size_t begin, std::size_t end) {
    std::size_t pos = begin;
    do {
      const std::string_view rest = text.substr(pos, end - pos);
      if (measure(rest.substr(0, trimmedLength(rest))) <= width) {
        lines.push_back({pos, trimmedLength(rest)});
        return;
      }
      std::size_t fit = std::string_view::npos;
      for (std::size_t i = pos; i < end; ++i) {
        if (text[i] != ' ' || i == pos || text[i - 1] == ' ')
          continue;
        const std::string_view candidate = text.substr(pos, i - pos);
        if (measure(candidate.substr(0, trimmedLength(candidate))) > width)
          break;
        fit = i;
      }
      std::size_t next;
      if (fit != std::string_view::npos && trimmedLength(text.substr(pos, fit - pos)) > 0) {
        lines.push_back({pos, trimmedLength(text.substr(pos, fit - pos))});
        next = fit;
      } else {
        std::size_t cut = pos + charLength(pos);
        while (cut < end && text[cut] != ' ') {
          const std::size_t more = cut + charLength(cut);
          if (measure(text.substr(pos, more - pos)) > width)
            break;
          cut = more;
        }
        lines.push_back({pos, cut - pos});
        next = cut;
      }
      while (next < end && text[next] == ' ')
        ++next;
      pos = next;
    } while (pos < end);
  };
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find('\n', begin);
    const bool last = end == std::string_view::npos;
    if (last)
      end = text.size();
    std::size_t stop = end;
    if (stop > begin && text[stop - 1] == '\r')
      --stop;
    if (stop == begin)
      lines.push_back({begin, 0});
    else
      paragraph(begin, stop);
    if (last)
      return lines;
    begin = end + 1;
  }
}

std::vector<std::string> Wrap(const std::string& text, int width) {
  TPitchMetric metric;
  std::vector<std::string> out;
  for (const TTextLine& line : cl::WrapText(text, width, metric))
    out.push_back(text.substr(line.Start, line.Length));
  return out;
}

using Lines = std::vector<std::string>;

TEST(TextWrapTest, LinesBreakWhereTheyMust) {
  struct Case {
    std::string Text;
    int Width;
    Lines Want;
  };
  const Case cases[] = {
      {"", 100, {""}},
      {"fits", 40, {"fits"}},
      // At the last space that fits; the spaces there go.
      {"one two three", 70, {"one two", "three"}},
      {"one   two", 50, {"one", "two"}},
      {"one two", 30, {"one", "two"}},
      // Spaces at the end of a line that fits take no room.
      {"abc   ", 30, {"abc"}},
      // A word wider than the line breaks where it must.
      {"abcdefgh ij", 30, {"abc", "def", "gh", "ij"}},
      {"ab abcdefgh", 50, {"ab", "abcde", "fgh"}},
      // At least one character a line, however narrow.
      {"ab", 0, {"a", "b"}},
      // Line breaks always end a line; an empty paragraph is an empty line.
      {"a\nb c", 100, {"a", "b c"}},
      {"a\r\n\r\nb", 100, {"a", "", "b"}},
      {"a\n", 100, {"a", ""}},
      // Leading spaces of a paragraph stay.
      {"  ab cd", 50, {"  ab", "cd"}},
      // Characters, not bytes: "é" is two bytes and one character.
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Wrap(c.Text, c.Width), c.Want) << '"' << c.Text << "\" in " << c.Width;
}

// Texts whose breaks are easy to get wrong when widths come from steps:
// runs of spaces (leading, inside, trailing, alone), words wider than the
// line (alone, after short ones, before a line break), CR and LF in every
// combination, empty paragraphs, accelerator marks (plain characters to
// the wrap), kerned and pulled-back pairs, multi-byte and malformed UTF-8
// (a truncated sequence before a space or a line break, a stray
// continuation byte, one just after a line break).
const std::string TrickyTexts[] = {
    "",
    " ",
    "     ",
    "a",
    "one two three four five six seven eight nine ten",
    "one   two     three",
    "   leading spaces stay",
    "trailing spaces go     ",
    "a  \n   \n  b",
    "abcdefghijklmnopqrstuvwxyz",
    "ab abcdefghijklmnopqrstuvwxyz cd",
    "   abcdefghijklmnop",
    "abcdefghijkl\nmnopqrstuvwx yz",
    "\n",
    "\n\n\n",
    "\r\n",
    "\r",
    "a\rb c\rd",
    "line one\r\nline two\r\n\r\nline four\n",
    "a\n\nb\r\n\r\n\r\nc",
    "&File &&Edit &View &",
    "&&&& &&a &b&c",
    "AVAVAV To To AVA WWW iii",
    "xy xy xyxyxy ax yx xy",
    "ax y xy  y yy",
    "ab xxy cd",
    "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC \xF0\x9F\x98\x80 caf\xC3\xA9",
    "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
    "bad \xE2\x82 seq\xC3 \x80\x80\x80 \xC3\xA9\x80 end",
    "cut\xE2\x82\n\x80next \xF0\x9F\x98",
    "W W W W W W W W W W W W",
    "i i i i i i i i i i i i i i i i i i i i i i i i",
};

const int TrickyWidths[] = {-1, 0, 1, 5, 9, 10, 11, 25, 40, 60, 100, 1000};

// The new breaker against the old one on every tricky text at every width,
// the old one measuring each part with `measure` and the new one stepping
// with `metric`.
void ExpectSameBreaks(TTextMetric& metric, const std::function<int(std::string_view)>& measure) {
  for (const std::string& text : TrickyTexts)
    for (const int width : TrickyWidths)
      EXPECT_EQ(cl::WrapText(text, width, metric), ReferenceWrap(text, width, measure))
          << testing::PrintToString(text) << " in " << width;
}

TEST(TextWrapTest, BreaksAsTheBreakerThatMeasuredEachLineAnew) {
  TPitchMetric pitch;
  ExpectSameBreaks(pitch, [&](std::string_view s) { return static_cast<int>(pitch.Width(s)); });
  TKernedMetric kerned;
  ExpectSameBreaks(kerned, [&](std::string_view s) { return static_cast<int>(kerned.Width(s)); });
}

TEST(TextWrapTest, BreaksAsTheBreakerThatMeasuredEachLineAnewInARealFont) {
  cl::TFontEngine engine;
  cl::TFontFace& face = engine.Face("MS Sans Serif", -11, false, false);
  if (!face.HasGlyphs())
    GTEST_SKIP() << "no font installed";
  // The face's steps add up to its own measure of a line, kerning and
  // malformed bytes included, which is what the breaks rest on.
  for (const std::string& text : TrickyTexts)
    EXPECT_EQ(face.Width(text), face.TextExtent(text).cx) << testing::PrintToString(text);
  ExpectSameBreaks(face, [&](std::string_view s) { return face.TextExtent(s).cx; });
}

// Texts made at random of the pieces the tricky ones are made of, so that
// they meet in combinations nobody wrote down.
TEST(TextWrapTest, BreaksAsTheBreakerThatMeasuredEachLineAnewOnMixedPieces) {
  const std::string pieces[] = {"a", "b",           "xy",       "AV",   "W",
                                "i", " ",           "  ",       "\n",   "\r",
                                "&", "abcdefghijk", "\xC3\xA9", "\x80", "\xE2\x82"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 40);
  TKernedMetric kerned;
  TPitchMetric pitch;
  const auto kernedWidth = [&](std::string_view s) { return static_cast<int>(kerned.Width(s)); };
  const auto pitchWidth = [&](std::string_view s) { return static_cast<int>(pitch.Width(s)); };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    for (int n = count(random); n > 0; --n)
      text += pieces[piece(random)];
    for (const int width : {0, 7, 20, 45, 90}) {
      EXPECT_EQ(cl::WrapText(text, width, kerned), ReferenceWrap(text, width, kernedWidth))
          << testing::PrintToString(text) << " in " << width;
      EXPECT_EQ(cl::WrapText(text, width, pitch), ReferenceWrap(text, width, pitchWidth))
          << testing::PrintToString(text) << " in " << width;
    }
  }
}

// The steps a wrap takes, counted: a breaker that measured each line again
// from its start, or scanned a long word again for every piece cut from
// it, takes steps in proportion to the square of the text.
class TCountingMetric final : public TTextMetric {
 public:
  int Step(std::string_view text, std::size_t& pos, TCarry& carry) override {
    ++Steps;
    return FInner.Step(text, pos, carry);
  }
  std::size_t Steps = 0;

 private:
  TPitchMetric FInner;
};

TEST(TextWrapTest, StepsThroughATextAFewTimesWhateverItsShape) {
  struct Case {
    const char* Name;
    std::string Text;
    int Width;
  };
  std::string words;
  for (int i = 0; i < 20000; ++i)
    words += i % 7 == 0 ? "abcdefg " : "ab ";
  std::string lines;
  for (int i = 0; i < 20000; ++i)
    lines += "ab cd\n";
  const Case cases[] = {
      {"short words", words, 100},
      {"short words, one a line", words, 10},
      {"a long word", std::string(100000, 'x'), 30},
      {"a long word after a short one", "ab " + std::string(100000, 'x'), 30},
      {"a long word between short ones", words + std::string(100000, 'x') + words, 50},
      {"a run of spaces", "a" + std::string(100000, ' ') + "b", 30},
      {"everything fits", words, 100000000},
      {"many paragraphs", lines, 30},
  };
  for (const Case& c : cases) {
    TCountingMetric metric;
    cl::WrapText(c.Text, c.Width, metric);
    EXPECT_LE(metric.Steps, 8 * c.Text.size()) << c.Name;
  }
}

// A one-line text cut to a width, ten pixels a character and the ellipsis
// one character too: the longest start that fits with the ellipsis, never
// one that ends in a space, and the text itself when it fits.
TEST(TextWrapTest, FitTextCutsAtWholeCharactersBeforeTheEllipsis) {
  struct Case {
    const char* Name;
    std::string Text;
    int Width;
    bool Cut;
    cl::TFittedText Fit;
  };
  const Case cases[] = {
      {"fits", "abc", 30, false, {3, false}},
      {"fits, a cut asked for", "abc", 40, true, {3, true}},
      {"fits, but not with the ellipsis", "abc", 30, true, {2, true}},
      {"one too many", "abcd", 30, false, {2, true}},
      {"cut before a space", "ab cdef", 40, false, {2, true}},
      {"trailing spaces, a cut asked for", "abc  ", 100, true, {3, true}},
      {"two-byte characters stay whole", "\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C", 30, false, {4, true}},
      {"the ellipsis alone", "abc", 15, false, {0, true}},
      {"not even the ellipsis", "abc", 5, false, {0, true}},
      {"empty", "", 10, false, {0, false}},
      {"empty, a cut asked for", "", 10, true, {0, true}},
  };
  for (const Case& c : cases) {
    TPitchMetric metric;
    EXPECT_EQ(cl::FitText(c.Text, c.Width, metric, c.Cut), c.Fit) << c.Name;
  }
  TPitchMetric metric;
  EXPECT_EQ(cl::FittedText("abcd", cl::FitText("abcd", 30, metric)), "ab\xE2\x80\xA6");
}

// Cutting a megabyte to a line costs the characters of the line.
TEST(TextWrapTest, FitTextStepsOnlyThroughWhatFits) {
  const std::string text(1 << 20, 'x');
  TCountingMetric metric;
  const cl::TFittedText fit = cl::FitText(text, 300, metric);
  EXPECT_EQ(fit, (cl::TFittedText{29, true}));
  EXPECT_LE(metric.Steps, 4u * 31);
}

}  // namespace
