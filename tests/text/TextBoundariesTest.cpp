// The boundaries themselves, beyond what the table of tricky texts walks
// through the edit model: binding to a changed text, offsets out of the
// way, ill-formed bytes, the cut to a number of code points and what counts
// as an emoji sequence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/TextBoundaries.h"
#include "text/Utf8.h"

namespace {

using namespace cl;

const std::string Family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 5 code points

// The contract: after a change of the text, even one that keeps its buffer
// and its length, SetText makes the iterators forget what they had found.
TEST(TextBoundariesTest, SetTextAgainFollowsAChangeInPlace) {
  std::string text = "e\u0301ab";
  TTextBoundaries b(text);
  EXPECT_EQ(b.NextCluster(0), 3u);
  EXPECT_FALSE(b.IsClusterBoundary(1));
  text = "abe\u0301";  // same length, same buffer
  b.SetText(text);
  EXPECT_EQ(b.NextCluster(0), 1u);
  EXPECT_TRUE(b.IsClusterBoundary(1));
  EXPECT_FALSE(b.IsClusterBoundary(3));
  EXPECT_EQ(b.PrevCluster(5), 2u);
}

TEST(TextBoundariesTest, OffsetsAtAndPastTheEdgesAndInsideCodePoints) {
  const TTextBoundaries empty;
  EXPECT_EQ(empty.NextCluster(0), 0u);
  EXPECT_EQ(empty.PrevCluster(7), 0u);
  EXPECT_TRUE(empty.IsClusterBoundary(0));
  EXPECT_EQ(empty.NextWordStart(0), 0u);
  EXPECT_EQ(empty.PrevWordStart(3), 0u);
  EXPECT_EQ(empty.WordAt(0), (TTextRange{}));

  const std::string text = "\u00E9t\u00E9";  // 2 + 1 + 2 bytes
  const TTextBoundaries b(text);
  EXPECT_EQ(b.NextCluster(5), 5u);
  EXPECT_EQ(b.NextCluster(99), 5u);
  EXPECT_EQ(b.PrevCluster(99), 3u);
  EXPECT_EQ(b.PrevCluster(0), 0u);
  // Inside a code point is never a boundary; moves from there go to the
  // neighbouring boundaries.
  EXPECT_FALSE(b.IsClusterBoundary(1));
  EXPECT_EQ(b.NextCluster(1), 2u);
  EXPECT_EQ(b.PrevCluster(1), 0u);
  EXPECT_EQ(b.ClusterStartAt(4), 3u);
  EXPECT_EQ(b.ClusterEndAt(4), 5u);
  EXPECT_EQ(b.WordAt(1), (TTextRange{0, 5}));
}

// Bytes that are not UTF-8 still give boundaries that lie in the text, at
// the starts of the units a repair would replace, and moves that get on.
TEST(TextBoundariesTest, IllFormedBytesGiveBoundariesAtTheirUnits) {
  const std::string text = "a\xFF\xE2\x82z\xC0\xAF\xF0\x9F\x98\x80 c\xED\xA0\x80";
  std::set<std::size_t> units;
  for (std::size_t i = 0; i <= text.size(); i = Utf8Next(text, i)) {
    units.insert(i);
    if (i == text.size())
      break;
  }
  const TTextBoundaries b(text);
  std::size_t steps = 0;
  for (std::size_t at = 0; at < text.size(); ++steps) {
    const std::size_t next = b.NextCluster(at);
    ASSERT_GT(next, at);
    ASSERT_LE(next, text.size());
    EXPECT_TRUE(units.count(next)) << "boundary inside a unit at " << next;
    at = next;
  }
  EXPECT_GT(steps, 5u);
  for (std::size_t at = text.size(); at > 0;) {
    const std::size_t prev = b.PrevWordStart(at);
    ASSERT_LT(prev, at);
    at = prev;
  }
}

// A double click on an empty line takes its line break; words on either
// side of line breaks are words as anywhere.
TEST(TextBoundariesTest, DoubleClickAroundLineBreaks) {
  const std::string text = "ab\n\ncd";
  const TTextBoundaries b(text);
  EXPECT_EQ(b.WordAt(2), (TTextRange{0, 2}));  // past the end of "ab"
  EXPECT_EQ(b.WordAt(3), (TTextRange{3, 4}));  // the empty line
  EXPECT_EQ(b.WordAt(4), (TTextRange{4, 6}));
  EXPECT_EQ(b.WordAt(6), (TTextRange{4, 6}));
  EXPECT_EQ(b.NextWordStart(0), 2u);
  EXPECT_EQ(b.NextWordStart(2), 3u);
  EXPECT_EQ(b.PrevWordStart(4), 3u);
}

TEST(TextBoundariesTest, CutToCodePointsNeverSplitsACluster) {
  struct Case {
    std::string Text;
    std::size_t Max;
    std::string Want;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 0, ""},
      {"", 4, ""},
      // Code points, not bytes: three 3-byte characters fit in 3.
      {"\u65E5\u672C\u8A9E", 3, "\u65E5\u672C\u8A9E"},
      {"\u65E5\u672C\u8A9E", 2, "\u65E5\u672C"},
      // A letter with its mark is two code points, and goes whole or not.
      {"xe\u0301", 2, "x"},
      {"xe\u0301", 3, "xe\u0301"},
      {"ab" + Family, 6, "ab"},
      {"ab" + Family, 7, "ab" + Family},
      {Family, 4, ""},
      {"a\r\nb", 2, "a"},
      {"\u0915\u094D\u0937\u093F!", 4, "\u0915\u094D\u0937\u093F"},
      {"\u0915\u094D\u0937\u093F!", 3, ""},
  };
  for (const Case& c : cases) {
    const std::string_view got = TTextBoundaries::CutToCodePoints(c.Text, c.Max);
    EXPECT_EQ(got, c.Want) << c.Text << " to " << c.Max;
    EXPECT_EQ(got.data(), c.Text.data()) << "a view of the start of the text";
  }
}

TEST(TextBoundariesTest, WhatBackspaceTakesAsOneEmojiSequence) {
  struct Case {
    std::string Cluster;
    bool Emoji;
  };
  const Case cases[] = {
      {Family, true},
      {"\U0001F1E9\U0001F1EA", true},  // a flag
      {"\U0001F44D\U0001F3FD", true},  // a skin tone
      {"1\uFE0F\u20E3", true},         // a keycap
      {"\u2764\uFE0F", true},          // a heart asked for as emoji
      {"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", true},  // tags
      {"\u2764", false},  // a heart shown as text
      {"e\u0301", false},
      {"\u0915\u094D\u200D\u0937", false},  // ZWJ in a conjunct
      {"\u1100\u1161\u11A8", false},
      {"\r\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TTextBoundaries::IsEmojiSequence(c.Cluster), c.Emoji) << c.Cluster;
}

}  // namespace
