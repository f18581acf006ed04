// The exact decimal conversions of 80-bit extended reals: a value near 1
// (the usual case in a form), and values at the ends of the range, where
// the exact integers run to thousands of digits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "formstream/RealText.h"

namespace {

using cl::stream::RealToText;
using cl::stream::TextToReal;
using cl::stream::TValueType;

std::string Extended(std::uint64_t significand, std::uint16_t signExponent) {
  std::string s(10, '\0');
  for (int i = 0; i < 8; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>(significand >> (8 * i));
  s[8] = static_cast<char>(signExponent & 0xFF);
  s[9] = static_cast<char>(signExponent >> 8);
  return s;
}

const std::string& Value(std::int64_t which) {
  static const std::string values[] = {
      Extended(0xC90FDAA22168C235u, 0x4000),  // pi
      Extended(0xFFFFFFFFFFFFFFFFu, 0x7FFE),  // the largest
      Extended(0x0000000000000001u, 0x0000),  // the least denormal
  };
  return values[which];
}

void BM_ExtendedToText(benchmark::State& state) {
  const std::string& value = Value(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(RealToText(TValueType::Extended, value));
}
BENCHMARK(BM_ExtendedToText)->Arg(0)->Arg(1)->Arg(2);

void BM_TextToExtended(benchmark::State& state) {
  const std::string text = RealToText(TValueType::Extended, Value(state.range(0)));
  std::string payload;
  for (auto _ : state)
    benchmark::DoNotOptimize(TextToReal(TValueType::Extended, text, payload));
}
BENCHMARK(BM_TextToExtended)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
