// The 6-byte floating-point format in which the aligning panel keeps every
// child's unrounded geometry, and the exact extended arithmetic it is widened
// to for computing.
//
// A Float48 holds a 40-bit significand (39 stored bits behind an implied 1), an
// exponent byte with bias 129 and a sign bit. An exponent byte of 0 means zero,
// whatever the other five bytes hold, so a block of zero-filled memory reads as
// zeros. Values are never computed in Float48: they are loaded into Extended,
// multiplied or divided there, and either stored back with StoreFloat48 or
// converted to an integer with RoundToInteger. (Float48Scale.h has the
// re-layout's step in one piece, which gives the same bits as these
// functions without building the Extended values in between.)
//
// Extended is the 80-bit double-extended format (sign, 15-bit exponent with
// bias 16383, 64-bit significand with an explicit integer bit), computed
// entirely in software so that every platform gives the same bits: products
// and quotients are rounded once to 64 significant bits, to nearest with ties to
// even, results below the normal range underflow gradually to denormals and then
// to a signed zero without an error, and the errors an 80-bit unit would trap on
// (overflow, division by zero, invalid operation) are raised as the class
// library's EOverflow, EZeroDivide and EInvalidOp.
//
// Operands that the arithmetic never produces are handled as follows.
// Denormals, pseudo-denormals (exponent 0 with the integer bit set) and
// unnormals (a nonzero exponent with the integer bit clear) all count by their
// mathematical value, significand x 2^(max(exponent, 1) - 16446); an 80-bit
// unit would reject unnormals as invalid instead. Infinities and quiet NaNs
// follow the usual rules of that unit (infinity times zero, infinity over
// infinity and zero over zero are invalid; a quiet NaN passes through), and a
// signalling NaN or an exponent of 32767 with the integer bit clear raises
// EInvalidOp.
//
// Like the panel, these names are in the panel module's namespace, alpanel
// (see AlPanel.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace alpanel {

struct Float48 {
  // Byte 0 is the biased exponent, bytes 1 to 5 the fraction from its least
  // significant byte up, and bit 7 of byte 5 the sign.
  std::uint8_t Bytes[6];

  // The zero the system writes: six zero bytes.
  static constexpr Float48 Zero() { return Float48{}; }
  void SetZero() {
    for (std::uint8_t& byte : Bytes)
      byte = 0;
  }

  friend bool operator==(const Float48&, const Float48&) = default;
};

static_assert(sizeof(Float48) == 6, "Float48 is packed back to back in geometry records");
static_assert(std::is_trivially_copyable_v<Float48> && std::is_standard_layout_v<Float48>);

class Extended {
 public:
  static constexpr std::uint16_t ExponentBias = 16383;
  static constexpr std::uint16_t MaxExponent = 0x7FFF;
  static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

  // Positive zero.
  constexpr Extended() = default;

  // Any bit pattern, including those the arithmetic never produces; only the
  // low 15 bits of `exponent` are used.
  static constexpr Extended FromParts(bool negative, std::uint16_t exponent,
                                      std::uint64_t significand) {
    Extended result;
    result.FSignExponent =
        static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (exponent & MaxExponent));
    result.FSignificand = significand;
    return result;
  }

  constexpr bool Sign() const { return (FSignExponent & 0x8000u) != 0; }
  constexpr std::uint16_t Exponent() const {
    return static_cast<std::uint16_t>(FSignExponent & MaxExponent);
  }
  constexpr std::uint64_t Significand() const { return FSignificand; }

  // Bit-for-bit equality: +0 and -0 differ, and a NaN equals its own pattern.
  friend constexpr bool operator==(const Extended&, const Extended&) = default;

#if defined(__x86_64__) || defined(__i386__)
  // On x86 `long double` is this very format, which lets tests and benchmarks
  // compare against the hardware. The library itself never uses it.
  long double ToLongDouble() const {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &FSignificand, 8);
    std::memcpy(raw + 8, &FSignExponent, 2);
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  static Extended FromLongDouble(long double value) {
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &value, sizeof value);
    Extended result;
    std::memcpy(&result.FSignificand, raw, 8);
    std::memcpy(&result.FSignExponent, raw + 8, 2);
    return result;
  }
#endif

 private:
  std::uint64_t FSignificand = 0;
  std::uint16_t FSignExponent = 0;
};

// The value of a Float48 in extended format; exact, never fails. Inline, as
// the re-layout loads at every step.
inline Extended LoadFloat48(const Float48& value) {
  const std::uint8_t* bytes = value.Bytes;
  if (bytes[0] == 0)
    return Extended();
  const std::uint64_t fraction = (std::uint64_t{bytes[5] & 0x7Fu} << 32) |
                                 (std::uint64_t{bytes[4]} << 24) | (std::uint64_t{bytes[3]} << 16) |
                                 (std::uint64_t{bytes[2]} << 8) | bytes[1];
  // The two formats' biased exponents differ by 16383 - 129.
  return Extended::FromParts((bytes[5] & 0x80u) != 0,
                             static_cast<std::uint16_t>(bytes[0] + (Extended::ExponentBias - 129)),
                             Extended::IntegerBit | (fraction << 24));
}

// Narrows to 40 bits by looking at the first dropped bit alone (halfway cases
// go away from zero) and writes `dest`. A magnitude below 2^-128 after that
// rounding, negative zero included, writes six zero bytes. A magnitude of 2^127
// or more after rounding, an infinity or a NaN raises EOverflow and leaves
// `dest` as it was.
void StoreFloat48(const Extended& value, Float48& dest);

// Rounds to the nearest integer, halfway cases to the even one. Raises
// EInvalidOp when the rounded value lies outside the 32-bit range, and for an
// infinity or NaN.
std::int32_t RoundToInteger(const Extended& value);

// Exact for every 64-bit integer, so for every 32-bit value and every
// difference of two.
Extended ExtendedFromInt(std::int64_t value);

// Correctly rounded to a 64-bit significand, to nearest with ties to even.
// Raises EOverflow when the rounded magnitude is beyond the extended range.
Extended operator*(const Extended& a, const Extended& b);

// Rounded as the product. A nonzero value over zero raises EZeroDivide, zero
// over zero EInvalidOp, and a quotient beyond the extended range EOverflow.
Extended operator/(const Extended& a, const Extended& b);

// True for +0 and -0 (and for any pattern whose significand is zero below the
// top exponent), which is exactly when the value compares equal to 0.0.
inline bool IsZero(const Extended& value) {
  return value.Significand() == 0 && value.Exponent() != Extended::MaxExponent;
}

}  // namespace alpanel
