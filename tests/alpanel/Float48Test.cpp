/*
 * Checks the six-byte Float48 format, the Extended arithmetic behind it and the rounding to a
 * 32-bit integer against written-out bit patterns. Inputs are mostly built from integers and
 * powers of two through Scaled, so the expected bits don't pass through host floating point. Table
 * rows feed parameterised suites: a row's value is stored, loaded, multiplied, divided or rounded,
 * and the outcome is compared with the row. Two rounding rules meet here: storing sends a halfway
 * case away from zero, while arithmetic and RoundToInteger send it to even. Failing operations go
 * through ExpectRaises, which checks both the exception class and its text.
 */
#include "alpanel/Float48.h"
#include "alpanel/Float48Scale.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/SysUtils.h"

namespace alpanel {

// GoogleTest finds these by the types' namespace.
void PrintTo(const Extended& value, std::ostream* os) {
  // The longest text is 22 characters and a terminator: sign, four exponent digits, colon and
  // sixteen significand digits. The value 1 prints as +3FFF:8000000000000000, so a failed
  // comparison shows the exact bits.
  char text[48];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", value.Sign() ? '-' : '+', value.Exponent(),
                static_cast<unsigned long long>(value.Significand()));
  *os << text;
}

void PrintTo(const Float48& value, std::ostream* os) {
  // Six pairs of digits and five spaces take 17 characters plus the terminator. The bytes appear
  // in memory order, the same order in which Bytes takes them.
  char text[24];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", value.Bytes[0], value.Bytes[1],
                value.Bytes[2], value.Bytes[3], value.Bytes[4], value.Bytes[5]);
  *os << text;
}

}  // namespace alpanel

using namespace alpanel;

namespace {

// The integer bit of an extended significand. Extended keeps this leading one explicitly, so
// exponent 16383 with Top is 1.0; Float48 leaves it implied and has room only for the fraction.
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

// magnitude x 2^power, exactly; the magnitude may use all 64 bits.
Extended Scaled(std::uint64_t magnitude, int power, bool negative = false) {
  // Zero has no leading one to normalise: countl_zero would give 64, and shifting a 64-bit value
  // by 64 is undefined.
  if (magnitude == 0)
    return Extended::FromParts(negative, 0, 0);
  // Moves the leading one up to bit 63 and lowers the exponent by the same amount. Scaled(3, -1)
  // shifts by 62, giving exponent 16383 + 63 - 62 - 1 = 16383 and significand 0xC000000000000000,
  // which is 1.5. The sum must stay within 1 to 0x7FFE, as the cast to 16 bits would wrap it
  // silently; denormals and infinities are therefore built with FromParts.
  const int shift = std::countl_zero(magnitude);
  return Extended::FromParts(negative, static_cast<std::uint16_t>(16383 + 63 - shift + power),
                             magnitude << shift);
}

Extended Pow2(int power) {
  return Scaled(1, power);
}

// Flips the sign bit alone, so it involves none of the arithmetic under test and works for zeros
// and infinities too.
Extended Negate(const Extended& value) {
  return Extended::FromParts(!value.Sign(), value.Exponent(), value.Significand());
}

// The result is already rounded to 64 significand bits, so storing a quotient such as 1/3 rounds
// it a second time. Rows built this way depend on the division operator as well as on the store.
Extended Quotient(std::int64_t a, std::int64_t b) {
  return ExtendedFromInt(a) / ExtendedFromInt(b);
}

// b0 is the exponent with a bias of 129, b1 to b4 are fraction bits from the lowest up, and b5
// holds the sign in its top bit and the seven highest fraction bits below it. For example 0x84
// with a last byte of 0x48 is 2^3 x (1 + 72/128) = 12.5.
Float48 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
              std::uint8_t b5) {
  return Float48{{b0, b1, b2, b3, b4, b5}};
}

Float48 Stored(const Extended& value) {
  // The filler makes a byte that the store fails to write show up as 0xEE in the comparison. When
  // the store raises, the exception passes on to the caller.
  Float48 result = Bytes(0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE);
  StoreFloat48(value, result);
  return result;
}

// Runs `action` and checks that it raises exactly `Error` with `message`.
template <typename Error>
void ExpectRaises(const std::function<void()>& action, const std::string& message) {
  // C++ takes the first handler that matches, so the one for Error must stand before the one for
  // cl::Exception, which would otherwise take classes derived from it. The first failure is
  // reached only when the action returns normally. An exception unrelated to both is not caught
  // here and ends the test through GoogleTest.
  try {
    action();
    ADD_FAILURE() << "nothing was raised";
  } catch (const Error& error) {
    EXPECT_EQ(error.Message(), message);
  } catch (const cl::Exception& error) {
    ADD_FAILURE() << "raised the wrong class, with \"" << error.Message() << "\"";
  }
}

const char* const OverflowText = "Floating point overflow";
const char* const ZeroDivideText = "Floating point division by zero";
const char* const InvalidText = "Invalid floating point operation";

TEST(Float48Layout, IsSixPlainBytesAndZeroFilledMemoryIsZero) {
  // These two traits are what allow a record of such values to live in raw memory and be copied as
  // bytes, as the zero-filled block below does.
  static_assert(std::is_trivially_copyable_v<Float48>);
  static_assert(std::is_standard_layout_v<Float48>);
  struct Record {
    Float48 Left, Top, Width, Height;
  };
  // 4 x 6 = 24 leaves no room for padding, so the fields sit at offsets 0, 6, 12 and 18.
  static_assert(sizeof(Record) == 24, "four values sit back to back");

  // No constructor runs on the block. Height is read because it is the last field, and its six
  // zero bytes must load as zero.
  void* block = cl::AllocMemZeroed(sizeof(Record));
  const Record* record = static_cast<const Record*>(block);
  EXPECT_TRUE(IsZero(LoadFloat48(record->Height)));
  cl::FreeMem(block);

  // Each byte starts nonzero, so SetZero has to clear all six and not just the exponent.
  Float48 value = Bytes(0x81, 1, 2, 3, 4, 5);
  value.SetZero();
  EXPECT_EQ(value, Bytes(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(Float48::Zero(), Bytes(0, 0, 0, 0, 0, 0));
}

// Each row is a value before storing and the six bytes it is stored as.
// `Exact` rows also load back as the very same extended value.
struct StoreCase {
  // Becomes the last part of the test's name, so it must be unique within its suite and made of
  // letters, digits or underscores.
  const char* Name;
  Extended Value;
  Float48 Expected;
  // False where six bytes lose low bits, the sign of a zero or an unnormalised form. Such rows are
  // still checked for their bytes and for the second store.
  bool Exact;
};

// GoogleTest finds this overload through the row's type, so a failing row is shown by its name
// instead of a dump of its bytes. The other row types do the same.
void PrintTo(const StoreCase& row, std::ostream* os) {
  *os << row.Name;
}

class StoreTable : public testing::TestWithParam<StoreCase> {};

// Goes through the conversion one and a half times: store, load, store again. The second store
// must reproduce the first one's bytes, so a loaded value can be written back without drifting.
TEST_P(StoreTable, StoresTheListedBytesAndLoadsThemBack) {
  const StoreCase& row = GetParam();
  const Float48 stored = Stored(row.Value);
  EXPECT_EQ(stored, row.Expected);
  const Extended loaded = LoadFloat48(stored);
  if (row.Exact) {
    EXPECT_EQ(loaded, row.Value);
  }
  // Whatever rounding happened, the stored value is a fixed point.
  EXPECT_EQ(Stored(loaded), stored);
}

// 435 is 2^8 x 1.69921875: the exponent byte is 0x81 + 8 = 0x89, and the fraction times 128 is
// 89.5, giving 0x59 in the last byte and 0x80 for the half below it. One tenth is 2^-4 x 1.6,
// whose fraction repeats as CC; the first dropped bit is set, so the lowest byte becomes CD. The
// ends of the range are exponent bytes 0x01 and 0xFF, which stand for 2^-128 and 2^126.
INSTANTIATE_TEST_SUITE_P(
    WorkedConversions, StoreTable,
    testing::Values(
        StoreCase{"Zero", Extended(), Bytes(0x00, 0, 0, 0, 0, 0x00), true},
        StoreCase{"One", ExtendedFromInt(1), Bytes(0x81, 0, 0, 0, 0, 0x00), true},
        StoreCase{"MinusOne", ExtendedFromInt(-1), Bytes(0x81, 0, 0, 0, 0, 0x80), true},
        StoreCase{"Half", Pow2(-1), Bytes(0x80, 0, 0, 0, 0, 0x00), true},
        StoreCase{"OneAndHalf", Scaled(3, -1), Bytes(0x81, 0, 0, 0, 0, 0x40), true},
        StoreCase{"MinusThreeQuarters", Scaled(3, -2, true), Bytes(0x80, 0, 0, 0, 0, 0xC0), true},
        StoreCase{"Two", ExtendedFromInt(2), Bytes(0x82, 0, 0, 0, 0, 0x00), true},
        StoreCase{"TwelveAndHalf", Scaled(25, -1), Bytes(0x84, 0, 0, 0, 0, 0x48), true},
        StoreCase{"Hundred", ExtendedFromInt(100), Bytes(0x87, 0, 0, 0, 0, 0x48), true},
        StoreCase{"MinusHundred", ExtendedFromInt(-100), Bytes(0x87, 0, 0, 0, 0, 0xC8), true},
        StoreCase{"FourThirtyFive", ExtendedFromInt(435), Bytes(0x89, 0, 0, 0, 0x80, 0x59), true},
        StoreCase{"MaxInt32", ExtendedFromInt(2147483647),
                  Bytes(0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F), true},
        StoreCase{"MinInt32", ExtendedFromInt(-2147483648LL), Bytes(0xA0, 0, 0, 0, 0, 0x80), true},
        StoreCase{"OneTenth", Quotient(1, 10), Bytes(0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C), false},
        StoreCase{"OneThird", Quotient(1, 3), Bytes(0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A), false},
        StoreCase{"Ratio435To300", Quotient(435, 300), Bytes(0x81, 0x9A, 0x99, 0x99, 0x99, 0x39),
                  false},
        StoreCase{"Smallest", Pow2(-128), Bytes(0x01, 0, 0, 0, 0, 0x00), true},
        StoreCase{"Largest", Scaled((std::uint64_t{1} << 40) - 1, 126 - 39),
                  Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F), true}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.Name); });

// The first dropped bit alone decides, and halfway goes away from zero.
INSTANTIATE_TEST_SUITE_P(
    RoundingRule, StoreTable,
    testing::Values(
        StoreCase{"HalfwayGoesUp", Scaled((std::uint64_t{1} << 40) + 1, -40),
                  Bytes(0x81, 0x01, 0, 0, 0, 0x00), false},
        StoreCase{"HalfwayAboveOddGoesUp", Scaled((std::uint64_t{1} << 40) + 3, -40),
                  Bytes(0x81, 0x02, 0, 0, 0, 0x00), false},
        StoreCase{"NegativeHalfwayGoesAwayFromZero",
                  Scaled((std::uint64_t{1} << 40) + 1, -40, true), Bytes(0x81, 0x01, 0, 0, 0, 0x80),
                  false},
        StoreCase{"JustBelowHalfwayGoesDown", Scaled(Top + (std::uint64_t{1} << 23) - 1, -63),
                  Bytes(0x81, 0, 0, 0, 0, 0x00), false},
        // Bit 23 decides although every lower bit is set, and although they are all clear.
        StoreCase{"LowerBitsAreNotLookedAt", Scaled(Top | 0x7FFFFF, -63),
                  Bytes(0x81, 0, 0, 0, 0, 0x00), false},
        StoreCase{"CarryIntoTheExponent", Scaled((std::uint64_t{1} << 41) - 1, -40),
                  Bytes(0x82, 0, 0, 0, 0, 0x00), false},
        StoreCase{"TwoToFortyPlusOne", Scaled((std::uint64_t{1} << 40) + 1, 0),
                  Bytes(0xA9, 0x01, 0, 0, 0, 0x00), false},
        StoreCase{"BelowTheRangeIsZero", Pow2(-129), Bytes(0, 0, 0, 0, 0, 0), false},
        StoreCase{"CarryLiftsIntoTheRange", Scaled((std::uint64_t{1} << 41) - 1, -129 - 40),
                  Bytes(0x01, 0, 0, 0, 0, 0x00), false},
        StoreCase{"JustBelowTheRangeIsZero", Scaled((std::uint64_t{1} << 40) - 1, -129 - 39),
                  Bytes(0, 0, 0, 0, 0, 0), false},
        StoreCase{"NegativeZero", Extended::FromParts(true, 0, 0), Bytes(0, 0, 0, 0, 0, 0), false},
        StoreCase{"TinyNegativeLosesItsSign", Scaled(1, -140, true), Bytes(0, 0, 0, 0, 0, 0),
                  false},
        StoreCase{"Denormal", Extended::FromParts(false, 0, 1), Bytes(0, 0, 0, 0, 0, 0), false},
        // An unnormal counts by its value, here 3 x 2^(16445 - 16446).
        StoreCase{"UnnormalByItsValue", Extended::FromParts(false, 16383 + 62, 3),
                  Bytes(0x81, 0, 0, 0, 0, 0x40), false}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.Name); });

// The glue pass writes a zero offset with SetZero, counting on a store of
// the integer 0 to leave six zero bytes whatever the field held.
TEST(Float48Store, TheIntegerZeroStoresSixZeroBytes) {
  Float48 stored;
  // Both fields start with the same nonzero filler, so a byte left alone by either route shows.
  // The final comparison with Zero() rules out both routes agreeing on wrong bytes.
  for (std::uint8_t& b : stored.Bytes)
    b = 0xA5;
  StoreFloat48(ExtendedFromInt(0), stored);
  Float48 cleared;
  for (std::uint8_t& b : cleared.Bytes)
    b = 0xA5;
  cleared.SetZero();
  EXPECT_EQ(stored, cleared);
  EXPECT_EQ(stored, Float48::Zero());
}

TEST(Float48Store, OverflowRaisesAndLeavesTheDestination) {
  // 2^127 would need the exponent byte 127 + 129 = 256, one more than fits. The third value has 41
  // ones, and storing keeps 40 bits, so the carry runs into the exponent and the range must be
  // judged after rounding. Infinities and NaNs report overflow here, while RoundToInteger reports
  // them as invalid.
  const Extended tooLarge[] = {
      Pow2(127), Negate(Pow2(127)),
      // Below 2^127 before rounding, 2^127 after.
      Scaled((std::uint64_t{1} << 41) - 1, 126 - 40), Pow2(16000),
      Extended::FromParts(false, 0x7FFF, Top),               // infinity
      Extended::FromParts(true, 0x7FFF, Top),                // negative infinity
      Extended::FromParts(false, 0x7FFF, Top | (Top >> 1)),  // quiet NaN
      Extended::FromParts(false, 0x7FFF, Top | 1),           // signalling NaN
      Extended::FromParts(false, 0x7FFF, 0),                 // pseudo-infinity
  };
  for (const Extended& value : tooLarge) {
    SCOPED_TRACE(testing::PrintToString(value));
    // The destination holds 100 beforehand and must still hold it afterwards: a store that raises
    // may not write part of the new value.
    Float48 dest = Bytes(0x87, 0, 0, 0, 0, 0x48);
    ExpectRaises<cl::EOverflow>([&] { StoreFloat48(value, dest); }, OverflowText);
    EXPECT_EQ(dest, Bytes(0x87, 0, 0, 0, 0, 0x48));
  }
}

TEST(Float48Load, ExponentByteZeroMeansZeroWhateverTheRest) {
  // The sign bit and fraction are deliberately set; only the exponent byte counts, and the result
  // is a positive zero. The last check shows the other side, since exponent byte 1 with an
  // all-zero fraction is 2^-128.
  const Extended loaded = LoadFloat48(Bytes(0x00, 0x11, 0x22, 0x33, 0x44, 0x80));
  EXPECT_EQ(loaded, Extended());
  EXPECT_TRUE(IsZero(loaded));
  EXPECT_FALSE(IsZero(LoadFloat48(Bytes(0x01, 0, 0, 0, 0, 0))));
}

TEST(Float48Load, PlacesEveryFractionBitAndTheSign) {
  // Distinct bytes catch a swapped or shifted byte.
  const Extended loaded = LoadFloat48(Bytes(0x85, 0x12, 0x34, 0x56, 0x78, 0x9A));
  // 16254 is 16383 - 129, the difference between the two biases. The last byte 0x9A splits into
  // the sign and 0x1A, and the fraction read from the top is 1A 78 56 34 12. Its 39 bits move up
  // by 24 to lie directly below the integer bit.
  EXPECT_EQ(loaded, Extended::FromParts(true, 0x85 + 16254,
                                        0x8000000000000000ull | (0x1A78563412ull << 24)));
}

TEST(Float48RoundTrip, IntegersSurviveAndWiderOnesRound) {
  std::vector<std::int64_t> values = {0, 1, -1, 2147483647, -2147483648LL, 2147483646};
  // Stopping at bit 30 keeps each neighbour within the 32-bit range that RoundToInteger requires;
  // the ends of that range are listed above. Values next to a power of two are where the exponent
  // changes and the significand is longest.
  for (int bit = 1; bit < 31; ++bit) {
    for (std::int64_t delta = -2; delta <= 2; ++delta) {
      values.push_back((std::int64_t{1} << bit) + delta);
      values.push_back(-(std::int64_t{1} << bit) + delta);
    }
  }
  // A prime stride walks every residue class of the low bits.
  for (std::int64_t v = -2147483648LL; v <= 2147483647; v += 65521)
    values.push_back(v);
  // A 32-bit integer needs at most 32 of the 40 significand bits, so nothing is rounded and
  // equality must be exact.
  for (std::int64_t v : values) {
    const Extended exact = ExtendedFromInt(v);
    const Extended back = LoadFloat48(Stored(exact));
    ASSERT_EQ(back, exact) << v;
    ASSERT_EQ(RoundToInteger(back), v);
  }
  // 2^40 + 1 needs 41 bits. Its last bit is the first one dropped, so the store rounds up to 2^40
  // + 2.
  const std::int64_t wide = (std::int64_t{1} << 40) + 1;
  EXPECT_EQ(LoadFloat48(Stored(ExtendedFromInt(wide))), ExtendedFromInt(wide + 1));
}

// The magnitude of INT64_MIN is 2^63, which has no positive int64 counterpart, so negating it as a
// signed number would overflow. INT64_MAX is 63 ones, and normalising shifts them up by one and
// leaves the lowest bit clear.
TEST(Float48FromInt, IsExactAcrossTheWholeInt64Range) {
  EXPECT_EQ(ExtendedFromInt(0), Extended());
  EXPECT_EQ(ExtendedFromInt(INT64_MIN), Extended::FromParts(true, 16383 + 63, Top));
  EXPECT_EQ(ExtendedFromInt(INT64_MAX),
            Extended::FromParts(false, 16383 + 62, ~std::uint64_t{0} << 1));
  EXPECT_EQ(ExtendedFromInt(-3), Extended::FromParts(true, 16384, Top | (Top >> 1)));
}

struct RoundCase {
  const char* Name;
  Extended Value;
  std::int32_t Expected;
};

void PrintTo(const RoundCase& row, std::ostream* os) {
  *os << row.Name;
}

class RoundTable : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundTable, RoundsHalfwayToEven) {
  EXPECT_EQ(RoundToInteger(GetParam().Value), GetParam().Expected);
}

// The rows around one half differ from it only in the last of 64 bits: 0.5 + 2^-64 gives 1, and
// 0.5 - 2^-65 gives 0. JustBelowMaxPlusHalf is 2147483647.5 - 2^-32 and still fits, while
// -2147483648.5 is a tie that goes to the even -2147483648 and so stays in range.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTable,
    testing::Values(RoundCase{"Half", Pow2(-1), 0}, RoundCase{"OneAndHalf", Scaled(3, -1), 2},
                    RoundCase{"TwoAndHalf", Scaled(5, -1), 2},
                    RoundCase{"ThreeAndHalf", Scaled(7, -1), 4},
                    RoundCase{"MinusTwoAndHalf", Scaled(5, -1, true), -2},
                    RoundCase{"MinusHalf", Scaled(1, -1, true), 0},
                    RoundCase{"JustAboveHalf", Scaled(Top + 1, -64), 1},
                    RoundCase{"JustBelowHalf", Scaled(~std::uint64_t{0}, -65), 0},
                    RoundCase{"Tiny", Pow2(-16000), 0},
                    RoundCase{"Denormal", Extended::FromParts(true, 0, 5), 0},
                    RoundCase{"NegativeZero", Extended::FromParts(true, 0, 0), 0},
                    RoundCase{"JustBelowMaxPlusHalf",
                              Scaled((Top - (std::uint64_t{1} << 31)) - 1, -32), 2147483647},
                    RoundCase{"MinMinusHalf", Scaled((std::uint64_t{1} << 32) + 1, -1, true),
                              -2147483647 - 1},
                    RoundCase{"MinInt32", ExtendedFromInt(-2147483648LL), -2147483647 - 1},
                    RoundCase{"Large", Scaled(123456789, 0), 123456789}),
    [](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.Name); });

TEST(Float48Round, OutsideTheInt32RangeIsInvalid) {
  // The range applies to the rounded integer, which makes the two ends differ: half above the
  // maximum rounds out of range, but half below the minimum rounds back into it. Infinity and even
  // a quiet NaN raise here, unlike in the arithmetic.
  const Extended invalid[] = {
      // 2147483647.5 goes to the even 2147483648.
      Scaled((std::uint64_t{1} << 32) - 1, -1),
      ExtendedFromInt(2147483648LL),
      Scaled((std::uint64_t{1} << 32) + 3, -1, true),  // -2147483649.5
      ExtendedFromInt(-2147483649LL),
      Pow2(63),
      Pow2(200),
      Extended::FromParts(false, 0x7FFF, Top),
      Extended::FromParts(true, 0x7FFF, Top | (Top >> 1)),
  };
  for (const Extended& value : invalid) {
    SCOPED_TRACE(testing::PrintToString(value));
    ExpectRaises<cl::EInvalidOp>([&] { (void)RoundToInteger(value); }, InvalidText);
  }
}

// One re-layout step: a stored coordinate times a stored scale factor, stored
// back, and the integer taken from the stored value.
struct ScaleCase {
  const char* Name;
  Extended Coordinate;
  Extended Factor;
  Float48 Stored;
  // Taken from the stored bytes, so it can differ from rounding the extended product directly.
  std::int32_t Control;
};

void PrintTo(const ScaleCase& row, std::ostream* os) {
  *os << row.Name;
}

class ScaleTable : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTable, RoundsTwiceThroughTheStoredValue) {
  const ScaleCase& row = GetParam();
  Float48 coordinate = Stored(row.Coordinate);
  const Float48 factor = Stored(row.Factor);
  // Copied before the next line overwrites the coordinate, so that both routes start from the same
  // six bytes.
  Float48 fused = coordinate;
  // The product is rounded to 64 bits by the multiplication and to 40 by the store, and the
  // integer is rounded from that. For 10 x 1.25 the stored value is 12.5, and the tie goes to the
  // even 12.
  StoreFloat48(LoadFloat48(coordinate) * LoadFloat48(factor), coordinate);
  EXPECT_EQ(coordinate, row.Stored);
  EXPECT_EQ(RoundToInteger(LoadFloat48(coordinate)), row.Control);
  // The fused step the re-layout takes gives the same.
  EXPECT_EQ(Float48Scale(factor).ScaleAndRound(fused), row.Control);
  // ScaleAndRound returns the integer and also rewrites its argument, so its bytes must match
  // those of the separate steps.
  EXPECT_EQ(fused, row.Stored);
}

// ShrinkToAThird recovers from a rounded factor: the stored third is too large by a third of
// 2^-41, so the product exceeds 100 by 100 x 2^-41. Half a unit in the last place of a stored 100
// is 128 x 2^-41, so the excess is dropped.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScaleTable,
    testing::Values(ScaleCase{"TenTimesOneAndQuarter", ExtendedFromInt(10), Scaled(5, -2),
                              Bytes(0x84, 0, 0, 0, 0, 0x48), 12},
                    ScaleCase{"ThirteenTimesOneAndHalf", ExtendedFromInt(13), Scaled(3, -1),
                              Bytes(0x85, 0, 0, 0, 0, 0x1C), 20},
                    // 25 x 593736278999 x 2^-40 is 13.5 - 2^-40 exactly, which on its own
                    // would give 13; stored, it is 13.5, which gives 14.
                    ScaleCase{"StoredValueDecides", ExtendedFromInt(25), Scaled(593736278999, -40),
                              Bytes(0x84, 0, 0, 0, 0, 0x58), 14},
                    ScaleCase{"ShrinkToAThird", ExtendedFromInt(300), Quotient(1, 3),
                              Bytes(0x87, 0, 0, 0, 0, 0x48), 100}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.Name); });

TEST(Float48Scale, TheExtendedProductAloneWouldRoundTheOtherWay) {
  // The product is 27 x 2^39 - 1 units of 2^-40, 44 bits long, so the multiplication is exact. It
  // lies just below 13.5 and rounds to 13. A stored value near 13.5 has steps of 2^-36, too coarse
  // to keep that difference, which is why StoredValueDecides expects 14.
  const Extended product = ExtendedFromInt(25) * Scaled(593736278999, -40);
  EXPECT_EQ(product, Scaled(27 * (std::uint64_t{1} << 39) - 1, -40));
  EXPECT_EQ(RoundToInteger(product), 13);
}

// Exact results of the extended arithmetic, with the expected bits written
// out; the differential test checks the same against the hardware in bulk.
struct ArithmeticCase {
  const char* Name;
  // '*' multiplies and any other character divides, with A as the dividend.
  char Operation;
  Extended A, B, Expected;
};

void PrintTo(const ArithmeticCase& row, std::ostream* os) {
  *os << row.Name;
}

class ArithmeticTable : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(ArithmeticTable, GivesTheCorrectlyRoundedBits) {
  const ArithmeticCase& row = GetParam();
  const Extended result = row.Operation == '*' ? row.A * row.B : row.A / row.B;
  EXPECT_EQ(result, row.Expected);
}

// 2^-16382, the smallest value with its integer bit set and a nonzero exponent field. Below it the
// field is 0 and one unit of the significand is worth 2^-16445.
const Extended MinNormal = Extended::FromParts(false, 1, Top);

// RoundsUpIntoTheNormalRange comes to 2^63 - 1/2 denormal units; the tie goes to the even 2^63,
// which is the integer bit, so the exponent field must change from 0 to 1.
// ThreeQuartersOfTheSmallestRoundsUp is 3/4 of a unit and gives 1, while exactly half a unit goes
// to the even 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticTable,
    testing::Values(
        ArithmeticCase{"Product", '*', ExtendedFromInt(-12), Scaled(3, -3), Scaled(9, -1, true)},
        // 1.5 x (1 + 2^-63) lies halfway above an odd last bit, and goes up.
        ArithmeticCase{"TieToEvenUp", '*', Scaled(3, -1), Scaled(Top + 1, -63),
                       Extended::FromParts(false, 16383, 0xC000000000000002ull)},
        // 1.5 x (1 + 3 x 2^-63) lies halfway above an even last bit, and stays.
        ArithmeticCase{"TieToEvenDown", '*', Scaled(3, -1), Scaled(Top + 3, -63),
                       Extended::FromParts(false, 16383, 0xC000000000000004ull)},
        // (1 + 2^-63) x (1 - 2^-63) is 1 - 2^-126, 64 ones and then more.
        ArithmeticCase{"CarryIntoTheExponent", '*', Scaled(Top + 1, -63),
                       Scaled(~std::uint64_t{0} - 1, -64), Pow2(0)},
        ArithmeticCase{"ZeroKeepsTheSign", '*', Extended(), ExtendedFromInt(-5),
                       Extended::FromParts(true, 0, 0)},
        ArithmeticCase{"OneThird", '/', ExtendedFromInt(1), ExtendedFromInt(3),
                       Extended::FromParts(false, 16381, 0xAAAAAAAAAAAAAAABull)},
        ArithmeticCase{"TwoThirds", '/', ExtendedFromInt(-2), ExtendedFromInt(3),
                       Extended::FromParts(true, 16382, 0xAAAAAAAAAAAAAAABull)},
        ArithmeticCase{"ExactQuotient", '/', ExtendedFromInt(435), ExtendedFromInt(5),
                       ExtendedFromInt(87)},
        ArithmeticCase{"ZeroOverNonzero", '/', Extended::FromParts(true, 0, 0), ExtendedFromInt(7),
                       Extended::FromParts(true, 0, 0)},
        // Gradual underflow: results below 2^-16382 become denormals, rounded
        // once at the precision that is left, and finally a signed zero.
        ArithmeticCase{"Denormal", '*', MinNormal, Pow2(-1),
                       Extended::FromParts(false, 0, Top >> 1)},
        ArithmeticCase{"SmallestDenormal", '*', MinNormal, Pow2(-63),
                       Extended::FromParts(false, 0, 1)},
        ArithmeticCase{"HalfTheSmallestTiesToZero", '*', MinNormal, Pow2(-64), Extended()},
        ArithmeticCase{"ThreeQuartersOfTheSmallestRoundsUp", '*', MinNormal, Scaled(3, -65),
                       Extended::FromParts(false, 0, 1)},
        ArithmeticCase{"NegativeUnderflowKeepsTheSign", '*', MinNormal, Scaled(1, -100, true),
                       Extended::FromParts(true, 0, 0)},
        ArithmeticCase{"RoundsUpIntoTheNormalRange", '*', MinNormal, Scaled(~std::uint64_t{0}, -64),
                       MinNormal},
        // (1 + 2^-63)^2 x 2^-16384 is 2^61 + 1/2 + 2^-65 units of the last
        // denormal place; only the bit shifted out of the 128-bit product
        // shows that it lies above halfway.
        ArithmeticCase{"DenormalAboveHalfway", '*', Extended::FromParts(false, 1, Top | 1),
                       Extended::FromParts(false, 16381, Top | 1),
                       Extended::FromParts(false, 0, (Top >> 2) + 1)},
        ArithmeticCase{"DenormalOperand", '*', Extended::FromParts(false, 0, 3), Pow2(70),
                       Scaled(3, 70 - 16445)},
        ArithmeticCase{"DenormalQuotient", '/', MinNormal, ExtendedFromInt(4),
                       Extended::FromParts(false, 0, Top >> 2)},
        ArithmeticCase{"LargestFinite", '*', Extended::FromParts(false, 0x7FFE, ~std::uint64_t{0}),
                       Pow2(0), Extended::FromParts(false, 0x7FFE, ~std::uint64_t{0})},
        ArithmeticCase{"InfinityTimesFinite", '*', Extended::FromParts(false, 0x7FFF, Top),
                       ExtendedFromInt(-2), Extended::FromParts(true, 0x7FFF, Top)},
        ArithmeticCase{"FiniteOverInfinity", '/', ExtendedFromInt(3),
                       Extended::FromParts(true, 0x7FFF, Top), Extended::FromParts(true, 0, 0)}),
    [](const testing::TestParamInfo<ArithmeticCase>& info) {
      return std::string(info.param.Name);
    });

TEST(Float48Arithmetic, ErrorsCarryTheirMessages) {
  // 2^16383, the largest power of two that is finite, so doubling it or dividing it by one half
  // overflows.
  const Extended huge = Extended::FromParts(false, 0x7FFE, Top);
  const Extended tiny = Extended::FromParts(false, 1, Top);
  const Extended infinity = Extended::FromParts(false, 0x7FFF, Top);
  const Extended signalling = Extended::FromParts(false, 0x7FFF, Top | 1);
  ExpectRaises<cl::EOverflow>([&] { (void)(huge * ExtendedFromInt(2)); }, OverflowText);
  ExpectRaises<cl::EOverflow>([&] { (void)(huge / Pow2(-1)); }, OverflowText);
  // All ones times 1 + 2^-63 rounds up past the largest finite value.
  ExpectRaises<cl::EOverflow>(
      [&] { (void)(Extended::FromParts(false, 0x7FFE, ~std::uint64_t{0}) * Scaled(Top + 1, -63)); },
      OverflowText);
  ExpectRaises<cl::EZeroDivide>([&] { (void)(ExtendedFromInt(1) / Extended()); }, ZeroDivideText);
  // Even the smallest denormal is a nonzero dividend, so this is a division by zero; zero over
  // zero, in the next check, is an invalid operation instead.
  ExpectRaises<cl::EZeroDivide>([&] { (void)(Extended::FromParts(true, 0, 1) / Extended()); },
                                ZeroDivideText);
  ExpectRaises<cl::EInvalidOp>([&] { (void)(Extended() / Extended::FromParts(true, 0, 0)); },
                               InvalidText);
  ExpectRaises<cl::EInvalidOp>([&] { (void)(infinity * Extended()); }, InvalidText);
  ExpectRaises<cl::EInvalidOp>([&] { (void)(infinity / infinity); }, InvalidText);
  ExpectRaises<cl::EInvalidOp>([&] { (void)(signalling * ExtendedFromInt(1)); }, InvalidText);
  // Underflow is silent, however far below the range.
  EXPECT_TRUE(IsZero(tiny * tiny));
  // The true results are near 2^-32764, far beyond what a 16-bit exponent can hold with its bias,
  // so the exponent must not wrap round to a large one.
  EXPECT_TRUE(IsZero(tiny / huge));
}

TEST(Float48Arithmetic, QuietNaNsPassThrough) {
  // Top >> 1 is the quiet bit, and the low bits 1 and 2 give the two NaNs different significands
  // to compare.
  const Extended small = Extended::FromParts(false, 0x7FFF, Top | (Top >> 1) | 1);
  const Extended large = Extended::FromParts(true, 0x7FFF, Top | (Top >> 1) | 2);
  const Extended negative = Extended::FromParts(true, 0x7FFF, small.Significand());
  EXPECT_EQ(small * ExtendedFromInt(3), small);
  EXPECT_EQ(Extended() / large, large);
  // The larger significand wins, then the positive sign.
  EXPECT_EQ(small * large, large);
  // These two have equal significands, so only the sign decides. Trying both orders shows that the
  // operands' positions don't matter.
  EXPECT_EQ(negative / small, small);
  EXPECT_EQ(small / negative, small);
}

}  // namespace
