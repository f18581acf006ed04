// Full Unicode case mapping of UTF-8 text, for an edit that shows what is
// typed in one case: a letter may map to several (German sharp s to "SS"),
// so the result may be longer than what came in, and an edit that limits
// its length cuts after mapping.
#pragma once

#include <string>
#include <string_view>

namespace cl {

// `text` (repaired first if it is not well-formed UTF-8) in upper case, by
// the root locale's full mapping.
std::string Utf8ToUpper(std::string_view text);
// `text` (repaired likewise) in lower case, by the root locale's full mapping.
std::string Utf8ToLower(std::string_view text);

}  // namespace cl
