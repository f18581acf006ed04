// Conversions of stored forms between the binary stream and the text form,
// in the shapes that cost the most: one flat list of values of one byte, and
// many small objects. Each hands its result to a sink that drops it, as
// formconv hands it to its output file, so that the figures are those of
// the conversion alone. Throughput is in bytes of input.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "formstream/TextForm.h"

namespace {

constexpr std::size_t NoLimit = std::numeric_limits<std::size_t>::max();

// A binary stream whose one property holds a list of `count` False values.
std::vector<std::uint8_t> FlatList(std::size_t count) {
  std::string text = "object A: T\n  P = (";
  for (std::size_t i = 0; i < count; ++i)
    text += "False ";
  text += ")\nend\n";
  return cl::ObjectTextToBinary(text);
}

// A binary stream of a root holding `count` empty unnamed objects.
std::vector<std::uint8_t> SmallObjects(std::size_t count) {
  std::string text = "object A: T\n";
  for (std::size_t i = 0; i < count; ++i)
    text += "  object T\n  end\n";
  text += "end\n";
  return cl::ObjectTextToBinary(text);
}

void BinaryToText(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
  std::size_t out = 0;
  for (auto _ : state) {
    cl::ObjectBinaryToText(stream.data(), stream.size(), NoLimit,
                           [&](std::string_view piece) { out += piece.size(); });
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void TextToBinary(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
  std::string text = cl::ObjectBinaryToText(stream.data(), stream.size());
  std::size_t out = 0;
  for (auto _ : state) {
    cl::ObjectTextToBinary(text, NoLimit, [&](std::string_view piece) { out += piece.size(); });
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void FlatListToText(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = FlatList(1 << 20);
  BinaryToText(state, stream);
}
void FlatListFromText(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = FlatList(1 << 20);
  TextToBinary(state, stream);
}
void SmallObjectsToText(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = SmallObjects(1 << 18);
  BinaryToText(state, stream);
}
void SmallObjectsFromText(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = SmallObjects(1 << 18);
  TextToBinary(state, stream);
}

BENCHMARK(FlatListToText)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatListFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallObjectsToText)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallObjectsFromText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
