// The content of a stored form, independent of any class, read in place from
// its binary stream.
//
// The binary stream is already the most compact form of a stored form's
// tree, so no reader copies it into nodes of its own: a tree of nodes costs
// many times the bytes it stands for (a node for a value of one byte, such
// as False, takes about a hundred), so that a conversion of a large input
// would run out of memory long before its output did. Instead every reader of outside
// bytes first checks the whole stream with ValidateBinaryForm, so that the
// syntax is checked in one place and nothing is created from, or written for,
// a stream that turns out to be broken halfway; it then walks the stream in
// place with a TFormCursor (FormCursor.h), whose values are views into the
// stream. The text form is parsed straight into a binary stream (through
// TBinaryWriter), and every writer of streams writes through TBinaryWriter.
// What a conversion or a read needs is thus its input and its output, and
// nothing for each value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// One value as TFormCursor reads it, a view into the stream that stays
// valid as long as the stream's bytes do.
//
// Scalars are complete: Int holds an integer (Int8/16/32/64) or a currency
// (scaled by 10000); Bytes holds the bytes of a string kind, an identifier
// or binary data, the code units of a WString as little-endian byte pairs,
// and the payload of a real as stored (10, 4 or 8 bytes), so that every bit
// pattern survives a round trip. A set is complete as well: Bytes holds its
// members as stored, short strings up to and including the empty one that
// ends them (see ForEachSetMember). A list or a collection is its type
// alone: its elements follow in the cursor.
struct TFormValue {
  TValueType Type = TValueType::Nil;
  std::int64_t Int = 0;
  std::string_view Bytes;
  // The byte offset of the type byte, for the messages of later errors.
  std::size_t Where = 0;
};

// What stands in front of an object's properties. Its properties and then
// its children follow in the cursor.
struct TFormObject {
  std::uint8_t Flags = 0;
  // The child position, when Flags has FlagChildPos: an integer value.
  TFormValue Position;
  std::string_view ClassName;
  std::string_view Name;
  std::size_t Where = 0;
};

// A property's name; its value follows in the cursor.
struct TFormProperty {
  std::string_view Name;
  std::size_t Where = 0;
};

// What stands in front of a collection item's properties: its optional
// order number. The properties follow in the cursor.
struct TFormItem {
  bool HasOrder = false;
  TValueType OrderType = TValueType::Int8;
  std::int64_t Order = 0;
  std::size_t Where = 0;
};

// Calls `visit(name, offset)` for each member of a set value, in stream
// order, with the byte offset of the member's length byte.
template <class F>
void ForEachSetMember(const TFormValue& set, F visit) {
  std::string_view rest = set.Bytes;
  std::size_t at = set.Where + 1;
  while (!rest.empty() && rest[0] != 0) {
    auto length = static_cast<unsigned char>(rest[0]);
    visit(rest.substr(1, length), at);
    rest.remove_prefix(1 + std::size_t{length});
    at += 1 + std::size_t{length};
  }
}

// Checks a whole binary stream, signature first, with nothing after the
// root object, without keeping anything of it. Raises EReadError naming the
// byte offset of the first fault. A stream it accepts can be walked with a
// TFormCursor without any error.
void ValidateBinaryForm(const std::uint8_t* data, std::size_t size);

// Parses the text form (see TextForm.h) into the binary stream it stands
// for. Raises EReadError naming the line.
std::vector<std::uint8_t> ParseTextForm(std::string_view text);
// The same, handing the stream to `sink` in pieces as it is parsed (see
// TBinaryWriter); gives the length of the whole stream.
std::size_t ParseTextForm(std::string_view text, const std::function<void(std::string_view)>& sink);

// The smallest integer type that holds `value`: Int8, Int16, Int32 or Int64.
TValueType IntegerTypeFor(std::int64_t value);
bool IsIntegerType(TValueType type);
// The range of an integer type, for the width markers of the text form.
bool FitsIntegerType(TValueType type, std::int64_t value);

// "at offset N" / "at line N", for the end of an error message.
std::string AtOffset(std::size_t offset);
std::string AtLine(std::size_t line);

}  // namespace cl::stream
