// The re-layout's fused scaling step against the general functions it
// stands for: for every operand the two must store the same six bytes, give
// the same integer and raise the same error, leaving the same bytes behind.
// Random operands alone would almost never meet the rounding cases where the
// fused step's single addition could part from the two roundings in turn,
// so products are also built to land on them.

#include "alpanel/Float48Scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/SysUtils.h"

using namespace alpanel;

namespace {

enum class Fault { None, Overflow, Invalid, Other };

struct Outcome {
  Fault Error = Fault::None;
  std::int32_t Result = 0;
  Float48 After{};

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <typename F>
Outcome RunStep(Float48 x, F step) {
  Outcome outcome;
  try {
    outcome.Result = step(x);
  } catch (const cl::EOverflow&) {
    outcome.Error = Fault::Overflow;
  } catch (const cl::EInvalidOp&) {
    outcome.Error = Fault::Invalid;
  } catch (...) {
    outcome.Error = Fault::Other;
  }
  outcome.After = x;
  return outcome;
}

std::string Describe(const Float48& value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", value.Bytes[0], value.Bytes[1],
                value.Bytes[2], value.Bytes[3], value.Bytes[4], value.Bytes[5]);
  return text;
}

std::string Describe(const Outcome& outcome) {
  static const char* const names[] = {"no error", "EOverflow", "EInvalidOp", "another error"};
  return std::string(names[static_cast<int>(outcome.Error)]) + ", " +
         std::to_string(outcome.Result) + ", left " + Describe(outcome.After);
}

Float48 FromParts(std::uint8_t exponent, std::uint64_t fraction, bool negative) {
  Float48 value{};
  value.Bytes[0] = exponent;
  for (int i = 1; i <= 5; ++i, fraction >>= 8)
    value.Bytes[i] = static_cast<std::uint8_t>(fraction);
  value.Bytes[5] = static_cast<std::uint8_t>((value.Bytes[5] & 0x7Fu) | (negative ? 0x80u : 0u));
  return value;
}

Float48 Stored(const Extended& value) {
  Float48 stored{};
  StoreFloat48(value, stored);
  return stored;
}

constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 39) - 1;

// Compares the two paths and counts the comparisons and the mismatches; the
// first few mismatches are reported in full.
class ScaleDifferential : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(FMismatches, 0u) << "of " << FCases << " comparisons"; }

  void Check(const Float48& x, const Float48& factor) {
    ++FCases;
    const Float48Scale scale(factor);
    const Outcome fast = RunStep(x, [&](Float48& v) { return scale.ScaleAndRound(v); });
    const Outcome general = RunStep(x, [&](Float48& v) { return scale.ScaleAndRoundGeneral(v); });
    if (!(fast == general) && ++FMismatches <= 12) {
      ADD_FAILURE() << Describe(x) << " times " << Describe(factor) << ": fused " << Describe(fast)
                    << ", general " << Describe(general);
    }
  }

  std::mt19937_64 FRandom{20261218};
  std::uint64_t FCases = 0;
  std::uint64_t FMismatches = 0;
};

// Every pair of exponent bytes, zero included, with random fractions and
// signs and the fractions at both ends: this covers products that store as
// zero, overflow, round to 0, land beyond 32 bits, and everything between.
TEST_F(ScaleDifferential, AgreesForEveryPairOfExponents) {
  for (int ex = 0; ex < 256; ++ex) {
    for (int ef = 0; ef < 256; ++ef) {
      const std::uint64_t ends[2] = {0, FractionMask};
      for (int k = 0; k < 3; ++k) {
        const std::uint64_t r = FRandom();
        const std::uint64_t fx = k < 2 ? ends[k] : r & FractionMask;
        const std::uint64_t ff = k < 2 ? ends[1 - k] : (r >> 20) & FractionMask;
        Check(FromParts(static_cast<std::uint8_t>(ex), fx, (r >> 62) & 1),
              FromParts(static_cast<std::uint8_t>(ef), ff, (r >> 63) & 1));
      }
    }
  }
}

// Products whose low bits are set to the patterns where the rounding of the
// extended product, the store's rounding and the carries between them
// decide: halfway and either side of it at the 64-bit cut, with the bits
// above it all ones (so that rounding up reaches the store's halfway point),
// at that point, and exactly halfway there. The coordinate's significand is
// solved from an odd factor significand so that the exact product ends in
// the pattern; whether the product needed the extra shift decides which of
// the pattern's two placings counts, so both are tried.
TEST_F(ScaleDifferential, AgreesWhereTheRoundingsMeet) {
  // Low 40 bits of the product brought to [2^79, 2^80): 24 bits the store
  // drops above the 16 the multiplication drops.
  const std::uint64_t patterns[] = {
      0x0000008000, 0x0000018000, 0x7FFFFF8000, 0x7FFFFF7FFF, 0x7FFFFF8001, 0x7FFFFE8000,
      0xFFFFFF8000, 0xFFFFFFFFFF, 0x8000000000, 0x7FFFFFFFFF, 0x8000008000, 0x0000007FFF,
  };
  for (int trial = 0; trial < 2000; ++trial) {
    const std::uint64_t r = FRandom();
    const std::uint64_t factorSignificand = (std::uint64_t{1} << 39) | (r & FractionMask) | 1;
    // The inverse of the odd significand modulo 2^64, by Newton's method.
    std::uint64_t inverse = factorSignificand;
    for (int i = 0; i < 6; ++i)
      inverse *= 2 - factorSignificand * inverse;
    const auto ex = static_cast<std::uint8_t>(129 + (r >> 40) % 14);
    const auto ef = static_cast<std::uint8_t>(127 + (r >> 44) % 4);
    const bool nx = ((r >> 50) & 1) != 0, nf = ((r >> 51) & 1) != 0;
    const Float48 factor = FromParts(ef, factorSignificand, nf);
    for (const std::uint64_t pattern : patterns) {
      for (const std::uint64_t low : {pattern, pattern >> 1}) {
        const std::uint64_t fraction = (low * inverse) & FractionMask;
        Check(FromParts(ex, fraction, nx), factor);
      }
    }
  }
}

// The integer rounding at its edges: exact halves, which go to the even
// integer, and the ends of the 32-bit range, where only the most negative
// value fits.
TEST_F(ScaleDifferential, AgreesAtHalvesAndAtTheEndsOfTheIntegerRange) {
  const Float48 factors[] = {Stored(ExtendedFromInt(1)), Stored(ExtendedFromInt(-1)),
                             Stored(ExtendedFromInt(2)),
                             Stored(ExtendedFromInt(1) / ExtendedFromInt(2))};
  const std::int64_t halves[] = {1,
                                 3,
                                 5,
                                 -1,
                                 -3,
                                 4294967293LL,
                                 4294967295LL,
                                 4294967297LL,
                                 -4294967295LL,
                                 -4294967297LL,
                                 2147483647LL,
                                 2147483649LL,
                                 -2147483647LL,
                                 -2147483649LL,
                                 8589934591LL};
  for (const Float48& factor : factors) {
    for (const std::int64_t twice : halves) {
      Check(Stored(ExtendedFromInt(twice) / ExtendedFromInt(2)), factor);
      Check(Stored(ExtendedFromInt(twice)), factor);
      Check(Stored(ExtendedFromInt(twice) * ExtendedFromInt(1 << 20)), factor);
    }
  }
  for (int k = 0; k < 20000; ++k) {
    const std::uint64_t r = FRandom();
    // n + 1/2 for random n of up to 33 bits, either sign.
    const auto twice = static_cast<std::int64_t>((r & ((std::uint64_t{1} << 34) - 1)) | 1);
    Check(Stored(ExtendedFromInt((r >> 63) != 0 ? -twice : twice) / ExtendedFromInt(2)),
          factors[(r >> 40) % 4]);
  }
}

// A coordinate or a factor whose exponent byte is 0 is zero whatever its
// other bytes hold, and the store writes six zero bytes for it.
TEST_F(ScaleDifferential, AgreesForZerosWithAnyOtherBytes) {
  for (int k = 0; k < 2000; ++k) {
    const std::uint64_t r = FRandom();
    const Float48 junkZero = FromParts(0, r & FractionMask, (r >> 63) & 1);
    const Float48 other = FromParts(static_cast<std::uint8_t>(r >> 48), r >> 20, (r >> 62) & 1);
    Check(junkZero, other);
    Check(other, junkZero);
  }
}

// Random bytes of every kind, the way a stored form could hold them.
TEST_F(ScaleDifferential, AgreesForRandomBytes) {
  for (int k = 0; k < 50000; ++k) {
    const std::uint64_t a = FRandom(), b = FRandom();
    Float48 x, factor;
    for (int i = 0; i < 6; ++i) {
      x.Bytes[i] = static_cast<std::uint8_t>(a >> (8 * i));
      factor.Bytes[i] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    Check(x, factor);
  }
}

// The rounding of a stored value alone (the glue pass's offsets) against
// the general functions, for every exponent byte with fractions at both
// ends, at halves and at random, and both signs: this covers values that
// round to 0, ties at every place, and values beyond 32 bits that raise.
TEST(Float48Round, AgreesWithTheGeneralFunctionsForEveryExponent) {
  std::mt19937_64 random{20261219};
  const auto general = [](Float48& v) { return RoundToInteger(LoadFloat48(v)); };
  const auto inline_ = [](Float48& v) { return Float48Scale::Round(v); };
  int mismatches = 0;
  for (int e = 0; e < 256; ++e) {
    // A half and the values next to it at the place this exponent rounds
    // at, where that place lies within the fraction.
    std::vector<std::uint64_t> fractions{0, FractionMask, random() & FractionMask};
    const int shift = 168 - e;
    if (shift >= 1 && shift <= 39) {
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      for (std::uint64_t f :
           {half - 1, half, half + 1, 3 * half, (std::uint64_t{1} << shift) | half})
        fractions.push_back(f & FractionMask);
    }
    for (std::uint64_t f : fractions)
      for (bool negative : {false, true}) {
        const Float48 x = FromParts(static_cast<std::uint8_t>(e), f, negative);
        const Outcome a = RunStep(x, inline_), b = RunStep(x, general);
        if (!(a == b) && ++mismatches <= 12)
          ADD_FAILURE() << Describe(x) << ": inline " << Describe(a) << ", general " << Describe(b);
      }
  }
  EXPECT_EQ(mismatches, 0);
  // Known values: offsets as the glue pass captures them.
  for (int v : {0, 1, -1, 7, -7, 1000, -1000, 123456789, -123456789, 2147483647})
    EXPECT_EQ(Float48Scale::Round(Stored(ExtendedFromInt(v))), v) << v;
}

// The step a layout makes most, with its stored result written out, so that
// both paths are also held to known bits and not only to each other.
TEST(Float48ScaleStep, StoresAndRoundsAKnownLayoutStep) {
  Float48 x = Stored(ExtendedFromInt(300));
  const Float48Scale third(Stored(ExtendedFromInt(1) / ExtendedFromInt(3)));
  EXPECT_EQ(third.ScaleAndRound(x), 100);
  EXPECT_EQ(x, (Float48{{0x87, 0, 0, 0, 0, 0x48}}));
  Float48 y = Stored(ExtendedFromInt(-7));
  const Float48Scale half(Stored(ExtendedFromInt(1) / ExtendedFromInt(2)));
  // -3.5 goes to the even -4.
  EXPECT_EQ(half.ScaleAndRound(y), -4);
  EXPECT_EQ(y, (Float48{{0x82, 0, 0, 0, 0, 0xE0}}));
}

}  // namespace
