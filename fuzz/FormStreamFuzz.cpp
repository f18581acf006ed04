// Feeds arbitrary bytes to the readers of stored forms:
// - as a binary stream (the bytes after the signature) to the text
//   converter: what converts to text must convert back to the very same
//   bytes;
// - as the same stream to ReadComponent, into a fresh TForm1 (FuzzForm.h),
//   with the library's standard controls and the aligning panel
//   registered, so that the reader creates and places real child controls;
// - as text to the text reader: what converts to binary must convert to
//   text and back to the same binary.
// Only EReadError may leave a reader, and from ReadComponent also the
// library's own error that a property's writer raised; whatever leaves,
// the read must have destroyed every component it made. Anything else, a
// fault, a leak or a broken round trip stops the fuzzer.
//
// The seeds are built from the text forms in fuzz/seeds (target
// fuzz_corpus); the words the reader knows are in FormStream.dict:
//   formstream_fuzz -dict=fuzz/FormStream.dict build-fuzz/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzForm.h"
#include "base/SysUtils.h"
#include "classlib/FormReader.h"
#include "formstream/TextForm.h"

namespace {

using namespace cl;
using fuzzform::Check;

void BinaryToTextAndBack(const std::vector<std::uint8_t>& stream) {
  std::string text;
  try {
    text = ObjectBinaryToText(stream.data(), stream.size());
  } catch (const EReadError&) {
    return;
  }
  Check(ObjectTextToBinary(text) == stream);
}

void ReadIntoForm(const std::vector<std::uint8_t>& stream) {
  auto* root = new fuzzform::TForm1(nullptr);
  try {
    ReadComponent(*root, stream.data(), stream.size());
  } catch (const Exception&) {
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
  fuzzform::SetUpOnce();
  const std::vector<std::uint8_t> stream = fuzzform::WithSignature(data, size);
  BinaryToTextAndBack(stream);
  ReadIntoForm(stream);
  TextToBinaryAndBack(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
