/*
 * Decodes the stream from FPos onwards, checking that the bytes are there before it takes them.
 * Object, PropertyName, Value and Item read heads or whole scalars, and More decides between
 * another entry and the zero byte that ends a list. FPos is the only state that changes, so the
 * caller must remember what it is inside of and pass the matching depth. Skip shows the full
 * pattern for lists and collections.
 */
#include "formstream/FormCursor.h"

#include "base/SysUtils.h"

namespace cl::stream {

namespace {
// Stands in for null data, so that FData can always be used in pointer arithmetic; with size 0 it
// is never read.
const std::uint8_t NoBytes = 0;
}

TFormCursor::TFormCursor(const std::uint8_t* data, std::size_t size)
    : FData(data != nullptr ? data : &NoBytes), FSize(size) {}

void TFormCursor::Fail(const std::string& what, std::size_t offset) const {
  throw EReadError(what + AtOffset(offset));
}

// Bounds the recursion of Skip and of callers that descend through Object, Value and Item.
void TFormCursor::CheckDepth(int depth, std::size_t where) const {
  if (depth > MaxNesting)
    Fail("Nesting deeper than " + std::to_string(MaxNesting) + " levels", where);
}

// Every read names the offset where it started when it fails, so that a
// message points at the broken field and not at the end of the buffer.
void TFormCursor::Need(std::size_t count, std::size_t start) const {
  // FPos never exceeds FSize, so the subtraction cannot wrap, whereas FPos + count could for a
  // huge count.
  if (FSize - FPos < count)
    Fail("Unexpected end of stream", start);
}

std::uint8_t TFormCursor::Peek() const {
  Need(1, FPos);
  return FData[FPos];
}

std::uint8_t TFormCursor::Byte() {
  Need(1, FPos);
  return FData[FPos++];
}

std::string_view TFormCursor::Bytes(std::size_t count, std::size_t start) {
  // `start` serves only the error message; the bytes are taken from FPos, which may already be
  // past a length field.
  Need(count, start);
  std::string_view s(reinterpret_cast<const char*>(FData + FPos), count);
  FPos += count;
  return s;
}

// A little-endian signed integer of `width` bytes, sign-extended.
std::int64_t TFormCursor::Signed(int width) {
  std::size_t start = FPos;
  Need(static_cast<std::size_t>(width), start);
  std::uint64_t v = 0;
  for (int i = 0; i < width; ++i)
    v |= static_cast<std::uint64_t>(FData[FPos + i]) << (8 * i);
  FPos += static_cast<std::size_t>(width);
  // Flipping the sign bit and subtracting it extends the sign: the byte FE is 254, becomes 126,
  // and 126 - 128 = -2. Eight bytes already fill the result.
  if (width < 8) {
    std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    v = (v ^ sign) - sign;
  }
  return static_cast<std::int64_t>(v);
}

std::string_view TFormCursor::ShortString() {
  std::size_t start = FPos;
  std::size_t length = Byte();
  // Tested before Bytes does it, to give a more telling message at the offset of the length byte.
  if (FSize - FPos < length)
    Fail("String runs past the end of the stream", start);
  return Bytes(length, start);
}

// An int32 length followed by `length * unit` bytes.
std::string_view TFormCursor::LongBytes(std::size_t unit) {
  std::size_t start = FPos;
  std::int64_t length = Signed(4);
  if (length < 0)
    Fail("Negative length " + std::to_string(length), start);
  // Computed in 64 bits: a length of at most 2^31 - 1 times the unit cannot overflow, even where
  // size_t has 32 bits.
  auto count = static_cast<std::uint64_t>(length) * unit;
  if (FSize - FPos < count)
    Fail("Length " + std::to_string(length) + " runs past the end of the stream", start);
  return Bytes(static_cast<std::size_t>(count), start);
}

void TFormCursor::Signature() {
  if (FPos == FSize)
    Fail("Empty stream", 0);
  for (std::size_t i = 0; i < 4; ++i)
    if (Byte() != static_cast<std::uint8_t>(stream::Signature[i]))
      Fail("Wrong signature (not a stored form)", 0);
}

void TFormCursor::Finish() const {
  if (FPos != FSize)
    Fail("Data after the end of the root object", FPos);
}

// Reads the optional prefix first, then the class name and the name. Properties and children are
// left for the caller.
TFormObject TFormCursor::Object(int depth) {
  TFormObject obj;
  obj.Where = FPos;
  CheckDepth(depth, obj.Where);
  // Only looked at, since without a prefix this byte is already the length of the class name.
  // Lengths from 0xF0 up are therefore not possible for a class name.
  std::uint8_t first = Peek();
  if ((first & 0xF0) == 0xF0) {
    Byte();
    obj.Flags = first & 0x0F;
    if (obj.Flags == 0)
      Fail("Object prefix without flags", obj.Where);
    if ((obj.Flags & ~KnownFlags) != 0)
      Fail("Unknown object flags", obj.Where);
    if ((obj.Flags & FlagChildPos) != 0) {
      // The position is an ordinary value with its own type byte, so its type can be checked only
      // after it is read.
      obj.Position = Value(depth + 1);
      if (!IsIntegerType(obj.Position.Type))
        Fail("Child position is not an integer", obj.Position.Where);
    }
  }
  std::size_t classAt = FPos;
  obj.ClassName = ShortString();
  // An empty class name is the zero byte that ends a list of children, so it cannot name an
  // object.
  if (obj.ClassName.empty())
    Fail("Class name expected", classAt);
  obj.Name = ShortString();
  return obj;
}

bool TFormCursor::More() {
  // A nonzero byte is left in place, because it belongs to the next entry: a name's length, a
  // value's type or an object's prefix.
  if (Peek() != 0)
    return true;
  ++FPos;
  return false;
}

// Does not refuse an empty name itself; the More before it has already ruled out a zero length
// byte.
TFormProperty TFormCursor::PropertyName() {
  TFormProperty p;
  p.Where = FPos;
  p.Name = ShortString();
  return p;
}

TFormValue TFormCursor::Value(int depth) {
  TFormValue v;
  v.Where = FPos;
  CheckDepth(depth, v.Where);
  std::uint8_t type = Byte();
  // Checked before the cast, so the switch sees only declared types.
  if (type > LastValueType)
    Fail("Unknown value type " + std::to_string(type), v.Where);
  v.Type = static_cast<TValueType>(type);
  switch (v.Type) {
    case TValueType::Null:
      // Fail does not return, so control cannot run on into the next case.
      Fail("Unexpected end of list", v.Where);
    case TValueType::List:
    case TValueType::Collection:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
      break;
    case TValueType::Int8:
      v.Int = Signed(1);
      break;
    case TValueType::Int16:
      v.Int = Signed(2);
      break;
    case TValueType::Int32:
      v.Int = Signed(4);
      break;
    case TValueType::Int64:
    case TValueType::Currency:
      v.Int = Signed(8);
      break;
    case TValueType::Extended:
      // A real has no length field, so the offset in an error is that of the payload, one past the
      // type byte.
      v.Bytes = Bytes(10, FPos);
      break;
    case TValueType::Single:
      v.Bytes = Bytes(4, FPos);
      break;
    case TValueType::Date:
    case TValueType::Double:
      v.Bytes = Bytes(8, FPos);
      break;
    case TValueType::String:
    case TValueType::Ident:
      v.Bytes = ShortString();
      break;
    case TValueType::Binary:
    case TValueType::LString:
    case TValueType::Utf8String:
      v.Bytes = LongBytes(1);
      break;
    case TValueType::WString:
      v.Bytes = LongBytes(2);
      break;
    case TValueType::Set: {
      // Runs over the members up to the empty one, then takes the whole stretch as one view: a set
      // with the single member "a" is stored as 01 61 00 and gives those three bytes.
      std::size_t start = FPos;
      while (!ShortString().empty()) {
      }
      v.Bytes = std::string_view(reinterpret_cast<const char*>(FData + start), FPos - start);
      break;
    }
  }
  return v;
}

TFormItem TFormCursor::Item(int depth) {
  TFormItem item;
  item.Where = FPos;
  CheckDepth(depth, item.Where);
  // Only peeked at, because the order is optional and the byte may already be the List type that
  // must follow.
  auto type = static_cast<TValueType>(Peek());
  if (IsIntegerType(type)) {
    TFormValue order = Value(depth + 1);
    item.HasOrder = true;
    item.OrderType = order.Type;
    item.Order = order.Int;
  }
  std::size_t listAt = FPos;
  if (Byte() != static_cast<std::uint8_t>(TValueType::List))
    Fail("Collection item is not a list", listAt);
  return item;
}

// Relies on Value having consumed scalars and sets whole, so for these there is nothing left to
// read.
void TFormCursor::Skip(const TFormValue& value, int depth) {
  if (value.Type == TValueType::List) {
    while (More())
      Skip(Value(depth + 1), depth + 1);
  } else if (value.Type == TValueType::Collection) {
    while (More()) {
      Item(depth + 1);
      // Ends on the zero byte of the item; the outer loop then finds either the next item or the
      // zero byte of the collection.
      while (More()) {
        PropertyName();
        // Two levels deeper, as the item counts as one and its property's value as another: in a
        // collection at depth 2, items are at 3 and their values at 4.
        Skip(Value(depth + 2), depth + 2);
      }
    }
  }
}

}  // namespace cl::stream
