#include "backend/Utf8Repair.h"

#include <cstddef>

namespace cl {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0 when it is
// ill-formed; then `part` is the length of its maximal subpart (at least 1).
std::size_t SequenceAt(std::string_view s, std::size_t at, std::size_t& part) {
  const auto b = static_cast<unsigned char>(s[at]);
  part = 1;
  if (b < 0x80)
    return 1;
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0)
      low = 0xA0;  // no overlong forms
    else if (b == 0xED)
      high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0)
      low = 0x90;
    else if (b == 0xF4)
      high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (at + k >= s.size())
      return 0;
    const auto c = static_cast<unsigned char>(s[at + k]);
    const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi)
      return 0;
    part = k + 1;
  }
  return need + 1;
}

}  // namespace

std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run = 0, at = 0, part = 0;
  // Valid stretches go out whole, so that a text without a fault costs one
  // copy.
  while (at < bytes.size()) {
    if (const std::size_t n = SequenceAt(bytes, at, part); n != 0) {
      at += n;
      continue;
    }
    out.append(bytes.substr(run, at - run));
    out.append(Replacement);
    at += part;
    run = at;
  }
  out.append(bytes.substr(run));
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t at = 0, part = 0;
  while (at < bytes.size()) {
    const std::size_t n = SequenceAt(bytes, at, part);
    if (n == 0)
      return false;
    at += n;
  }
  return true;
}

}  // namespace cl
