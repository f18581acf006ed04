// The main window's stored definition as the program carries it: the
// resource TFORM1, byte for byte, and its way back to the text form that
// people edit.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Resources.h"

extern char** environ;

namespace {

using namespace std::string_view_literals;

// The definition's binary stream, written out from the layout of stored
// forms: the signature, the class and object names as short strings, then
// each property as a short-string name and a value (a type byte and its
// payload, integers little-endian in the smallest signed width), an empty
// name closing the properties and a zero closing the (empty) child list.
// Length bytes are three-digit octal escapes, which, unlike hex ones, cannot
// swallow the letters that follow them; type bytes and payloads are hex.
const std::vector<std::string_view> ExpectedPieces = {
    "TPF0"sv,
    "\006TForm1"sv,                          // class name
    "\005Form1"sv,                           // object name
    "\004Left\x03\xC1\x00"sv,                // int16 193
    "\003Top\x02\x6D"sv,                     // int8 109
    "\005Width\x03\xB3\x01"sv,               // int16 435
    "\006Height\x03\x2C\x01"sv,              // int16 300
    "\007Caption\x06\005Form1"sv,            // string
    "\012Font.Color\x07\014clWindowText"sv,  // identifier
    "\013Font.Height\x02\xF5"sv,             // int8 -11
    "\011Font.Name\x06\015MS Sans Serif"sv,  // string
    "\012Font.Style\x0B\x00"sv,              // set without members
    "\010OnCreate\x07\012FormCreate"sv,      // identifier (a method name)
    "\011OnDestroy\x07\013FormDestroy"sv,    // identifier
    "\010OnResize\x07\012FormResize"sv,      // identifier
    "\015PixelsPerInch\x02\x60"sv,           // int8 96
    "\012TextHeight\x02\x0D"sv,              // int8 13
    "\000"sv,                                // end of the properties
    "\000"sv,                                // end of the child objects
};

std::string Expected() {
  std::string bytes;
  for (std::string_view piece : ExpectedPieces)
    bytes += piece;
  return bytes;
}

const cl::TResource& Tform1() {
  const cl::TResource* r = cl::FindResource(cl::TResourceType::RCData, "TFORM1");
  if (r == nullptr)
    throw std::runtime_error("no resource TFORM1");
  return *r;
}

std::string ResourceBytes() {
  const cl::TResource& r = Tform1();
  return std::string(reinterpret_cast<const char*>(r.Data), r.Size);
}

TEST(FormResourceTest, HoldsTheDefinitionByteForByte) {
  const std::string expected = Expected();
  ASSERT_EQ(expected.size(), 238u);
  const std::string actual = ResourceBytes();
  EXPECT_EQ(actual.size(), 238u);
  EXPECT_EQ(actual.substr(0, 4), "TPF0");
  // Piece by piece, so that a difference names the property.
  std::size_t at = 0;
  for (std::string_view piece : ExpectedPieces) {
    EXPECT_EQ(actual.substr(at, piece.size()), piece) << "at offset " << at;
    at += piece.size();
  }
  EXPECT_EQ(actual, expected);
}

// Runs `program` with `args` and waits for it; gives its exit status, or -1
// when it could not be started or did not exit normally.
int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory of its own for one test, removed with everything in it.
class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "demo_tests.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch directory");
    FPath = pattern;
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

TEST(FormResourceTest, ConvertsBackToTheTextDefinition) {
  TScratchDir dir;
  const std::filesystem::path binary = dir.Path() / "TFORM1.bin";
  const std::filesystem::path text = dir.Path() / "TFORM1.dfm";
  {
    std::ofstream out(binary, std::ios::binary);
    const std::string bytes = ResourceBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_EQ(RunProgram(FORMCONV_PATH, {binary.string(), text.string()}), 0);
  const std::string definition = ReadFile(TESTUNIT_DFM_PATH);
  ASSERT_FALSE(definition.empty());
  EXPECT_EQ(ReadFile(text), definition);
}

}  // namespace
