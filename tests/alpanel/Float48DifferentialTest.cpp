// Compares the software arithmetic with the processor's own 80-bit unit, bit
// for bit and error for error, on random and constructed operands. On x86-64
// `long double` is that unit's format and every operation on it is an x87
// instruction, so the hardware side needs no emulation of its own.
//
// The hardware runs with all exceptions masked and its flags read after each
// operation, rather than trapping: a masked unit computes the same rounded
// results and raises the same flags that a trapping one would turn into
// exceptions, and the test stays free of signal handling.
//
// The Float48 side of the comparison is an independent formulation of the
// format by value (ldexp, frexp and rounding of the magnitude), so that a
// mistake in the library's bit handling cannot hide behind the same mistake in
// the test.

#include "alpanel/Float48.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "base/SysUtils.h"

#if defined(__x86_64__)
#include <cfenv>
#include <cmath>
#endif

using namespace alpanel;

namespace {

#if defined(__x86_64__)

constexpr std::uint64_t Top = std::uint64_t{1} << 63;
using U128 = unsigned __int128;

enum class Fault { None, Overflow, ZeroDivide, Invalid };

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "no error";
    case Fault::Overflow:
      return "overflow";
    case Fault::ZeroDivide:
      return "division by zero";
    case Fault::Invalid:
      return "invalid operation";
  }
  return "?";
}

std::string Hex(const Extended& value) {
  char text[48];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", value.Sign() ? '-' : '+', value.Exponent(),
                static_cast<unsigned long long>(value.Significand()));
  return text;
}

std::string Hex(const Float48& value) {
  char text[24];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", value.Bytes[0], value.Bytes[1],
                value.Bytes[2], value.Bytes[3], value.Bytes[4], value.Bytes[5]);
  return text;
}

template <typename T>
struct Outcome {
  Fault Error = Fault::None;
  T Value{};
};

template <typename T, typename F>
Outcome<T> Software(F action) {
  try {
    return {Fault::None, action()};
  } catch (const cl::EOverflow&) {
    return {Fault::Overflow, T{}};
  } catch (const cl::EZeroDivide&) {
    return {Fault::ZeroDivide, T{}};
  } catch (const cl::EInvalidOp&) {
    return {Fault::Invalid, T{}};
  }
}

// Reads the flags of the operation since the last clear. Invalid wins over
// the others, as a trapping unit reports it first.
Fault RaisedFault() {
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if ((flags & FE_INVALID) != 0)
    return Fault::Invalid;
  if ((flags & FE_DIVBYZERO) != 0)
    return Fault::ZeroDivide;
  if ((flags & FE_OVERFLOW) != 0)
    return Fault::Overflow;
  return Fault::None;
}

// The volatile operands and result keep the compiler from folding or moving
// the x87 instruction across the flag calls.
Outcome<Extended> HardwareProduct(const Extended& a, const Extended& b) {
  volatile long double x = a.ToLongDouble();
  volatile long double y = b.ToLongDouble();
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile long double result = x * y;
  const Fault fault = RaisedFault();
  return {fault, Extended::FromLongDouble(result)};
}

Outcome<Extended> HardwareQuotient(const Extended& a, const Extended& b) {
  volatile long double x = a.ToLongDouble();
  volatile long double y = b.ToLongDouble();
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile long double result = x / y;
  const Fault fault = RaisedFault();
  return {fault, Extended::FromLongDouble(result)};
}

Outcome<std::int32_t> HardwareRound(const Extended& value) {
  const long double x = value.ToLongDouble();
  std::int32_t result = 0;
  std::feclearexcept(FE_ALL_EXCEPT);
  // FIST with a 32-bit destination: the unit's own conversion in its current
  // rounding mode, invalid outside the 32-bit range.
  __asm__ volatile("fistl %0" : "=m"(result) : "t"(x) : "memory");
  const Fault fault = RaisedFault();
  return {fault, result};
}

Extended HardwareFromInt(std::int64_t value) {
  volatile std::int64_t source = value;
  volatile long double result = static_cast<long double>(source);
  return Extended::FromLongDouble(result);
}

long double ReferenceLoad(const Float48& value) {
  if (value.Bytes[0] == 0)
    return 0.0L;
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i)
    fraction = (fraction << 8) | value.Bytes[i];
  fraction &= (std::uint64_t{1} << 39) - 1;
  const long double magnitude = std::ldexp(
      static_cast<long double>((std::uint64_t{1} << 39) | fraction), value.Bytes[0] - 129 - 39);
  return (value.Bytes[5] & 0x80) != 0 ? -magnitude : magnitude;
}

// The store rule by value: the magnitude, scaled to 40 integer bits, rounded
// half up, so that halfway goes away from zero.
Outcome<Float48> ReferenceStore(long double value) {
  if (!std::isfinite(value))
    return {Fault::Overflow, {}};
  if (value == 0)
    return {Fault::None, Float48::Zero()};
  int power;
  const long double mantissa = std::frexp(std::fabs(value), &power);
  // Below 2^40 the scaled value keeps at least 24 bits of fraction, so
  // adding one half is exact.
  long double kept = std::floor(std::ldexp(mantissa, 40) + 0.5L);
  if (kept == 0x1p40L) {
    kept = 0x1p39L;
    ++power;
  }
  const int biased = power + 128;
  if (biased <= 0)
    return {Fault::None, Float48::Zero()};
  if (biased > 255)
    return {Fault::Overflow, {}};
  std::uint64_t fraction = static_cast<std::uint64_t>(kept) - (std::uint64_t{1} << 39);
  Float48 bytes{};
  bytes.Bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 1; i <= 5; ++i, fraction >>= 8)
    bytes.Bytes[i] = static_cast<std::uint8_t>(fraction);
  if (std::signbit(value))
    bytes.Bytes[5] |= 0x80;
  return {Fault::None, bytes};
}

std::uint16_t ControlWord() {
  std::uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetControlWord(std::uint16_t word) {
  __asm__ volatile("fldcw %0" : : "m"(word));
}

// Checks a chain of operations against the hardware. Each check returns the
// hardware's outcome, so that a chain goes on from the true value even after
// a mismatch. Mismatches are counted; the first few are reported in full.
class Differential : public testing::Test {
 protected:
  void SetUp() override {
    FSavedControl = ControlWord();
    // All exceptions masked, 64-bit precision, round to nearest.
    SetControlWord(0x037F);
  }

  void TearDown() override {
    SetControlWord(FSavedControl);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(FMismatches, 0u) << "of " << FCases << " comparisons";
    RecordProperty("comparisons", std::to_string(FCases));
  }

  void Mismatch(const std::string& what) {
    if (++FMismatches <= 12)
      ADD_FAILURE() << what;
  }

  Outcome<Extended> CheckResult(const char* operation, const Extended& a, const Extended& b,
                                const Outcome<Extended>& hardware,
                                const Outcome<Extended>& software) {
    ++FCases;
    if (hardware.Error != software.Error ||
        (hardware.Error == Fault::None && !(hardware.Value == software.Value))) {
      Mismatch(Hex(a) + " " + operation + " " + Hex(b) + ": hardware " + FaultName(hardware.Error) +
               " " + Hex(hardware.Value) + ", software " + FaultName(software.Error) + " " +
               Hex(software.Value));
    }
    return hardware;
  }

  Outcome<Extended> CheckProduct(const Extended& a, const Extended& b) {
    return CheckResult("*", a, b, HardwareProduct(a, b), Software<Extended>([&] { return a * b; }));
  }

  Outcome<Extended> CheckQuotient(const Extended& a, const Extended& b) {
    return CheckResult("/", a, b, HardwareQuotient(a, b),
                       Software<Extended>([&] { return a / b; }));
  }

  Outcome<Float48> CheckStore(const Extended& value) {
    ++FCases;
    const Outcome<Float48> reference = ReferenceStore(value.ToLongDouble());
    // A failing store must leave the destination alone, so start from a
    // pattern that no store writes.
    Float48 dest{{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
    const Outcome<Float48> software = Software<Float48>([&] {
      StoreFloat48(value, dest);
      return dest;
    });
    const bool untouched = dest == Float48{{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
    if (reference.Error != software.Error ||
        (reference.Error == Fault::None && !(reference.Value == software.Value)) ||
        (software.Error != Fault::None && !untouched)) {
      Mismatch("store " + Hex(value) + ": reference " + FaultName(reference.Error) + " " +
               Hex(reference.Value) + ", software " + FaultName(software.Error) + " " + Hex(dest));
    }
    return reference;
  }

  Extended CheckLoad(const Float48& value) {
    ++FCases;
    const Extended reference = Extended::FromLongDouble(ReferenceLoad(value));
    const Extended software = LoadFloat48(value);
    if (!(reference == software)) {
      Mismatch("load " + Hex(value) + ": reference " + Hex(reference) + ", software " +
               Hex(software));
    }
    if (IsZero(software) != (value.Bytes[0] == 0))
      Mismatch("zero test of " + Hex(value));
    return reference;
  }

  void CheckRound(const Extended& value) {
    ++FCases;
    const Outcome<std::int32_t> hardware = HardwareRound(value);
    const Outcome<std::int32_t> software =
        Software<std::int32_t>([&] { return RoundToInteger(value); });
    if (hardware.Error != software.Error ||
        (hardware.Error == Fault::None && hardware.Value != software.Value)) {
      Mismatch("round " + Hex(value) + ": hardware " + FaultName(hardware.Error) + " " +
               std::to_string(hardware.Value) + ", software " + FaultName(software.Error) + " " +
               std::to_string(software.Value));
    }
  }

  Extended CheckFromInt(std::int64_t value) {
    ++FCases;
    const Extended hardware = HardwareFromInt(value);
    if (!(hardware == ExtendedFromInt(value))) {
      Mismatch("from int " + std::to_string(value) + ": hardware " + Hex(hardware) + ", software " +
               Hex(ExtendedFromInt(value)));
    }
    return hardware;
  }

  // The re-layout's scaling step: load, load, multiply, store, load, round.
  void CheckScalingStep(const Float48& coordinate, const Float48& factor) {
    const Outcome<Extended> product = CheckProduct(CheckLoad(coordinate), CheckLoad(factor));
    if (product.Error != Fault::None)
      return;
    const Outcome<Float48> stored = CheckStore(product.Value);
    if (stored.Error != Fault::None)
      return;
    CheckRound(CheckLoad(stored.Value));
  }

  // The re-layout's ratio: two integers loaded, divided, and stored.
  void CheckIntegerRatio(std::int64_t numerator, std::int64_t denominator) {
    const Outcome<Extended> quotient =
        CheckQuotient(CheckFromInt(numerator), CheckFromInt(denominator));
    if (quotient.Error == Fault::None)
      CheckStore(quotient.Value);
  }

  // Both operations, and the store of each result.
  void CheckBoth(const Extended& a, const Extended& b) {
    const Outcome<Extended> product = CheckProduct(a, b);
    if (product.Error == Fault::None)
      CheckStore(product.Value);
    const Outcome<Extended> quotient = CheckQuotient(a, b);
    if (quotient.Error == Fault::None)
      CheckStore(quotient.Value);
  }

  std::uint64_t Bits() { return FRandom(); }
  std::uint64_t Below(std::uint64_t bound) { return FRandom() % bound; }
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low) + 1));
  }
  bool Coin() { return (FRandom() & 1) != 0; }

  // A normalized significand; often a short one, as integers and stored
  // values have, or one of the patterns next to a carry.
  std::uint64_t Significand() {
    switch (Below(8)) {
      case 0:
        return Top | (Bits() << Below(64));
      case 1:
        return ~std::uint64_t{0} << Below(4);
      case 2:
        return Top | Below(4);
      default:
        return Top | Bits();
    }
  }

  Extended Normal(std::int64_t lowExponent, std::int64_t highExponent) {
    return Extended::FromParts(
        Coin(), static_cast<std::uint16_t>(Between(lowExponent, highExponent)), Significand());
  }

  Float48 RandomFloat48() {
    Float48 value;
    for (std::uint8_t& byte : value.Bytes)
      byte = static_cast<std::uint8_t>(Bits());
    return value;
  }

  // A value as the panel keeps it: a stored integer or ratio, or any bytes.
  Float48 StoredGeometry() {
    Float48 value{};
    switch (Below(3)) {
      case 0:
        StoreFloat48(ExtendedFromInt(Between(-5000, 5000)), value);
        return value;
      case 1: {
        const std::int64_t denominator = Between(1, 4000);
        StoreFloat48(ExtendedFromInt(Between(0, 4000)) / ExtendedFromInt(denominator), value);
        return value;
      }
      default:
        return RandomFloat48();
    }
  }

  std::mt19937_64 FRandom{0x5EED0F10A748ull};
  std::uint64_t FCases = 0;
  std::uint64_t FMismatches = 0;
  std::uint16_t FSavedControl = 0;
};

TEST_F(Differential, ScalingSteps) {
  for (int i = 0; i < 250000; ++i)
    CheckScalingStep(StoredGeometry(), StoredGeometry());
  // Factors next to one, as a small resize gives.
  for (int i = 0; i < 50000; ++i) {
    Float48 factor{};
    StoreFloat48(Extended::FromParts(false, static_cast<std::uint16_t>(16382 + Below(2)),
                                     Top | (Bits() >> Below(64))),
                 factor);
    CheckScalingStep(StoredGeometry(), factor);
  }
}

TEST_F(Differential, IntegerRatios) {
  const std::int64_t limits[] = {0, 1, -1, 2147483647, -2147483648LL, 2147483646, -2147483647};
  for (std::int64_t a : limits) {
    for (std::int64_t b : limits)
      CheckIntegerRatio(a, b);
  }
  for (int i = 0; i < 200000; ++i) {
    const auto pick = [&]() -> std::int64_t {
      switch (Below(4)) {
        case 0:
          return Between(-5000, 5000);
        case 1:
          return static_cast<std::int32_t>(Bits());
        case 2:
          return Between(-2147483648LL, 2147483647) >> Below(32);
        default:
          // Differences of two 32-bit values reach 33 bits.
          return Between(-4294967295LL, 4294967295LL);
      }
    };
    CheckIntegerRatio(pick(), pick());
  }
}

TEST_F(Differential, RandomOperandsOverTheWholeRange) {
  for (int i = 0; i < 150000; ++i)
    CheckBoth(Normal(1, 0x7FFE), Normal(1, 0x7FFE));
  // Around the overflow edge and the underflow edge of the extended format,
  // where results round into, out of and through the denormal range.
  for (int i = 0; i < 75000; ++i) {
    const Extended a = Normal(1, 0x7FFE);
    const std::int64_t target = Coin() ? Between(0x7FFC, 0x8001) : Between(-70, 3);
    const std::int64_t forProduct = target - a.Exponent() + 16383;
    const std::int64_t forQuotient = a.Exponent() - target + 16383;
    if (forProduct >= 1 && forProduct <= 0x7FFE)
      CheckProduct(a, Normal(forProduct, forProduct));
    if (forQuotient >= 1 && forQuotient <= 0x7FFE) {
      CheckQuotient(a, Normal(forQuotient, forQuotient));
    }
  }
  // Significands of two or three set bits, one of them often the lowest,
  // landing at every precision of the denormal range: their products lie
  // exactly halfway, or halfway with a bit at the very bottom of the 128-bit
  // product, far more often than random ones.
  for (int i = 0; i < 60000; ++i) {
    const auto sparse = [&] { return Top | (std::uint64_t{1} << Below(63)) | (Coin() ? 1 : 0); };
    const std::int64_t aExponent = Between(1, 16383);
    const std::int64_t bExponent = 16383 - aExponent + Between(-68, 1);
    if (bExponent < 1)
      continue;
    CheckProduct(Extended::FromParts(Coin(), static_cast<std::uint16_t>(aExponent), sparse()),
                 Extended::FromParts(Coin(), static_cast<std::uint16_t>(bExponent), sparse()));
  }
  // Denormal and pseudo-denormal operands.
  for (int i = 0; i < 50000; ++i) {
    const Extended tiny =
        Extended::FromParts(Coin(), 0, Coin() ? Bits() >> Below(64) : Top | Bits());
    const Extended other = Normal(1, 0x7FFE);
    CheckBoth(tiny, other);
    CheckBoth(other, tiny);
    CheckBoth(tiny, tiny);
  }
}

TEST_F(Differential, ProductsHalfwayAtFortyBits) {
  // A product of exactly 64 bits whose low 24 bits are 0x800000 + offset lies
  // exactly halfway between two 40-bit values (offset 0) or one 64-bit unit to
  // either side. With an odd factor a, the other factor's low 24 bits follow
  // from a's inverse modulo 2^24; its high bits are free within the range
  // that keeps the product at 64 bits.
  for (int i = 0; i < 120000; ++i) {
    const std::int64_t offset = Between(-1, 1);
    const int aBits = static_cast<int>(Between(2, 36));
    const std::uint64_t a =
        (std::uint64_t{1} << (aBits - 1)) | Bits() % (std::uint64_t{1} << (aBits - 1)) | 1;
    std::uint64_t inverse = a;  // Newton's iteration; correct to 3 bits at the start
    for (int step = 0; step < 5; ++step)
      inverse *= 2 - a * inverse;
    const std::uint64_t mask = (std::uint64_t{1} << 24) - 1;
    const std::uint64_t low = ((std::uint64_t{1} << 23) + offset) * inverse & mask;
    const std::uint64_t lowest = ((U128{1} << 63) + a - 1) / a;
    const std::uint64_t highest = static_cast<std::uint64_t>(((U128{1} << 64) - 1) / a);
    if (lowest > highest || highest - lowest < (std::uint64_t{1} << 26))
      continue;
    const std::uint64_t b =
        ((lowest + Below(highest - lowest - (std::uint64_t{1} << 25))) & ~mask) +
        (std::uint64_t{1} << 24) + low;
    const std::uint64_t product = a * b;
    if ((product & mask) != (((std::uint64_t{1} << 23) + offset) & mask) || (product >> 63) == 0) {
      ADD_FAILURE() << "construction went wrong for " << a;
      return;
    }
    const int aShift = std::countl_zero(a);
    const int bShift = std::countl_zero(b);
    // Put the product anywhere from below 2^-128 to above 2^127.
    const std::int64_t target = 16254 + Between(-3, 258);
    const std::int64_t aExponent = Between(16383 - 100, 16383 + 100);
    const std::int64_t bExponent = target - aExponent + 16383 - 1;
    const bool negative = Coin();
    const Extended x =
        Extended::FromParts(negative, static_cast<std::uint16_t>(aExponent), a << aShift);
    const Extended y =
        Extended::FromParts(Coin() != negative, static_cast<std::uint16_t>(bExponent), b << bShift);
    const Outcome<Extended> result = CheckProduct(x, y);
    if (result.Error == Fault::None)
      CheckStore(result.Value);
  }
}

TEST_F(Differential, QuotientsHalfwayAtFortyBits) {
  // N x b / b is exactly N, an odd 41-bit number, so halfway at 40 bits; one
  // more or less in the dividend moves it a unit or two to either side.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t n = (std::uint64_t{1} << 40) | Bits() % (std::uint64_t{1} << 40) | 1;
    const std::uint64_t b = (std::uint64_t{1} << 22) | (Bits() % (std::uint64_t{1} << 22)) | 1;
    const std::uint64_t a = n * b + static_cast<std::uint64_t>(Between(-1, 1));
    const std::int64_t target = 16254 + Between(-2, 257);
    const std::int64_t aExponent = Between(16383, 16383 + 200);
    const int aShift = std::countl_zero(a);
    const int bShift = std::countl_zero(b);
    const Extended x =
        Extended::FromParts(Coin(), static_cast<std::uint16_t>(aExponent), a << aShift);
    const std::int64_t bExponent = aExponent - target + 16383;
    const Extended y =
        Extended::FromParts(Coin(), static_cast<std::uint16_t>(bExponent), b << bShift);
    const Outcome<Extended> result = CheckQuotient(x, y);
    if (result.Error == Fault::None)
      CheckStore(result.Value);
  }
}

TEST_F(Differential, ProductTiesAtSixtyFourBits) {
  // Odd factors whose product has exactly 65 bits lie halfway between two
  // 64-bit values; bit 1 of the product is the parity of the lower one.
  std::uint64_t parities[2] = {0, 0};
  for (int i = 0; i < 100000; ++i) {
    const int aBits = static_cast<int>(Between(2, 63));
    const int bBits = 65 - aBits + static_cast<int>(Below(2));
    if (bBits > 64)
      continue;
    const auto odd = [&](int bits) {
      return (std::uint64_t{1} << (bits - 1)) | (Bits() & ((std::uint64_t{1} << (bits - 1)) - 1)) |
             1;
    };
    const std::uint64_t a = odd(aBits);
    const std::uint64_t b = odd(bBits);
    const U128 product = static_cast<U128>(a) * b;
    if ((product >> 64) != 1)
      continue;
    ++parities[static_cast<std::uint64_t>(product >> 1) & 1];
    const Extended x = Extended::FromParts(Coin(), static_cast<std::uint16_t>(Between(8000, 24000)),
                                           a << (64 - aBits));
    const Extended y = Extended::FromParts(Coin(), static_cast<std::uint16_t>(Between(8000, 24000)),
                                           b << (64 - bBits));
    CheckBoth(x, y);
  }
  EXPECT_GT(parities[0], 1000u);
  EXPECT_GT(parities[1], 1000u);
}

TEST_F(Differential, CarriesIntoTheExponent) {
  // b next to 2^127 / a puts the product next to a power of two, where the
  // 64-bit rounding carries out of the significand.
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t a = Significand();
    const U128 quotient = (U128{1} << 127) / a;
    const std::int64_t nudge = Between(-3, 3);
    const U128 b128 = quotient + static_cast<U128>(static_cast<__int128>(nudge));
    if ((b128 >> 64) != 0 || (b128 >> 63) == 0)
      continue;
    const std::int64_t aExponent = Between(1, 0x7FFE);
    const Extended x = Extended::FromParts(Coin(), static_cast<std::uint16_t>(aExponent), a);
    const std::int64_t low = std::max<std::int64_t>(1, 16383 - aExponent - 70);
    const std::int64_t high = std::min<std::int64_t>(0x7FFE, 16383 - aExponent + 0x7FFE + 2);
    if (low > high)
      continue;
    const Extended y = Extended::FromParts(Coin(), static_cast<std::uint16_t>(Between(low, high)),
                                           static_cast<std::uint64_t>(b128));
    CheckBoth(x, y);
  }
}

TEST_F(Differential, StoresAtTheEdgesOfTheFloat48Range) {
  for (int i = 0; i < 100000; ++i) {
    // Exponents around 2^-128 and 2^127, significands at and around the
    // 40-bit halfway point and the all-ones carry.
    const std::int64_t exponent = 16254 + (Coin() ? Between(-2, 2) : Between(253, 257));
    std::uint64_t significand = Significand();
    switch (Below(3)) {
      case 0:
        significand = (significand & ~((std::uint64_t{1} << 24) - 1)) | (std::uint64_t{1} << 23);
        significand += static_cast<std::uint64_t>(Between(-1, 1));
        break;
      case 1:
        significand |= ~std::uint64_t{0} << 23;
        break;
      default:
        break;
    }
    CheckStore(
        Extended::FromParts(Coin(), static_cast<std::uint16_t>(exponent), significand | Top));
    // The same edges reached by a product, as the scaling step does.
    const Extended a = Normal(16383 - 60, 16383 + 60);
    const std::int64_t bExponent = exponent - a.Exponent() + 16383;
    const Outcome<Extended> product = CheckProduct(a, Normal(bExponent, bExponent));
    if (product.Error == Fault::None)
      CheckStore(product.Value);
  }
  const Extended edgeValues[] = {
      Extended(),
      Extended::FromParts(true, 0, 0),
      Extended::FromParts(false, 0, 1),
      Extended::FromParts(true, 0, Top),
      Extended::FromParts(false, 0x7FFF, Top),
      Extended::FromParts(true, 0x7FFF, Top),
      Extended::FromParts(false, 0x7FFF, Top | (Top >> 1)),
      Extended::FromParts(true, 0x7FFF, Top | 5),
      Extended::FromParts(false, 0x7FFE, ~std::uint64_t{0}),
  };
  for (const Extended& value : edgeValues)
    CheckStore(value);
}

TEST_F(Differential, RoundingNearTheInt32Limits) {
  for (int i = 0; i < 100000; ++i) {
    // An integer near a limit (or anywhere), plus a multiple of an eighth,
    // plus a few units of the last place.
    std::int64_t base;
    switch (Below(3)) {
      case 0:
        base = 2147483647 + Between(-4, 4);
        break;
      case 1:
        base = -2147483648LL + Between(-4, 4);
        break;
      default:
        base = Between(-4000, 4000);
        break;
    }
    const Extended whole = ExtendedFromInt(base * 8 + Between(-8, 8));
    const Extended value = whole * Extended::FromParts(false, 16383 - 3, Top);
    const int exponent = value.Exponent();
    const std::uint64_t nudged = value.Significand() + static_cast<std::uint64_t>(Between(-2, 2));
    if (IsZero(value) || (nudged >> 63) == 0)
      continue;
    CheckRound(value);
    CheckRound(Extended::FromParts(value.Sign(), static_cast<std::uint16_t>(exponent), nudged));
    // And through a stored value, as the control's integer is taken.
    const Outcome<Float48> stored = CheckStore(value);
    if (stored.Error == Fault::None)
      CheckRound(CheckLoad(stored.Value));
  }
  for (int i = 0; i < 50000; ++i)
    CheckRound(Normal(16383 - 70, 16383 + 70));
  for (int i = 0; i < 50000; ++i)
    CheckFromInt(static_cast<std::int64_t>(Bits()) >> Below(64));
}

TEST_F(Differential, UnusualOperands) {
  const Extended values[] = {
      Extended(),
      Extended::FromParts(true, 0, 0),
      Extended::FromParts(false, 0, 1),
      Extended::FromParts(true, 0, ~std::uint64_t{0} >> 1),
      Extended::FromParts(false, 0, Top),  // pseudo-denormal
      Extended::FromParts(false, 1, Top),
      Extended::FromParts(true, 16383, Top),
      Extended::FromParts(false, 16383, ~std::uint64_t{0}),
      Extended::FromParts(false, 0x7FFE, ~std::uint64_t{0}),
      Extended::FromParts(true, 0x7FFE, Top),
      Extended::FromParts(false, 0x7FFF, Top),
      Extended::FromParts(true, 0x7FFF, Top),
      Extended::FromParts(false, 0x7FFF, Top | (Top >> 1)),
      Extended::FromParts(true, 0x7FFF, Top | (Top >> 1)),
      Extended::FromParts(false, 0x7FFF, Top | (Top >> 1) | 7),
      Extended::FromParts(true, 0x7FFF, Top | (Top >> 1) | 7),
      Extended::FromParts(true, 0x7FFF, Top | (Top >> 1) | 9),
      Extended::FromParts(false, 0x7FFF, Top | 1),   // signalling NaN
      Extended::FromParts(false, 0x7FFF, Top >> 1),  // pseudo-NaN
      Extended::FromParts(true, 0x7FFF, 0),          // pseudo-infinity
  };
  for (const Extended& a : values) {
    for (const Extended& b : values)
      CheckBoth(a, b);
    CheckRound(a);
  }
}

#else

TEST(Differential, NeedsAnX86Unit) {
  GTEST_SKIP() << "the hardware comparison needs the x87 unit of an x86-64 processor";
}

#endif

}  // namespace
