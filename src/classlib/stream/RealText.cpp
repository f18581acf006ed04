#include "classlib/stream/RealText.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace cl::stream {

// Extended values are written as decimals where long double is the 80-bit
// extended format itself (x86). Elsewhere the text form keeps their ten raw
// bytes (X{...}), which round-trip on every machine.
constexpr bool LongDoubleIsExtended = std::numeric_limits<long double>::digits == 64 &&
                                      std::numeric_limits<long double>::max_exponent == 16384;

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
    case TValueType::Extended: {
      if (!LongDoubleIsExtended)
        return false;
      long double v = strtold_l(text.c_str(), &end, CLocale());
      if (std::isinf(v))
        return false;
      payload = Bytes(v, 10);
      break;
    }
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
      if (!LongDoubleIsExtended || !IsCanonicalFiniteExtended(payload))
        return {};
      text = Shortest(FromBytes<long double>(payload));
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
