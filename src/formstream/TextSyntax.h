// Lexical rules shared by the two directions of the text form.
#pragma once

#include <string>

#include <string_view>

#include "formstream/FormTree.h"

namespace cl::stream {

inline bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

// An identifier, or with `dotted` several joined by '.' ("Font.Color").
inline bool IsIdentifier(std::string_view s, bool dotted) {
  bool start = true;
  for (char c : s) {
    if (start) {
      if (!IsIdentStart(c))
        return false;
      start = false;
    } else if (c == '.' && dotted) {
      start = true;
    } else if (!IsIdentChar(c)) {
      return false;
    }
  }
  return !start;
}

// ASCII case-insensitive comparison, as for every word of the text form.
inline bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// The words that stand for values of their own; an identifier value spelled
// like one of them would read back as that value.
inline bool IsValueWord(std::string_view s) {
  return SameWord(s, "True") || SameWord(s, "False") || SameWord(s, "nil");
}

// The letter in front of the raw form of a real type, and back.
inline char RawRealLetter(TValueType type) {
  switch (type) {
    case TValueType::Extended:
      return 'X';
    case TValueType::Single:
      return 'S';
    case TValueType::Double:
      return 'R';
    case TValueType::Date:
      return 'D';
    default:
      return 0;
  }
}

// The suffix after the decimal of a real type ("" for extended).
inline const char* RealSuffix(TValueType type) {
  switch (type) {
    case TValueType::Single:
      return "s";
    case TValueType::Double:
      return "r";
    case TValueType::Date:
      return "d";
    case TValueType::Currency:
      return "c";
    default:
      return "";
  }
}

// The width marker of an integer kept wider than it needs.
inline const char* IntegerSuffix(TValueType type) {
  switch (type) {
    case TValueType::Int16:
      return "i16";
    case TValueType::Int32:
      return "i32";
    case TValueType::Int64:
      return "i64";
    default:
      return "";
  }
}

inline constexpr std::size_t HexLineBytes = 32;

// Appends one code point, encoded as UTF-8.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace cl::stream
