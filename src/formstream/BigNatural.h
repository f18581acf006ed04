// An unbounded natural number, just large enough in its operations for exact
// decimal conversions of binary reals: the decimal text of an 80-bit extended
// is an integer times a power of ten, and the integer of its smallest
// denormal has some 11,500 digits, so neither long double nor any fixed-width
// type can carry the conversion on every platform.
//
// The value is kept as little-endian 32-bit limbs without leading zero
// limbs; zero has no limbs. Every operation is exact; none of them throws
// except on running out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cl::stream {

class TBigNatural {
 public:
  TBigNatural() = default;
  explicit TBigNatural(std::uint64_t value);

  // The digits '0'..'9' of `digits` (nothing else, possibly with leading
  // zeros; empty is zero) as a number.
  static TBigNatural FromDecimal(std::string_view digits);

  bool IsZero() const { return FLimbs.empty(); }
  // The number of bits up to and including the highest set bit; 0 for zero.
  std::size_t BitLength() const;

  void MulSmall(std::uint32_t factor);
  void AddSmall(std::uint32_t addend);
  // Multiplies by 5 to the power `exponent`.
  void MulPow5(std::size_t exponent);
  void ShiftLeft(std::size_t bits);
  // Drops the lowest `bits` bits.
  void ShiftRight(std::size_t bits);
  // Subtracts `other`, which must not be larger than this number.
  void Subtract(const TBigNatural& other);
  TBigNatural Multiply(const TBigNatural& other) const;

  // Negative, zero or positive as `a` is less than, equal to or greater than
  // `b`.
  static int Compare(const TBigNatural& a, const TBigNatural& b);

  // The decimal digits, without leading zeros ("0" for zero).
  std::string ToDecimal() const;

 private:
  // Divides in place by a non-zero `divisor` and gives the remainder.
  std::uint32_t DivSmall(std::uint32_t divisor);
  void Trim();

  std::vector<std::uint32_t> FLimbs;
};

}  // namespace cl::stream
