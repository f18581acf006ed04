#include "alpanel/Float48.h"

#include <bit>

#include "base/SysUtils.h"

namespace alpanel {

namespace {

using U128 = unsigned __int128;

constexpr std::int32_t Bias = Extended::ExponentBias;
constexpr std::int32_t MaxExp = Extended::MaxExponent;
constexpr std::uint64_t IntegerBit = Extended::IntegerBit;
constexpr std::uint64_t HalfBit = IntegerBit;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

// The two formats' biased exponents differ by this constant (16383 - 129).
constexpr std::int32_t Float48ToExtended = 16254;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 39) - 1;

// An operand brought to a set integer bit, with an exponent that may go below
// 1 for denormals. Denormals and pseudo-denormals both use exponent 1 for
// their scale, so the value is Significand x 2^(Exponent - 16446) throughout.
struct Unpacked {
  std::int32_t Exponent;
  std::uint64_t Significand;  // 0 only for a zero
};

inline Unpacked Unpack(const Extended& value) {
  std::int32_t exponent = value.Exponent();
  std::uint64_t significand = value.Significand();
  if (exponent == 0)
    exponent = 1;
  if ((significand & IntegerBit) == 0 && significand != 0) {
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    exponent -= shift;
  }
  return {exponent, significand};
}

// Rounds the 128-bit significand hi:lo (hi has its integer bit set) to 64
// bits, to nearest with ties to even, at exponent `exponent`. Below the normal
// range the value is first shifted to the denormal position, with every bit
// shifted out kept as a sticky bit, so that it is rounded once, at the
// precision it ends up with, as gradual underflow requires. Only the top of
// `lo` and whether the rest of it is nonzero matter.
Extended RoundAndPack(bool negative, std::int32_t exponent, std::uint64_t hi, std::uint64_t lo) {
  if (exponent < 1) {
    const std::int32_t shift = 1 - exponent;
    if (shift >= 128) {
      lo = 1;
      hi = 0;
    } else {
      const U128 whole = (static_cast<U128>(hi) << 64) | lo;
      const U128 kept = whole >> shift;
      const bool lost = (whole << (128 - shift)) != 0;
      hi = static_cast<std::uint64_t>(kept >> 64);
      lo = static_cast<std::uint64_t>(kept) | (lost ? 1 : 0);
    }
    if (lo > HalfBit || (lo == HalfBit && (hi & 1) != 0))
      ++hi;
    // A denormal that rounds up to the integer bit has become the smallest
    // normal number.
    return Extended::FromParts(negative, (hi & IntegerBit) != 0 ? 1 : 0, hi);
  }
  if (lo > HalfBit || (lo == HalfBit && (hi & 1) != 0)) {
    if (++hi == 0) {
      hi = IntegerBit;
      ++exponent;
    }
  }
  if (exponent >= MaxExp)
    throw cl::EOverflow();
  return Extended::FromParts(negative, static_cast<std::uint16_t>(exponent), hi);
}

// Infinities and NaNs are treated as an 80-bit unit treats them; the re-layout
// never meets them, since every overflow raises before an infinity exists.
enum class Kind { Finite, Infinity, QuietNaN, Invalid };

inline Kind Classify(const Extended& value) {
  if (value.Exponent() != MaxExp)
    return Kind::Finite;
  const std::uint64_t significand = value.Significand();
  if ((significand & IntegerBit) == 0)
    return Kind::Invalid;
  if (significand == IntegerBit)
    return Kind::Infinity;
  return (significand & QuietBit) != 0 ? Kind::QuietNaN : Kind::Invalid;
}

// Of two quiet NaNs the one with the larger significand wins, the positive
// one when both are equal.
Extended PickNaN(const Extended& a, const Extended& b) {
  const bool aNaN = Classify(a) == Kind::QuietNaN;
  const bool bNaN = Classify(b) == Kind::QuietNaN;
  if (aNaN && bNaN) {
    if (a.Significand() != b.Significand())
      return a.Significand() > b.Significand() ? a : b;
    return a.Sign() ? b : a;
  }
  return aNaN ? a : b;
}

bool IsValueZero(const Extended& value) {
  return value.Significand() == 0;
}

Extended NonFiniteProduct(const Extended& a, const Extended& b) {
  const Kind ka = Classify(a);
  const Kind kb = Classify(b);
  if (ka == Kind::Invalid || kb == Kind::Invalid)
    throw cl::EInvalidOp();
  if (ka == Kind::QuietNaN || kb == Kind::QuietNaN)
    return PickNaN(a, b);
  // At least one is infinite.
  if ((ka == Kind::Finite && IsValueZero(a)) || (kb == Kind::Finite && IsValueZero(b))) {
    throw cl::EInvalidOp();
  }
  return Extended::FromParts(a.Sign() != b.Sign(), MaxExp, IntegerBit);
}

Extended NonFiniteQuotient(const Extended& a, const Extended& b) {
  const Kind ka = Classify(a);
  const Kind kb = Classify(b);
  if (ka == Kind::Invalid || kb == Kind::Invalid)
    throw cl::EInvalidOp();
  if (ka == Kind::QuietNaN || kb == Kind::QuietNaN)
    return PickNaN(a, b);
  const bool negative = a.Sign() != b.Sign();
  if (ka == Kind::Infinity && kb == Kind::Infinity)
    throw cl::EInvalidOp();
  // Infinity over anything finite, zero included, stays infinite without an
  // error; anything finite over infinity is zero.
  if (ka == Kind::Infinity)
    return Extended::FromParts(negative, MaxExp, IntegerBit);
  return Extended::FromParts(negative, 0, 0);
}

// Divides hi:lo by `divisor`; the caller guarantees hi < divisor, so the
// quotient fits in 64 bits.
inline std::uint64_t Divide128(std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor,
                               std::uint64_t& remainder) {
#if defined(__x86_64__)
  // A single DIV instruction; the generic 128-bit division is a library call
  // that also has to handle quotients wider than 64 bits.
  std::uint64_t quotient;
  __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(lo), "d"(hi));
  return quotient;
#else
  const U128 dividend = (static_cast<U128>(hi) << 64) | lo;
  remainder = static_cast<std::uint64_t>(dividend % divisor);
  return static_cast<std::uint64_t>(dividend / divisor);
#endif
}

}  // namespace

void StoreFloat48(const Extended& value, Float48& dest) {
  std::int32_t exponent = value.Exponent();
  std::uint64_t significand = value.Significand();
  if ((significand & IntegerBit) == 0) {
    if (exponent == MaxExp)
      throw cl::EOverflow();
    // Zero, a denormal or an unnormal: bring the integer bit up so the rule
    // below sees the value's own leading bits.
    const Unpacked unpacked = Unpack(value);
    if (unpacked.Significand == 0) {
      dest.SetZero();
      return;
    }
    exponent = unpacked.Exponent;
    significand = unpacked.Significand;
  }
  // Only the first dropped bit decides; the magnitude is rounded, so halfway
  // cases go away from zero whatever the sign.
  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  if ((kept >> 40) != 0) {
    kept >>= 1;
    ++exponent;
  }
  const std::int32_t biased = exponent - Float48ToExtended;
  if (biased <= 0) {
    dest.SetZero();
    return;
  }
  if (biased > 255)
    throw cl::EOverflow();
  const std::uint64_t fraction = kept & FractionMask;
  dest.Bytes[0] = static_cast<std::uint8_t>(biased);
  dest.Bytes[1] = static_cast<std::uint8_t>(fraction);
  dest.Bytes[2] = static_cast<std::uint8_t>(fraction >> 8);
  dest.Bytes[3] = static_cast<std::uint8_t>(fraction >> 16);
  dest.Bytes[4] = static_cast<std::uint8_t>(fraction >> 24);
  dest.Bytes[5] = static_cast<std::uint8_t>((fraction >> 32) | (value.Sign() ? 0x80u : 0u));
}

std::int32_t RoundToInteger(const Extended& value) {
  if (value.Exponent() == MaxExp)
    throw cl::EInvalidOp();
  const Unpacked unpacked = Unpack(value);
  const std::uint64_t significand = unpacked.Significand;
  // The value is significand x 2^-shift.
  const std::int32_t shift = Bias + 63 - unpacked.Exponent;
  std::uint64_t magnitude;
  if (significand == 0 || shift > 64) {
    // Below one half, since the significand is under 2^64.
    return 0;
  } else if (shift == 64) {
    // Between one half and one; exactly one half goes to the even 0.
    magnitude = significand > HalfBit ? 1 : 0;
  } else if (shift > 0) {
    magnitude = significand >> shift;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (magnitude & 1) != 0))
      ++magnitude;
  } else {
    // At least 2^63 in magnitude: outside every 32-bit value.
    throw cl::EInvalidOp();
  }
  if (value.Sign()) {
    if (magnitude > std::uint64_t{1} << 31)
      throw cl::EInvalidOp();
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > 0x7FFFFFFFu)
    throw cl::EInvalidOp();
  return static_cast<std::int32_t>(magnitude);
}

Extended ExtendedFromInt(std::int64_t value) {
  if (value == 0)
    return Extended();
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative value exact.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (negative)
    magnitude = 0 - magnitude;
  const int shift = std::countl_zero(magnitude);
  return Extended::FromParts(negative, static_cast<std::uint16_t>(Bias + 63 - shift),
                             magnitude << shift);
}

Extended operator*(const Extended& a, const Extended& b) {
  if (a.Exponent() == MaxExp || b.Exponent() == MaxExp)
    return NonFiniteProduct(a, b);
  const bool negative = a.Sign() != b.Sign();
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  if (x.Significand == 0 || y.Significand == 0)
    return Extended::FromParts(negative, 0, 0);
  U128 product = static_cast<U128>(x.Significand) * y.Significand;
  // Both significands are in [2^63, 2^64), so the product is in [2^126, 2^128)
  // and needs at most one shift to bring its top bit to bit 127.
  std::int32_t exponent = x.Exponent + y.Exponent - Bias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return RoundAndPack(negative, exponent, static_cast<std::uint64_t>(product >> 64),
                      static_cast<std::uint64_t>(product));
}

Extended operator/(const Extended& a, const Extended& b) {
  if (a.Exponent() == MaxExp || b.Exponent() == MaxExp)
    return NonFiniteQuotient(a, b);
  const bool negative = a.Sign() != b.Sign();
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  if (y.Significand == 0) {
    if (x.Significand == 0)
      throw cl::EInvalidOp();
    throw cl::EZeroDivide();
  }
  if (x.Significand == 0)
    return Extended::FromParts(negative, 0, 0);
  // The dividend is placed so that the quotient lands in [2^63, 2^64), which
  // also keeps the division within 64 bits of quotient.
  std::uint64_t remainder;
  std::uint64_t quotient;
  std::int32_t exponent;
  if (x.Significand < y.Significand) {
    quotient = Divide128(x.Significand, 0, y.Significand, remainder);
    exponent = x.Exponent - y.Exponent + Bias - 1;
  } else {
    quotient = Divide128(x.Significand >> 1, x.Significand << 63, y.Significand, remainder);
    exponent = x.Exponent - y.Exponent + Bias;
  }
  // The remainder stands in for the bits below the quotient: its top bit says
  // whether they reach one half, and a low bit whether anything lies beyond an
  // exact half.
  const std::uint64_t complement = y.Significand - remainder;
  const std::uint64_t below =
      (remainder >= complement ? HalfBit : 0) | (remainder != 0 && remainder != complement ? 1 : 0);
  return RoundAndPack(negative, exponent, quotient, below);
}

}  // namespace alpanel
