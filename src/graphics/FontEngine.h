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
#include "graphics/TextShaper.h"

// FreeType's and fontconfig's own types stay out of this header.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _FcConfig;

namespace cl {

class TFontEngine;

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
// its own text (TTextMetric): its steps add up to TextExtent's width, both
// as the engine's shaper lays the text out (TextShaper.h).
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
  // Width and height of one line of UTF-8 text, as the engine's shaper
  // lays it out.
  TSize TextExtent(std::string_view text);
  // One character of a line as TextExtent counts it. With the built-in
  // shaper: its glyph's advance, plus the kerning with the glyph before
  // it, whose address is the carry. With another shaper, the text from
  // where a walk starts (a carry of 0) to its end is shaped as one line,
  // and a character's step is the advance of the glyphs of the cluster it
  // starts (0 for the other characters of a cluster); the carry then names
  // that shaped line, which the face keeps for the few walks met last. A
  // walk that starts inside a text a walk from an earlier start shaped
  // (the same bytes, up to the same end) steps through that shaping.
  int Step(std::string_view text, std::size_t& pos, TCarry& carry) override;

  // --- What a shaper needs of the face ---------------------------------------
  // The FreeType face, sized; null for the stand-in without a font. A
  // shaper may read it and load glyphs into its slot, never resize it.
  FT_FaceRec_* Handle() const { return FFace; }
  // The FreeType load flags the face renders its glyphs with, for a shaper
  // to take the same (hinted) advances.
  int LoadFlags() const;
  // The rendered glyph with the font's glyph number `index`, from a cache
  // of its own (the character a glyph came from is unknown to a shaper's
  // output: Char is 0). The reference stays valid as long as the engine.
  const TGlyph& GlyphByIndex(std::uint32_t index);
  // Whether the font has a glyph of its own for `ch`.
  bool HasChar(char32_t ch) const;
  // The face, at this one's size and style, that draws `ch`: this one when
  // it has the character, else the first face fontconfig offers that has
  // it, else this one (which draws its missing-glyph box).
  TFontFace& FaceFor(char32_t ch);
  // The shaper of the engine the face belongs to.
  TTextShaper& Shaper();

 private:
  friend class TFontEngine;
  TFontFace(TFontEngine& engine, FT_FaceRec_* face, std::string file, int pixelHeight,
            bool cellHeight, bool bold, bool italic, bool syntheticBold, bool syntheticItalic);
  // Glyph's way for what the ASCII table does not hold yet.
  const TGlyph& FirstGlyph(char32_t ch);
  const TGlyph& Render(char32_t ch);
  // Loads and renders the font's glyph `index` into `glyph`.
  void RenderIndex(std::uint32_t index, TGlyph& glyph);
  // Step's way with a shaper other than the built-in one.
  int ShapedStep(std::string_view text, std::size_t& pos, TCarry& carry);
  struct TStepLine;
  // Shapes the line's text into its steps up to at least `length` bytes
  // (all of it when shorter), in parts of about FirstStepPart bytes: a walk
  // that goes no further than a caption's first words costs those words.
  void ShapeSteps(TStepLine& line, std::size_t length);
  static constexpr std::size_t FirstStepPart = 4096;
  // The font's kerning of two glyphs, asked of FreeType.
  int LookUpKerning(std::uint32_t left, std::uint32_t right);
  // The kerning of two ASCII characters' glyphs met for the first time:
  // looked up, and kept in FAsciiKerning where it fits.
  int KernAsciiPair(const TGlyph& left, const TGlyph& right);

  TFontEngine* FEngine;
  FT_FaceRec_* FFace;
  std::string FFile;
  int FPixelHeight;
  bool FCellHeight;
  bool FBold;
  bool FItalic;
  bool FSyntheticBold;
  bool FSyntheticItalic;
  bool FHasKerning = false;
  TFontMetrics FMetrics;
  std::unordered_map<char32_t, TGlyph> FGlyphs;
  std::unordered_map<std::uint32_t, TGlyph> FIndexGlyphs;
  // The glyphs of the lower numbers met, by number, as a shaper asks for
  // one glyph after another (most text's glyphs have low numbers).
  static constexpr std::uint32_t IndexTableSize = 4096;
  std::vector<const TGlyph*> FIndexTable;
  // The faces FaceFor found for characters this one lacks.
  std::unordered_map<char32_t, TFontFace*> FFallbacks;
  // Those faces, each once, in the order they were found: a character
  // this face lacks is first looked for in them, as the characters of one
  // script mostly come from the same font.
  std::vector<TFontFace*> FFallbackFaces;
  // The shaped lines ShapedStep walks: a line's text (from the walk's
  // start to its end) and each of its bytes' step, the advance of the
  // cluster that starts there, as far as it was shaped. A few, reused in turn, so that the walks
  // one measure interleaves (a line and its ellipsis) keep theirs.
  struct TStepLine {
    const char* Data = nullptr;  // where the walk's text ended, to know it again
    std::size_t End = 0;
    std::size_t Start = 0;  // the walk's first byte in the text it was given
    std::string Text;
    std::vector<int> Steps;
  };
  std::array<TStepLine, 4> FStepLines;
  std::size_t FNextStepLine = 0;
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

  // The shaper every face of the engine lays text out with: the built-in
  // one (TSimpleShaper) until another is set. The engine owns it; the
  // lines it handed out before end with it.
  TTextShaper& Shaper() { return *FShaper; }
  void SetShaper(std::unique_ptr<TTextShaper> shaper);

  // The face for a request (see the header comment for `height`). Underline
  // and strike-out do not choose a face; the canvas draws them.
  TFontFace& Face(std::string_view family, int height, bool bold, bool italic);

  // How a family and style resolve, without loading the face. Reports the
  // choice on standard error the first time the family is asked for.
  const TFontMatch& Match(std::string_view family, bool bold, bool italic);

  // Loads FreeType and the font configuration now rather than with the
  // first text (the default engine's configuration loads on a thread of its
  // own, which this waits for). fontconfig does not survive running out of
  // memory while it reads its files, so a program about to take a large
  // block calls this first: a shortage then fails the block, which the
  // program can report, and not the load.
  void LoadLibraries() { EnsureLibraries(); }

 private:
  friend class TFontFace;
  void EnsureLibraries();
  TFontMatch Resolve(const std::string& family, bool bold, bool italic);
  // The loaded face of a file at a size and style, loaded on first use.
  TFontFace& Load(const std::string& file, int index, int pixelHeight, bool cellHeight, bool bold,
                  bool italic, bool syntheticBold, bool syntheticItalic);
  // The face for TFontFace::FaceFor: fontconfig's first font with `ch`, at
  // the size and style of `face`; null when there is none.
  TFontFace* Fallback(const TFontFace& face, char32_t ch);

  std::unique_ptr<TTextShaper> FShaper;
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
