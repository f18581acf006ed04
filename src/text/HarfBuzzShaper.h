// Text shaped with HarfBuzz on the faces graphics loads: the shaper every
// program of the class library lays its captions and edits out with.
//
// A line is split into runs in three steps, and each run is shaped on its
// own with the whole line as its context:
//   - bidi runs (ICU's ubidi), in visual order. The paragraph's direction
//     is that of its first strong character (left to right when it has
//     none): a caption that starts in Arabic reads from the right, one
//     that starts in Latin from the left, whatever follows;
//   - script runs inside them (ICU's script of each character; common and
//     inherited characters, spaces, digits, marks, take the script of the
//     character before them, or after them at a run's start);
//   - font runs inside those: a character the face lacks is drawn in the
//     face fontconfig finds for it (TFontFace::FaceFor: Devanagari in DejaVu
//     Sans falls back to Lohit Devanagari); marks, joiners and common
//     characters stay in the face of the character before them where that
//     face has them, so that a cluster is shaped in one font.
// Each glyph's advance is the face's hinted advance of that glyph, rounded
// per glyph as the built-in layout rounds it, plus what HarfBuzz's
// positioning (kerning, marks' zero advances, cursive joins) changes of
// the font's own advance, rounded to pixels: Latin text comes out as the
// built-in layout draws it wherever the font's kerning table and its GPOS
// kerning agree.
//
// Shaped lines are kept per face and text (the last 8192, and at most
// 256 Ki glyphs in all), so that painting the same captions again does
// not shape them again; a kept line whose shaping is what the built-in
// layout gives (most Latin captions) keeps no glyphs and is laid out by
// the built-in layout when asked for again. Lines longer than 4096 bytes
// are not kept: one with nothing to reorder is shaped in parts that end
// after spaces, and one laid out with a stop (a left-aligned caption
// clipped at its right) in a left-to-right paragraph in growing prefixes,
// cut at spaces, until one reaches past the stop. One thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/TextShaper.h"

namespace cl {

class TFontEngine;

class THarfBuzzShaper final : public TTextShaper {
 public:
  THarfBuzzShaper();
  ~THarfBuzzShaper() override;
  THarfBuzzShaper(const THarfBuzzShaper&) = delete;
  THarfBuzzShaper& operator=(const THarfBuzzShaper&) = delete;

  const TShapedLine& Shape(TFontFace& face, std::string_view text, std::int64_t stop = INT64_MAX,
                           TShapeOptions options = soFirstStrong) override;

  // How many times a line was shaped rather than found among those kept:
  // for tests and benchmarks that the cache does its work.
  std::uint64_t LinesShaped() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Puts a HarfBuzz shaper into `engine` (the default engine, which every
// canvas and the SDL backend's measures use, unless told otherwise),
// once: a second call keeps the one there.
void InstallShaping(TFontEngine& engine);
void InstallShaping();

}  // namespace cl
