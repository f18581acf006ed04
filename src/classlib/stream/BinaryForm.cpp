// The binary stream: parsing into a TFormObject tree and emitting one.
#include <cstring>
#include <limits>

#include "classlib/SysUtils.h"
#include "classlib/stream/FormTree.h"

namespace cl::stream {

std::string AtOffset(std::size_t offset) {
  return " at offset " + std::to_string(offset);
}
std::string AtLine(std::size_t line) {
  return " at line " + std::to_string(line);
}

// Picks the narrowest type that holds the value, trying the small ranges first: 127 gives Int8,
// 128 gives Int16, 40000 gives Int32.
TValueType IntegerTypeFor(std::int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX)
    return TValueType::Int8;
  if (value >= INT16_MIN && value <= INT16_MAX)
    return TValueType::Int16;
  if (value >= INT32_MIN && value <= INT32_MAX)
    return TValueType::Int32;
  return TValueType::Int64;
}

bool IsIntegerType(TValueType type) {
  return type == TValueType::Int8 || type == TValueType::Int16 || type == TValueType::Int32 ||
         type == TValueType::Int64;
}

// Types other than the four integer ones give false, whatever the value.
bool FitsIntegerType(TValueType type, std::int64_t value) {
  switch (type) {
    case TValueType::Int8:
      return value >= INT8_MIN && value <= INT8_MAX;
    case TValueType::Int16:
      return value >= INT16_MIN && value <= INT16_MAX;
    case TValueType::Int32:
      return value >= INT32_MIN && value <= INT32_MAX;
    case TValueType::Int64:
      return true;
    default:
      return false;
  }
}

namespace {

// A bounds-checked view of the stream. Every read names the offset where it
// started when it fails, so that a message points at the broken field and
// not at the end of the buffer.
class TCursor {
 public:
  TCursor(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  std::size_t Position() const { return FPos; }
  bool AtEnd() const { return FPos == FSize; }

  [[noreturn]] void Fail(const std::string& what, std::size_t offset) const {
    throw EReadError(what + AtOffset(offset));
  }

  void Need(std::size_t count, std::size_t start) const {
    // Written as a subtraction because FPos never passes FSize, so it cannot wrap, whereas FPos +
    // count could for a huge count.
    if (FSize - FPos < count)
      Fail("Unexpected end of stream", start);
  }

  // Looks without advancing, so the list loops can test for the closing zero and leave any other
  // byte for the reader of the next element. At the end of the data it fails as a read does.
  std::uint8_t Peek() const {
    Need(1, FPos);
    return FData[FPos];
  }

  std::uint8_t Byte() {
    Need(1, FPos);
    return FData[FPos++];
  }

  std::string Bytes(std::size_t count, std::size_t start) {
    Need(count, start);
    std::string s(reinterpret_cast<const char*>(FData + FPos), count);
    FPos += count;
    return s;
  }

  // A little-endian signed integer of `width` bytes, sign-extended.
  std::int64_t Signed(int width) {
    std::size_t start = FPos;
    Need(static_cast<std::size_t>(width), start);
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
      v |= static_cast<std::uint64_t>(FData[FPos + i]) << (8 * i);
    FPos += static_cast<std::size_t>(width);
    if (width < 8) {
      // Flipping the sign bit and subtracting it extends the sign. For width 1, byte 0xFE becomes
      // 0x7E, and 0x7E - 0x80 is -2; byte 0x05 becomes 0x85 and then 5 again. Eight bytes fill the
      // integer already and skip this.
      std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
      v = (v ^ sign) - sign;
    }
    return static_cast<std::int64_t>(v);
  }

  std::string ShortString() {
    std::size_t start = FPos;
    std::size_t length = Byte();
    // Tested before Bytes, whose own check would give the more general end-of-stream message. The
    // offset reported is that of the length byte.
    if (FSize - FPos < length)
      Fail("String runs past the end of the stream", start);
    return Bytes(length, start);
  }

  // An int32 length followed by `length * unit` bytes.
  std::string LongBytes(std::size_t unit) {
    std::size_t start = FPos;
    std::int64_t length = Signed(4);
    if (length < 0)
      Fail("Negative length " + std::to_string(length), start);
    // Multiplied in 64 bits: the length is at most 2^31 - 1 and the unit 1 or 2, so the product
    // cannot overflow. A length of 3 with unit 2 takes 6 bytes.
    auto count = static_cast<std::uint64_t>(length) * unit;
    if (FSize - FPos < count)
      Fail("Length " + std::to_string(length) + " runs past the end of the stream", start);
    return Bytes(static_cast<std::size_t>(count), start);
  }

 private:
  // Borrowed, not copied: the buffer must outlive the cursor. The strings handed out are copies.
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

// A recursive descent over the cursor: Object, Property, Value and Item each read one element and
// leave the cursor just behind it. The first error throws, so a partly read tree never reaches the
// caller.
class TBinaryParser {
 public:
  TBinaryParser(const std::uint8_t* data, std::size_t size) : FIn(data, size) {}

  TFormObject Parse() {
    if (FIn.AtEnd())
      FIn.Fail("Empty stream", 0);
    for (std::size_t i = 0; i < 4; ++i)
      if (FIn.Byte() != static_cast<std::uint8_t>(Signature[i]))
        FIn.Fail("Wrong signature (not a stored form)", 0);
    TFormObject root = Object(1);
    // The root must use up the whole buffer; even one extra byte is refused.
    if (!FIn.AtEnd())
      FIn.Fail("Data after the end of the root object", FIn.Position());
    return root;
  }

 private:
  void CheckDepth(int depth, std::size_t where) const {
    // Each level of nesting is a level of recursion here, so this bound makes overly deep input
    // end in a read error before it can use up the call stack.
    if (depth > MaxNesting)
      FIn.Fail("Nesting deeper than " + std::to_string(MaxNesting) + " levels", where);
  }

  TFormObject Object(int depth) {
    TFormObject obj;
    obj.Where = FIn.Position();
    CheckDepth(depth, obj.Where);
    std::uint8_t first = FIn.Peek();
    // A high half of 0xF marks a prefix whose low half holds the flags: 0xF2 gives Flags 2. Any
    // other byte is already the length of the class name, so it is only peeked at until this is
    // known.
    if ((first & 0xF0) == 0xF0) {
      FIn.Byte();
      obj.Flags = first & 0x0F;
      if (obj.Flags == 0)
        FIn.Fail("Object prefix without flags", obj.Where);
      if ((obj.Flags & ~KnownFlags) != 0)
        FIn.Fail("Unknown object flags", obj.Where);
      // The position is an ordinary typed value between the prefix and the class name, so it has
      // to be read before the name.
      if ((obj.Flags & FlagChildPos) != 0) {
        obj.Position = Value(depth + 1);
        if (!IsIntegerType(obj.Position.Type))
          FIn.Fail("Child position is not an integer", obj.Position.Where);
      }
    }
    std::size_t classAt = FIn.Position();
    obj.ClassName = FIn.ShortString();
    if (obj.ClassName.empty())
      FIn.Fail("Class name expected", classAt);
    obj.Name = FIn.ShortString();
    // A property starts with the length of its name, so a zero byte here can only be the end of
    // the list. The same holds below for children, whose class names are not empty.
    while (FIn.Peek() != 0)
      obj.Properties.push_back(Property(depth));
    FIn.Byte();
    // The child list follows directly, with its own closing zero, and is present even when there
    // are no children.
    while (FIn.Peek() != 0)
      obj.Children.push_back(Object(depth + 1));
    FIn.Byte();
    return obj;
  }

  TFormProperty Property(int depth) {
    TFormProperty p;
    p.Where = FIn.Position();
    p.Name = FIn.ShortString();
    p.Value = Value(depth + 1);
    return p;
  }

  TFormValue Value(int depth) {
    TFormValue v;
    v.Where = FIn.Position();
    CheckDepth(depth, v.Where);
    std::uint8_t type = FIn.Byte();
    // Checked on the raw byte, before the cast, so the switch below sees only numbers up to
    // LastValueType.
    if (type > LastValueType)
      FIn.Fail("Unknown value type " + std::to_string(type), v.Where);
    v.Type = static_cast<TValueType>(type);
    switch (v.Type) {
      case TValueType::Null:
        // Reached where a value is required, such as after a property name; the List loop stops at
        // its closing zero before it calls Value. Fail does not return, so control never runs on
        // into the List case.
        FIn.Fail("Unexpected end of list", v.Where);
      case TValueType::List:
        while (FIn.Peek() != 0)
          v.Items.push_back(Value(depth + 1));
        FIn.Byte();
        break;
      case TValueType::Int8:
        v.Int = FIn.Signed(1);
        break;
      case TValueType::Int16:
        v.Int = FIn.Signed(2);
        break;
      case TValueType::Int32:
        v.Int = FIn.Signed(4);
        break;
      case TValueType::Int64:
      case TValueType::Currency:
        // Currency keeps its raw 64-bit integer, with no scaling applied.
        v.Int = FIn.Signed(8);
        break;
      case TValueType::Extended:
        // Floating-point values stay as their stored bytes, so emitting them again gives the same
        // bits, with no rounding on the way.
        v.Bytes = FIn.Bytes(10, FIn.Position());
        break;
      case TValueType::Single:
        v.Bytes = FIn.Bytes(4, FIn.Position());
        break;
      case TValueType::Date:
      case TValueType::Double:
        v.Bytes = FIn.Bytes(8, FIn.Position());
        break;
      case TValueType::String:
      case TValueType::Ident:
        v.Bytes = FIn.ShortString();
        break;
      case TValueType::Binary:
      case TValueType::LString:
      case TValueType::Utf8String:
        v.Bytes = FIn.LongBytes(1);
        break;
      case TValueType::WString:
        // The stored length counts two-byte units, while v.Bytes holds the raw bytes, so its size
        // is twice that length.
        v.Bytes = FIn.LongBytes(2);
        break;
      case TValueType::False:
      case TValueType::True:
      case TValueType::Nil:
        // The type byte is the whole value; nothing follows it.
        break;
      case TValueType::Set:
        // Set members are bare short strings without a type byte, so Ident is filled in by hand.
        // An empty string ends the set: its single zero length byte is the terminator, and no
        // further byte is read after the loop.
        for (;;) {
          TFormValue member;
          member.Type = TValueType::Ident;
          member.Where = FIn.Position();
          member.Bytes = FIn.ShortString();
          if (member.Bytes.empty())
            break;
          v.Items.push_back(std::move(member));
        }
        break;
      case TValueType::Collection:
        while (FIn.Peek() != 0)
          v.Collection.push_back(Item(depth + 1));
        FIn.Byte();
        break;
    }
    return v;
  }

  TFormItem Item(int depth) {
    TFormItem item;
    item.Where = FIn.Position();
    CheckDepth(depth, item.Where);
    // An item may open with an integer, its order, ahead of the list marker. The byte is only
    // peeked at because Value reads the type byte itself.
    auto type = static_cast<TValueType>(FIn.Peek());
    if (IsIntegerType(type)) {
      TFormValue order = Value(depth + 1);
      item.HasOrder = true;
      // The stored width is kept beside the number, so that a 5 stored as Int32 is emitted as
      // Int32 again and not as the shorter Int8.
      item.OrderType = order.Type;
      item.Order = order.Int;
    }
    std::size_t listAt = FIn.Position();
    if (FIn.Byte() != static_cast<std::uint8_t>(TValueType::List))
      FIn.Fail("Collection item is not a list", listAt);
    // Items hold named properties, not plain values, which is why the list is read here and not
    // through Value.
    while (FIn.Peek() != 0)
      item.Properties.push_back(Property(depth));
    FIn.Byte();
    return item;
  }

  TCursor FIn;
};

// The mirror of TBinaryParser: it writes the same layout and throws EInvalidOperation for names
// and markers that would read back as something else. A change to the format has to be made in
// both classes.
class TBinaryEmitter {
 public:
  std::vector<std::uint8_t> Emit(const TFormObject& root) {
    Raw(std::string_view(Signature, 4));
    Object(root);
    // Moves the buffer out, so an emitter serves for one form; EmitBinaryForm makes a fresh one
    // for each call.
    return std::move(FOut);
  }

 private:
  void Byte(std::uint8_t b) { FOut.push_back(b); }
  void Type(TValueType t) { Byte(static_cast<std::uint8_t>(t)); }

  // resize and memcpy rather than insert: GCC 12 at -O2 reports a false
  // overflow for range inserts into a vector that may be empty.
  void Raw(std::string_view bytes) {
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes.empty())
      return;
    std::size_t at = FOut.size();
    FOut.resize(at + bytes.size());
    std::memcpy(FOut.data() + at, bytes.data(), bytes.size());
  }

  void Signed(std::int64_t value, int width) {
    // Shifting an unsigned copy gives the two's complement bytes, lowest first: -2 at width 2
    // becomes FE FF. Higher bytes are dropped, so the value has to fit the width.
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i)
      Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  void ShortString(std::string_view s) {
    // The length takes one byte, so 255 is the limit. The message quotes just the first 40 bytes
    // of the text.
    if (s.size() > 255)
      throw EInvalidOperation("Name too long for a stored form: " + std::string(s.substr(0, 40)) +
                              "...");
    Byte(static_cast<std::uint8_t>(s.size()));
    Raw(s);
  }

  void LongBytes(std::string_view s, std::size_t unit) {
    // The limit applies to the count of units, which is what the signed 32-bit length stores: 6
    // bytes with unit 2 are written as length 3.
    if (s.size() / unit > static_cast<std::size_t>(INT32_MAX))
      throw EInvalidOperation("Value too long for a stored form");
    Signed(static_cast<std::int64_t>(s.size() / unit), 4);
    Raw(s);
  }

  void Object(const TFormObject& obj) {
    // Without flags no prefix is written, as the parser refuses a prefix whose flags are zero.
    if (obj.Flags != 0) {
      Byte(static_cast<std::uint8_t>(0xF0 | obj.Flags));
      if ((obj.Flags & FlagChildPos) != 0)
        Value(obj.Position);
    }
    // A length byte of 0xF0 or more would read back as an object prefix.
    if (obj.ClassName.empty() || obj.ClassName.size() >= 0xF0)
      throw EInvalidOperation("Class name of unsupported length in a stored form");
    ShortString(obj.ClassName);
    ShortString(obj.Name);
    for (const TFormProperty& p : obj.Properties)
      Property(p);
    // Closes the property list, even an empty one; without it the first child would be read as a
    // property.
    Byte(0);
    for (const TFormObject& child : obj.Children)
      Object(child);
    Byte(0);
  }

  void Property(const TFormProperty& p) {
    // An empty name would be written as a single zero byte, which the parser takes for the end of
    // the property list.
    if (p.Name.empty())
      throw EInvalidOperation("Empty property name in a stored form");
    ShortString(p.Name);
    Value(p.Value);
  }

  void Value(const TFormValue& v) {
    Type(v.Type);
    switch (v.Type) {
      case TValueType::Null:
        throw EInvalidOperation("A null value cannot be stored");
      case TValueType::List:
        for (const TFormValue& item : v.Items)
          Value(item);
        Byte(0);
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
        // No length is written: the parser knows from the type alone to take 10 bytes for
        // Extended, 4 for Single and 8 for Date and Double, so v.Bytes must have just that size.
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
      case TValueType::False:
      case TValueType::True:
      case TValueType::Nil:
        break;
      case TValueType::Set:
        for (const TFormValue& m : v.Items) {
          // An empty member would end the set early, and the members after it would be read as
          // whatever follows the set.
          if (m.Bytes.empty())
            throw EInvalidOperation("Empty set member in a stored form");
          ShortString(m.Bytes);
        }
        Byte(0);
        break;
      case TValueType::Collection:
        for (const TFormItem& item : v.Collection) {
          if (item.HasOrder) {
            // The parser recognises an order by its integer type byte; with another type it would
            // look for the list marker there and fail.
            if (!IsIntegerType(item.OrderType))
              throw EInvalidOperation("Collection item order is not an integer");
            // Wrapped in a value so that Value writes the type byte and the matching width.
            TFormValue order;
            order.Type = item.OrderType;
            order.Int = item.Order;
            Value(order);
          }
          Type(TValueType::List);
          for (const TFormProperty& p : item.Properties)
            Property(p);
          Byte(0);
        }
        // Closes the collection; the zero before it closed just the last item.
        Byte(0);
        break;
    }
  }

  std::vector<std::uint8_t> FOut;
};

}  // namespace

TFormObject ParseBinaryForm(const std::uint8_t* data, std::size_t size) {
  // A null pointer is accepted only with size 0. It is then replaced by the address of a dummy
  // byte, which is never read, and Parse reports an empty stream.
  if (data == nullptr && size != 0)
    throw EReadError("No data" + AtOffset(0));
  static const std::uint8_t empty = 0;
  return TBinaryParser(data ? data : &empty, size).Parse();
}

// Returns the complete bytes or throws; what was written before an error is discarded with the
// temporary emitter.
std::vector<std::uint8_t> EmitBinaryForm(const TFormObject& root) {
  return TBinaryEmitter().Emit(root);
}

}  // namespace cl::stream
