// Conversion between the binary stream of a stored form and its text form.
//
// The conversion is purely syntactic: it needs no class registry, and it
// keeps everything the binary stream holds, so that converting a stream to
// text and the text back gives the very same bytes, for every stream that
// ObjectBinaryToText accepts.
//
// The text form, beyond the basics (one property a line, 'quoted' strings
// with #NN codes, [sets], ( lists ), { hex }, < item ... end > collections,
// the words True, False and nil, `inherited` and `inline` in place of
// `object`, a child position as `[N]` after the class name):
//
// - Integers are decimal and go back to the smallest of int8, int16, int32
//   (int64 beyond that). A stream that keeps a value in a wider type than it
//   needs writes the width after it: `5i16`, `5i32`, `5i64`.
// - Reals are the shortest decimal that reads back to the same bits, always
//   with a '.' or an exponent. A bare real is an extended; `s` after it makes
//   a single, `r` a double, `d` a date and `c` a currency (`1.5c`, at most
//   four decimals). A real that no decimal reproduces (an infinity, a NaN,
//   an extended whose integer bit does not match its exponent) is written as
//   its raw little-endian payload with the type's letter in front: `X{...}`
//   for an extended (10 bytes), `S{...}` single, `R{...}` double, `D{...}`
//   date.
// - Strings are bytes (UTF-8 in this library). Printable ASCII and valid
//   UTF-8 sequences from U+00A0 up stand quoted; every other byte is #NN.
//   A string goes back to a short string when it has at most 255 bytes and
//   to a long string otherwise; the other kinds carry a letter in front:
//   `L'...'` a long string of at most 255 bytes, `U'...'` a UTF-8 string,
//   `W'...'` a wide string (whose #NN are UTF-16 code units). Pieces may be
//   joined with `+` across lines.
// - `inherited inline` stands for an object with both flags.
//
// What text cannot hold is refused with EReadError naming the offset: names
// that are not identifiers, identifier values spelled True, False or nil,
// and data after the end of the root object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cl {

// Raises EReadError "... at offset N" for a stream that is broken or that
// text cannot hold. Lines end in "\n"; nesting indents by two spaces.
std::string ObjectBinaryToText(const std::uint8_t* data, std::size_t size);

// Raises EReadError "... at line N" for text that is not a stored form.
// Accepts "\r\n" line ends.
std::vector<std::uint8_t> ObjectTextToBinary(std::string_view text);

// The same conversions with a cap on the size of the result: one that would
// be longer than `maxSize` bytes raises EReadError "Text longer than the
// limit of N bytes at offset M" (M: the value being written when the text
// grew past the limit) or "Binary stream longer than the limit of N bytes".
// The text writer stops as soon as it passes the limit, so that its memory
// never grows beyond it, however deep the input nests. A binary stream is
// at most a few times as long as its text (no value of 9 to 11 bytes is
// spelt in fewer than 3 characters, such as "1e0" or "0c"), so its size is
// checked once it is complete. Neither direction builds a tree of the form
// in between: a stream is checked whole and then written as text from where
// it stands, and text is parsed straight into the stream, so that a
// conversion needs its input and its result and nothing for each value.
std::string ObjectBinaryToText(const std::uint8_t* data, std::size_t size, std::size_t maxSize);
std::vector<std::uint8_t> ObjectTextToBinary(std::string_view text, std::size_t maxSize);

// Where a conversion hands its result, in pieces and in order.
using TConversionSink = std::function<void(std::string_view)>;

// The same capped conversions, handing the result to `sink` in pieces (of
// about a megabyte, and more for one long string) as it is made, instead of
// building it whole, so that a caller that writes the pieces out holds
// little more than the input. A piece is valid only during its call.
//
// The pieces are provisional until the call returns: an error raised after
// some of them were handed (a text error or the text limit, found as the
// text is written after the stream was checked whole; any error of the text
// form, whose text is checked as it is parsed; the binary limit, checked at
// the end) means that the result is refused, and the caller must discard
// what it got. The errors and their order are those of the conversions
// above. An exception raised by `sink` ends the conversion and goes on to
// the caller unchanged.
void ObjectBinaryToText(const std::uint8_t* data, std::size_t size, std::size_t maxSize,
                        const TConversionSink& sink);
void ObjectTextToBinary(std::string_view text, std::size_t maxSize, const TConversionSink& sink);

}  // namespace cl
