// formconv IN OUT: converts a stored form between its two forms. An input
// that starts with the binary signature "TPF0" becomes text; anything else is
// read as text and becomes a binary stream.
//
// Exit status: 0 on success; 1 when the input cannot be read or converted
// (the read error, with its offset or line, goes to stderr) or the output
// cannot be written; 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "classlib/SysUtils.h"
#include "classlib/stream/TextForm.h"

namespace {

bool ReadFile(const char* path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const char* path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    return false;
  out.write(data, static_cast<std::streamsize>(size));
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: formconv IN OUT\n");
    return 2;
  }
  const char* inPath = argv[1];
  const char* outPath = argv[2];
  std::string input;
  if (!ReadFile(inPath, input)) {
    std::fprintf(stderr, "formconv: cannot read %s: %s\n", inPath, std::strerror(errno));
    return 1;
  }
  bool ok;
  try {
    if (input.compare(0, 4, "TPF0") == 0) {
      std::string text =
          cl::ObjectBinaryToText(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      ok = WriteFile(outPath, text.data(), text.size());
    } else {
      std::vector<std::uint8_t> binary = cl::ObjectTextToBinary(input);
      ok = WriteFile(outPath, reinterpret_cast<const char*>(binary.data()), binary.size());
    }
  } catch (const cl::EReadError& e) {
    std::fprintf(stderr, "formconv: %s: %s\n", inPath, e.Message().c_str());
    return 1;
  }
  if (!ok) {
    std::fprintf(stderr, "formconv: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}
