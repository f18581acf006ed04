/*
 * Saves a small bitmap as PNG and expects the loaded one to equal it, then drives saving and
 * loading into failure and expects an Exception whose message contains the path. Each test works
 * in a scratch folder that the fixture makes before it and removes after it.
 */
#include "graphics/PngWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/SysUtils.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    FDir = fs::temp_directory_path() / ("graphics_tests_png_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(FDir, ignored);
  }
  std::string PathOf(const char* name) const { return (FDir / name).string(); }

  fs::path FDir;
};

TEST_F(PngWriterTest, RoundTripsEveryChannelIncludingAlpha) {
  TBitmap32 b(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Distinct values in every channel catch swapped byte orders.
      const std::uint32_t a = 255 - 40 * y;
      // At x = 6 and y = 4 these three reach 181, 70 and 69, and alpha falls from 255 to 95, so
      // each value fits its byte and the shifts below do not overlap.
      const std::uint32_t r = 30 * x + 1;
      const std::uint32_t g = 17 * y + 2;
      const std::uint32_t bl = 9 * x + 3 * y + 3;
      b.SetPixel(x, y, a << 24 | r << 16 | g << 8 | bl);
    }
  }
  const std::string path = PathOf("round.png");
  SavePng(b, path);
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // Byte 0 of the PNG signature is not ASCII, so the letters are taken from bytes 1 to 3; a file
  // too short leaves zeros, which fail here.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_EQ(LoadPng(path), b);
  // A bitmap with room beyond its width is saved row by row at its stride.
  TBitmap32 roomy = b;
  roomy.Reserve(12, 9);
  SavePng(roomy, PathOf("roomy.png"));
  EXPECT_EQ(LoadPng(PathOf("roomy.png")), b);
}

TEST_F(PngWriterTest, FailuresRaiseAnExceptionNamingThePath) {
  const std::string missingDir = PathOf("no/such/dir/out.png");
  const auto expectFailure = [](auto action, const std::string& path) {
    try {
      action();
      ADD_FAILURE() << "no exception for " << path;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    }
  };
  expectFailure([&] { SavePng(TBitmap32(2, 2), missingDir); }, missingDir);
  const std::string empty = PathOf("empty.png");
  expectFailure([&] { SavePng(TBitmap32(), empty); }, empty);
  // Refusing the empty bitmap must not leave a file behind.
  EXPECT_FALSE(fs::exists(empty));

  const std::string notPng = PathOf("text.png");
  std::ofstream(notPng) << "not a picture";
  expectFailure([&] { LoadPng(notPng); }, notPng);
  expectFailure([&] { LoadPng(PathOf("absent.png")); }, PathOf("absent.png"));
}

}  // namespace
}  // namespace cl
