/*
 * Maps UTF-8 text to upper or lower case through ICU, with one shared helper that takes the ICU
 * function to apply.
 */
#include "text/CaseMap.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "text/Utf8.h"

namespace cl {

namespace {

using TMapFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

// Any ICU failure gives back the repaired text unmapped, so callers see no error.
std::string Map(std::string_view text, TMapFunction map) {
  const std::string source = Utf8Repair(text);
  if (source.empty())
    return source;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> caseMap(ucasemap_open("", 0, &status),
                                                               &ucasemap_close);
  if (U_FAILURE(status))
    return source;
  // A first try at the source's size, which most texts keep; a mapping that
  // grows says how much it needs.
  std::string out(source.size(), '\0');
  const auto length = static_cast<int32_t>(source.size());
  int32_t needed = map(caseMap.get(), out.data(), static_cast<int32_t>(out.size()), source.data(),
                       length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions return at once when entered with a failure status, so the overflow is cleared
    // before the retry. U+0149 in upper case grows from 2 bytes to 3, making `needed` 3 here.
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(needed), '\0');
    needed = map(caseMap.get(), out.data(), needed, source.data(), length, &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
    return source;
  out.resize(static_cast<std::size_t>(needed));
  return out;
}

}  // namespace

std::string Utf8ToUpper(std::string_view text) {
  return Map(text, &ucasemap_utf8ToUpper);
}

std::string Utf8ToLower(std::string_view text) {
  return Map(text, &ucasemap_utf8ToLower);
}

}  // namespace cl
