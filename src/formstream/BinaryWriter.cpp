/*
 * Encodes each piece at the end of FOut as the caller gives it. With a sink, Spill passes the
 * buffer on after a value, a set member or an End once it is large enough, while Raw sends a long
 * payload straight through. The order of the pieces is not tracked, so the caller must keep it,
 * and must call Finish for the sink to receive the tail.
 */
#include "formstream/BinaryWriter.h"

#include <cstring>
#include <string>

#include "base/SysUtils.h"

namespace cl::stream {

TBinaryWriter::TBinaryWriter(const TSink* sink) : FSink(sink) {
  Raw(std::string_view(Signature, 4));
}

void TBinaryWriter::Spill() {
  if (FSink != nullptr && FOut.size() >= SpillSize)
    Hand();
}

void TBinaryWriter::Hand() {
  if (FOut.empty())
    return;
  (*FSink)(std::string_view(reinterpret_cast<const char*>(FOut.data()), FOut.size()));
  // Moves the count from FOut to FHanded before the buffer is cleared, so Size() does not change.
  FHanded += FOut.size();
  FOut.clear();
}

void TBinaryWriter::Finish() {
  if (FSink != nullptr)
    Hand();
}

// resize and memcpy rather than insert: GCC 12 at -O2 reports a false
// overflow for range inserts into a vector that may be empty.
void TBinaryWriter::Raw(std::string_view bytes) {
  // An empty view may have a null pointer, which memcpy must not be given.
  if (bytes.empty())
    return;
  // A long payload goes to the sink as it stands, after what is held, rather
  // than through a copy of it.
  if (FSink != nullptr && bytes.size() >= SpillSize) {
    Hand();
    (*FSink)(bytes);
    // These bytes never enter FOut, so they are counted here for Size().
    FHanded += bytes.size();
    return;
  }
  std::size_t at = FOut.size();
  FOut.resize(at + bytes.size());
  std::memcpy(FOut.data() + at, bytes.data(), bytes.size());
}

void TBinaryWriter::Signed(std::int64_t value, int width) {
  // Unsigned, so that the shifts give the two's complement bytes, lowest first: -2 in two bytes is
  // FE FF.
  auto v = static_cast<std::uint64_t>(value);
  for (int i = 0; i < width; ++i)
    Byte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void TBinaryWriter::ShortString(std::string_view s) {
  // The length must fit in the single byte in front of the text; the message quotes at most 40
  // characters of the name.
  if (s.size() > 255)
    throw EInvalidOperation("Name too long for a stored form: " + std::string(s.substr(0, 40)) +
                            "...");
  Byte(static_cast<std::uint8_t>(s.size()));
  Raw(s);
}

void TBinaryWriter::LongBytes(std::string_view s, std::size_t unit) {
  if (s.size() / unit > static_cast<std::size_t>(INT32_MAX))
    throw EInvalidOperation("Value too long for a stored form");
  // The length counts units, not bytes: a WString of 6 bytes is stored with length 3.
  Signed(static_cast<std::int64_t>(s.size() / unit), 4);
  Raw(s);
}

void TBinaryWriter::Object(std::uint8_t flags, const TFormValue& position,
                           std::string_view className, std::string_view name) {
  if (flags != 0) {
    // The high four bits mark the byte as a prefix: FlagInherited with FlagChildPos gives 0xF3.
    Byte(static_cast<std::uint8_t>(0xF0 | flags));
    if ((flags & FlagChildPos) != 0)
      Value(position);
  }
  // A length byte of 0xF0 or more would read back as an object prefix.
  if (className.empty() || className.size() >= 0xF0)
    throw EInvalidOperation("Class name of unsupported length in a stored form");
  ShortString(className);
  ShortString(name);
}

void TBinaryWriter::End() {
  // Reads back as an empty name or a Null type, neither of which can start another entry; this is
  // why empty names are refused elsewhere.
  Byte(0);
  Spill();
}

void TBinaryWriter::PropertyName(std::string_view name) {
  if (name.empty())
    throw EInvalidOperation("Empty property name in a stored form");
  ShortString(name);
}

// The type decides which field of the value is used: Int for integers and currency, Bytes for
// reals, strings and binary data.
void TBinaryWriter::Value(const TFormValue& v) {
  Type(v.Type);
  switch (v.Type) {
    case TValueType::Null:
      throw EInvalidOperation("A null value cannot be stored");
    // Only the type byte is written; for the first three the caller adds the contents and the
    // closing End.
    case TValueType::List:
    case TValueType::Collection:
    case TValueType::Set:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
      break;
    case TValueType::Int8:
      Signed(v.Int, 1);
      break;
    case TValueType::Int16:
      Signed(v.Int, 2);
      break;
    case TValueType::Int32:
      Signed(v.Int, 4);
      break;
    case TValueType::Int64:
    case TValueType::Currency:
      Signed(v.Int, 8);
      break;
    case TValueType::Extended:
    case TValueType::Single:
    case TValueType::Date:
    case TValueType::Double:
      // The payload goes out as stored, without a length, so Bytes must already have the size that
      // belongs to the type.
      Raw(v.Bytes);
      break;
    case TValueType::String:
    case TValueType::Ident:
      ShortString(v.Bytes);
      break;
    case TValueType::Binary:
    case TValueType::LString:
    case TValueType::Utf8String:
      LongBytes(v.Bytes, 1);
      break;
    case TValueType::WString:
      LongBytes(v.Bytes, 2);
      break;
  }
  Spill();
}

void TBinaryWriter::SetMember(std::string_view name) {
  // An empty member would be taken for the end of the set.
  if (name.empty())
    throw EInvalidOperation("Empty set member in a stored form");
  ShortString(name);
  Spill();
}

void TBinaryWriter::Item(const TFormItem& item) {
  if (item.HasOrder) {
    if (!IsIntegerType(item.OrderType))
      throw EInvalidOperation("Collection item order is not an integer");
    TFormValue order;
    // The order keeps the integer type it came with, so a small number held as Int32 still takes
    // four bytes.
    order.Type = item.OrderType;
    order.Int = item.Order;
    Value(order);
  }
  Type(TValueType::List);
}

std::vector<std::uint8_t> TBinaryWriter::Take() {
  return std::move(FOut);
}

}  // namespace cl::stream
