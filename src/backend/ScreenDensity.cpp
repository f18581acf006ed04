#include "backend/ScreenDensity.h"

#include <cstdint>

namespace cl {

std::optional<int> ParsePixelsPerInch(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  // Digits, then optionally a point and more digits; worked out in tenths
  // of a pixel per inch, in integers, so that the same text gives the same
  // density on every machine and locale (strtod would read the locale's
  // decimal mark).
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > MaxScreenDensity)
      return std::nullopt;
  }
  const bool hasWhole = i > 0;
  int firstDecimal = 0;
  bool hasFraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (std::size_t k = i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (i == k)
        firstDecimal = text[i] - '0';
      hasFraction = true;
    }
  }
  if (i != text.size() || (!hasWhole && !hasFraction))
    return std::nullopt;
  // Only the first decimal decides a half; the ones after cannot take a
  // fraction below one half to one half or above it.
  const std::int64_t rounded = whole + (firstDecimal >= 5 ? 1 : 0);
  if (rounded < MinScreenDensity || rounded > MaxScreenDensity)
    return std::nullopt;
  return static_cast<int>(rounded);
}

}  // namespace cl
