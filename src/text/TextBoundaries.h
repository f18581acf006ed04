// Where a caret may stand and where words begin and end in a UTF-8 text:
// grapheme clusters (what a user sees as one character: an emoji sequence,
// a flag, a letter with its combining marks, a Hangul syllable of jamo, an
// Indic conjunct, CR LF) and words, as the Unicode text segmentation rules
// define them, taken from the platform's text stack (ICU on Linux), never
// from tables of our own.
//
// A TTextBoundaries is bound to one text at a time and keeps its break
// iterators for it, so that a query costs what the neighbourhood of its
// offset costs, not what the whole text does: the iterators read the UTF-8
// bytes where they are (no copy of the text, in UTF-16 or otherwise), start
// from the offset asked about, and remember the boundaries they found for
// the next query nearby. Binding is cheap too (no iterator is opened: each
// TTextBoundaries clones its two iterators once, from prototypes the process
// opens on first use).
//
// Invalidation: the object reads the caller's bytes, it does not own them.
// The text given to SetText (or the constructor) must stay alive, in place
// and unchanged until the next SetText; after any change to it, whatever
// its length, and after the string it lives in may have moved its buffer,
// call SetText again before the next query. Until the first SetText the
// text is empty.
//
// Offsets are byte offsets into the text; one past the last byte (the
// text's size) is a boundary of every kind. Offsets beyond it count as it.
// Every offset returned, by the word queries too, is a cluster boundary: the
// word rules keep a cluster whole nearly everywhere, but not after a
// prepended mark (U+0600 and its kin), where the word queries widen to the
// cluster, so that a caret put there never lands inside one.
// The text should be well-formed UTF-8 (TTextEditModel repairs what it is
// given); ill-formed bytes read as U+FFFD, and every offset returned still
// lies within the text. The segmentation follows the root locale, so that
// the same text breaks the same way on every machine. One thread at a time;
// a moved-from object may only be given a new value or destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct UBreakIterator;

namespace cl {

// A part of a text, [Start, End) in byte offsets.
struct TTextRange {
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Length() const { return End - Start; }
  bool Empty() const { return Start == End; }
  friend bool operator==(const TTextRange&, const TTextRange&) = default;
};

// What a run of text is, for word moves and double clicks: a word (letters,
// digits, ideographs, kana, and what joins them inside a word, such as the
// apostrophe of "don't" or the point of "3.14"), spaces, a line break, or
// anything else (punctuation, symbols, emoji).
enum class TTextRunKind { Word, Space, LineBreak, Other };

class TTextBoundaries {
 public:
  // Bound to the empty text.
  TTextBoundaries();
  // Bound to `text` (see SetText).
  explicit TTextBoundaries(std::string_view text);
  ~TTextBoundaries();
  TTextBoundaries(TTextBoundaries&&) noexcept;
  TTextBoundaries& operator=(TTextBoundaries&&) noexcept;
  TTextBoundaries(const TTextBoundaries&) = delete;
  TTextBoundaries& operator=(const TTextBoundaries&) = delete;

  // The longest text the platform's iterators take (2 GiB less a byte).
  static constexpr std::size_t MaxTextSize = 0x7FFFFFFF;

  // Binds the object to `text`, which must stay alive and unchanged until
  // the next SetText. Costs the same for any length of text. A text longer
  // than MaxTextSize throws EInvalidOperation and leaves the binding as it
  // was.
  void SetText(std::string_view text);
  // The text bound.
  std::string_view Text() const { return FText; }

  // The first cluster boundary after `offset`; the text's size at or past
  // the end.
  std::size_t NextCluster(std::size_t offset) const;
  // The last cluster boundary before `offset`; 0 at the start.
  std::size_t PrevCluster(std::size_t offset) const;
  // Whether a caret may stand at `offset` (0 and the size always; never
  // inside a code point).
  bool IsClusterBoundary(std::size_t offset) const;
  // `offset` if it is a cluster boundary, else the start of the cluster it
  // lies in.
  std::size_t ClusterStartAt(std::size_t offset) const;
  // `offset` if it is a cluster boundary, else the end of the cluster it
  // lies in.
  std::size_t ClusterEndAt(std::size_t offset) const;

  // Where Ctrl+Right goes from `offset`: past the rest of the run it stands
  // in (a word, or a run of punctuation and symbols), past the spaces after
  // it, to the start of the next word, run of punctuation or line break;
  // the text's size if there is none. A line break is a stop of its own, so
  // that in a text of lines the caret stops at the end of a line before it
  // goes on to the first word of the next.
  std::size_t NextWordStart(std::size_t offset) const;
  // Where Ctrl+Left goes from `offset`: back over any spaces just before
  // it, to the start of the word, run of punctuation or line break before
  // them (the start of the current word when `offset` is inside one); 0 if
  // there is none.
  std::size_t PrevWordStart(std::size_t offset) const;

  // The run a double click at `offset` selects: the run that holds the
  // cluster starting at `offset` (the one after a caret there), or the one
  // before when `offset` is at the end of the text or at a line break, so
  // that a click past the end of a line takes the line's last word.
  // A word comes without the spaces after it; spaces give the whole run of
  // spaces, punctuation and symbols the whole run of them, and a line break
  // that line break alone. Runs of one kind are merged from ICU's segments,
  // except words: two words that touch ("日本" "語", or a word of letters
  // against one of ideographs) stay two.
  TTextRange WordAt(std::size_t offset) const;

  // The longest start of `text` that holds at most `maxCodePoints` code
  // points and ends on a cluster boundary of `text`, so that a cut never
  // leaves half a character: an emoji sequence or a letter with its marks
  // that does not fit whole is left out whole. Code points are the unit of
  // an edit's MaxLength: a keystroke adds one, whatever the script, and
  // unlike clusters they bound the bytes (no cluster of a thousand marks
  // passes for one character). `text` is read as it stands, not as part of
  // the text bound.
  static std::string_view CutToCodePoints(std::string_view text, std::size_t maxCodePoints);

  // Whether `cluster` (one grapheme cluster) is an emoji sequence, which a
  // Backspace removes whole rather than one code point at a time: it holds
  // a character shown as emoji by default, an emoji presentation selector
  // (U+FE0F), a skin-tone modifier, a regional indicator (flags), the
  // keycap mark (U+20E3), or a zero width joiner beside a pictograph. A ZWJ
  // in an Indic conjunct does not count, so that a conjunct is unmade one
  // code point at a time as usual.
  static bool IsEmojiSequence(std::string_view cluster);

  // Whether `c` is white space (line breaks included), as the platform's
  // character properties have it.
  static bool IsSpace(char32_t c);

 private:
  struct TCloser {
    void operator()(UBreakIterator* it) const;
  };
  using TIterator = std::unique_ptr<UBreakIterator, TCloser>;

  // The word iterator's segment that holds the byte at `offset` (less than
  // the size), and its kind.
  TTextRange SegmentAt(std::size_t offset, TTextRunKind& kind) const;
  // The run that `segment` of `kind` belongs to: spaces and other runs grow
  // over their neighbours of the same kind; a word or a line break is its
  // own run.
  TTextRange RunAround(TTextRange segment, TTextRunKind kind) const;
  TTextRunKind KindOf(TTextRange segment, int ruleStatus) const;

  std::string_view FText;
  TIterator FCharacters;
  TIterator FWords;
};

}  // namespace cl
