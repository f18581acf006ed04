#include "text/Utf8.h"

#include <algorithm>

namespace cl {

namespace {

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The bytes a sequence with lead byte `lead` has (0: no sequence begins
// with it), and the range its second byte must lie in. The narrower second
// ranges are what exclude overlong forms (E0, F0), surrogates (ED) and
// values above U+10FFFF (F4); every later byte is 80..BF.
struct TLead {
  std::size_t Length;
  unsigned char SecondLow;
  unsigned char SecondHigh;
};

TLead LeadOf(unsigned char b) {
  if (b < 0x80)
    return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF)
    return {2, 0x80, 0xBF};
  if (b == 0xE0)
    return {3, 0xA0, 0xBF};
  if (b == 0xED)
    return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF)
    return {3, 0x80, 0xBF};
  if (b == 0xF0)
    return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3)
    return {4, 0x80, 0xBF};
  if (b == 0xF4)
    return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

TUtf8Char Utf8Decode(std::string_view text, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
  const std::size_t available = text.size() - offset;
  const TLead lead = LeadOf(p[0]);
  if (lead.Length == 1)
    return {p[0], 1, true};
  if (lead.Length == 0)
    return {ReplacementCharacter, 1, false};
  // The maximal subpart: as many bytes as still fit a well-formed sequence.
  std::size_t taken = 1;
  char32_t value = p[0] & (0xFF >> (lead.Length + 1));
  while (taken < lead.Length) {
    if (taken == available)
      return {ReplacementCharacter, taken, false};
    const unsigned char b = p[taken];
    const bool fits =
        taken == 1 ? (b >= lead.SecondLow && b <= lead.SecondHigh) : IsContinuation(b);
    if (!fits)
      return {ReplacementCharacter, taken, false};
    value = (value << 6) | (b & 0x3F);
    ++taken;
  }
  return {value, taken, true};
}

void Utf8Append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    c = ReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8Encode(char32_t c) {
  std::string out;
  Utf8Append(out, c);
  return out;
}

bool Utf8IsValid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const TUtf8Char c = Utf8Decode(text, i);
    if (!c.Valid)
      return false;
    i += c.Length;
  }
  return true;
}

std::string Utf8Repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t clean = 0;  // start of the well-formed run not yet copied
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const TUtf8Char c = Utf8Decode(text, i);
    if (!c.Valid) {
      out.append(text.substr(clean, i - clean));
      Utf8Append(out, ReplacementCharacter);
      clean = i + c.Length;
    }
    i += c.Length;
  }
  out.append(text.substr(clean));
  return out;
}

std::size_t Utf8Prev(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset == 0)
    return 0;
  // Every byte that is not a continuation byte begins a unit, so reading
  // forward from the nearest one gives the same units as reading from the
  // start. No unit holds more than three continuation bytes: past that, the
  // byte before `offset` is a stray one, a unit by itself.
  const std::size_t limit = offset >= 4 ? offset - 4 : 0;
  std::size_t p = offset - 1;
  while (p > limit && IsContinuation(static_cast<unsigned char>(text[p])))
    --p;
  if (IsContinuation(static_cast<unsigned char>(text[p])))
    return offset - 1;
  const TUtf8Char c = Utf8Decode(text, p);
  // A unit that ends before `offset` leaves only stray continuation bytes
  // between, each a unit of its own.
  return p + c.Length >= offset ? p : offset - 1;
}

std::size_t Utf8Next(std::string_view text, std::size_t offset) {
  if (offset >= text.size())
    return text.size();
  return offset + Utf8Decode(text, offset).Length;
}

std::size_t Utf8CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += Utf8Decode(text, i).Length)
    ++count;
  return count;
}

}  // namespace cl
