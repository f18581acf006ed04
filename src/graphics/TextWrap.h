// Breaking text into lines that fit a width: the word wrap of labels and
// of every other control that shows more than one line of text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/TextMetric.h"

namespace cl {

// One line of a wrapped text: a part of it, by byte offset and length.
struct TTextLine {
  std::size_t Start = 0;
  std::size_t Length = 0;
  friend bool operator==(const TTextLine&, const TTextLine&) = default;
};

// Breaks UTF-8 `text` into lines no wider than `width` as `metric` tells,
// the way desktop controls word-wrap: a line break ("\n", or "\r\n") always
// ends a line; otherwise a line ends at the last space that lets it fit,
// the spaces there belonging to no line; a word wider than the width by
// itself is broken between characters where it must, and a line holds at
// least one character however narrow the width, so that the text always
// comes out whole. Spaces at the start of a paragraph are kept. An empty
// text is one empty line, and so is an empty paragraph.
//
// A line ends at the last of its possible ends (the spaces just after its
// words) before the first that does not fit, unless the whole rest of the
// paragraph fits: which is the same as the last that fits while a longer
// part never measures narrower. The time is linear in the length of the
// text, whatever the width: the widths come from stepping through the text
// a few times (TTextMetric), never from measuring a line again from its
// start.
std::vector<TTextLine> WrapText(std::string_view text, int width, TTextMetric& metric);

// The ellipsis ("\u2026" in UTF-8) that ends a text cut short.
inline constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

// How much of a one-line text shows in a width: `Length` bytes of it, and
// the ellipsis after them when `Ellipsis` is set.
struct TFittedText {
  std::size_t Length = 0;
  bool Ellipsis = false;
  friend bool operator==(const TFittedText&, const TFittedText&) = default;
};

// What of UTF-8 `text` (one line) shows in `width` as `metric` tells, the
// way desktops cut a caption that does not fit: all of it when it fits and
// `cut` is false; otherwise the longest start of it that fits with the
// ellipsis after it, in whole characters and without the spaces it would
// end in, and the ellipsis (alone, when not even one character fits with
// it: it is then the caller's to clip). `cut` asks for the ellipsis whether
// or not the text fits, for a text whose rest is cut off elsewhere (the
// last line of a hint with more lines than room). The time is that of the
// characters that fit, not of the whole text: a megabyte that does not fit
// costs as much as a line of it.
TFittedText FitText(std::string_view text, int width, TTextMetric& metric, bool cut = false);
// The text FitText says shows: the part, and the ellipsis when it has one.
std::string FittedText(std::string_view text, const TFittedText& fit);

}  // namespace cl
