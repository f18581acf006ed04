// Decimal text for the real-number values of stored forms (extended, single,
// double, date) and for currency, exact in both directions.
//
// A real is written as the shortest decimal that reads back to the very same
// payload bytes. An 80-bit extended has a 64-bit significand; its decimal is
// converted with exact integer arithmetic of the library's own, never with
// the platform's long double, so the text is the same on every platform and
// reads back to the same ten bytes everywhere. Single and double use the
// C library's IEEE conversions, which every platform has. Payloads no
// decimal reproduces - infinities, NaNs, and the extended encodings whose
// explicit integer bit disagrees with the exponent - have no decimal form:
// RealToText gives an empty string for them and the text form stores their
// raw bytes instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formstream/FormTree.h"

namespace cl::stream {

// The payload size of a real type: 10, 4 or 8 bytes.
std::size_t RealPayloadSize(TValueType type);

// Shortest decimal ("1.5", "-0.0", "2.5E-10") of a real payload, always with
// a '.' or an exponent so that it reads as a real; empty when the payload has
// no exact decimal form (see above). Among the shortest, the nearest to the
// value; then the shorter of the plain and the exponent notation, the plain
// one on a tie - the spelling of std::to_chars, which the text form used
// while it wrote extended values through an 80-bit long double.
std::string RealToText(TValueType type, std::string_view payload);

// Reads a decimal (digits, optional fraction, optional exponent; no suffix)
// into a real payload of `type`, rounded to the nearest value of the type
// (a tie to the even one). False when the text is malformed or the value
// overflows the type; values too small for it round to a denormal or zero,
// as the type's own arithmetic would.
bool TextToReal(TValueType type, std::string_view text, std::string& payload);

// Currency is a count of ten-thousandths: "1.5" for 15000, "-0.0001" for -1.
std::string CurrencyToText(std::int64_t scaled);
// Accepts at most four decimals and no exponent; false when malformed or
// outside the int64 range once scaled.
bool TextToCurrency(std::string_view text, std::int64_t& scaled);

}  // namespace cl::stream
