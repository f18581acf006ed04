// UTF-8, the form in which the text layer holds every text: reading one
// code point, writing one, checking and repairing bytes from outside
// (pasted text, a file, a stored form), and stepping back safely.
//
// Ill-formed bytes are read the way the Unicode standard recommends for
// U+FFFD substitution ("maximal subparts"): a lead byte followed by the
// longest run of continuation bytes that could still begin a well-formed
// sequence counts as one ill-formed unit, and so does any other byte that
// can begin nothing (a stray continuation byte, C0, C1, F5..FF). So an
// overlong form, an encoded surrogate and a truncated sequence each come
// out as one U+FFFD per unit, exactly as other conforming decoders give,
// and a repaired text never loses the well-formed text around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cl {

// What stands in for every ill-formed unit and for a value that is no
// Unicode scalar value.
inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// One code point read from UTF-8, or one ill-formed unit.
struct TUtf8Char {
  // The scalar value; ReplacementCharacter for an ill-formed unit.
  char32_t CodePoint = 0;
  // Bytes taken: 1 to 4; for an ill-formed unit, its maximal subpart (1 to 3).
  std::size_t Length = 0;
  bool Valid = false;
  friend bool operator==(const TUtf8Char&, const TUtf8Char&) = default;
};

// Reads the code point (or ill-formed unit) that begins at byte `offset`.
// `offset` must be less than text.size(). An offset inside a sequence reads
// its continuation byte as an ill-formed unit of one byte.
TUtf8Char Utf8Decode(std::string_view text, std::size_t offset);

// Appends the UTF-8 form of `c` to `out`; a surrogate or a value above
// U+10FFFF, which UTF-8 cannot hold, appends U+FFFD instead.
void Utf8Append(std::string& out, char32_t c);

// The UTF-8 form of `c`, as Utf8Append writes it.
std::string Utf8Encode(char32_t c);

// Whether `text` is well-formed UTF-8 throughout.
bool Utf8IsValid(std::string_view text);

// `text` with each ill-formed unit replaced by U+FFFD (three bytes), and
// everything well-formed kept as it was; a well-formed text comes back
// unchanged.
std::string Utf8Repair(std::string_view text);

// The start of the code point (or ill-formed unit) that holds the byte just
// before `offset`, as reading forward from the start of the text would find
// it, looking back at most four bytes; 0 for an offset of 0. An offset
// inside a sequence gives that sequence's start. Offsets past the end count
// as the end.
std::size_t Utf8Prev(std::string_view text, std::size_t offset);

// The offset just after the code point (or ill-formed unit) at `offset`;
// text.size() at or past the end.
std::size_t Utf8Next(std::string_view text, std::size_t offset);

// How many code points `text` holds, an ill-formed unit counting as one
// (as it will once repaired).
std::size_t Utf8CodePointCount(std::string_view text);

}  // namespace cl
