/*
 * Does schoolbook arithmetic limb by limb, with 64-bit intermediates that pass a carry, borrow or
 * remainder on to the next limb. Decimal text comes in through MulSmall and AddSmall and goes out
 * through DivSmall, nine digits at a time. Operations that can leave a zero limb at the top end in
 * Trim, because IsZero, BitLength and Compare judge a number by how many limbs it has.
 */
#include "formstream/BigNatural.h"

namespace cl::stream {

TBigNatural::TBigNatural(std::uint64_t value) {
  while (value != 0) {
    FLimbs.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

TBigNatural TBigNatural::FromDecimal(std::string_view digits) {
  TBigNatural n;
  // Nine digits at a time, the most that a 32-bit limb multiplier holds.
  std::size_t i = 0;
  // The short group comes first so that the later ones all have nine digits: "1234567890" is read
  // as 1, then as 1 * 10^9 + 234567890. Empty text never enters the loop and gives zero.
  std::size_t first = digits.size() % 9 == 0 ? 9 : digits.size() % 9;
  while (i < digits.size()) {
    std::size_t count = i == 0 ? first : 9;
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (std::size_t k = 0; k < count; ++k) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i + k] - '0');
      scale *= 10;
    }
    n.MulSmall(scale);
    n.AddSmall(chunk);
    i += count;
  }
  return n;
}

std::size_t TBigNatural::BitLength() const {
  if (FLimbs.empty())
    return 0;
  // Limbs below the top one count in full: 2^32 is held as {0, 1} and gives 32 + 1 = 33.
  std::size_t bits = 32 * (FLimbs.size() - 1);
  for (std::uint32_t top = FLimbs.back(); top != 0; top >>= 1)
    ++bits;
  return bits;
}

void TBigNatural::MulSmall(std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : FLimbs) {
    // Cannot overflow: (2^32 - 1)^2 plus a carry of 2^32 - 1 is still below 2^64.
    std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0)
    FLimbs.push_back(static_cast<std::uint32_t>(carry));
  // A factor of 0 turns every limb into zero, and these must go.
  Trim();
}

void TBigNatural::AddSmall(std::uint32_t addend) {
  std::uint64_t carry = addend;
  // Stops once nothing is carried, so adding 0 to zero creates no limb.
  for (std::size_t i = 0; carry != 0; ++i) {
    if (i == FLimbs.size())
      FLimbs.push_back(0);
    std::uint64_t sum = static_cast<std::uint64_t>(FLimbs[i]) + carry;
    FLimbs[i] = static_cast<std::uint32_t>(sum);
    carry = sum >> 32;
  }
}

void TBigNatural::MulPow5(std::size_t exponent) {
  // 5^13 is the largest power of five below 2^32.
  constexpr std::uint32_t Pow5To13 = 1220703125u;
  // An exponent of 30 takes two steps of 13 and leaves 5^4 = 625 for the last multiplication.
  for (; exponent >= 13; exponent -= 13)
    MulSmall(Pow5To13);
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent)
    rest *= 5;
  MulSmall(rest);
}

void TBigNatural::ShiftLeft(std::size_t bits) {
  // Zero must stay without limbs, so none may be inserted below it.
  if (FLimbs.empty() || bits == 0)
    return;
  std::size_t limbs = bits / 32;
  unsigned rest = static_cast<unsigned>(bits % 32);
  // Shifting a 32-bit limb by 32 is undefined, so a shift by whole limbs skips this step.
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : FLimbs) {
      std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0)
      FLimbs.push_back(carry);
  }
  FLimbs.insert(FLimbs.begin(), limbs, 0u);
}

void TBigNatural::ShiftRight(std::size_t bits) {
  std::size_t limbs = bits / 32;
  if (limbs >= FLimbs.size()) {
    FLimbs.clear();
    return;
  }
  FLimbs.erase(FLimbs.begin(), FLimbs.begin() + static_cast<std::ptrdiff_t>(limbs));
  unsigned rest = static_cast<unsigned>(bits % 32);
  if (rest != 0) {
    for (std::size_t i = 0; i < FLimbs.size(); ++i) {
      // Going upwards, the limb above is still unshifted and can lend its low bits.
      std::uint32_t high = i + 1 < FLimbs.size() ? FLimbs[i + 1] << (32 - rest) : 0;
      FLimbs[i] = (FLimbs[i] >> rest) | high;
    }
  }
  Trim();
}

void TBigNatural::Subtract(const TBigNatural& other) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < FLimbs.size(); ++i) {
    std::int64_t difference = static_cast<std::int64_t>(FLimbs[i]) - borrow -
                              (i < other.FLimbs.size() ? other.FLimbs[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    // A borrow adds 2^32 back: for 2^32 - 1 the low limb gives 0 - 1 = -1, is stored as
    // 0xFFFFFFFF, and takes 1 from the limb above.
    FLimbs[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
  }
  Trim();
}

TBigNatural TBigNatural::Multiply(const TBigNatural& other) const {
  TBigNatural product;
  if (IsZero() || other.IsZero())
    return product;
  product.FLimbs.assign(FLimbs.size() + other.FLimbs.size(), 0);
  for (std::size_t i = 0; i < FLimbs.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < other.FLimbs.size(); ++j) {
      // At most (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1, so the sum just fits.
      std::uint64_t t =
          static_cast<std::uint64_t>(FLimbs[i]) * other.FLimbs[j] + product.FLimbs[i + j] + carry;
      product.FLimbs[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    // No earlier row has reached this limb, so the carry is stored rather than added.
    product.FLimbs[i + other.FLimbs.size()] = static_cast<std::uint32_t>(carry);
  }
  product.Trim();
  return product;
}

int TBigNatural::Compare(const TBigNatural& a, const TBigNatural& b) {
  // More limbs means a larger number only because neither side has zero limbs at the top.
  if (a.FLimbs.size() != b.FLimbs.size())
    return a.FLimbs.size() < b.FLimbs.size() ? -1 : 1;
  for (std::size_t i = a.FLimbs.size(); i-- > 0;)
    if (a.FLimbs[i] != b.FLimbs[i])
      return a.FLimbs[i] < b.FLimbs[i] ? -1 : 1;
  return 0;
}

std::string TBigNatural::ToDecimal() const {
  if (IsZero())
    return "0";
  TBigNatural rest = *this;
  std::string reversed;
  while (!rest.IsZero()) {
    std::uint32_t chunk = rest.DivSmall(1000000000u);
    for (int k = 0; k < 9; ++k) {
      reversed += static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  // The last chunk is padded to nine digits as well; its leading zeros stand at the end of the
  // reversed text.
  while (reversed.size() > 1 && reversed.back() == '0')
    reversed.pop_back();
  return std::string(reversed.rbegin(), reversed.rend());
}

std::uint32_t TBigNatural::DivSmall(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  for (std::size_t i = FLimbs.size(); i-- > 0;) {
    // The remainder is below the divisor, so the quotient of each step fits in one limb.
    std::uint64_t current = (remainder << 32) | FLimbs[i];
    FLimbs[i] = static_cast<std::uint32_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<std::uint32_t>(remainder);
}

void TBigNatural::Trim() {
  while (!FLimbs.empty() && FLimbs.back() == 0)
    FLimbs.pop_back();
}

}  // namespace cl::stream
