// A stored Float48 factor taken apart once, so that the re-layout can scale
// every field of an axis by it at the cost of one integer multiplication.
//
// The re-layout's step for one field is, in the general functions,
//
//   StoreFloat48(LoadFloat48(x) * LoadFloat48(factor), x);
//   return RoundToInteger(LoadFloat48(x));
//
// and ScaleAndRound gives bit for bit and error for error the same. Two
// 40-bit significands multiply exactly into 80 bits, so the product's
// rounding to the 64 bits of Extended, its rounding to the 40 bits of
// Float48 and the rounding to an integer are done on that one integer,
// without building an Extended. The case the pass meets (a nonzero field, a
// nonzero factor, a product inside the Float48 range and a coordinate inside
// 32 bits) is computed inline; every other one goes to the general
// functions, which store zero for a product below the Float48 range and
// raise EOverflow or EInvalidOp.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "alpanel/Float48.h"

namespace alpanel {

class Float48Scale {
 public:
  // Takes `factor` apart; any six bytes are accepted, zero included.
  explicit Float48Scale(const Float48& factor)
      : FFactor(factor),
        FSignificand(factor.Bytes[0] == 0 ? 0 : SignificandOf(BitsOf(factor))),
        FSignificandHigh(FSignificand << 24),
        FSignBit(BitsOf(factor) & SignBit),
        FExponent(factor.Bytes[0]) {}

  // The factor as it was given.
  const Float48& Factor() const { return FFactor; }

  // Multiplies `x` by the factor, stores the product back into `x` rounded
  // to 40 bits and gives that stored value rounded to an integer, exactly as
  // the general functions do (see above): a product below the Float48 range
  // stores six zero bytes and gives 0, one beyond it raises EOverflow and
  // leaves `x` as it was, and a stored value that rounds outside the 32-bit
  // range raises EInvalidOp after it is stored.
  std::int32_t ScaleAndRound(Float48& x) const;

  // The same step through the general functions for every operand: what
  // ScaleAndRound does outside its common case, and the reference it is
  // tested against.
  std::int32_t ScaleAndRoundGeneral(Float48& x) const;
  // `x` rounded to an integer (to nearest, ties to even), exactly as
  // RoundToInteger(LoadFloat48(x)) gives it or raises EInvalidOp: a zero,
  // and a value of magnitude between one half and 2^30, are rounded
  // inline, every other one goes to the general functions. The glue pass reads each label's
  // offsets through it.
  static std::int32_t Round(const Float48& x);

 private:
  using U128 = unsigned __int128;

  // A Float48 as one integer, byte 0 lowest: the exponent in bits 0 to 7,
  // the fraction in bits 8 to 46 and the sign in bit 47.
  static constexpr std::uint64_t SignBit = std::uint64_t{1} << 47;
  static constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 39) - 1;
  static constexpr std::uint64_t ImpliedOne = std::uint64_t{1} << 39;

  // On a little-endian machine the six bytes are this integer's low six as
  // they lie in memory, read and written as one 4-byte and one 2-byte
  // access; elsewhere byte by byte.
  static std::uint64_t BitsOf(const Float48& value) {
    const std::uint8_t* b = value.Bytes;
    if constexpr (std::endian::native == std::endian::little) {
      std::uint32_t low;
      std::uint16_t high;
      std::memcpy(&low, b, 4);
      std::memcpy(&high, b + 4, 2);
      return low | (std::uint64_t{high} << 32);
    } else {
      return std::uint64_t{b[0]} | (std::uint64_t{b[1]} << 8) | (std::uint64_t{b[2]} << 16) |
             (std::uint64_t{b[3]} << 24) | (std::uint64_t{b[4]} << 32) |
             (std::uint64_t{b[5]} << 40);
    }
  }
  static void SetBits(Float48& value, std::uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
      const auto low = static_cast<std::uint32_t>(bits);
      const auto high = static_cast<std::uint16_t>(bits >> 32);
      std::memcpy(value.Bytes, &low, 4);
      std::memcpy(value.Bytes + 4, &high, 2);
    } else {
      for (int i = 0; i < 6; ++i)
        value.Bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
  }
  // The 40-bit significand of a nonzero value, with its implied one.
  static std::uint64_t SignificandOf(std::uint64_t bits) {
    return ((bits >> 8) & FractionMask) | ImpliedOne;
  }

  Float48 FFactor;
  // The factor's significand, 0 for a zero.
  std::uint64_t FSignificand;
  // The same 24 bits up, its implied one in the top bit, as ScaleAndRound
  // multiplies by it.
  std::uint64_t FSignificandHigh;
  // The factor's sign, in bit 47 as BitsOf gives it.
  std::uint64_t FSignBit;
  // The factor's exponent byte, with the Float48 bias.
  std::int32_t FExponent;
};

inline std::int32_t Float48Scale::ScaleAndRound(Float48& x) const {
  const std::uint64_t bits = BitsOf(x);
  const auto xExponent = static_cast<std::int32_t>(bits & 0xFFu);
  if (xExponent == 0 || FSignificand == 0)
    return ScaleAndRoundGeneral(x);
  // Both significands lie in [2^39, 2^40), so the exact product lies in
  // [2^78, 2^80); shifted to [2^79, 2^80) when it lies lower, its top 64
  // bits are the extended product's significand before that rounds. The
  // exponent byte is then that of a product in [1, 2), one more when the
  // product needed no shift. The factor's significand is kept 24 bits up,
  // so the 128 bits of the multiplication hold the product 24 bits up: its
  // top 40 bits in the high word and the 40 bits below them at the top of
  // the low word. The shift and the roundings below then work on the two
  // words apart, as 64-bit operations (a shift of 128 bits by a count the
  // compiler cannot bound costs several more).
  const U128 exact = static_cast<U128>(SignificandOf(bits)) * FSignificandHigh;
  std::uint64_t high = static_cast<std::uint64_t>(exact >> 64);
  std::uint64_t low = static_cast<std::uint64_t>(exact);
  const auto top = static_cast<std::uint32_t>(high >> 39);
  const std::uint32_t shiftUp = top ^ 1;
  high = (high << shiftUp) | ((low >> 63) & shiftUp);
  low <<= shiftUp;
  std::int32_t exponent = xExponent + FExponent - 129 + static_cast<std::int32_t>(top);
  // The multiplication rounds the product to the 64 bits above its low 16,
  // to nearest with ties to even, which adding 2^15 - 1 and the lowest kept
  // bit does before the cut; the store then rounds those 64 bits to 40 by
  // the first dropped bit, which adding 2^23 of them does. As whole bits
  // carry alike, one addition of 2^39 + 2^15 - 1 and that bit below the
  // product's top 40 bits does both, and all it can change of those bits
  // is a carry into them. Here that is the carry out of the low word, where
  // the addition lies 24 bits up too.
  const std::uint64_t odd = (low >> 16) & (std::uint64_t{1} << 24);
  const std::uint64_t roundings = (std::uint64_t{1} << 63) + (std::uint64_t{0x7FFF} << 24) + odd;
  std::uint64_t sum = 0;
  std::uint64_t kept =
      high + static_cast<std::uint64_t>(__builtin_add_overflow(low, roundings, &sum));
  // Rounded up to 2^40: the next power of two. The product stays below
  // 2^80, so this is the only carry.
  if ((kept >> 40) != 0) {
    kept >>= 1;
    ++exponent;
  }
  // Outside the exponent byte's range the general functions store a zero
  // or raise, and nothing is written here before they do.
  if (exponent <= 0 || exponent > 255)
    return ScaleAndRoundGeneral(x);
  // Bit 39 of `kept` is the implied one, which lands on the sign's place;
  // flipping it there to the product's sign clears it for a positive one.
  const std::uint64_t negative = (bits ^ FSignBit) & SignBit;
  SetBits(x, ((kept << 8) | static_cast<std::uint64_t>(exponent)) ^ (negative ^ SignBit));
  // The stored value is kept x 2^-shift. From 10 to 40 it is at least one
  // half and below 2^30, so it rounds to a nonzero 32-bit value; the rest,
  // to 0 or beyond 32 bits, RoundToInteger sorts out.
  const std::int32_t shift = 168 - exponent;
  if (static_cast<std::uint32_t>(shift - 10) > 30)
    return RoundToInteger(LoadFloat48(x));
  // To nearest with ties to even: adding one less than a half, and one more
  // when the kept part is odd, carries exactly when the value rounds up.
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const auto magnitude =
      static_cast<std::int32_t>((kept + half - 1 + ((kept >> shift) & 1)) >> shift);
  return negative != 0 ? -magnitude : magnitude;
}

inline std::int32_t Float48Scale::Round(const Float48& x) {
  const std::uint64_t bits = BitsOf(x);
  const auto exponent = static_cast<std::int32_t>(bits & 0xFFu);
  // An exponent byte of 0 is a zero, whatever the other bytes hold: a
  // glued label level with its control has one.
  if (exponent == 0)
    return 0;
  // The value is its significand x 2^-shift; see the end of ScaleAndRound,
  // which rounds its stored product the same way.
  const std::int32_t shift = 168 - exponent;
  if (static_cast<std::uint32_t>(shift - 10) > 30)
    return RoundToInteger(LoadFloat48(x));
  const std::uint64_t significand = SignificandOf(bits);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const auto magnitude =
      static_cast<std::int32_t>((significand + half - 1 + ((significand >> shift) & 1)) >> shift);
  return (bits & SignBit) != 0 ? -magnitude : magnitude;
}

}  // namespace alpanel
