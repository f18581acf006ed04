#include "graphics/TextShaper.h"

#include <algorithm>

#include "graphics/FontEngine.h"

namespace cl {

std::size_t LinePartEnd(std::string_view text, std::size_t from, std::size_t length) {
  std::size_t cut = from + std::min(length, text.size() - from);
  if (cut == text.size())
    return cut;
  const std::size_t space = text.find(' ', cut);
  if (space != std::string_view::npos && space < cut + 256)
    return space + 1;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    ++cut;
  return cut;
}

const TShapedLine& TSimpleShaper::Shape(TFontFace& face, std::string_view text, std::int64_t stop,
                                        TShapeOptions) {
  TShapedLine& line = FLine;
  line.Glyphs.clear();
  line.Whole = true;
  line.RightToLeft = false;
  // Kept in locals while the run grows: members would be stored and loaded
  // again around every glyph the vector takes.
  bool apart = true;
  std::int64_t pen = 0;
  std::int64_t inkEnd = INT64_MIN;  // right of the rightmost column inked so far
  const TGlyph* previous = nullptr;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const auto lead = static_cast<unsigned char>(text[pos]);
    const char32_t ch = lead < 0x80 ? (++pos, char32_t{lead}) : DecodeUtf8(text, pos);
    const TGlyph& g = face.Glyph(ch);
    // The kerning moves the glyph, and is no part of the advance of the
    // one before: a text cut before this glyph measures without it.
    if (previous != nullptr) {
      pen += face.Kerning(*previous, g);
    }
    if (pen > stop) {
      line.Whole = false;
      break;
    }
    previous = &g;
    line.Glyphs.push_back(
        TShapedGlyph{&g, pen, g.Advance, 0, 0, static_cast<std::uint32_t>(start), false});
    if (g.Width > 0) {
      const std::int64_t left = pen + g.Left;
      apart = apart && left >= inkEnd;
      inkEnd = std::max(inkEnd, left + g.Width);
    }
    pen += g.Advance;
  }
  line.Apart = apart;
  line.Width = pen;
  return line;
}

}  // namespace cl
