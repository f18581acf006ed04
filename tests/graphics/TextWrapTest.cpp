// The word wrap: where lines break for a given width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/TextWrap.h"

namespace {

// Ten pixels a character (UTF-8 code point), as a fixed-pitch font.
int Measure(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80)
      ++n;
  return n * 10;
}

std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> out;
  for (const cl::TTextLine& line : cl::WrapText(text, width, Measure))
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

}  // namespace
