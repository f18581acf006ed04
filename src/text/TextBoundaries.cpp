#include "text/TextBoundaries.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <string>

#include "base/SysUtils.h"
#include "text/Utf8.h"

namespace cl {

namespace {

[[noreturn]] void ThrowIcu(const char* what, UErrorCode status) {
  throw Exception(std::string("Text boundaries: ") + what + ": " + u_errorName(status));
}

// Opening a break iterator finds and loads its rules, which costs far more
// than a clone of an open one; the process opens one of each kind once.
const UBreakIterator* Prototype(UBreakIteratorType type) {
  struct TPrototype {
    UBreakIterator* It = nullptr;
    explicit TPrototype(UBreakIteratorType t) {
      UErrorCode status = U_ZERO_ERROR;
      // The root locale: the same text breaks the same way on every machine.
      It = ubrk_open(t, "", nullptr, 0, &status);
      if (U_FAILURE(status))
        ThrowIcu("cannot open a break iterator", status);
    }
    ~TPrototype() { ubrk_close(It); }
  };
  if (type == UBRK_CHARACTER) {
    static const TPrototype characters(UBRK_CHARACTER);
    return characters.It;
  }
  static const TPrototype words(UBRK_WORD);
  return words.It;
}

UBreakIterator* Clone(UBreakIteratorType type) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_clone(Prototype(type), &status);
  if (U_FAILURE(status))
    ThrowIcu("cannot clone a break iterator", status);
  return it;
}

bool IsLineBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

// ICU answers in 32-bit offsets; every offset it gives lies in the text.
std::size_t FromIcu(int32_t offset, std::size_t size) {
  return offset == UBRK_DONE ? size : static_cast<std::size_t>(offset);
}

}  // namespace

void TTextBoundaries::TCloser::operator()(UBreakIterator* it) const {
  ubrk_close(it);
}

TTextBoundaries::TTextBoundaries() : FCharacters(Clone(UBRK_CHARACTER)), FWords(Clone(UBRK_WORD)) {
  SetText({});
}

TTextBoundaries::TTextBoundaries(std::string_view text) : TTextBoundaries() {
  SetText(text);
}

TTextBoundaries::~TTextBoundaries() = default;
TTextBoundaries::TTextBoundaries(TTextBoundaries&&) noexcept = default;
TTextBoundaries& TTextBoundaries::operator=(TTextBoundaries&&) noexcept = default;

void TTextBoundaries::SetText(std::string_view text) {
  if (text.size() > MaxTextSize)
    throw EInvalidOperation("Text boundaries: a text of 2 GiB or more");
  FText = text;
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  // A UTF-8 UText reads the bytes in place, and its indices are byte
  // offsets, so no UTF-16 copy of the text is made and the iterators'
  // answers need no mapping back. Each iterator takes a shallow clone of the
  // UText, so the local one may go at once; resetting the iterators to a
  // new text drops their caches and costs the same for any length.
  utext_openUTF8(&ut, text.empty() ? "" : text.data(), static_cast<int64_t>(text.size()), &status);
  ubrk_setUText(FCharacters.get(), &ut, &status);
  ubrk_setUText(FWords.get(), &ut, &status);
  utext_close(&ut);
  if (U_FAILURE(status))
    ThrowIcu("cannot set the text", status);
}

std::size_t TTextBoundaries::NextCluster(std::size_t offset) const {
  if (offset >= FText.size())
    return FText.size();
  return FromIcu(ubrk_following(FCharacters.get(), static_cast<int32_t>(offset)), FText.size());
}

std::size_t TTextBoundaries::PrevCluster(std::size_t offset) const {
  offset = std::min(offset, FText.size());
  if (offset == 0)
    return 0;
  // ICU moves an offset inside a code point back to the code point's start
  // before it looks, which would skip a boundary there.
  if (offset < FText.size()) {
    const std::size_t codePoint = Utf8Prev(FText, offset + 1);
    if (codePoint < offset && IsClusterBoundary(codePoint))
      return codePoint;
    offset = codePoint;
  }
  const int32_t at = ubrk_preceding(FCharacters.get(), static_cast<int32_t>(offset));
  return at == UBRK_DONE ? 0 : static_cast<std::size_t>(at);
}

bool TTextBoundaries::IsClusterBoundary(std::size_t offset) const {
  if (offset == 0 || offset >= FText.size())
    return true;
  return ubrk_isBoundary(FCharacters.get(), static_cast<int32_t>(offset)) != 0;
}

std::size_t TTextBoundaries::ClusterStartAt(std::size_t offset) const {
  offset = std::min(offset, FText.size());
  return IsClusterBoundary(offset) ? offset : PrevCluster(offset);
}

std::size_t TTextBoundaries::ClusterEndAt(std::size_t offset) const {
  offset = std::min(offset, FText.size());
  return IsClusterBoundary(offset) ? offset : NextCluster(offset);
}

TTextRunKind TTextBoundaries::KindOf(TTextRange segment, int ruleStatus) const {
  if (ruleStatus >= UBRK_WORD_NONE_LIMIT)
    return TTextRunKind::Word;
  if (IsLineBreak(Utf8Decode(FText, segment.Start).CodePoint))
    return TTextRunKind::LineBreak;
  for (std::size_t i = segment.Start; i < segment.End;) {
    const TUtf8Char c = Utf8Decode(FText, i);
    if (!u_isUWhiteSpace(static_cast<UChar32>(c.CodePoint)) || IsLineBreak(c.CodePoint))
      return TTextRunKind::Other;
    i += c.Length;
  }
  return TTextRunKind::Space;
}

TTextRange TTextBoundaries::SegmentAt(std::size_t offset, TTextRunKind& kind) const {
  // The status that following() leaves is that of the rule that ended the
  // segment just passed, which is what tells a word from the rest.
  const std::size_t end =
      FromIcu(ubrk_following(FWords.get(), static_cast<int32_t>(offset)), FText.size());
  const int status = ubrk_getRuleStatus(FWords.get());
  const int32_t start = ubrk_preceding(FWords.get(), static_cast<int32_t>(end));
  const TTextRange segment{start == UBRK_DONE ? 0 : static_cast<std::size_t>(start), end};
  kind = KindOf(segment, status);
  return segment;
}

TTextRange TTextBoundaries::RunAround(TTextRange segment, TTextRunKind kind) const {
  if (kind == TTextRunKind::Word || kind == TTextRunKind::LineBreak)
    return segment;
  // ICU gives a segment to each punctuation mark and to each tab; a word
  // move or a double click takes a run of them as one.
  TTextRange run = segment;
  TTextRunKind k;
  while (run.Start > 0) {
    const TTextRange before = SegmentAt(run.Start - 1, k);
    if (k != kind)
      break;
    run.Start = before.Start;
  }
  while (run.End < FText.size()) {
    const TTextRange after = SegmentAt(run.End, k);
    if (k != kind)
      break;
    run.End = after.End;
  }
  return run;
}

std::size_t TTextBoundaries::NextWordStart(std::size_t offset) const {
  const std::size_t size = FText.size();
  if (offset >= size)
    return size;
  TTextRunKind kind;
  const TTextRange segment = SegmentAt(offset, kind);
  std::size_t pos = offset;
  if (kind != TTextRunKind::Space)
    pos = RunAround(segment, kind).End;
  while (pos < size) {
    const TTextRange next = SegmentAt(pos, kind);
    if (kind != TTextRunKind::Space)
      break;
    pos = next.End;
  }
  return ClusterEndAt(pos);
}

std::size_t TTextBoundaries::PrevWordStart(std::size_t offset) const {
  std::size_t pos = std::min(offset, FText.size());
  while (pos > 0) {
    TTextRunKind kind;
    const TTextRange segment = SegmentAt(pos - 1, kind);
    const TTextRange run = RunAround(segment, kind);
    if (kind != TTextRunKind::Space)
      return ClusterStartAt(run.Start);
    pos = run.Start;
  }
  return 0;
}

TTextRange TTextBoundaries::WordAt(std::size_t offset) const {
  const std::size_t size = FText.size();
  if (size == 0)
    return {};
  const std::size_t at = std::min(offset, size);
  TTextRunKind kind = TTextRunKind::Other;
  TTextRange run;
  if (at < size) {
    run = SegmentAt(at, kind);
    if (kind != TTextRunKind::LineBreak || at == 0)
      run = RunAround(run, kind);
  }
  if (at == size || (kind == TTextRunKind::LineBreak && at > 0)) {
    // At the end, or at a line break: the run before, unless that is a line
    // break too (an empty line), which leaves the line break at `offset`.
    TTextRunKind before;
    const TTextRange previous = SegmentAt(Utf8Prev(FText, at), before);
    if (before != TTextRunKind::LineBreak || at == size)
      run = RunAround(previous, before);
  }
  return {ClusterStartAt(run.Start), ClusterEndAt(run.End)};
}

std::string_view TTextBoundaries::CutToCodePoints(std::string_view text,
                                                  std::size_t maxCodePoints) {
  if (text.size() <= maxCodePoints || Utf8CodePointCount(text) <= maxCodePoints)
    return text;
  const TTextBoundaries boundaries(text);
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < text.size()) {
    const std::size_t next = boundaries.NextCluster(pos);
    count += Utf8CodePointCount(text.substr(pos, next - pos));
    if (count > maxCodePoints)
      break;
    pos = next;
  }
  return text.substr(0, pos);
}

bool TTextBoundaries::IsSpace(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool TTextBoundaries::IsEmojiSequence(std::string_view cluster) {
  bool joiner = false;
  bool pictograph = false;
  for (std::size_t i = 0; i < cluster.size();) {
    const TUtf8Char c = Utf8Decode(cluster, i);
    i += c.Length;
    const auto cp = static_cast<UChar32>(c.CodePoint);
    if (cp == 0xFE0F || cp == 0x20E3 || u_hasBinaryProperty(cp, UCHAR_EMOJI_PRESENTATION) ||
        u_hasBinaryProperty(cp, UCHAR_EMOJI_MODIFIER) ||
        u_hasBinaryProperty(cp, UCHAR_REGIONAL_INDICATOR))
      return true;
    joiner = joiner || cp == 0x200D;
    pictograph = pictograph || u_hasBinaryProperty(cp, UCHAR_EXTENDED_PICTOGRAPHIC);
  }
  return joiner && pictograph;
}

}  // namespace cl
