// The decimal text of 80-bit extended reals: exact in both directions and
// the same on every platform, because it is computed with integers only.
#include "formstream/RealText.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formstream/BigNatural.h"

namespace streamtest {
namespace {

using cl::stream::RealToText;
using cl::stream::TBigNatural;
using cl::stream::TextToReal;
using cl::stream::TValueType;

// Ten bytes of an 80-bit extended: significand, then sign and exponent.
std::string Extended(std::uint64_t significand, std::uint16_t signExponent) {
  std::string s(10, '\0');
  for (int i = 0; i < 8; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>(significand >> (8 * i));
  s[8] = static_cast<char>(signExponent & 0xFF);
  s[9] = static_cast<char>(signExponent >> 8);
  return s;
}

std::string Hex(const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    s += digits[static_cast<unsigned char>(bytes[i]) >> 4];
    s += digits[static_cast<unsigned char>(bytes[i]) & 15];
  }
  return s;
}

std::string Read(const std::string& text) {
  std::string payload;
  if (!TextToReal(TValueType::Extended, text, payload))
    return "out of range";
  return Hex(payload);
}

constexpr std::uint64_t IntegerBit = 0x8000000000000000u;

// A random canonical finite extended: any sign and exponent field below the
// infinities, the integer bit set exactly for the normal numbers. Half of
// them near 1, where the plain notation and the exact integers are.
std::string RandomExtended(std::mt19937_64& random) {
  std::uint64_t significand = random();
  std::uint16_t field = static_cast<std::uint16_t>(random() % 2 == 0 ? random() % 0x7FFF
                                                                     : 16383 - 80 + random() % 160);
  if (field == 0)
    significand &= ~IntegerBit;
  else
    significand |= IntegerBit;
  if (random() % 2 == 0)
    field |= 0x8000;
  return Extended(significand, field);
}

// The values at the ends of the format and of its denormals, powers of two
// (whose neighbour below is nearer than the one above), and the integers at
// the precision's end.
std::vector<std::string> EdgeExtendeds() {
  std::vector<std::string> edges;
  for (std::uint16_t sign : {0, 0x8000}) {
    for (std::uint16_t field :
         {0x0001, 0x0002, 0x3FFE, 0x3FFF, 0x4000, 0x403E, 0x403F, 0x4040, 0x7FFD, 0x7FFE}) {
      for (std::uint64_t significand : {IntegerBit, IntegerBit + 1, ~std::uint64_t{0},
                                        ~std::uint64_t{0} - 1, IntegerBit | 0x5555555555555555u})
        edges.push_back(Extended(significand, static_cast<std::uint16_t>(field | sign)));
    }
    for (std::uint64_t denormal : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                                   IntegerBit - 1, IntegerBit >> 1, std::uint64_t{0}})
      edges.push_back(Extended(denormal, sign));
  }
  return edges;
}

// Every canonical finite value has a decimal, and the decimal gives back the
// very ten bytes.
TEST(RealTextTest, EveryFiniteExtendedRoundTripsThroughItsDecimal) {
  std::vector<std::string> values = EdgeExtendeds();
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 3000; ++i)
    values.push_back(RandomExtended(random));
  for (const std::string& value : values) {
    std::string text = RealToText(TValueType::Extended, value);
    ASSERT_FALSE(text.empty()) << Hex(value);
    EXPECT_EQ(Read(text), Hex(value)) << text;
  }
}

TEST(RealTextTest, WritesTheShortestDecimalInTheTextFormsSpelling) {
  struct Case {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    const char* Text;
  } cases[] = {
      {IntegerBit | (IntegerBit >> 1), 0x3FFF, "1.5"},
      {0, 0x8000, "-0.0"},
      {0, 0, "0.0"},
      {1, 0, "4E-4951"},                                         // the least denormal
      {IntegerBit - 1, 0, "3.362103143112093506E-4932"},         // the largest denormal
      {IntegerBit, 1, "3.3621031431120935063E-4932"},            // the least normal number
      {~std::uint64_t{0}, 0x7FFE, "1.189731495357231765E4932"},  // the largest
      {IntegerBit, 0x4000 + 16, "131072.0"},
      {0xC350000000000000u, 0x3FFF + 16, "1E05"},  // 100000: shorter with the exponent
      {0xC800000000000000u, 0x3FFF + 10, "1600.0"},
      {0x83126E978D4FDF3Bu, 0x3FF5, "0.001"},  // a tie of the lengths goes to the plain one
      {0xD1B71758E219652Cu, 0x3FF1, "1E-04"},
      {IntegerBit, 0xBFFF + 70, "-1180591620717411303424.0"},  // -2^70: the exact integer
      {0xCCCCCCCCCCCCCCCDu, 0x3FFB, "0.1"},
  };
  for (const Case& c : cases) {
    std::string value = Extended(c.Significand, c.SignExponent);
    EXPECT_EQ(RealToText(TValueType::Extended, value), c.Text) << Hex(value);
    EXPECT_EQ(Read(c.Text), Hex(value)) << c.Text;
  }
}

// Infinities, NaNs and the encodings whose integer bit disagrees with the
// exponent have no decimal; the text form keeps their raw bytes.
TEST(RealTextTest, PayloadsWithoutADecimalGetNone) {
  for (const std::string& value :
       {Extended(IntegerBit, 0x7FFF), Extended(IntegerBit, 0xFFFF),
        Extended(IntegerBit | 1, 0x7FFF), Extended(0, 0x7FFF), Extended(IntegerBit >> 1, 0x3FFF),
        Extended(IntegerBit, 0), Extended(IntegerBit | 5, 0x8000)})
    EXPECT_EQ(RealToText(TValueType::Extended, value), "") << Hex(value);
}

// (significand * 2^shift + plus) * 2^power, exactly, in decimal; `tail`
// digits go after the exact ones.
std::string ExactDecimal(std::uint64_t significand, unsigned shift, std::uint32_t plus, int power,
                         const std::string& tail = "") {
  TBigNatural n(significand);
  n.ShiftLeft(shift);
  n.AddSmall(plus);
  if (power >= 0) {
    n.ShiftLeft(static_cast<std::size_t>(power));
    return n.ToDecimal() + tail;
  }
  n.MulPow5(static_cast<std::size_t>(-power));
  return n.ToDecimal() + tail + "E-" + std::to_string(-power + static_cast<int>(tail.size()));
}

// Built by appending: GCC 12 at -O3 inlines "-" + text into a false
// -Wrestrict warning about its own memcpy.
std::string Negated(const std::string& text) {
  std::string negated = "-";
  negated += text;
  return negated;
}

// Reading rounds to the nearest value; an exact midpoint goes to the even
// significand, and the least excess over it, even thousands of digits
// down, goes up.
TEST(RealTextTest, ReadsToTheNearestValueWithTiesToEven) {
  const std::string longTail = std::string(13000, '0') + "1";
  const std::uint64_t largest = ~std::uint64_t{0};
  struct Case {
    std::string Text;
    std::string Bytes;
  } cases[] = {
      // 1 + 2^-64, halfway between 1 and the next value: to 1.
      {ExactDecimal(IntegerBit, 1, 1, -64), Hex(Extended(IntegerBit, 0x3FFF))},
      {ExactDecimal(IntegerBit, 1, 1, -64, longTail), Hex(Extended(IntegerBit + 1, 0x3FFF))},
      // 1 + 3 * 2^-64, halfway between two: to the even one above.
      {ExactDecimal(IntegerBit, 1, 3, -64), Hex(Extended(IntegerBit + 2, 0x3FFF))},
      // Half the least denormal: to zero, and just above it to the least
      // denormal; 1.5 of it to 2.
      {ExactDecimal(1, 0, 0, -16446), Hex(Extended(0, 0))},
      {ExactDecimal(1, 0, 0, -16446, longTail), Hex(Extended(1, 0))},
      {Negated(ExactDecimal(3, 0, 0, -16446)), Hex(Extended(2, 0x8000))},
      // The largest denormal and a half unit: to the least normal number.
      {ExactDecimal(IntegerBit - 1, 1, 1, -16446), Hex(Extended(IntegerBit, 1))},
      // Above the largest value by a quarter unit it stays; by half a unit
      // it overflows.
      {ExactDecimal(largest, 2, 1, 16318), Hex(Extended(largest, 0x7FFE))},
      {ExactDecimal(largest, 1, 1, 16319), "out of range"},
      {"1.5E99999", "out of range"},
      {"1E4933", "out of range"},
      {"1E-5000", Hex(Extended(0, 0))},
      {"-1E-99999", Hex(Extended(0, 0x8000))},
      {"0E99999", Hex(Extended(0, 0))},
      {"000.000", Hex(Extended(0, 0))},
      {"0.15E1", Hex(Extended(IntegerBit | (IntegerBit >> 1), 0x3FFF))},
      {"15000000000000000000000000000000000000000E-40",
       Hex(Extended(IntegerBit | (IntegerBit >> 1), 0x3FFF))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.Text), c.Bytes) << c.Text.substr(0, 60);
}

// Where long double is this very format (x86), the C++ library's shortest
// std::to_chars and its correctly rounded strtold are a second, independent
// implementation: the text must be the one the library gave before the
// conversion became exact on every platform, so that files written then
// are written the same now.
constexpr bool LongDoubleIsExtended = std::numeric_limits<long double>::digits == 64 &&
                                      std::numeric_limits<long double>::max_exponent == 16384;

std::string LibraryText(const std::string& value) {
  long double v = 0;
  std::memcpy(&v, value.data(), 10);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, result.ptr);
  std::size_t e = text.find('e');
  if (e != std::string::npos) {
    text[e] = 'E';
    if (text[e + 1] == '+')
      text.erase(e + 1, 1);
  } else if (text.find('.') == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string LibraryRead(const std::string& text) {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  long double v = strtold_l(text.c_str(), nullptr, c);
  if (v == std::numeric_limits<long double>::infinity() ||
      v == -std::numeric_limits<long double>::infinity())
    return "out of range";
  std::string bytes(10, '\0');
  std::memcpy(bytes.data(), &v, 10);
  return Hex(bytes);
}

TEST(RealTextTest, AgreesWithTheCppLibraryWhereLongDoubleIsThisFormat) {
  if (!LongDoubleIsExtended)
    GTEST_SKIP() << "long double is not the 80-bit extended format here";
  std::vector<std::string> values = EdgeExtendeds();
  std::mt19937_64 random(42);
  for (int i = 0; i < 3000; ++i)
    values.push_back(RandomExtended(random));
  for (const std::string& value : values)
    EXPECT_EQ(RealToText(TValueType::Extended, value), LibraryText(value)) << Hex(value);

  // Decimals of up to 40 digits anywhere in the range and a little beyond
  // it, so that the rounding falls at every position.
  for (int i = 0; i < 3000; ++i) {
    std::string text = random() % 2 == 0 ? "-" : "";
    int count = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      text += static_cast<char>('0' + random() % 10);
      if (k == 0 && count > 1)
        text += '.';
    }
    int exponent = static_cast<int>(random() % 9900) - 4960;
    if (random() % 2 == 0)
      exponent = static_cast<int>(random() % 60) - 30;
    text += 'E';
    text += std::to_string(exponent);
    EXPECT_EQ(Read(text), LibraryRead(text)) << text;
  }
}

}  // namespace
}  // namespace streamtest
