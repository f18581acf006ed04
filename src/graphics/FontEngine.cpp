#include "graphics/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>

namespace cl {

namespace {

constexpr int DefaultCharHeight = 11;
// Glyphs are cached as bitmaps; a height from a damaged form must not ask
// for glyphs of gigabytes.
constexpr int MaxPixelHeight = 2048;

int Round26Dot6(FT_Pos v) {
  return static_cast<int>((v + 32) >> 6);
}
int Ceil26Dot6(FT_Pos v) {
  return static_cast<int>((v + 63) >> 6);
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return r;
}

bool IsGenericFamily(const std::string& lowerFamily) {
  static constexpr std::string_view Generic[] = {"sans-serif", "sans", "serif",
                                                 "monospace",  "mono", "system-ui"};
  return std::find(std::begin(Generic), std::end(Generic), lowerFamily) != std::end(Generic);
}

const char* ProgramName() {
  // glibc keeps the short program name; it makes the report line read as
  // the program's own ("aligndemo: font ...").
  return program_invocation_short_name != nullptr ? program_invocation_short_name : "classlib";
}

}  // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  constexpr char32_t Replacement = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return Replacement;
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return Replacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return Replacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past the Unicode range are not
  // characters; treating them as such would let one text have two spellings.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return Replacement;
  }
  pos += extra + 1;
  return cp;
}

// ---------------------------------------------------------------------------

TFontFace::TFontFace(TFontEngine& engine, FT_FaceRec_* face, std::string file, int pixelHeight,
                     bool cellHeight, bool bold, bool italic, bool syntheticBold,
                     bool syntheticItalic)
    : FEngine(&engine),
      FFace(face),
      FFile(std::move(file)),
      FPixelHeight(pixelHeight),
      FCellHeight(cellHeight),
      FBold(bold),
      FItalic(italic),
      FSyntheticBold(syntheticBold),
      FSyntheticItalic(syntheticItalic) {
  if (FFace != nullptr) {
    FT_Size_RequestRec request{};
    request.type = cellHeight ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = static_cast<FT_Long>(pixelHeight) << 6;
    if (FT_Request_Size(FFace, &request) != 0) {
      // A bitmap-only font without this size; pick its first strike rather
      // than drawing nothing.
      if (FFace->num_fixed_sizes == 0 || FT_Select_Size(FFace, 0) != 0) {
        FT_Done_Face(FFace);
        FFace = nullptr;
      }
    }
  }
  if (FFace == nullptr) {
    FMetrics.Ascent = pixelHeight;
    FMetrics.Descent = 2;
    FMetrics.LineHeight = pixelHeight + 2;
    FMetrics.UnderlinePosition = 1;
    FMetrics.UnderlineThickness = 1;
    FMetrics.StrikeOutPosition = pixelHeight / 3;
    return;
  }
  const FT_Size_Metrics& m = FFace->size->metrics;
  FMetrics.Ascent = Ceil26Dot6(m.ascender);
  FMetrics.Descent = Ceil26Dot6(-m.descender);
  FMetrics.LineHeight = FMetrics.Ascent + FMetrics.Descent;
  FHasKerning = FT_HAS_KERNING(FFace);
  if (FHasKerning) {
    FAsciiKerning = std::make_unique<std::int8_t[]>(AsciiPairs * AsciiPairs);
    std::fill_n(FAsciiKerning.get(), AsciiPairs * AsciiPairs, UnknownKerning);
  }

  int thickness = 1;
  int position = std::max(1, FMetrics.Descent / 2);
  if (FT_IS_SCALABLE(FFace)) {
    thickness = std::max(1, Round26Dot6(FT_MulFix(FFace->underline_thickness, m.y_scale)));
    // The font gives the centre of the line, negative below the baseline.
    const int centre = Round26Dot6(-FT_MulFix(FFace->underline_position, m.y_scale));
    position = std::max(1, centre - thickness / 2);
  }
  // Keep the line inside the cell, where the text's background was painted.
  position = std::min(position, std::max(1, FMetrics.Descent - thickness));
  FMetrics.UnderlinePosition = position;
  FMetrics.UnderlineThickness = thickness;

  int strike = (FMetrics.Ascent + 1) / 3;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0) {
    strike = Round26Dot6(FT_MulFix(os2->yStrikeoutPosition, m.y_scale));
  }
  FMetrics.StrikeOutPosition = std::clamp(strike, thickness, std::max(thickness, FMetrics.Ascent));
}

TFontFace::~TFontFace() {
  if (FFace != nullptr) {
    FT_Done_Face(FFace);
  }
}

const TGlyph& TFontFace::FirstGlyph(char32_t ch) {
  if (ch < FAscii.size()) {
    if (FAscii[ch] == nullptr) {
      FAscii[ch] = &Render(ch);
    }
    return *FAscii[ch];
  }
  return Render(ch);
}

const TGlyph& TFontFace::Render(char32_t ch) {
  auto [it, inserted] = FGlyphs.try_emplace(ch);
  TGlyph& glyph = it->second;
  if (!inserted) {
    return glyph;
  }
  glyph.Char = ch;
  if (FFace == nullptr) {
    glyph.Advance = (FPixelHeight + 1) / 2;
    return glyph;
  }
  RenderIndex(FT_Get_Char_Index(FFace, ch), glyph);
  return glyph;
}

const TGlyph& TFontFace::GlyphByIndex(std::uint32_t index) {
  if (index < FIndexTable.size() && FIndexTable[index] != nullptr) {
    return *FIndexTable[index];
  }
  auto [it, inserted] = FIndexGlyphs.try_emplace(index);
  if (index < IndexTableSize) {
    if (FIndexTable.empty()) {
      FIndexTable.assign(IndexTableSize, nullptr);
    }
    FIndexTable[index] = &it->second;
  }
  TGlyph& glyph = it->second;
  if (inserted) {
    if (FFace == nullptr) {
      glyph.Advance = (FPixelHeight + 1) / 2;
    } else {
      RenderIndex(index, glyph);
    }
  }
  return glyph;
}

int TFontFace::LoadFlags() const {
  return FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
}

bool TFontFace::HasChar(char32_t ch) const {
  return FFace != nullptr && FT_Get_Char_Index(FFace, ch) != 0;
}

TFontFace& TFontFace::FaceFor(char32_t ch) {
  if (FFace == nullptr || FT_Get_Char_Index(FFace, ch) != 0) {
    return *this;
  }
  auto [it, inserted] = FFallbacks.try_emplace(ch, nullptr);
  if (inserted) {
    for (TFontFace* known : FFallbackFaces) {
      if (known->HasChar(ch)) {
        it->second = known;
        break;
      }
    }
    if (it->second == nullptr) {
      it->second = FEngine->Fallback(*this, ch);
      if (it->second != nullptr) {
        FFallbackFaces.push_back(it->second);
      }
    }
  }
  return it->second != nullptr ? *it->second : *this;
}

TTextShaper& TFontFace::Shaper() {
  return FEngine->Shaper();
}

void TFontFace::RenderIndex(std::uint32_t index, TGlyph& glyph) {
  glyph.Index = index;
  if (FT_Load_Glyph(FFace, index, LoadFlags()) != 0) {
    // A damaged glyph still takes room, so the rest of the line stays put.
    glyph.Advance = (FPixelHeight + 1) / 2;
    return;
  }
  FT_GlyphSlot slot = FFace->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (FSyntheticBold) {
      FT_GlyphSlot_Embolden(slot);
    }
    if (FSyntheticItalic) {
      FT_GlyphSlot_Oblique(slot);
    }
  }
  glyph.Advance = Round26Dot6(slot->advance.x);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    return;
  }
  const FT_Bitmap& bm = slot->bitmap;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(bm.width);
  glyph.Height = static_cast<int>(bm.rows);
  glyph.Coverage.assign(static_cast<std::size_t>(glyph.Width) * glyph.Height, 0);
  for (int y = 0; y < glyph.Height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::uint8_t* out = glyph.Coverage.data() + static_cast<std::size_t>(y) * glyph.Width;
    for (int x = 0; x < glyph.Width; ++x) {
      switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
          out[x] = bm.num_grays == 256
                       ? row[x]
                       : static_cast<std::uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
          break;
        case FT_PIXEL_MODE_MONO:
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
          break;
        case FT_PIXEL_MODE_BGRA:
          out[x] = row[x * 4 + 3];
          break;
        default:
          break;
      }
    }
  }
}

int TFontFace::Kerning(char32_t left, char32_t right) {
  if (!FHasKerning) {
    return 0;
  }
  return Kerning(Glyph(left), Glyph(right));
}

int TFontFace::KernAsciiPair(const TGlyph& left, const TGlyph& right) {
  const int value = LookUpKerning(left.Index, right.Index);
  if (value > UnknownKerning && value <= INT8_MAX) {
    FAsciiKerning[left.Char * AsciiPairs + right.Char] = static_cast<std::int8_t>(value);
  }
  return value;
}

int TFontFace::LookUpKerning(std::uint32_t left, std::uint32_t right) {
  FT_Vector delta{};
  if (FT_Get_Kerning(FFace, left, right, FT_KERNING_DEFAULT, &delta) != 0) {
    return 0;
  }
  return Round26Dot6(delta.x);
}

TSize TFontFace::TextExtent(std::string_view text) {
  if (!FEngine->Shaper().IsSimple()) {
    const std::int64_t width = FEngine->Shaper().Shape(*this, text).Width;
    return TSize{static_cast<int>(static_cast<std::uint32_t>(width)), FMetrics.LineHeight};
  }
  int width = 0;
  const TGlyph* previous = nullptr;
  for (std::size_t pos = 0; pos < text.size();) {
    const TGlyph& glyph = Glyph(DecodeUtf8(text, pos));
    if (previous != nullptr) {
      width += Kerning(*previous, glyph);
    }
    width += glyph.Advance;
    previous = &glyph;
  }
  return TSize{width, FMetrics.LineHeight};
}

int TFontFace::Step(std::string_view text, std::size_t& pos, TCarry& carry) {
  if (!FEngine->Shaper().IsSimple()) {
    return ShapedStep(text, pos, carry);
  }
  const auto lead = static_cast<unsigned char>(text[pos]);
  const TGlyph& glyph = Glyph(lead < 0x80 ? (++pos, char32_t{lead}) : DecodeUtf8(text, pos));
  int step = glyph.Advance;
  if (carry != 0) {
    step += Kerning(*reinterpret_cast<const TGlyph*>(carry), glyph);
  }
  carry = reinterpret_cast<TCarry>(&glyph);
  return step;
}

int TFontFace::ShapedStep(std::string_view text, std::size_t& pos, TCarry& carry) {
  auto* line = reinterpret_cast<TStepLine*>(carry);
  // A walk goes on in the line its carry names while it walks the same
  // text; any other start shapes (or finds again) the text from there on.
  if (line == nullptr || line->Data != text.data() + text.size() || line->End != text.size() ||
      pos < line->Start) {
    const std::string_view rest = text.substr(pos);
    line = nullptr;
    for (TStepLine& known : FStepLines) {
      if (known.Data != text.data() + text.size() || known.End != text.size() ||
          known.Start > pos) {
        continue;
      }
      // A walk from the start is checked against the text shaped; one from
      // inside it (the word wrap's measure of a line's first character on
      // its own) is taken as part of the text that a walk from its start
      // checked, which only a few bytes at its own start are compared
      // with: checking the whole rest at every line would cost the text's
      // length for each of its lines.
      const bool same =
          known.Start == pos
              ? known.Text == rest
              : rest.substr(0, 64) == std::string_view(known.Text).substr(pos - known.Start, 64);
      if (same) {
        line = &known;
        break;
      }
    }
    if (line == nullptr) {
      line = &FStepLines[FNextStepLine];
      FNextStepLine = (FNextStepLine + 1) % FStepLines.size();
      line->Data = text.data() + text.size();
      line->End = text.size();
      line->Start = pos;
      line->Text.assign(rest);
      line->Steps.clear();
      ShapeSteps(*line, FirstStepPart);
    }
    carry = reinterpret_cast<TCarry>(line);
  }
  if (pos - line->Start >= line->Steps.size()) {
    ShapeSteps(*line, pos - line->Start + 1);
  }
  const int step = line->Steps[pos - line->Start];
  ++pos;
  while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) {
    ++pos;
  }
  return step;
}

void TFontFace::ShapeSteps(TStepLine& line, std::size_t length) {
  // Part by part, each ending after a space near FirstStepPart bytes on,
  // so that no word is shaped cut in two (or else at a character's start),
  // and each shaped on its own: a long line costs its length, in parts
  // the shaper handles in its caches.
  const std::string_view text = line.Text;
  const std::size_t target = std::min(length, text.size());
  while (line.Steps.size() < target) {
    const std::size_t from = line.Steps.size();
    const std::size_t cut = LinePartEnd(text, from, FirstStepPart);
    line.Steps.resize(cut, 0);
    const TShapedLine& shaped =
        FEngine->Shaper().Shape(*this, text.substr(from, cut - from), INT64_MAX, soNotKept);
    for (const TShapedGlyph& g : shaped.Glyphs) {
      if (from + g.Cluster < cut) {
        line.Steps[from + g.Cluster] += g.Advance;
      }
    }
  }
}

// ---------------------------------------------------------------------------

TFontEngine::TFontEngine() : FShaper(std::make_unique<TSimpleShaper>()), FSystemFonts(true) {}

TFontEngine::TFontEngine(std::vector<std::string> fontDirs)
    : FShaper(std::make_unique<TSimpleShaper>()),
      FFontDirs(std::move(fontDirs)),
      FSystemFonts(false) {}

void TFontEngine::SetShaper(std::unique_ptr<TTextShaper> shaper) {
  FShaper = shaper != nullptr ? std::move(shaper) : std::make_unique<TSimpleShaper>();
  // The faces' shaped steps came from the shaper before.
  for (auto& [key, face] : FFaces) {
    for (TFontFace::TStepLine& line : face->FStepLines) {
      line = TFontFace::TStepLine{};
    }
  }
}

namespace {

// Reading fontconfig's configuration (some fifty files of XML, then the
// caches of every font folder) is most of the cost of the first text. For
// the default engine it starts on a worker thread as soon as the engine is
// made, so that a program that makes it early (the SDL backend does, before
// it opens the display) has the configuration ready by its first text; the
// first request waits for the worker if it has not finished. Only the
// worker touches the configuration until then, and nothing else of the
// engine runs on it.
const TFontEngine* GDefaultEngine = nullptr;
std::future<FcConfig*> GDefaultConfig;

}  // namespace

TFontEngine::~TFontEngine() {
  // A shaper may hold objects of its own on the faces, which go first.
  FShaper.reset();
  // Faces belong to the FreeType library and must go before it.
  FRequests.clear();
  FFaces.clear();
  if (FLibrary != nullptr) {
    FT_Done_FreeType(FLibrary);
  }
  if (FConfig != nullptr) {
    FcConfigDestroy(FConfig);
  }
  // A configuration loaded for a default engine that never drew text.
  if (this == GDefaultEngine && GDefaultConfig.valid()) {
    if (FcConfig* unused = GDefaultConfig.get()) {
      FcConfigDestroy(unused);
    }
  }
}

TFontEngine& TFontEngine::Default() {
  static TFontEngine engine;
  if (GDefaultEngine == nullptr) {
    GDefaultEngine = &engine;
    try {
      GDefaultConfig = std::async(std::launch::async, [] {
        // The main thread may switch the process's locale meanwhile (SDL's
        // X11 driver does while it opens the input method), and fontconfig
        // reads the numbers in its files by the locale: the worker reads
        // them in a locale of its own that nothing changes.
        locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        locale_t previous = c != nullptr ? uselocale(c) : nullptr;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (c != nullptr) {
          uselocale(previous);
          freelocale(c);
        }
        return config;
      });
    } catch (const std::system_error&) {
      // No thread to be had: the first request loads the configuration.
    }
  }
  return engine;
}

void TFontEngine::EnsureLibraries() {
  if (FInitialised) {
    return;
  }
  FInitialised = true;
  if (FT_Init_FreeType(&FLibrary) != 0) {
    FLibrary = nullptr;
  }
  // The engine keeps a configuration of its own rather than fontconfig's
  // global one, so that destroying the engine frees what it loaded.
  if (FSystemFonts) {
    FConfig = this == GDefaultEngine && GDefaultConfig.valid() ? GDefaultConfig.get()
                                                               : FcInitLoadConfigAndFonts();
  } else {
    FConfig = FcConfigCreate();
    if (FConfig != nullptr) {
      for (const std::string& dir : FFontDirs) {
        FcConfigAppFontAddDir(FConfig, reinterpret_cast<const FcChar8*>(dir.c_str()));
      }
    }
  }
}

TFontMatch TFontEngine::Resolve(const std::string& family, bool bold, bool italic) {
  TFontMatch result;
  if (FConfig == nullptr) {
    return result;
  }
  const auto query = [&](const std::string& name) -> FcPattern* {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
      return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* match = FcFontMatch(FConfig, pattern, &status);
    FcPatternDestroy(pattern);
    return match;
  };
  const auto hasFamily = [](FcPattern* match, const std::string& lowerName) {
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
      if (Lower(reinterpret_cast<const char*>(value)) == lowerName) {
        return true;
      }
    }
    return false;
  };

  const std::string lower = Lower(family);
  FcPattern* match = nullptr;
  if (!lower.empty()) {
    match = query(family);
    // fontconfig always answers with its best guess, which for an unknown
    // name may be any font at all; only a face of that very family counts.
    if (match != nullptr && !IsGenericFamily(lower) && !hasFamily(match, lower)) {
      FcPatternDestroy(match);
      match = nullptr;
    }
  }
  if (match == nullptr) {
    result.FellBack = true;
    // The classic dialog faces are narrow; the generic sans-serif face of
    // most systems is wider and would not fit captions laid out for them
    // (a 100-pixel button's "left=100,top=50"). A face of the same widths
    // goes first where one is installed.
    static constexpr std::string_view Narrow[] = {"ms sans serif",  "ms shell dlg",
                                                  "ms shell dlg 2", "microsoft sans serif",
                                                  "arial",          "tahoma"};
    if (std::find(std::begin(Narrow), std::end(Narrow), lower) != std::end(Narrow)) {
      for (const char* substitute : {"Liberation Sans", "Arimo", "DejaVu Sans Condensed"}) {
        match = query(substitute);
        if (match != nullptr && hasFamily(match, Lower(substitute)))
          break;
        if (match != nullptr)
          FcPatternDestroy(match);
        match = nullptr;
      }
    }
    if (match == nullptr)
      match = query("sans-serif");
  }
  if (match == nullptr) {
    return result;
  }
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    result.File = reinterpret_cast<const char*>(file);
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &result.Index);
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
    result.Family = reinterpret_cast<const char*>(matchedFamily);
  }
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  result.SyntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
  result.SyntheticItalic = italic && slant == FC_SLANT_ROMAN;
  FcPatternDestroy(match);
  return result;
}

const TFontMatch& TFontEngine::Match(std::string_view family, bool bold, bool italic) {
  EnsureLibraries();
  const std::string lower = Lower(family);
  auto key = std::make_tuple(lower, bold, italic);
  auto it = FMatches.find(key);
  if (it == FMatches.end()) {
    it = FMatches.emplace(std::move(key), Resolve(std::string(family), bold, italic)).first;
  }
  if (FReported.emplace(lower, true).second) {
    const std::string& file = it->second.File;
    std::fprintf(stderr, "%s: font \"%.*s\" -> %s\n", ProgramName(),
                 static_cast<int>(family.size()), family.data(),
                 file.empty() ? "(none found; text is not drawn)" : file.c_str());
  }
  return it->second;
}

TFontFace& TFontEngine::Face(std::string_view family, int height, bool bold, bool italic) {
  if (auto it = FRequests.find(TRequestView{family, height, bold, italic}); it != FRequests.end()) {
    return *it->second;
  }
  auto requestKey = std::make_tuple(std::string(family), height, bold, italic);
  const TFontMatch& match = Match(family, bold, italic);
  const bool cellHeight = height > 0;
  const int pixelHeight =
      height == 0 ? DefaultCharHeight
                  : static_cast<int>(std::min<std::int64_t>(std::llabs(height), MaxPixelHeight));
  TFontFace& face = Load(match.File, match.Index, pixelHeight, cellHeight, bold, italic,
                         match.SyntheticBold, match.SyntheticItalic);
  FRequests.emplace(std::move(requestKey), &face);
  return face;
}

TFontFace& TFontEngine::Load(const std::string& file, int index, int pixelHeight, bool cellHeight,
                             bool bold, bool italic, bool syntheticBold, bool syntheticItalic) {
  auto faceKey =
      std::make_tuple(file, index, pixelHeight, cellHeight, syntheticBold, syntheticItalic);
  auto faceIt = FFaces.find(faceKey);
  if (faceIt == FFaces.end()) {
    FT_Face ftFace = nullptr;
    if (FLibrary != nullptr && !file.empty() &&
        FT_New_Face(FLibrary, file.c_str(), index, &ftFace) != 0) {
      ftFace = nullptr;
    }
    std::unique_ptr<TFontFace> face(new TFontFace(*this, ftFace, file, pixelHeight, cellHeight,
                                                  bold, italic, syntheticBold, syntheticItalic));
    faceIt = FFaces.emplace(std::move(faceKey), std::move(face)).first;
  }
  return *faceIt->second;
}

TFontFace* TFontEngine::Fallback(const TFontFace& face, char32_t ch) {
  EnsureLibraries();
  if (FConfig == nullptr) {
    return nullptr;
  }
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (pattern == nullptr || wanted == nullptr) {
    if (pattern != nullptr)
      FcPatternDestroy(pattern);
    if (wanted != nullptr)
      FcCharSetDestroy(wanted);
    return nullptr;
  }
  FcCharSetAddChar(wanted, ch);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddInteger(pattern, FC_WEIGHT, face.FBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, face.FItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(FConfig, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult status = FcResultNoMatch;
  // The fonts in fontconfig's order for the request; the first that has
  // the character draws it (the best match alone may not have it).
  FcFontSet* fonts = FcFontSort(FConfig, pattern, FcFalse, nullptr, &status);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(wanted);
  TFontFace* found = nullptr;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && found == nullptr; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch ||
        !FcCharSetHasChar(chars, ch) ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
      continue;
    }
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    const std::string path = reinterpret_cast<const char*>(file);
    if (path == face.FFile) {
      continue;
    }
    TFontFace& candidate =
        Load(path, index, face.FPixelHeight, face.FCellHeight, face.FBold, face.FItalic,
             face.FBold && weight < FC_WEIGHT_DEMIBOLD, face.FItalic && slant == FC_SLANT_ROMAN);
    if (candidate.HasChar(ch)) {
      found = &candidate;
    }
  }
  if (fonts != nullptr) {
    FcFontSetDestroy(fonts);
  }
  return found;
}

}  // namespace cl
