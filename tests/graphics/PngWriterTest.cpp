/*
 * Exercises the PNG code through real files: pictures are saved, read back and compared pixel by
 * pixel, and bad input must end in an exception whose message names the file. Each test gets a
 * scratch directory from the fixture, made before its body and removed after it. The row writer
 * works on a FILE the test itself opens and closes, and takes bands from the top down until the
 * rows add up to the height, then Finish.
 */
#include "graphics/PngWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/SysUtils.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    FDir = fs::temp_directory_path() / ("graphics_tests_png_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    // With an error code the removal reports failure there instead of throwing out of the
    // teardown.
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
      const std::uint32_t r = 30 * x + 1;
      const std::uint32_t g = 17 * y + 2;
      const std::uint32_t bl = 9 * x + 3 * y + 3;
      // The last pixel, x = 6 and y = 4, gets alpha 95, red 181, green 70 and blue 69, so it is
      // 0x5FB54645.
      b.SetPixel(x, y, a << 24 | r << 16 | g << 8 | bl);
    }
  }
  const std::string path = PathOf("round.png");
  SavePng(b, path);
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // The first byte of a PNG signature is 0x89; the letters follow it.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_EQ(LoadPng(path), b);
  // A bitmap with room beyond its width is saved row by row at its stride.
  TBitmap32 roomy = b;
  roomy.Reserve(12, 9);
  SavePng(roomy, PathOf("roomy.png"));
  EXPECT_EQ(LoadPng(PathOf("roomy.png")), b);
}

// A picture written a band at a time, in bands of any height, is the file
// SavePng writes of it whole.
TEST_F(PngWriterTest, RowsWrittenInBandsMakeTheFileSavePngMakes) {
  TBitmap32 whole(23, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) {
      const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
      // Unsigned arithmetic lets the alpha overflow harmlessly: at x = 22, y = 16 it is 258, and
      // the shift keeps only the low eight bits, 2.
      whole.SetPixel(x, y, ((ux * 11 + uy) << 24) | ((ux * 7919 + uy * 104729) & 0xFFFFFFu));
    }
  SavePng(whole, PathOf("whole.png"));
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const int bandRows : {1, 5, 17}) {
    SCOPED_TRACE(bandRows);
    const std::string path = PathOf("bands.png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
      TPngRowWriter png(file, path, 23, 17);
      // A band wider than the picture gives its first columns.
      TBitmap32 band(30, bandRows, 0);
      for (int top = 0; top < 17; top += bandRows) {
        band.Draw(0, 0, whole, Rect(0, top, 23, top + bandRows));
        // Bands of 5 start at rows 0, 5, 10 and 15, so the last one writes only the 2 rows left.
        png.WriteRows(band, std::min(bandRows, 17 - top));
      }
      png.Finish();
    }
    // Closing flushes what stdio still buffers, so the reads below see the whole file.
    std::fclose(file);
    EXPECT_EQ(LoadPng(path), whole);
    EXPECT_EQ(slurp(path), slurp(PathOf("whole.png")));
  }
}

TEST_F(PngWriterTest, RowsThatDoNotMakeThePictureAreRefusedNamingTheFile) {
  const std::string path = PathOf("short.png");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const auto expectRefused = [&](auto action, const char* cause) {
    try {
      action();
      ADD_FAILURE() << "no exception for " << cause;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(cause), std::string::npos) << e.Message();
    }
  };
  expectRefused([&] { TPngRowWriter(file, path, 0, 4); }, "empty");
  TPngRowWriter png(file, path, 8, 4);
  expectRefused([&] { png.WriteRows(TBitmap32(7, 4), 4); }, "do not fit");
  png.WriteRows(TBitmap32(8, 3), 3);
  // 3 rows are in and 2 more would make 5 of 4. Refused bands do not count, so Finish still
  // reports 3.
  expectRefused([&] { png.WriteRows(TBitmap32(8, 2), 2); }, "do not fit");
  expectRefused([&] { png.Finish(); }, "3 of its 4 rows were written");
  std::fclose(file);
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
  // An empty bitmap must leave no file behind.
  EXPECT_FALSE(fs::exists(empty));

  const std::string notPng = PathOf("text.png");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadPng reads it.
  std::ofstream(notPng) << "not a picture";
  expectFailure([&] { LoadPng(notPng); }, notPng);
  expectFailure([&] { LoadPng(PathOf("absent.png")); }, PathOf("absent.png"));
}

}  // namespace
}  // namespace cl
