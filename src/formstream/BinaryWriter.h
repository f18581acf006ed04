// Writes a binary stream piece by piece, in stream order: what the text
// parser and the component writer produce, without a tree in between.
//
// A caller writes an object's head, its properties (a name, then a value),
// End(), its children, End(); a list's elements after its value, then End();
// a set's members after its value, then End(); a collection's items (head,
// properties, End()) after its value, then End(). The writer checks what a
// stream cannot hold and raises EInvalidOperation for it (a name longer than
// a short string, a class name whose length byte would read as an object
// prefix, an empty name or set member); the text parser refuses all of these
// itself before it writes, with messages that name the line.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "formstream/FormTree.h"

namespace cl::stream {

class TBinaryWriter {
 public:
  using TSink = std::function<void(std::string_view)>;

  // Starts the stream with its signature. Without a sink the writer keeps
  // the whole stream for Take; with one, it hands on what it holds whenever
  // that reaches SpillSize (after a value, a set member or an End) and the rest at Finish,
  // so that it holds little however long the stream. `sink` must outlive
  // the writer.
  explicit TBinaryWriter(const TSink* sink = nullptr);

  static constexpr std::size_t SpillSize = std::size_t{1} << 20;

  // The number of bytes written so far, those handed to the sink included.
  std::size_t Size() const { return FHanded + FOut.size(); }

  // An object's prefix (when `flags` is not 0), its child position (when
  // `flags` has FlagChildPos: an integer value), its class name and name.
  void Object(std::uint8_t flags, const TFormValue& position, std::string_view className,
              std::string_view name);

  // The zero byte that ends a list of properties, children, elements,
  // members or items.
  void End();

  // A property's name; its value comes next.
  void PropertyName(std::string_view name);

  // A value's type byte and payload, as TFormValue describes them, except
  // for a set, whose members come next (SetMember, then End), and a list or
  // a collection, whose elements or items come next.
  void Value(const TFormValue& value);

  // One member of a set: a non-empty short string.
  void SetMember(std::string_view name);

  // The head of a collection item: its order number, when it has one (an
  // integer value), then the type byte of the list of its properties.
  void Item(const TFormItem& item);

  // Gives up the stream written so far, leaving the writer empty; for a
  // writer without a sink.
  std::vector<std::uint8_t> Take();

  // Hands what is still held to the sink.
  void Finish();

 private:
  void Byte(std::uint8_t b) { FOut.push_back(b); }
  void Type(TValueType t) { Byte(static_cast<std::uint8_t>(t)); }
  void Raw(std::string_view bytes);
  void Signed(std::int64_t value, int width);
  void ShortString(std::string_view s);
  void LongBytes(std::string_view s, std::size_t unit);
  void Spill();
  void Hand();

  const TSink* FSink;
  std::size_t FHanded = 0;
  std::vector<std::uint8_t> FOut;
};

}  // namespace cl::stream
