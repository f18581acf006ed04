// The content of a stored form as a tree of plain values, independent of any
// class: what the binary stream holds, node for node.
//
// Every reader of outside bytes parses into this tree first and every writer
// emits from it, so that the syntax of the two forms is checked in one place
// each and nothing is created from a stream that turns out to be broken
// halfway. The tree owns all of its nodes by value; nothing in it points to
// a component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cl::stream {

// The type byte in front of every value.
enum class TValueType : std::uint8_t {
  Null = 0,
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LString = 12,
  Nil = 13,
  Collection = 14,
  Single = 15,
  Currency = 16,
  Date = 17,
  WString = 18,
  Int64 = 19,
  Utf8String = 20,
  Double = 21
};
inline constexpr int LastValueType = 21;

// Flags of the optional prefix byte (0xF0 | flags) in front of an object.
inline constexpr std::uint8_t FlagInherited = 1;
inline constexpr std::uint8_t FlagChildPos = 2;
inline constexpr std::uint8_t FlagInline = 4;
inline constexpr std::uint8_t KnownFlags = FlagInherited | FlagChildPos | FlagInline;

// How deep objects, lists and collections may nest, counted together. Real
// forms stay far below; the bound keeps a hostile stream from exhausting
// the stack of the recursive readers.
inline constexpr int MaxNesting = 256;

inline constexpr char Signature[4] = {'T', 'P', 'F', '0'};

struct TFormValue;
struct TFormProperty;

// One item of a collection: an optional order number, then its properties.
struct TFormItem {
  bool HasOrder = false;
  TValueType OrderType = TValueType::Int8;
  std::int64_t Order = 0;
  std::vector<TFormProperty> Properties;
  std::size_t Where = 0;
};

struct TFormValue {
  TValueType Type = TValueType::Nil;
  // Int8/16/32/64: the value; Currency: the value scaled by 10000.
  std::int64_t Int = 0;
  // String kinds, identifiers and binary data: the bytes. WString: the code
  // units as little-endian byte pairs. Reals: the payload bytes as stored
  // (10, 4 or 8), so that every bit pattern survives a round trip.
  std::string Bytes;
  // List: the elements; Set: one Ident value per member.
  std::vector<TFormValue> Items;
  std::vector<TFormItem> Collection;
  // The byte offset of the type byte (binary) or the line (text) the value
  // came from, for the messages of later errors.
  std::size_t Where = 0;
};

struct TFormProperty {
  std::string Name;
  TFormValue Value;
  std::size_t Where = 0;
};

struct TFormObject {
  std::uint8_t Flags = 0;
  // The child position, when Flags has FlagChildPos: an integer value.
  TFormValue Position;
  std::string ClassName;
  std::string Name;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  std::size_t Where = 0;
};

// Parses a whole binary stream, signature first, with nothing after the
// root object. Raises EReadError naming the byte offset of the fault.
TFormObject ParseBinaryForm(const std::uint8_t* data, std::size_t size);

// Emits the binary stream of a tree. Raises EInvalidOperation for a tree no
// stream can hold (a name longer than a short string, a class name whose
// length byte would read as an object prefix); the parsers never build one.
std::vector<std::uint8_t> EmitBinaryForm(const TFormObject& root);

// Parses the text form (see TextForm.h). Raises EReadError naming the line.
TFormObject ParseTextForm(std::string_view text);

// The smallest integer type that holds `value`: Int8, Int16, Int32 or Int64.
TValueType IntegerTypeFor(std::int64_t value);
bool IsIntegerType(TValueType type);
// The range of an integer type, for the width markers of the text form.
bool FitsIntegerType(TValueType type, std::int64_t value);

// "at offset N" / "at line N", for the end of an error message.
std::string AtOffset(std::size_t offset);
std::string AtLine(std::size_t line);

}  // namespace cl::stream
