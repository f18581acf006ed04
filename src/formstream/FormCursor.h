// Reads a binary stream in stream order, one piece at a time, without
// copying any of it.
//
// The cursor follows the grammar of form-stream's layout: a caller reads the
// signature, then an object's head (Object), then its properties while
// More() says that they go on (PropertyName, then Value), then its children
// the same way, each child an Object of its own. A list's elements and a
// collection's items (Item, then properties) are read the same way after
// their value. Every read checks the bytes it takes and raises EReadError
// naming the offset of the field at fault; a stream that ValidateBinaryForm
// accepted raises nothing when it is walked in order.
//
// The cursor does not own the bytes; every view it returns points into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formstream/FormTree.h"

namespace cl::stream {

class TFormCursor {
 public:
  // `data` may be null only when `size` is 0.
  TFormCursor(const std::uint8_t* data, std::size_t size);

  // The offset of the next byte to be read.
  std::size_t Position() const { return FPos; }

  // Reads the four signature bytes. Raises "Empty stream" or "Wrong
  // signature (not a stored form)" at offset 0.
  void Signature();
  // Raises "Data after the end of the root object" unless the stream ends
  // here.
  void Finish() const;

  // Reads an object's head: its prefix and child position, its class name
  // and its name. `depth` counts the objects, lists and collections that
  // enclose it, itself included; past MaxNesting the read is refused.
  TFormObject Object(int depth);

  // Whether the list being read goes on: the properties or the children of
  // an object, the elements of a list, the items of a collection or the
  // properties of an item. At its end, reads the zero byte that ends it and
  // returns false.
  bool More();

  // Reads a property's name. Its value follows: Value(depth + 1), with the
  // depth of the object or item that holds the property.
  TFormProperty PropertyName();

  // Reads a value's type byte and, for all but a list and a collection, the
  // whole value (see TFormValue). The elements of a list (values at depth
  // + 1) and the items of a collection (Item at depth + 1) follow.
  TFormValue Value(int depth);

  // Reads the head of a collection item, its order included. Its
  // properties follow, read as those of an object at `depth`.
  TFormItem Item(int depth);

  // Reads the rest of a value whose head Value gave, at the same depth: the
  // elements of a list, the items of a collection, and nothing for others.
  void Skip(const TFormValue& value, int depth);

 private:
  [[noreturn]] void Fail(const std::string& what, std::size_t offset) const;
  void CheckDepth(int depth, std::size_t where) const;
  void Need(std::size_t count, std::size_t start) const;
  std::uint8_t Peek() const;
  std::uint8_t Byte();
  std::string_view Bytes(std::size_t count, std::size_t start);
  std::int64_t Signed(int width);
  std::string_view ShortString();
  std::string_view LongBytes(std::size_t unit);

  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

}  // namespace cl::stream
