// UTF-8: reading, writing, and the repair of ill-formed bytes by maximal
// subparts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Utf8.h"

namespace {

using namespace cl;

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Test, RepairReplacesEachMaximalSubpart) {
  struct Case {
    const char* What;
    std::string In;
    std::string Want;
  };
  const Case cases[] = {
      {"well-formed stays", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"empty", "", ""},
      {"0xFF", "a\xFFz", "a" + R + "z"},
      {"0xFE and 0xF5", "\xFE\xF5", R + R},
      {"stray continuation", "\x80\xBF", R + R},
      // C0 and C1 begin only overlong forms: no sequence starts with them.
      {"overlong two bytes", "\xC0\xAF", R + R},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
      {"overlong four bytes", "\xF0\x80\x80\xAF", R + R + R + R},
      {"encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"surrogate pair encoded", "\xED\xA0\xBD\xED\xB8\x80", R + R + R + R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      // A truncated sequence is one unit, however much of it is there.
      {"truncated before ASCII", "\xE2\x82z", R + "z"},
      {"truncated at the end", "ok\xF0\x9F\x98", "ok" + R},
      {"truncated before a lead", "\xF0\x9F\xC3\xA9", R + "\xC3\xA9"},
      // The example of the Unicode standard's U+FFFD substitution.
      {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const Case& c : cases) {
    const std::string got = Utf8Repair(c.In);
    EXPECT_EQ(got, c.Want) << c.What;
    EXPECT_TRUE(Utf8IsValid(got)) << c.What;
    EXPECT_EQ(Utf8IsValid(c.In), c.In == c.Want) << c.What;
    // Counting and repairing agree: a unit counts once either way.
    EXPECT_EQ(Utf8CodePointCount(c.In), Utf8CodePointCount(got)) << c.What;
  }
}

// Utf8Prev must find, from any offset, the unit that reading forward from the
// start finds, however ill-formed the bytes around it.
TEST(Utf8Test, PrevAgreesWithReadingForward) {
  const std::string texts[] = {
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
      "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
      "\x80\x80\x80\x80\x80\xE2\x82\x82\x82\x82",
      "\xC3\xA9\xA9\xF0\x9F\x98\xED\xA0\x80\xFF",
  };
  for (const std::string& text : texts) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i = Utf8Next(text, i))
      starts.push_back(i);
    starts.push_back(text.size());
    EXPECT_EQ(Utf8Prev(text, 0), 0u);
    for (std::size_t k = 1; k < starts.size(); ++k) {
      EXPECT_EQ(Utf8Prev(text, starts[k]), starts[k - 1]) << "at " << starts[k];
      // An offset inside a unit gives the unit's own start.
      for (std::size_t inside = starts[k - 1] + 1; inside < starts[k]; ++inside)
        EXPECT_EQ(Utf8Prev(text, inside), starts[k - 1]) << "inside, at " << inside;
    }
    EXPECT_EQ(Utf8Prev(text, text.size() + 5), starts[starts.size() - 2]);
  }
}

TEST(Utf8Test, EncodeAndDecodeAtTheEdgesOfEachLength) {
  for (char32_t c : {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu,
                     0x10000u, 0x10FFFFu}) {
    const std::string s = Utf8Encode(c);
    const std::size_t want = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    EXPECT_EQ(s.size(), want) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(Utf8Decode(s, 0), (TUtf8Char{c, want, true})) << std::hex << static_cast<unsigned>(c);
  }
  // What UTF-8 cannot hold is written as U+FFFD.
  for (char32_t c : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu})
    EXPECT_EQ(Utf8Encode(c), R) << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(Utf8Decode("\xE2\x82", 0), (TUtf8Char{ReplacementCharacter, 2, false}));
}

}  // namespace
