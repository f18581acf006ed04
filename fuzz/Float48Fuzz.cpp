// Feeds arbitrary bytes to the number format. The first six bytes are read as
// a Float48, the first ten as an extended value (significand, then sign and
// exponent, as the 80-bit format lays them out), and the next ten as a second
// extended operand for the arithmetic; the first twelve are also read as a
// coordinate and a factor for the re-layout's fused scaling step, which must
// give what the general functions give. Any fault, any exception other than the
// documented ones, a broken round trip or a stored value too far from its
// source stops the fuzzer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "alpanel/Float48.h"
#include "alpanel/Float48Scale.h"
#include "base/SysUtils.h"

using namespace alpanel;

namespace {

Extended ExtendedFrom(const std::uint8_t* data) {
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::memcpy(&significand, data, 8);
  std::memcpy(&signExponent, data + 8, 2);
  return Extended::FromParts((signExponent & 0x8000u) != 0,
                             static_cast<std::uint16_t>(signExponent & 0x7FFFu), significand);
}

void Check(bool condition) {
  if (!condition)
    __builtin_trap();
}

// Every six bytes load, and a nonzero one stores back to the very same bytes.
void LoadAndStoreBack(const std::uint8_t* data) {
  Float48 value;
  std::memcpy(value.Bytes, data, 6);
  const Extended loaded = LoadFloat48(value);
  Check(IsZero(loaded) == (value.Bytes[0] == 0));
  if (value.Bytes[0] == 0)
    return;
  Float48 back = Float48::Zero();
  StoreFloat48(loaded, back);
  Check(back == value);
}

// A stored value lies within half a unit of the 40th bit of the value it came
// from, and has its sign. Only normal values are checked here: the rest store
// as zero or raise.
void CheckClose(const Extended& value, const Float48& stored) {
  if (stored.Bytes[0] == 0 || (value.Significand() & Extended::IntegerBit) == 0 ||
      value.Exponent() == 0) {
    return;
  }
  const Extended back = LoadFloat48(stored);
  Check(back.Sign() == value.Sign());
  const std::uint64_t half = std::uint64_t{1} << 23;
  if (back.Exponent() == value.Exponent()) {
    const std::uint64_t a = back.Significand();
    const std::uint64_t b = value.Significand();
    Check((a > b ? a - b : b - a) <= half);
  } else {
    // Rounded up into the next binade: 2^64 in the value's own scale.
    Check(back.Exponent() == value.Exponent() + 1 && back.Significand() == Extended::IntegerBit);
    Check(0 - value.Significand() <= half);
  }
}

// Every extended value stores or raises EOverflow, which leaves the
// destination as it was; what is stored is close to the value and a fixed
// point of load and store.
void StoreAnyExtended(const Extended& value) {
  const Float48 untouched{{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
  Float48 dest = untouched;
  try {
    StoreFloat48(value, dest);
  } catch (const cl::EOverflow&) {
    Check(dest == untouched);
    return;
  }
  CheckClose(value, dest);
  Float48 again = untouched;
  StoreFloat48(LoadFloat48(dest), again);
  Check(again == dest || dest.Bytes[0] == 0);
}

void Arithmetic(const Extended& a, const Extended& b) {
  try {
    (void)RoundToInteger(a);
  } catch (const cl::EInvalidOp&) {
  }
  try {
    (void)(a * b);
  } catch (const cl::EOverflow&) {
  } catch (const cl::EInvalidOp&) {
  }
  try {
    (void)(a / b);
  } catch (const cl::EOverflow&) {
  } catch (const cl::EZeroDivide&) {
  } catch (const cl::EInvalidOp&) {
  }
}

// The fused step and the general one store the same bytes, give the same
// integer and raise the same error, leaving the same bytes behind.
void FusedStepAgrees(const std::uint8_t* data) {
  Float48 coordinate, factor;
  std::memcpy(coordinate.Bytes, data, 6);
  std::memcpy(factor.Bytes, data + 6, 6);
  const Float48Scale scale(factor);
  auto run = [](Float48& x, auto step) -> std::int64_t {
    try {
      return step(x);
    } catch (const cl::EOverflow&) {
      return std::int64_t{1} << 40;
    } catch (const cl::EInvalidOp&) {
      return std::int64_t{1} << 41;
    }
  };
  Float48 fused = coordinate, general = coordinate;
  const std::int64_t a = run(fused, [&](Float48& x) { return scale.ScaleAndRound(x); });
  const std::int64_t b = run(general, [&](Float48& x) { return scale.ScaleAndRoundGeneral(x); });
  Check(a == b && fused == general);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 6)
    LoadAndStoreBack(data);
  if (size >= 10)
    StoreAnyExtended(ExtendedFrom(data));
  if (size >= 12)
    FusedStepAgrees(data);
  if (size >= 20)
    Arithmetic(ExtendedFrom(data), ExtendedFrom(data + 10));
  return 0;
}
