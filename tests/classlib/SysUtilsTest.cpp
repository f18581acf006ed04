// The run-time support: zero-filled memory and decimal text of integers.
#include "base/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// An impossible request must come back to AllocMemZeroed as a null block,
// which it turns into EOutOfMemory; AddressSanitizer's allocator aborts the
// program instead unless it is told to return null.
#if defined(__SANITIZE_ADDRESS__)
#define CL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CL_TEST_ASAN 1
#endif
#endif
#ifdef CL_TEST_ASAN
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

TEST(SysUtilsTest, AllocMemZeroedGivesZeroedBlocks) {
  for (std::size_t size :
       {std::size_t{1}, std::size_t{24}, std::size_t{2730 * 24}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(cl::AllocMemZeroed(size));
    ASSERT_NE(block, nullptr);
    std::vector<unsigned char> zeros(size, 0);
    EXPECT_EQ(std::memcmp(block, zeros.data(), size), 0);
    block[size - 1] = 0xFF;  // the whole block is ours
    cl::FreeMem(block);
  }
  void* empty = cl::AllocMemZeroed(0);
  EXPECT_NE(empty, nullptr);
  cl::FreeMem(empty);
  cl::FreeMem(nullptr);
}

TEST(SysUtilsTest, AnImpossibleSizeRaisesOutOfMemory) {
  EXPECT_THROW(cl::AllocMemZeroed(SIZE_MAX / 2), cl::EOutOfMemory);
  EXPECT_THROW(cl::AllocMemZeroed(SIZE_MAX), cl::EOutOfMemory);
  try {
    cl::AllocMemZeroed(SIZE_MAX / 2);
  } catch (const cl::Exception& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
}

TEST(SysUtilsTest, IntToStrIsPlainSignedDecimal) {
  struct Case {
    std::int64_t Value;
    const char* Text;
  };
  for (const Case& c :
       {Case{0, "0"}, Case{7, "7"}, Case{-1, "-1"}, Case{435, "435"}, Case{-32768, "-32768"},
        Case{1000000, "1000000"}, Case{INT64_MAX, "9223372036854775807"},
        Case{INT64_MIN, "-9223372036854775808"}})
    EXPECT_EQ(cl::IntToStr(c.Value), c.Text);
}

}  // namespace
