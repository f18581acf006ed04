// Text rendering: fonts found through fontconfig, glyphs drawn by FreeType.
//
// A font is asked for by family name, height and style. The height follows
// the toolkit's convention: a negative height is the character height in
// pixels (the em size, without internal leading), a positive height is the
// cell height in pixels (ascent plus descent), and 0 means the default
// character height of 11 pixels. Heights beyond 2048 pixels are cut to 2048.
//
// Families that are not installed under the name asked for ("MS Sans Serif"
// on most systems) fall back to fontconfig's "sans-serif" match; generic names
// ("sans-serif", "serif", "monospace", ...) are taken as fontconfig resolves
// them. The file an engine chooses for a family is reported once, on the
// first request for that family, as one line on standard error
// (`<program>: font "MS Sans Serif" -> <file>`), so that a wrong-looking
// screen can be traced to its font. When no font can be found or loaded at
// all, nothing is drawn and text is measured with a fixed metric: every
// character advances (pixelHeight + 1) / 2 pixels and a line is
// pixelHeight + 2 pixels high, so layout still works without fonts.
//
// The engine owns every face and every rendered glyph it hands out; they stay
// valid until the engine is destroyed. One thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/TextMetric.h"

// FreeType's and fontconfig's own types stay out of this header.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;

namespace cl {

// Reads the code point that starts at `pos` in UTF-8 text and moves `pos`
// past it. A malformed or truncated sequence yields U+FFFD and consumes one
// byte, so that broken text still shows where it breaks.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Vertical metrics of a sized face, in pixels. Positions below the baseline
// are positive.
struct TFontMetrics {
  int Ascent = 0;             // baseline down from the top of the cell
  int Descent = 0;            // bottom of the cell below the baseline
  int LineHeight = 0;         // Ascent + Descent: the height of one line of text
  int UnderlinePosition = 0;  // top of the underline, below the baseline
  int UnderlineThickness = 1;
  int StrikeOutPosition = 0;  // top of the strike-out line, above the baseline
};

// One rendered glyph: an 8-bit coverage map (0 = untouched, 255 = full
// colour), Width * Height bytes, placed relative to the pen on the baseline.
struct TGlyph {
  int Left = 0;  // first column, right of the pen
  int Top = 0;   // first row, above the baseline
  int Width = 0;
  int Height = 0;
  int Advance = 0;          // where the pen goes next
  std::uint32_t Index = 0;  // the glyph's number in its font (0: missing glyph)
  char32_t Char = 0;        // the character it was rendered for
  std::vector<std::uint8_t> Coverage;
};

// Where fontconfig sent a request.
struct TFontMatch {
  std::string File;              // empty when no font was found
  int Index = 0;                 // face index inside the file
  std::string Family;            // the family of the chosen face
  bool FellBack = false;         // the family asked for is not installed
  bool SyntheticBold = false;    // bold asked for, the face is not bold
  bool SyntheticItalic = false;  // italic asked for, the face is upright
};

// One font at one pixel size, with its glyph cache. It is the metric of
// its own text (TTextMetric): its steps add up to TextExtent's width.
class TFontFace final : public TTextMetric {
 public:
  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  const TFontMetrics& Metrics() const { return FMetrics; }
  // False for the stand-in used when no font could be loaded.
  bool HasGlyphs() const { return FFace != nullptr; }
  const std::string& File() const { return FFile; }

  // The rendered glyph of a character (the font's missing-glyph box when it
  // has none). The reference stays valid as long as the engine. An ASCII
  // character met before is a table lookup, inline, as text loops ask for
  // one glyph after another.
  const TGlyph& Glyph(char32_t ch) {
    if (ch < FAscii.size() && FAscii[ch] != nullptr) {
      return *FAscii[ch];
    }
    return FirstGlyph(ch);
  }
  // The kerning adjustment between two characters, in pixels (usually 0).
  int Kerning(char32_t left, char32_t right);
  // The same for two glyphs already looked up, which saves the character
  // map lookups in a text loop.
  // Inline, as a text loop asks it for every pair; a pair met before is a
  // look at its slot.
  int Kerning(const TGlyph& left, const TGlyph& right) {
    if (!FHasKerning || left.Index == 0 || right.Index == 0) {
      return 0;
    }
    if (left.Char < AsciiPairs && right.Char < AsciiPairs) {
      const std::int8_t known = FAsciiKerning[left.Char * AsciiPairs + right.Char];
      return known != UnknownKerning ? known : KernAsciiPair(left, right);
    }
    // Fibonacci hashing of the pair; the top bits of the product pick the
    // slot.
    const std::uint32_t mixed = (left.Index * 0x9E3779B1u) ^ (right.Index * 0x85EBCA77u);
    static_assert(KerningSlots == 2048, "the slot is the top eleven bits of the hash");
    TKerningSlot& slot = FKerning[(mixed * 0x9E3779B1u) >> 21];
    if (slot.Left != left.Index || slot.Right != right.Index) {
      slot = TKerningSlot{left.Index, right.Index, LookUpKerning(left.Index, right.Index)};
    }
    return slot.Value;
  }
  // Width and height of one line of UTF-8 text.
  TSize TextExtent(std::string_view text);
  // One character of a line as TextExtent counts it: its glyph's advance,
  // plus the kerning with the glyph before it, whose address is the carry.
  int Step(std::string_view text, std::size_t& pos, TCarry& carry) override;

 private:
  friend class TFontEngine;
  TFontFace(FT_FaceRec_* face, std::string file, int pixelHeight, bool cellHeight,
            bool syntheticBold, bool syntheticItalic);
  // Glyph's way for what the ASCII table does not hold yet.
  const TGlyph& FirstGlyph(char32_t ch);
  const TGlyph& Render(char32_t ch);
  // The font's kerning of two glyphs, asked of FreeType.
  int LookUpKerning(std::uint32_t left, std::uint32_t right);
  // The kerning of two ASCII characters' glyphs met for the first time:
  // looked up, and kept in FAsciiKerning where it fits.
  int KernAsciiPair(const TGlyph& left, const TGlyph& right);

  FT_FaceRec_* FFace;
  std::string FFile;
  int FPixelHeight;
  bool FSyntheticBold;
  bool FSyntheticItalic;
  bool FHasKerning = false;
  TFontMetrics FMetrics;
  std::unordered_map<char32_t, TGlyph> FGlyphs;
  // Most UI text is ASCII; a direct table skips the hash lookup for it.
  std::array<const TGlyph*, 128> FAscii{};
  // The kerning of the glyph pairs met last, by a hash of the pair: asking
  // FreeType costs more than drawing a small glyph, and a caption drawn
  // again asks for the same pairs. A pair is dropped when another takes its
  // slot, so the cache keeps its size whatever the text. Glyph 0 (the
  // missing glyph) is never kerned, so a slot with Left 0 is empty.
  struct TKerningSlot {
    std::uint32_t Left = 0;
    std::uint32_t Right = 0;
    int Value = 0;
  };
  static constexpr std::size_t KerningSlots = 2048;
  std::array<TKerningSlot, KerningSlots> FKerning{};
  // The kerning of every pair of ASCII characters met, by the pair: most
  // text is ASCII, and a long text meets its few hundred pairs over and
  // over, which the hashed slots, shared by pairs that collide, keep
  // losing to one another. Made with the face when the font kerns (16 KiB);
  // a value that does not fit a byte, which only a huge font has, is
  // looked up every time.
  static constexpr char32_t AsciiPairs = 128;
  static constexpr std::int8_t UnknownKerning = INT8_MIN;
  std::unique_ptr<std::int8_t[]> FAsciiKerning;
};

class TFontEngine {
 public:
  // An engine on the system's fontconfig setup.
  TFontEngine();
  // An engine that sees only the fonts in `fontDirs` (for a program that
  // ships its own fonts, and for tests that need a known font set or none).
  explicit TFontEngine(std::vector<std::string> fontDirs);
  ~TFontEngine();
  TFontEngine(const TFontEngine&) = delete;
  TFontEngine& operator=(const TFontEngine&) = delete;

  // The process-wide engine on the system's fonts, which canvases use.
  static TFontEngine& Default();

  // The face for a request (see the header comment for `height`). Underline
  // and strike-out do not choose a face; the canvas draws them.
  TFontFace& Face(std::string_view family, int height, bool bold, bool italic);

  // How a family and style resolve, without loading the face. Reports the
  // choice on standard error the first time the family is asked for.
  const TFontMatch& Match(std::string_view family, bool bold, bool italic);

 private:
  void EnsureLibraries();
  TFontMatch Resolve(const std::string& family, bool bold, bool italic);

  std::vector<std::string> FFontDirs;
  bool FSystemFonts;
  FT_LibraryRec_* FLibrary = nullptr;
  _FcConfig* FConfig = nullptr;
  bool FInitialised = false;
  // Requests (lower-cased family, bold, italic) to their resolution.
  std::map<std::tuple<std::string, bool, bool>, TFontMatch> FMatches;
  std::map<std::string, bool> FReported;
  // Loaded faces by (file, index, size, cell height, bold, italic), so that
  // two names for the same font share one glyph cache.
  std::map<std::tuple<std::string, int, int, bool, bool, bool>, std::unique_ptr<TFontFace>> FFaces;
  // Requests (family as given, height, bold, italic) to their face. The
  // comparison is transparent, so that a request is looked up by the name as
  // it comes, without copying it into a key.
  using TRequest = std::tuple<std::string, int, bool, bool>;
  using TRequestView = std::tuple<std::string_view, int, bool, bool>;
  struct TRequestLess {
    using is_transparent = void;
    static TRequestView View(const TRequest& r) {
      return {std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r)};
    }
    static TRequestView View(const TRequestView& r) { return r; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return View(a) < View(b);
    }
  };
  std::map<TRequest, TFontFace*, TRequestLess> FRequests;
};

}  // namespace cl
