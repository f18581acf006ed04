// Builds binary stored forms byte by byte, so that a test states the exact
// layout it expects or feeds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace streamtest {

class TBytes {
 public:
  TBytes& Signature() { return Raw("TPF0"); }
  TBytes& Byte(std::uint8_t b) {
    FData.push_back(b);
    return *this;
  }
  TBytes& Raw(std::string_view s) {
    // Byte by byte: GCC 12 at -O3 inlines a range insert into a still empty
    // vector and warns, falsely, that it overflows (-Wstringop-overflow).
    for (char c : s)
      FData.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  TBytes& LE(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i)
      Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  TBytes& Short(std::string_view s) {
    Byte(static_cast<std::uint8_t>(s.size()));
    return Raw(s);
  }
  // An object header without prefix.
  TBytes& Object(std::string_view className, std::string_view name) {
    return Short(className).Short(name);
  }
  TBytes& End() { return Byte(0); }

  // Property values, each with its type byte.
  TBytes& Int8(std::int8_t v) { return Byte(2).LE(static_cast<std::uint8_t>(v), 1); }
  TBytes& Int16(std::int16_t v) { return Byte(3).LE(static_cast<std::uint16_t>(v), 2); }
  TBytes& Int32(std::int32_t v) { return Byte(4).LE(static_cast<std::uint32_t>(v), 4); }
  TBytes& Int64(std::int64_t v) { return Byte(19).LE(static_cast<std::uint64_t>(v), 8); }
  TBytes& Str(std::string_view s) { return Byte(6).Short(s); }
  TBytes& LStr(std::string_view s) { return Byte(12).LE(s.size(), 4).Raw(s); }
  TBytes& Utf8(std::string_view s) { return Byte(20).LE(s.size(), 4).Raw(s); }
  TBytes& Wide(const std::u16string& s) {
    Byte(18).LE(s.size(), 4);
    for (char16_t c : s)
      LE(c, 2);
    return *this;
  }
  TBytes& Ident(std::string_view s) { return Byte(7).Short(s); }
  TBytes& False() { return Byte(8); }
  TBytes& True() { return Byte(9); }
  TBytes& Nil() { return Byte(13); }

  // A property: its name, then whatever value the caller appends.
  TBytes& Prop(std::string_view name) { return Short(name); }

  std::size_t Size() const { return FData.size(); }
  const std::vector<std::uint8_t>& Data() const { return FData; }
  operator const std::vector<std::uint8_t>&() const { return FData; }

 private:
  std::vector<std::uint8_t> FData;
};

}  // namespace streamtest
