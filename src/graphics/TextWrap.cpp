#include "graphics/TextWrap.h"

namespace cl {

namespace {

// The length of `line` without the spaces at its end.
std::size_t TrimmedLength(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ')
    --n;
  return n;
}

// The byte length of the UTF-8 character that starts at `i`.
std::size_t CharLength(std::string_view text, std::size_t i) {
  std::size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
    ++n;
  return n;
}

// Wraps the paragraph text[begin, end) (no line break inside) into `lines`.
void WrapParagraph(std::string_view text, std::size_t begin, std::size_t end, int width,
                   const TTextMeasure& measure, std::vector<TTextLine>& lines) {
  std::size_t pos = begin;
  do {
    const std::string_view rest = text.substr(pos, end - pos);
    if (measure(rest.substr(0, TrimmedLength(rest))) <= width) {
      lines.push_back({pos, TrimmedLength(rest)});
      return;
    }
    // The longest run of whole words that fits: each space after a word
    // is a place the line may end.
    std::size_t fit = std::string_view::npos;
    for (std::size_t i = pos; i < end; ++i) {
      if (text[i] != ' ' || i == pos || text[i - 1] == ' ')
        continue;
      const std::string_view candidate = text.substr(pos, i - pos);
      if (measure(candidate.substr(0, TrimmedLength(candidate))) > width)
        break;
      fit = i;
    }
    std::size_t next;
    if (fit != std::string_view::npos && TrimmedLength(text.substr(pos, fit - pos)) > 0) {
      lines.push_back({pos, TrimmedLength(text.substr(pos, fit - pos))});
      next = fit;
    } else {
      // The first word alone is too wide: as many of its characters as
      // fit, and at least one.
      std::size_t cut = pos + CharLength(text, pos);
      while (cut < end && text[cut] != ' ') {
        const std::size_t more = cut + CharLength(text, cut);
        if (measure(text.substr(pos, more - pos)) > width)
          break;
        cut = more;
      }
      lines.push_back({pos, cut - pos});
      next = cut;
    }
    // The spaces where the line broke belong to no line.
    while (next < end && text[next] == ' ')
      ++next;
    pos = next;
  } while (pos < end);
}

}  // namespace

std::vector<TTextLine> WrapText(std::string_view text, int width, const TTextMeasure& measure) {
  std::vector<TTextLine> lines;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find('\n', begin);
    const bool last = end == std::string_view::npos;
    if (last)
      end = text.size();
    std::size_t stop = end;
    if (stop > begin && text[stop - 1] == '\r')
      --stop;
    if (stop == begin)
      lines.push_back({begin, 0});
    else
      WrapParagraph(text, begin, stop, width, measure, lines);
    if (last)
      return lines;
    begin = end + 1;
  }
}

}  // namespace cl
