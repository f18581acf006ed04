// Text that other programs hand over, made valid UTF-8 for the program.
//
// A clipboard owner may send bytes that are not UTF-8 at all (Latin-1 under
// the UTF-8 name, a string cut in the middle of a character). The program
// gets each ill-formed part replaced by U+FFFD, by the Unicode standard's
// rule of "maximal subparts" (chapter 3, U+FFFD Substitution): a part is
// the longest start of a well-formed sequence that the next byte does not
// continue, or else a single byte. So "\xE2\x82" followed by "A" is one
// U+FFFD and the A, and "\xF0\x80\x80" is three (F0 cannot be followed by
// 80, which is then no start of anything). Surrogates (ED A0..BF) and
// overlong forms count as ill-formed, as they do for every UTF-8 reader.
//
// This is the backends' own small repair, kept apart under its own name so
// that it can be merged with the text layer's UTF-8 handling later.
#pragma once

#include <string>
#include <string_view>

namespace cl {

// `bytes` with every ill-formed part replaced by U+FFFD (EF BF BD); valid
// UTF-8 comes back as it was.
std::string RepairUtf8(std::string_view bytes);

// Whether `bytes` is valid UTF-8 (RepairUtf8 would change nothing).
bool IsValidUtf8(std::string_view bytes);

}  // namespace cl
