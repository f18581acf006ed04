// Feeds arbitrary bytes to the readers of stored forms:
// - as a binary stream (the bytes after the signature) to the text
//   converter: what converts to text must convert back to the very same
//   bytes;
// - as the body of a root object (its properties and children, after a
//   header naming the root's class) to ReadComponent, with the library's
//   standard controls registered, so that the reader meets real classes;
// - as text to the text reader: what converts to binary must convert to
//   text and back to the same binary.
// Only EReadError may leave a reader; anything else, a fault, a leak or a
// broken round trip stops the fuzzer.
//
// The property and class names the reader knows are in FormStream.dict:
//   formstream_fuzz -dict=fuzz/FormStream.dict
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "classlib/Control.h"
#include "classlib/Form.h"
#include "classlib/SysUtils.h"
#include "classlib/WinControl.h"
#include "classlib/stream/FormReader.h"
#include "classlib/stream/TextForm.h"

namespace {

using namespace cl;

// A root with a few published properties of its own and methods to bind
// events to, one of them of another shape than a notify event.
class TFuzzRoot : public TCustomControl {
  CL_CLASS(TFuzzRoot)
 public:
  explicit TFuzzRoot(TComponent* owner) : TCustomControl(owner) {}
  void Clicked(TObject*) {}
  void Pressed(TObject*, TMouseButton, TShiftState, int, int) {}
};

const TClassInfo& TFuzzRoot::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TFuzzRoot>("TFuzzRoot", &TCustomControl::StaticClassInfo())
          .Publish("Caption")
          .Publish("Color")
          .Publish("Font")
          .Publish("Align")
          .Publish("PopupMenu")
          .Publish("OnClick")
          .Publish("OnMouseDown")
          .Method("Clicked", &TFuzzRoot::Clicked)
          .Method("Pressed", &TFuzzRoot::Pressed)
          .Build();
  return *info;
}

void Check(bool condition) {
  if (!condition)
    __builtin_trap();
}

void BinaryToTextAndBack(const std::vector<std::uint8_t>& stream) {
  std::string text;
  try {
    text = ObjectBinaryToText(stream.data(), stream.size());
  } catch (const EReadError&) {
    return;
  }
  Check(ObjectTextToBinary(text) == stream);
}

void ReadIntoRoot(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> stream = {'T', 'P', 'F', '0', 9,   'T', 'F', 'u',
                                      'z', 'z', 'R', 'o', 'o', 't', 0};
  stream.insert(stream.end(), data, data + size);
  auto* root = new TFuzzRoot(nullptr);
  try {
    ReadComponent(*root, stream.data(), stream.size());
  } catch (const EReadError&) {
    Check(root->ComponentCount() == 0);
  }
  Free(root);
}

void TextToBinaryAndBack(std::string_view text) {
  std::vector<std::uint8_t> binary;
  try {
    binary = ObjectTextToBinary(text);
  } catch (const EReadError&) {
    return;
  }
  std::string again = ObjectBinaryToText(binary.data(), binary.size());
  Check(ObjectTextToBinary(again) == binary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterStandardClasses();
    RegisterClass(TFuzzRoot::StaticClassInfo());
    return true;
  }();
  (void)registered;

  std::vector<std::uint8_t> stream = {'T', 'P', 'F', '0'};
  stream.insert(stream.end(), data, data + size);
  BinaryToTextAndBack(stream);
  ReadIntoRoot(data, size);
  TextToBinaryAndBack(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
