// How a line of text becomes glyphs: the shaper interface the canvas and
// the faces' metrics lay text out through, and the built-in shaper.
//
// A shaper lays one line of UTF-8 text out in a face: the glyphs in visual
// order (left to right as they are drawn), each with its pen position from
// the line's start and the byte offset of the cluster it belongs to. The
// font engine holds the shaper in use (TFontEngine::SetShaper). The
// built-in one, TSimpleShaper, is one glyph per code point with the face's
// advance and kerning, which is right for Latin, Greek and Cyrillic text
// and needs nothing beyond FreeType; the text layer has the full one
// (text/HarfBuzzShaper.h), which programs of the class library use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cl {

class TFontFace;
struct TGlyph;

// One glyph of a shaped line.
struct TShapedGlyph {
  const TGlyph* Glyph;    // rendered by the face it was shaped in; the engine owns it
  std::int64_t Pen;       // the pen at the glyph, from the line's start
  int Advance;            // how far the glyph moves the pen
  int X;                  // pixels the glyph is drawn right of the pen (a mark's offset)
  int Rise;               // pixels the glyph is drawn above its baseline
  std::uint32_t Cluster;  // byte offset in the text of the cluster it belongs to
  bool RightToLeft;       // in a right-to-left run
};

// How Shape lays a line out, as bits.
enum TShapeOption : unsigned {
  // The paragraph's direction is that of its first strong character.
  soFirstStrong = 0,
  // The paragraph runs left to right whatever its characters, as one piece
  // of a longer line whose direction the caller has decided does.
  soLeftToRight = 1,
  // The caller keeps the line itself: a shaper that keeps lines for the
  // next request of the same text need not keep this one.
  soNotKept = 2,
};
using TShapeOptions = unsigned;

// A line laid out by a shaper.
struct TShapedLine {
  std::vector<TShapedGlyph> Glyphs;  // in visual order, left to right
  // The pen after the last glyph laid out: the line's width when it is
  // whole.
  std::int64_t Width = 0;
  // No two glyphs share a column, so none draws over another.
  bool Apart = true;
  // False when a stop left glyphs out (TTextShaper::Shape).
  bool Whole = true;
  // The paragraph's direction: right to left when the text's first
  // strong character is.
  bool RightToLeft = false;
};

class TTextShaper {
 public:
  virtual ~TTextShaper() = default;
  // Lays `text` out as one line in `face`. With a `stop`, the shaper may
  // leave out glyphs whose pen lies past it (Whole is then false), which
  // is all that can show of a line that a clip ends there; it need not.
  // The line stays valid until the next call of Shape on this shaper.
  virtual const TShapedLine& Shape(TFontFace& face, std::string_view text,
                                   std::int64_t stop = INT64_MAX,
                                   TShapeOptions options = soFirstStrong) = 0;
  // Whether this is the built-in layout of one glyph per code point, whose
  // widths the faces can step through without shaping.
  virtual bool IsSimple() const { return false; }

 protected:
  TTextShaper() = default;
  TTextShaper(const TTextShaper&) = default;
  TTextShaper& operator=(const TTextShaper&) = default;
};

// Where the part of a long line that starts at `from` ends, for a caller
// that shapes such a line part by part: after the first space at or up to
// 256 bytes past `from + length`, so that no word is shaped cut in two, or
// where no space comes that soon, at the first character start from there
// on; the end of the text when that is nearer.
std::size_t LinePartEnd(std::string_view text, std::size_t from, std::size_t length);

// The built-in layout: each code point's glyph in the face, left to right,
// with the face's hinted advance and the kerning of each pair of glyphs.
// It does not reorder, join or combine anything.
class TSimpleShaper final : public TTextShaper {
 public:
  const TShapedLine& Shape(TFontFace& face, std::string_view text, std::int64_t stop = INT64_MAX,
                           TShapeOptions options = soFirstStrong) override;
  bool IsSimple() const override { return true; }

 private:
  // Kept, so that painting many captions allocates it once.
  TShapedLine FLine;
};

}  // namespace cl
