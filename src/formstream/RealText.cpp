#include "formstream/RealText.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "formstream/BigNatural.h"

namespace cl::stream {

namespace {

// The "C" locale, so that the decimal point is a '.' whatever the program's
// locale says.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Digits, an optional fraction and an optional exponent, nothing else; the
// C library's readers accept more (hex floats, "inf", leading blanks) than
// the text form allows.
bool IsDecimal(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      ++i;
    return i > start;
  };
  if (i < s.size() && s[i] == '-')
    ++i;
  if (!digits())
    return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits())
      return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
      ++i;
    if (!digits())
      return false;
  }
  return i == s.size();
}

// The exact conversions of 80-bit extended values, built on integers alone so
// that every platform writes and reads the same text, whatever its long
// double is. An extended value is Significand * 2^Unit with a 64-bit
// significand: the unit is ExponentField - 16446 for normal numbers, whose
// significand has its top (integer) bit set, and the fixed -16445 for zero
// and the denormals (exponent field 0), whose significand has it clear.
constexpr int DenormalUnit = -16445;
constexpr int ExponentBias = 16446;  // field = unit + bias, for normal numbers
constexpr int MaxExponentField = 0x7FFE;
constexpr std::uint64_t IntegerBit = 0x8000000000000000u;

std::string ExtendedBytes(bool negative, std::uint64_t significand, unsigned field) {
  std::string p(10, '\0');
  for (int i = 0; i < 8; ++i)
    p[static_cast<std::size_t>(i)] = static_cast<char>(significand >> (8 * i));
  unsigned signExponent = field | (negative ? 0x8000u : 0u);
  p[8] = static_cast<char>(signExponent & 0xFF);
  p[9] = static_cast<char>(signExponent >> 8);
  return p;
}

// Takes one from a string of decimal digits that is not all zeros.
void DecrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '0') {
      --digits[i];
      return;
    }
    digits[i] = '9';
  }
}

// Adds one to a string of decimal digits that has room for the carry (a
// leading zero when every other digit is a nine).
void IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
}

// The shortest decimal that reads back to the canonical finite extended
// value, spelled as the C++ library's shortest std::to_chars spells a long
// double that is this format, turned into the text form's spelling: the
// fewest significant digits; among decimals with that many, the nearest to
// the value (a tie to an even last digit); then the shorter of the plain
// and the exponent notation, the plain one on a tie. A plain notation whose
// integer part is longer than the digits shows the exact integer value.
std::string ExtendedToText(std::string_view p) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i)
    significand = (significand << 8) | static_cast<unsigned char>(p[static_cast<std::size_t>(i)]);
  unsigned signExponent = static_cast<unsigned char>(p[8]) |
                          (static_cast<unsigned>(static_cast<unsigned char>(p[9])) << 8);
  bool negative = (signExponent & 0x8000u) != 0;
  int field = static_cast<int>(signExponent & 0x7FFFu);
  std::string sign = negative ? "-" : "";
  if (significand == 0)
    return sign + "0.0";
  int unit = field == 0 ? DenormalUnit : field - ExponentBias;

  // The values that read back to this one lie between the midpoints to its
  // neighbours; the one below is half as far at a power of two, where the
  // unit changes. In quarters of a unit both bounds are integers. A
  // midpoint itself reads as the even significand, so the bounds belong
  // to the range exactly when this significand is even.
  bool narrowBelow = significand == IntegerBit && field > 1;
  TBigNatural value(significand), low(significand), high(significand);
  value.ShiftLeft(2);
  low.ShiftLeft(2);
  low.Subtract(TBigNatural(narrowBelow ? 1 : 2));
  high.ShiftLeft(2);
  high.AddSmall(2);
  const bool boundsBelong = significand % 2 == 0;
  // As fractions r / s of 10^lead with one common denominator s, lead
  // chosen so that the upper bound is at least 1 and below 10: then their
  // decimal digits come one by one, the leading digit first, without ever
  // writing out the thousands of digits of the exact values.
  const int quarter = unit - 2;
  TBigNatural denominator(1);
  if (quarter >= 0) {
    value.ShiftLeft(static_cast<std::size_t>(quarter));
    low.ShiftLeft(static_cast<std::size_t>(quarter));
    high.ShiftLeft(static_cast<std::size_t>(quarter));
  } else {
    denominator.ShiftLeft(static_cast<std::size_t>(-quarter));
  }
  // log10(2) is a little above 78913 / 2^18; the estimate is at most one
  // too small, and the loops below correct it.
  const int highBit = static_cast<int>(high.BitLength()) - 1 + (quarter < 0 ? quarter : 0);
  int lead = highBit >= 0 ? (highBit * 78913) >> 18 : -((-highBit * 78913 + 262143) >> 18);
  if (lead >= 0) {
    denominator.MulPow5(static_cast<std::size_t>(lead));
    denominator.ShiftLeft(static_cast<std::size_t>(lead));
  } else {
    TBigNatural power(1);
    power.MulPow5(static_cast<std::size_t>(-lead));
    power.ShiftLeft(static_cast<std::size_t>(-lead));
    value = value.Multiply(power);
    low = low.Multiply(power);
    high = high.Multiply(power);
  }
  TBigNatural tenTimes = denominator;
  tenTimes.MulSmall(10);
  while (TBigNatural::Compare(high, tenTimes) >= 0) {
    denominator = tenTimes;
    tenTimes.MulSmall(10);
    ++lead;
  }
  while (TBigNatural::Compare(high, denominator) < 0) {
    value.MulSmall(10);
    low.MulSmall(10);
    high.MulSmall(10);
    --lead;
  }
  auto nextDigit = [&denominator](TBigNatural& r) {
    char digit = '0';
    while (TBigNatural::Compare(r, denominator) >= 0) {
      r.Subtract(denominator);
      ++digit;
    }
    return digit;
  };

  // The coarsest decimal place at which the range holds a number: one
  // place past the leading digits its bounds share one fits (but for a
  // range without its bounds, which may need a place more); a coarser
  // place only where the lower bound, when it belongs to the range, ends
  // there itself as its last non-zero digit. Digit strings start with a 0
  // to take any carry.
  std::string lo = "0", mid = "0", hi = "0";
  bool differ = false;
  std::string digits;
  for (;;) {
    bool lowEnds = low.IsZero();
    if (!differ && lowEnds && boundsBelong) {
      digits = lo.substr(0, lo.find_last_not_of('0') + 1);
      break;
    }
    lo += nextDigit(low);
    mid += nextDigit(value);
    hi += nextDigit(high);
    differ = differ || lo.back() != hi.back();
    if (differ) {
      // Between the least and the most such numbers, the nearest to the
      // value.
      std::string least = lo;
      if (!low.IsZero() || !boundsBelong)
        IncrementDigits(least);
      std::string most = hi;
      if (high.IsZero() && !boundsBelong)
        DecrementDigits(most);
      if (least <= most) {
        std::string nearest = mid;
        TBigNatural twice = value;
        twice.ShiftLeft(1);
        int half = TBigNatural::Compare(twice, denominator);
        if (half > 0 || (half == 0 && (nearest.back() - '0') % 2 != 0))
          IncrementDigits(nearest);
        digits = nearest < least ? least : nearest > most ? most : nearest;
        break;
      }
    }
    low.MulSmall(10);
    value.MulSmall(10);
    high.MulSmall(10);
  }
  // The first digit stands for 10^lead, behind the carry digit.
  const int last = lead - (static_cast<int>(digits.size()) - 2);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));

  // The value is d1.d2...dn * 10^exponent, d1 not zero.
  const int count = static_cast<int>(digits.size());
  const int exponent = count - 1 + last;
  // At least two digits, as std::to_chars writes them. Appended, not
  // inserted in front: GCC 12 at -O3 inlines an insertion at the front into
  // a false -Wrestrict warning about its own memcpy.
  const int magnitude = exponent < 0 ? -exponent : exponent;
  std::string exponentText = magnitude < 10 ? "0" : "";
  exponentText += std::to_string(magnitude);
  const int scientificLength =
      count + (count > 1 ? 1 : 0) + 2 + static_cast<int>(exponentText.size());
  const int plainLength = exponent >= 0
                              ? exponent + 1 + (count > exponent + 1 ? count - exponent : 0)
                              : 1 - exponent + count;
  if (plainLength > scientificLength) {
    std::string text = sign + digits.substr(0, 1);
    if (count > 1) {
      text += '.';
      text += digits.substr(1);
    }
    return text + "E" + (exponent < 0 ? "-" : "") + exponentText;
  }
  if (exponent < 0)
    return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  if (count > exponent + 1)
    return sign + digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           digits.substr(static_cast<std::size_t>(exponent) + 1);
  // An integer longer than its significant digits: the exact value, which
  // for a unit below one is the digits themselves followed by zeros.
  if (unit >= 0) {
    TBigNatural whole(significand);
    whole.ShiftLeft(static_cast<std::size_t>(unit));
    return sign + whole.ToDecimal() + ".0";
  }
  return sign + digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0') + ".0";
}

// No decimal of more significant digits than this can be nearer to a
// rounding boundary of the extended format than the same decimal cut to
// this many digits with a 1 put after them: a boundary, the midpoint of two
// neighbouring values, is an odd multiple of at least 2^-16446, whose exact
// decimal has no more than about 11,520 significant digits.
constexpr std::size_t MaxExactDigits = 12000;

// Reads a decimal that IsDecimal accepted to the nearest extended value, a
// tie to the even significand. False when it rounds beyond the largest
// finite value.
bool TextToExtended(std::string_view text, std::string& payload) {
  bool negative = !text.empty() && text[0] == '-';
  std::size_t i = negative ? 1 : 0;
  std::string digits;
  std::int64_t exponent = 0;
  bool fraction = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      fraction = true;
      continue;
    }
    digits += text[i];
    if (fraction)
      --exponent;
  }
  if (i < text.size()) {
    ++i;
    bool negativeExponent = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
      ++i;
    // Saturated far beyond any exponent that leaves the range.
    std::int64_t written = 0;
    for (; i < text.size(); ++i)
      written = std::min<std::int64_t>(written * 10 + (text[i] - '0'), 1000000000);
    exponent += negativeExponent ? -written : written;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) {
    payload = ExtendedBytes(negative, 0, 0);
    return true;
  }
  std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  digits.resize(last + 1);
  if (digits.size() > MaxExactDigits) {
    // The cut-off digits end in a non-zero one, so something was there.
    exponent += static_cast<std::int64_t>(digits.size() - MaxExactDigits) - 1;
    digits.resize(MaxExactDigits);
    digits += '1';
  }
  // The largest value is about 1.19E4932 and half the smallest denormal
  // about 1.8E-4951; outside a margin round those the answer is plain.
  const std::int64_t leading = static_cast<std::int64_t>(digits.size()) - 1 + exponent;
  if (leading > 4933)
    return false;
  if (leading < -4952) {
    payload = ExtendedBytes(negative, 0, 0);
    return true;
  }

  // value = numerator / denominator * 2^binary.
  TBigNatural numerator = TBigNatural::FromDecimal(digits);
  TBigNatural denominator(1);
  if (exponent >= 0)
    numerator.MulPow5(static_cast<std::size_t>(exponent));
  else
    denominator.MulPow5(static_cast<std::size_t>(-exponent));
  const int binary = static_cast<int>(exponent);

  // top: the position of the value's highest bit.
  int k = static_cast<int>(numerator.BitLength()) - static_cast<int>(denominator.BitLength());
  TBigNatural a = numerator, b = denominator;
  if (k >= 0)
    b.ShiftLeft(static_cast<std::size_t>(k));
  else
    a.ShiftLeft(static_cast<std::size_t>(-k));
  const int top = (TBigNatural::Compare(a, b) >= 0 ? k : k - 1) + binary;
  int unit = std::max(top - 63, DenormalUnit);

  // significand = floor(value / 2^unit), below 2^(bits), by long division.
  const int bits = top - unit + 1;
  TBigNatural rest = numerator, divisor = denominator;
  int shift = binary - unit;
  if (shift >= 0)
    rest.ShiftLeft(static_cast<std::size_t>(shift));
  else
    divisor.ShiftLeft(static_cast<std::size_t>(-shift));
  std::uint64_t significand = 0;
  if (bits > 0) {
    TBigNatural step = divisor;
    step.ShiftLeft(static_cast<std::size_t>(bits - 1));
    for (int bit = bits - 1; bit >= 0; --bit) {
      if (TBigNatural::Compare(rest, step) >= 0) {
        rest.Subtract(step);
        significand |= std::uint64_t{1} << bit;
      }
      step.ShiftRight(1);
    }
  }
  rest.ShiftLeft(1);
  int half = TBigNatural::Compare(rest, divisor);
  if (half > 0 || (half == 0 && significand % 2 != 0)) {
    if (significand == ~std::uint64_t{0}) {
      significand = IntegerBit;
      ++unit;
    } else {
      ++significand;
    }
  }
  if (significand == 0) {
    payload = ExtendedBytes(negative, 0, 0);
    return true;
  }
  // A denormal that rounds up to the integer bit is the least normal
  // number, whose unit is the denormals' own.
  unsigned field = 0;
  if ((significand & IntegerBit) != 0) {
    if (unit + ExponentBias > MaxExponentField)
      return false;
    field = static_cast<unsigned>(unit + ExponentBias);
  }
  payload = ExtendedBytes(negative, significand, field);
  return true;
}

// Turns to_chars output ("1e+20", "5", "-0") into the text form's spelling
// ("1E20", "5.0", "-0.0").
std::string Normalise(std::string s) {
  std::size_t e = s.find('e');
  if (e != std::string::npos) {
    s[e] = 'E';
    if (e + 1 < s.size() && s[e + 1] == '+')
      s.erase(e + 1, 1);
  } else if (s.find('.') == std::string::npos) {
    s += ".0";
  }
  return s;
}

template <class T>
std::string Shortest(T value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc())
    return {};
  return Normalise(std::string(buffer, result.ptr));
}

// Whether the 10 bytes are an extended value that a long double holds as
// is: zero or denormal with the integer bit clear, or a normal number with
// it set. Everything else is an infinity, a NaN or an encoding the
// arithmetic does not produce.
bool IsCanonicalFiniteExtended(std::string_view p) {
  auto exponent = static_cast<unsigned>(static_cast<unsigned char>(p[8]) |
                                        (static_cast<unsigned char>(p[9]) << 8)) &
                  0x7FFFu;
  bool integerBit = (static_cast<unsigned char>(p[7]) & 0x80u) != 0;
  if (exponent == 0)
    return !integerBit;
  if (exponent == 0x7FFF)
    return false;
  return integerBit;
}

template <class T>
std::string Bytes(T value, std::size_t size) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  return std::string(raw, size);
}

template <class T>
T FromBytes(std::string_view payload) {
  T value{};
  std::memcpy(&value, payload.data(), payload.size());
  return value;
}

bool Parse(TValueType type, const std::string& text, std::string& payload) {
  char* end = nullptr;
  errno = 0;
  switch (type) {
    case TValueType::Extended:
      return TextToExtended(text, payload);
    case TValueType::Single: {
      float v = strtof_l(text.c_str(), &end, CLocale());
      if (std::isinf(v))
        return false;
      payload = Bytes(v, 4);
      break;
    }
    case TValueType::Double:
    case TValueType::Date: {
      double v = strtod_l(text.c_str(), &end, CLocale());
      if (std::isinf(v))
        return false;
      payload = Bytes(v, 8);
      break;
    }
    default:
      return false;
  }
  return end == text.c_str() + text.size();
}

}  // namespace

std::size_t RealPayloadSize(TValueType type) {
  switch (type) {
    case TValueType::Extended:
      return 10;
    case TValueType::Single:
      return 4;
    case TValueType::Double:
    case TValueType::Date:
      return 8;
    default:
      return 0;
  }
}

std::string RealToText(TValueType type, std::string_view payload) {
  if (payload.size() != RealPayloadSize(type) || payload.empty())
    return {};
  std::string text;
  switch (type) {
    case TValueType::Extended:
      if (!IsCanonicalFiniteExtended(payload))
        return {};
      text = ExtendedToText(payload);
      break;
    case TValueType::Single: {
      auto v = FromBytes<float>(payload);
      if (!std::isfinite(v))
        return {};
      text = Shortest(v);
      break;
    }
    default: {
      auto v = FromBytes<double>(payload);
      if (!std::isfinite(v))
        return {};
      text = Shortest(v);
      break;
    }
  }
  // The decimal must give back the very bytes; where the library's
  // conversions fall short of that, the caller stores the raw bytes.
  std::string back;
  if (text.empty() || !TextToReal(type, text, back) || back != payload)
    return {};
  return text;
}

bool TextToReal(TValueType type, std::string_view text, std::string& payload) {
  if (!IsDecimal(text) || RealPayloadSize(type) == 0)
    return false;
  return Parse(type, std::string(text), payload);
}

std::string CurrencyToText(std::int64_t scaled) {
  bool negative = scaled < 0;
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (fraction.size() > 1 && fraction.back() == '0')
    fraction.pop_back();
  return (negative ? "-" : "") + text + "." + fraction;
}

bool TextToCurrency(std::string_view text, std::int64_t& scaled) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Accumulated as a magnitude; the negative range reaches one further.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  auto add = [&](char digit) {
    std::uint64_t d = static_cast<std::uint64_t>(digit - '0');
    if (magnitude > (limit - d) / 10)
      return false;
    magnitude = magnitude * 10 + d;
    return true;
  };
  std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    if (!add(text[i++]))
      return false;
  if (i == start)
    return false;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::size_t fracStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++decimals > 4 || !add(text[i]))
        return false;
      ++i;
    }
    if (i == fracStart)
      return false;
  }
  if (i != text.size())
    return false;
  for (; decimals < 4; ++decimals)
    if (!add('0'))
      return false;
  scaled =
      negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace cl::stream
