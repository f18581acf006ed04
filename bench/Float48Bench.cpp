// The two hot paths of a re-layout, in software and beside the same steps on
// the processor's own 80-bit unit:
// - a scaling step: load a coordinate and a factor, multiply, store back into
//   the coordinate, load it again and round it for the control; once through
//   the four general functions, and once through the fused step the
//   re-layout takes (Float48Scale, the factor taken apart beforehand);
// - an integer ratio: two integers to extended, divide, store the factor.
// The hardware versions convert between the two formats with the same integer
// code; what differs is the arithmetic and the rounding to an integer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "alpanel/Float48.h"
#include "alpanel/Float48Scale.h"
#include "base/SysUtils.h"

using namespace alpanel;

namespace {

constexpr std::size_t Count = 1024;

// Coordinates of a typical layout and the two factors of a window that is
// made larger and smaller in turn, so that the values stay in range.
struct Layout {
  std::vector<Float48> Coordinates;
  Float48 Factors[2];

  Layout() : Coordinates(Count) {
    for (std::size_t i = 0; i < Count; ++i) {
      StoreFloat48(ExtendedFromInt(static_cast<std::int64_t>((i * 7919) % 1600)), Coordinates[i]);
    }
    StoreFloat48(ExtendedFromInt(1283) / ExtendedFromInt(1024), Factors[0]);
    StoreFloat48(ExtendedFromInt(1024) / ExtendedFromInt(1283), Factors[1]);
  }
};

void ScalingStepSoftware(benchmark::State& state) {
  Layout layout;
  std::size_t i = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    Float48& coordinate = layout.Coordinates[i % Count];
    const Float48& factor = layout.Factors[(i / Count) & 1];
    StoreFloat48(LoadFloat48(coordinate) * LoadFloat48(factor), coordinate);
    sum += RoundToInteger(LoadFloat48(coordinate));
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScalingStepSoftware);

void ScalingStepFused(benchmark::State& state) {
  Layout layout;
  const Float48Scale factors[2] = {Float48Scale(layout.Factors[0]),
                                   Float48Scale(layout.Factors[1])};
  std::size_t i = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum += factors[(i / Count) & 1].ScaleAndRound(layout.Coordinates[i % Count]);
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScalingStepFused);

#if defined(__x86_64__)

// The unit has no instruction for the 6-byte format, so the value is built
// by the same integer code and handed over in the 80-bit format. (Loading the
// significand as an integer and scaling it by a table of powers of two
// measured about twice as slow.)
long double HardwareLoad(const Float48& value) {
  return LoadFloat48(value).ToLongDouble();
}

void HardwareStore(long double value, Float48& dest) {
  StoreFloat48(Extended::FromLongDouble(value), dest);
}

std::int32_t HardwareRound(long double value) {
  std::int64_t result;
  // FIST with a 64-bit destination, then the 32-bit range check that the
  // software does as well.
  __asm__("fistpll %0" : "=m"(result) : "t"(value) : "st");
  if (result < INT32_MIN || result > INT32_MAX)
    throw cl::EInvalidOp();
  return static_cast<std::int32_t>(result);
}

void ScalingStepHardware(benchmark::State& state) {
  Layout layout;
  std::size_t i = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    Float48& coordinate = layout.Coordinates[i % Count];
    const Float48& factor = layout.Factors[(i / Count) & 1];
    HardwareStore(HardwareLoad(coordinate) * HardwareLoad(factor), coordinate);
    sum += HardwareRound(HardwareLoad(coordinate));
    ++i;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScalingStepHardware);

#endif

// Sizes as a panel sees them: a new size over the reference size.
struct Sizes {
  std::vector<std::int32_t> Values;
  Sizes() : Values(Count) {
    for (std::size_t i = 0; i < Count; ++i)
      Values[i] = static_cast<std::int32_t>(200 + (i * 7919) % 1800);
  }
};

void IntegerRatioSoftware(benchmark::State& state) {
  Sizes sizes;
  Float48 factor{};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::int32_t numerator = sizes.Values[i % Count];
    const std::int32_t denominator = sizes.Values[(i + 1) % Count];
    StoreFloat48(ExtendedFromInt(numerator) / ExtendedFromInt(denominator), factor);
    benchmark::DoNotOptimize(factor);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IntegerRatioSoftware);

#if defined(__x86_64__)

void IntegerRatioHardware(benchmark::State& state) {
  Sizes sizes;
  Float48 factor{};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::int32_t numerator = sizes.Values[i % Count];
    const std::int32_t denominator = sizes.Values[(i + 1) % Count];
    const long double divisor = denominator;
    if (divisor == 0)
      throw cl::EZeroDivide();
    HardwareStore(static_cast<long double>(numerator) / divisor, factor);
    benchmark::DoNotOptimize(factor);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IntegerRatioHardware);

#endif

}  // namespace

BENCHMARK_MAIN();
