#include "text/HarfBuzzShaper.h"

#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/FontEngine.h"

namespace cl {

namespace {

constexpr std::size_t MaxLines = 8192;
constexpr std::size_t MaxGlyphs = 256 * 1024;
constexpr std::size_t LongestKept = 4096;
constexpr std::size_t FirstPrefix = 2048;

int RoundPosition(hb_position_t v) {
  return static_cast<int>((static_cast<std::int64_t>(v) + 32) >> 6);
}

// Whether a character makes a line need the bidi algorithm: below U+0590
// every character is left to right or neutral, and so is most text.
bool NeedsBidi(char32_t ch) {
  if (ch < 0x0590) {
    return false;
  }
  switch (u_charDirection(static_cast<UChar32>(ch))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_POP_DIRECTIONAL_ISOLATE:
      return true;
    default:
      return false;
  }
}

// Whether the first strong character of `text` is right to left.
bool StartsRightToLeft(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    switch (u_charDirection(static_cast<UChar32>(DecodeUtf8(text, pos)))) {
      case U_LEFT_TO_RIGHT:
        return false;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        return true;
      default:
        break;
    }
  }
  return false;
}

// Characters that belong to the cluster or the word of the one before them
// rather than to a script or a font of their own.
bool FollowsPrevious(char32_t ch) {
  switch (u_charType(static_cast<UChar32>(ch))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_FORMAT_CHAR:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct THarfBuzzShaper::TImpl {
  struct TKept {
    TFontFace* Face;
    bool LeftToRight;
    // The shaping came out as the built-in layout lays the text out (most
    // captions in Latin with no kerned pair): the line keeps no glyphs,
    // and the built-in layout gives them again when the line is asked for.
    bool Simple = false;
    std::string Text;
    TShapedLine Line;
  };
  // Most recently used first.
  std::list<TKept> Lines;
  // Each face's kept lines by their text (a view of the entry's own copy).
  // Each face's kept lines by their text (a view of the entry's own copy),
  // for either paragraph direction rule.
  std::unordered_map<TFontFace*, std::unordered_map<std::string_view, std::list<TKept>::iterator>>
      Index[2];
  std::size_t Glyphs = 0;
  std::uint64_t Shaped = 0;

  // A face's HarfBuzz font: a font of its own over hb_ft's, which keeps
  // the advances hb_ft gives (each of which is a hinted load of the glyph
  // in FreeType, under hb_ft's lock), as a line asks for each glyph's
  // advance again and again.
  struct TFont {
    hb_font_t* Parent = nullptr;
    hb_font_t* Font = nullptr;
    std::vector<hb_position_t> Advances;  // by glyph; Unknown until asked
    std::vector<std::uint32_t> Nominal;   // by character; UINT32_MAX until asked
  };
  static constexpr hb_position_t Unknown = INT32_MIN;
  static hb_position_t Advance(TFont& font, hb_codepoint_t glyph) {
    if (glyph >= font.Advances.size()) {
      return hb_font_get_glyph_h_advance(font.Parent, glyph);
    }
    hb_position_t& known = font.Advances[glyph];
    if (known == Unknown) {
      known = hb_font_get_glyph_h_advance(font.Parent, glyph);
    }
    return known;
  }
  static void Advances(hb_font_t*, void* data, unsigned count, const hb_codepoint_t* glyphs,
                       unsigned glyphStride, hb_position_t* advances, unsigned advanceStride,
                       void*) {
    auto& font = *static_cast<TFont*>(data);
    for (unsigned i = 0; i < count; ++i) {
      *advances = Advance(font, *glyphs);
      glyphs = reinterpret_cast<const hb_codepoint_t*>(reinterpret_cast<const char*>(glyphs) +
                                                       glyphStride);
      advances =
          reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(advances) + advanceStride);
    }
  }
  // The same for the glyphs of the characters below NominalKept.
  static constexpr char32_t NominalKept = 0x800;
  static hb_bool_t Nominal(hb_font_t*, void* data, hb_codepoint_t ch, hb_codepoint_t* glyph,
                           void*) {
    auto& font = *static_cast<TFont*>(data);
    if (ch >= NominalKept) {
      return hb_font_get_nominal_glyph(font.Parent, ch, glyph);
    }
    if (font.Nominal.empty()) {
      font.Nominal.assign(NominalKept, UINT32_MAX);
    }
    std::uint32_t& known = font.Nominal[ch];
    if (known == UINT32_MAX) {
      hb_codepoint_t found = 0;
      known = hb_font_get_nominal_glyph(font.Parent, ch, &found) ? found : 0;
    }
    *glyph = known;
    return known != 0;
  }
  hb_font_funcs_t* Funcs = [] {
    hb_font_funcs_t* funcs = hb_font_funcs_create();
    hb_font_funcs_set_glyph_h_advances_func(funcs, &TImpl::Advances, nullptr, nullptr);
    hb_font_funcs_set_nominal_glyph_func(funcs, &TImpl::Nominal, nullptr, nullptr);
    hb_font_funcs_make_immutable(funcs);
    return funcs;
  }();
  std::unordered_map<TFontFace*, std::unique_ptr<TFont>> Fonts;
  hb_buffer_t* Buffer = hb_buffer_create();
  UBiDi* Bidi = ubidi_open();
  TSimpleShaper Simple;
  // The line of a text too long to keep.
  TShapedLine Scratch;
  // Where the last visual run of the line shaped last starts, and whether
  // it runs right to left.
  std::int64_t LastRunPen = 0;
  bool LastRunRightToLeft = false;

  // Work buffers of ShapeInto, kept for their capacity.
  std::vector<char32_t> Chars;
  std::vector<std::uint32_t> Bytes;
  std::vector<UChar> Utf16;
  std::vector<std::int32_t> Utf16Char;
  std::vector<UScriptCode> Scripts;
  std::vector<TFontFace*> Faces;
  struct TRun {
    std::size_t Start;
    std::size_t End;
    bool RightToLeft;
  };
  std::vector<TRun> Runs;
  std::vector<TRun> Spans;

  ~TImpl() {
    for (auto& [face, font] : Fonts) {
      hb_font_destroy(font->Font);
      hb_font_destroy(font->Parent);
    }
    hb_font_funcs_destroy(Funcs);
    hb_buffer_destroy(Buffer);
    if (Bidi != nullptr) {
      ubidi_close(Bidi);
    }
  }

  TFont& Font(TFontFace& face) {
    auto [it, inserted] = Fonts.try_emplace(&face, nullptr);
    if (inserted) {
      auto font = std::make_unique<TFont>();
      font->Parent = hb_ft_font_create(face.Handle(), nullptr);
      hb_ft_font_set_load_flags(font->Parent, face.LoadFlags());
      font->Font = hb_font_create_sub_font(font->Parent);
      hb_font_set_funcs(font->Font, Funcs, font.get(), nullptr);
      font->Advances.assign(hb_face_get_glyph_count(hb_font_get_face(font->Parent)), Unknown);
      it->second = std::move(font);
    }
    return *it->second;
  }

  void ShapeInto(TFontFace& face, std::string_view text, bool leftToRight, TShapedLine& line);
  const TShapedLine& Kept(TFontFace& face, std::string_view text, bool leftToRight);
  const TShapedLine& Prefixes(TFontFace& face, std::string_view text, std::int64_t stop);
  const TShapedLine& Long(TFontFace& face, std::string_view text, bool leftToRight);
  TShapedLine Part;
};

void THarfBuzzShaper::TImpl::ShapeInto(TFontFace& face, std::string_view text, bool leftToRight,
                                       TShapedLine& line) {
  ++Shaped;
  line.Glyphs.clear();
  line.Whole = true;
  line.RightToLeft = false;
  Chars.clear();
  Bytes.clear();
  bool bidi = false;
  for (std::size_t pos = 0; pos < text.size();) {
    Bytes.push_back(static_cast<std::uint32_t>(pos));
    const char32_t ch = DecodeUtf8(text, pos);
    Chars.push_back(ch);
    bidi = bidi || NeedsBidi(ch);
  }
  const std::size_t count = Chars.size();

  // Bidi runs, in visual order.
  Runs.clear();
  if (bidi && Bidi != nullptr) {
    Utf16.clear();
    Utf16Char.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const char32_t ch = Chars[i];
      if (ch >= 0x10000) {
        Utf16.push_back(static_cast<UChar>(0xD7C0 + (ch >> 10)));
        Utf16.push_back(static_cast<UChar>(0xDC00 | (ch & 0x3FF)));
        Utf16Char.push_back(static_cast<std::int32_t>(i));
      } else {
        Utf16.push_back(static_cast<UChar>(ch));
      }
      Utf16Char.push_back(static_cast<std::int32_t>(i));
    }
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(Bidi, Utf16.data(), static_cast<std::int32_t>(Utf16.size()),
                  leftToRight ? UBIDI_LTR : UBIDI_DEFAULT_LTR, nullptr, &status);
    const std::int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(Bidi, &status) : 0;
    if (U_SUCCESS(status) && runs > 0) {
      line.RightToLeft = (ubidi_getParaLevel(Bidi) & 1) != 0;
      for (std::int32_t r = 0; r < runs; ++r) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(Bidi, r, &start, &length);
        if (length <= 0) {
          continue;
        }
        Runs.push_back(TRun{static_cast<std::size_t>(Utf16Char[start]),
                            static_cast<std::size_t>(Utf16Char[start + length - 1]) + 1,
                            direction == UBIDI_RTL});
      }
    }
  }
  if (Runs.empty() && count > 0) {
    Runs.push_back(TRun{0, count, false});
  }

  // Scripts, the common and inherited characters taking their
  // neighbours'.
  Scripts.resize(count);
  UScriptCode last = USCRIPT_INVALID_CODE;
  std::size_t firstReal = count;
  for (std::size_t i = 0; i < count; ++i) {
    UErrorCode status = U_ZERO_ERROR;
    const char32_t ch = Chars[i];
    UScriptCode script =
        ch < 0x80 ? (((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z') ? USCRIPT_LATIN : USCRIPT_COMMON)
                  : uscript_getScript(static_cast<UChar32>(ch), &status);
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
      script = last;
    } else if (firstReal == count) {
      firstReal = i;
    }
    Scripts[i] = script;
    last = script;
  }
  for (std::size_t i = 0; i < firstReal && i < count; ++i) {
    Scripts[i] = firstReal < count ? Scripts[firstReal] : USCRIPT_COMMON;
  }

  // Faces.
  Faces.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t ch = Chars[i];
    TFontFace* previous = i > 0 ? Faces[i - 1] : nullptr;
    if (ch < 0x80 && previous == &face) {
      Faces[i] = face.Glyph(ch).Index != 0 ? &face : &face.FaceFor(ch);
      continue;
    }
    if (previous != nullptr && FollowsPrevious(ch)) {
      Faces[i] = u_charType(static_cast<UChar32>(ch)) == U_FORMAT_CHAR || previous->HasChar(ch)
                     ? previous
                     : &face.FaceFor(ch);
      continue;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(ch), &status);
    if (previous != nullptr && (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) &&
        previous->HasChar(ch)) {
      Faces[i] = previous;
      continue;
    }
    Faces[i] = &face.FaceFor(ch);
  }

  std::int64_t pen = 0;
  std::int64_t inkEnd = INT64_MIN;
  bool apart = true;
  LastRunPen = 0;
  LastRunRightToLeft = false;
  for (const TRun& run : Runs) {
    LastRunPen = pen;
    LastRunRightToLeft = run.RightToLeft;
    // The run's spans of one script and face, in logical order; a right-
    // to-left run shows its last one leftmost.
    Spans.clear();
    for (std::size_t i = run.Start; i < run.End;) {
      std::size_t j = i + 1;
      while (j < run.End && Scripts[j] == Scripts[i] && Faces[j] == Faces[i]) {
        ++j;
      }
      Spans.push_back(TRun{i, j, run.RightToLeft});
      i = j;
    }
    if (run.RightToLeft) {
      std::reverse(Spans.begin(), Spans.end());
    }
    for (const TRun& span : Spans) {
      TFontFace& spanFace = *Faces[span.Start];
      TFont& fontData = Font(spanFace);
      hb_font_t* font = fontData.Font;
      hb_buffer_clear_contents(Buffer);
      hb_buffer_add_codepoints(Buffer, reinterpret_cast<const hb_codepoint_t*>(Chars.data()),
                               static_cast<int>(count), static_cast<unsigned>(span.Start),
                               static_cast<int>(span.End - span.Start));
      hb_buffer_set_direction(Buffer, span.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      const UScriptCode script = Scripts[span.Start];
      hb_buffer_set_script(Buffer, script == USCRIPT_INVALID_CODE
                                       ? HB_SCRIPT_COMMON
                                       : hb_script_from_string(uscript_getShortName(script), -1));
      hb_shape(font, Buffer, nullptr, 0);
      unsigned glyphs = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(Buffer, &glyphs);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(Buffer, &glyphs);
      for (unsigned k = 0; k < glyphs; ++k) {
        const TGlyph& g = spanFace.GlyphByIndex(infos[k].codepoint);
        const hb_position_t nominal = Advance(fontData, infos[k].codepoint);
        // The face's own hinted advance of the glyph, and what the
        // positioning changed of the font's.
        const int advance = positions[k].x_advance == 0
                                ? 0
                                : g.Advance + RoundPosition(positions[k].x_advance - nominal);
        const int x = RoundPosition(positions[k].x_offset);
        line.Glyphs.push_back(TShapedGlyph{&g, pen, advance, x,
                                           RoundPosition(positions[k].y_offset),
                                           Bytes[infos[k].cluster], span.RightToLeft});
        if (g.Width > 0) {
          const std::int64_t left = pen + x + g.Left;
          apart = apart && left >= inkEnd;
          inkEnd = std::max(inkEnd, left + g.Width);
        }
        pen += advance;
      }
    }
  }
  line.Width = pen;
  line.Apart = apart;
}

const TShapedLine& THarfBuzzShaper::TImpl::Kept(TFontFace& face, std::string_view text,
                                                bool leftToRight) {
  auto& index = Index[leftToRight][&face];
  if (auto it = index.find(text); it != index.end()) {
    Lines.splice(Lines.begin(), Lines, it->second);
    return it->second->Simple ? Simple.Shape(face, text) : it->second->Line;
  }
  Lines.push_front(TKept{&face, leftToRight, false, std::string(text), {}});
  TKept& kept = Lines.front();
  ShapeInto(face, kept.Text, leftToRight, kept.Line);
  const TShapedLine& simple = Simple.Shape(face, kept.Text);
  kept.Simple = !kept.Line.RightToLeft && simple.Glyphs.size() == kept.Line.Glyphs.size() &&
                std::equal(simple.Glyphs.begin(), simple.Glyphs.end(), kept.Line.Glyphs.begin(),
                           [](const TShapedGlyph& a, const TShapedGlyph& b) {
                             return a.Glyph->Index == b.Glyph->Index && a.Pen == b.Pen &&
                                    a.Advance == b.Advance && a.X == b.X && a.Rise == b.Rise &&
                                    a.Cluster == b.Cluster && a.RightToLeft == b.RightToLeft;
                           });
  if (kept.Simple) {
    kept.Line.Glyphs = std::vector<TShapedGlyph>();
  } else {
    // Kept lines are many and short: no spare room in each.
    kept.Line.Glyphs.shrink_to_fit();
  }
  index.emplace(std::string_view(kept.Text), Lines.begin());
  Glyphs += kept.Line.Glyphs.size();
  while (Lines.size() > 1 && (Lines.size() > MaxLines || Glyphs > MaxGlyphs)) {
    TKept& old = Lines.back();
    Glyphs -= old.Line.Glyphs.size();
    Index[old.LeftToRight][old.Face].erase(std::string_view(old.Text));
    Lines.pop_back();
  }
  return kept.Simple ? simple : kept.Line;
}

const TShapedLine& THarfBuzzShaper::TImpl::Prefixes(TFontFace& face, std::string_view text,
                                                    std::int64_t stop) {
  for (std::size_t length = FirstPrefix;; length *= 2) {
    if (length >= text.size()) {
      ShapeInto(face, text, false, Scratch);
      return Scratch;
    }
    // Cut at a character's start, and at a space near there, so that no
    // word is shaped cut in two.
    std::size_t cut = length;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      ++cut;
    }
    for (std::size_t k = cut; k < text.size() && k < cut + 256; ++k) {
      if (text[k] == ' ') {
        cut = k;
        break;
      }
    }
    if (cut >= text.size()) {
      continue;
    }
    ShapeInto(face, text.substr(0, cut), false, Scratch);
    // A right-to-left run cut at the prefix's end shows its cut end at its
    // left: only what lies before it is as the whole line has it.
    const std::int64_t sure = LastRunRightToLeft ? LastRunPen : Scratch.Width;
    if (sure <= stop) {
      continue;
    }
    std::vector<TShapedGlyph>& glyphs = Scratch.Glyphs;
    std::size_t kept = 0;
    while (kept < glyphs.size() && glyphs[kept].Pen <= stop) {
      ++kept;
    }
    if (kept < glyphs.size()) {
      Scratch.Width = glyphs[kept].Pen;
      glyphs.resize(kept);
    }
    Scratch.Whole = false;
    return Scratch;
  }
}

const TShapedLine& THarfBuzzShaper::TImpl::Long(TFontFace& face, std::string_view text,
                                                bool leftToRight) {
  // A long line with nothing to reorder is shaped in parts that end after
  // a space, one after another: the same glyphs, in a buffer the size of a
  // part rather than of the line. One that needs the bidi algorithm is
  // shaped whole, as its runs may cross any part's end.
  bool bidi = false;
  for (std::size_t pos = 0; pos < text.size() && !bidi;) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    bidi = lead >= 0x80 && NeedsBidi(DecodeUtf8(text, pos));
    pos += lead < 0x80 ? 1 : 0;
  }
  if (bidi) {
    ShapeInto(face, text, leftToRight, Scratch);
    return Scratch;
  }
  Scratch.Glyphs.clear();
  Scratch.Width = 0;
  Scratch.Apart = true;
  Scratch.Whole = true;
  Scratch.RightToLeft = false;
  std::int64_t inkEnd = INT64_MIN;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t cut = LinePartEnd(text, from, LongestKept);
    ShapeInto(face, text.substr(from, cut - from), leftToRight, Part);
    for (TShapedGlyph g : Part.Glyphs) {
      g.Pen += Scratch.Width;
      g.Cluster += static_cast<std::uint32_t>(from);
      if (g.Glyph->Width > 0) {
        const std::int64_t left = g.Pen + g.X + g.Glyph->Left;
        Scratch.Apart = Scratch.Apart && left >= inkEnd;
        inkEnd = std::max(inkEnd, left + g.Glyph->Width);
      }
      Scratch.Glyphs.push_back(g);
    }
    Scratch.Width += Part.Width;
    from = cut;
  }
  return Scratch;
}

THarfBuzzShaper::THarfBuzzShaper() : FImpl(std::make_unique<TImpl>()) {}

THarfBuzzShaper::~THarfBuzzShaper() = default;

const TShapedLine& THarfBuzzShaper::Shape(TFontFace& face, std::string_view text, std::int64_t stop,
                                          TShapeOptions options) {
  if (!face.HasGlyphs()) {
    return FImpl->Simple.Shape(face, text, stop);
  }
  const bool leftToRight = (options & soLeftToRight) != 0;
  if (text.size() <= LongestKept && (options & soNotKept) == 0) {
    return FImpl->Kept(face, text, leftToRight);
  }
  if (stop != INT64_MAX && !leftToRight && text.size() > LongestKept &&
      !StartsRightToLeft(text.substr(0, FirstPrefix))) {
    return FImpl->Prefixes(face, text, stop);
  }
  if (text.size() <= LongestKept) {
    FImpl->ShapeInto(face, text, leftToRight, FImpl->Scratch);
    return FImpl->Scratch;
  }
  return FImpl->Long(face, text, leftToRight);
}

std::uint64_t THarfBuzzShaper::LinesShaped() const {
  return FImpl->Shaped;
}

void InstallShaping(TFontEngine& engine) {
  if (dynamic_cast<THarfBuzzShaper*>(&engine.Shaper()) == nullptr) {
    engine.SetShaper(std::make_unique<THarfBuzzShaper>());
  }
}

void InstallShaping() {
  InstallShaping(TFontEngine::Default());
}

}  // namespace cl
