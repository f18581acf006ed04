#include "controls/Edit.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "backend/Accessibility.h"
#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Clipboard.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "graphics/Canvas.h"
#include "graphics/TextMetric.h"
#include "text/CaseMap.h"
#include "text/Utf8.h"

namespace cl {

const TEnumInfo EditCharCaseInfo{"TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}};

namespace {

// How long the caret shows and hides, as the classic desktop blinks it.
constexpr int BlinkMs = 530;
// How often a drag past an edge scrolls the text by one cluster.
constexpr int AutoScrollMs = 50;
// A third press within this time of a double click, and as near to it as
// the double click's own presses must be, selects the whole text. The
// backend counts only double clicks; these are the usual desktop values.
constexpr std::uint64_t TripleClickMs = 500;
constexpr int TripleClickDistance = 4;
// How long the pieces of a line are, in bytes: a query lays out at most
// this much more than the text it needs, and the pieces' places cost a
// thirtieth of the text they cover.
constexpr std::size_t PieceSize = 1024;
// How far past PieceSize a piece looks for a space to end after.
constexpr std::size_t PieceSlack = 256;

// Whether a single line takes the code point as it is.
bool KeptInLine(char32_t c) {
  return c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

// Line breaks (CR LF, LF, CR) become one space each, every other control
// character (C0, DEL, C1) is left out, and each ill-formed unit becomes
// U+FFFD: a single line holds neither breaks nor controls. A text that
// needs none of that, as nearly every paste, comes back as the view it
// was, with no copy; otherwise the result is built in `storage` in one
// pass, repair and filter together, and the view is of it.
std::string_view FilterLine(std::string_view text, std::string& storage) {
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F)
      break;
  }
  // Past the plain ASCII, only a decode tells whether anything changes.
  for (std::size_t j = i; j < text.size();) {
    const TUtf8Char c = Utf8Decode(text, j);
    if (!c.Valid || !KeptInLine(c.CodePoint))
      break;
    j += c.Length;
    i = j;
  }
  if (i == text.size())
    return text;
  storage.reserve(text.size());
  storage.assign(text, 0, i);
  while (i < text.size()) {
    const TUtf8Char c = Utf8Decode(text, i);
    if (!c.Valid) {
      Utf8Append(storage, ReplacementCharacter);
    } else if (c.CodePoint == '\r' || c.CodePoint == '\n') {
      storage += ' ';
      if (c.CodePoint == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else if (KeptInLine(c.CodePoint)) {
      storage.append(text, i, c.Length);
    }
    i += c.Length;
  }
  return storage;
}

}  // namespace

// The caret's blink and the drag's auto-scroll: a timer that calls back
// into its edit, owned by it rather than by a component owner.
class TEdit::TEditTimer : public TTimer {
 public:
  TEditTimer(TEdit& edit, void (TEdit::*tick)(), int interval)
      : TTimer(nullptr), FEdit(edit), FTick(tick) {
    SetEnabled(false);
    SetInterval(interval);
    Update();
  }

 protected:
  void Timer() override { (FEdit.*FTick)(); }
  bool HasWork() const override { return true; }

 private:
  TEdit& FEdit;
  void (TEdit::*FTick)();
};

const TClassInfo& TEdit::StaticClassInfo() {
  using C = TEdit;
  static const TClassInfo* info =
      TClassBuilder<C>("TEdit", &TCustomControl::StaticClassInfo())
          .Publish("Align")
          .Boolean("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true)
          .Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true)
          .Enumeration("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, BorderStyleInfo,
                       std::optional(bsSingle))
          .Enumeration("CharCase", &C::CharCase, &C::SetCharCase, EditCharCaseInfo,
                       std::optional(ecNormal))
          .Publish("Color")
          .DefaultIs(static_cast<std::int64_t>(clWindow))
          .Publish("Ctl3D")
          .Publish("Cursor")
          .DefaultIs(crIBeam)
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Publish("Font")
          .Boolean("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Integer("MaxLength", &C::MaxLength, &C::SetMaxLength, 0, 0, INT32_MAX)
          .Publish("ParentColor")
          .Publish("ParentCtl3D")
          .Publish("ParentFont")
          .Publish("ParentShowHint")
          .String("PasswordChar", &C::PasswordChar, &C::SetPasswordChar)
          .Publish("PopupMenu")
          .Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
          .Publish("ShowHint")
          .Publish("TabOrder")
          .Publish("TabStop")
          .DefaultIs(1)
          .String("Text", &C::Text, &C::SetText)
          .Publish("Visible")
          .Event("OnChange", &C::OnChange, &C::SetOnChange)
          .Publish("OnClick")
          .Publish("OnDblClick")
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Publish("OnEndDrag")
          .Publish("OnEnter")
          .Publish("OnExit")
          .Event("OnKeyDown", "TKeyEvent", &C::OnKeyDown, &C::SetOnKeyDown)
          .Event("OnKeyPress", "TKeyPressEvent", &C::OnKeyPress, &C::SetOnKeyPress)
          .Event("OnKeyUp", "TKeyEvent", &C::OnKeyUp, &C::SetOnKeyUp)
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TEdit::TEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  FBlink = std::make_unique<TEditTimer>(*this, &TEdit::RestartBlinkTick, BlinkMs);
  FAutoScroll = std::make_unique<TEditTimer>(*this, &TEdit::AutoScrollStep, AutoScrollMs);
  AdjustHeight();
}

TEdit::~TEdit() = default;

void TEdit::SetText(const std::string& value) {
  if (value == FModel.Text())
    return;
  FModel.SetText(value);
  ForgetMarks(0);
  FScroll = 0;
  ScrollToCaret();
  Invalidate();
  if (FOnChange)
    FOnChange(this);
}

void TEdit::SetMaxLength(int value) {
  if (value < 0)
    throw EPropertyError("MaxLength must be 0 or more");
  FMaxLength = value;
}

void TEdit::SetReadOnly(bool value) {
  if (value == FReadOnly)
    return;
  FReadOnly = value;
  TextInputRectChanged();
}

void TEdit::EnabledChanged() {
  TCustomControl::EnabledChanged();
  TextInputRectChanged();
}

void TEdit::SetPasswordChar(const std::string& value) {
  if (!value.empty() && (!Utf8IsValid(value) || Utf8CodePointCount(value) != 1))
    throw EPropertyError("PasswordChar must be one character");
  if (value == FPasswordChar)
    return;
  FPasswordChar = value;
  ForgetMarks(0);
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetCharCase(TEditCharCase value) {
  if (value == FCharCase)
    return;
  FCharCase = value;
  if (value == ecNormal || FModel.Text().empty())
    return;
  const std::string mapped =
      value == ecUpperCase ? Utf8ToUpper(FModel.Text()) : Utf8ToLower(FModel.Text());
  if (mapped == FModel.Text())
    return;
  ForgetMarks(0);
  FModel.SelectAll();
  FModel.Replace(mapped, TTextEditKind::Paste);
  TextEdited();
}

void TEdit::SetAutoSize(bool value) {
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  AdjustHeight();
}

void TEdit::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle)
    return;
  FBorderStyle = value;
  AdjustHeight();
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetHideSelection(bool value) {
  if (value == FHideSelection)
    return;
  FHideSelection = value;
  Invalidate();
}

void TEdit::SetSelStart(int value) {
  FModel.MoveTo(static_cast<std::size_t>(std::max(value, 0)), false);
  CaretMoved();
}

void TEdit::SetSelLength(int value) {
  const std::size_t start = FModel.Selection().Start;
  FModel.SetSelection(start, start + static_cast<std::size_t>(std::max(value, 0)));
  CaretMoved();
}

void TEdit::DescribeAccessible(TAccessibleNode& node) const {
  TCustomControl::DescribeAccessible(node);
  const bool masked = !FPasswordChar.empty();
  node.Role = masked ? TAccessibleRole::PasswordText : TAccessibleRole::Entry;
  // The text is the edit's content, not its name: the label that names
  // the edit gives that.
  node.Name.clear();
  node.States |= asSingleLine | asSelectableText;
  node.States |= FReadOnly ? asReadOnly : asEditable;
  node.HasText = true;
  node.EditableText = !FReadOnly && !masked && Enabled();
}

bool TEdit::GetAccessibleText(TAccessibleText& text) const {
  if (!FPasswordChar.empty()) {
    // The mask's offsets are not the text's: the caret and the selection
    // are given at the end of what shows, which tells nothing of the text.
    text.Text = DisplayText();
    text.Caret = text.SelStart = text.SelEnd = static_cast<int>(text.Text.size());
    return true;
  }
  text.Text = FModel.Text();
  text.Caret = static_cast<int>(FModel.Caret());
  const TTextRange selection = FModel.Selection();
  text.SelStart = static_cast<int>(selection.Start);
  text.SelEnd = static_cast<int>(selection.Start + selection.Length());
  return true;
}

bool TEdit::ReplaceAccessibleText(int start, int end, std::string_view text) {
  if (FReadOnly || !FPasswordChar.empty() || !Enabled())
    return false;
  const auto size = static_cast<int>(FModel.Text().size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  FModel.SetSelection(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
  SetSelText(std::string(text));
  return true;
}

bool TEdit::SelectAccessibleText(int start, int end) {
  const auto size = static_cast<int>(FModel.Text().size());
  FModel.SetSelection(static_cast<std::size_t>(std::clamp(start, 0, size)),
                      static_cast<std::size_t>(std::clamp(end, 0, size)));
  CaretMoved();
  return true;
}

void TEdit::SetSelText(const std::string& value) {
  ForgetMarks(FModel.Selection().Start);
  FModel.Replace(value, TTextEditKind::Paste);
  TextEdited();
}

void TEdit::SelectAll() {
  FModel.SelectAll();
  CaretMoved();
}

void TEdit::ClearSelection() {
  if (FReadOnly)
    return;
  ForgetMarks(FModel.Selection().Start);
  if (FModel.DeleteSelection())
    TextEdited();
}

void TEdit::CopyToClipboard() {
  if (!FPasswordChar.empty() || !FModel.HasSelection())
    return;
  Clipboard().SetAsText(FModel.SelectedText());
}

void TEdit::CutToClipboard() {
  if (!FPasswordChar.empty() || FReadOnly || !FModel.HasSelection())
    return;
  Clipboard().SetAsText(FModel.SelectedText());
  ClearSelection();
}

void TEdit::PasteFromClipboard() {
  if (FReadOnly)
    return;
  const std::string text = Clipboard().AsText();
  if (!text.empty())
    InsertUserText(text, TTextEditKind::Paste);
}

void TEdit::PasteFromPrimary() {
  if (FReadOnly || !Clipboard().HasPrimarySelection())
    return;
  const std::string text = Clipboard().Text(TClipboardSelection::Primary).Text;
  if (!text.empty())
    InsertUserText(text, TTextEditKind::Paste);
}

void TEdit::SelectionToPrimary() {
  if (!FPasswordChar.empty() || !FModel.HasSelection() || !Clipboard().HasPrimarySelection())
    return;
  try {
    Clipboard().SetText(TClipboardSelection::Primary, FModel.SelectedText());
  } catch (const EClipboardError&) {
    // Too large, or refused by the platform: PRIMARY keeps what it had.
  }
}

void TEdit::Undo() {
  if (FReadOnly)
    return;
  ForgetMarks(0);
  if (FModel.Undo())
    TextEdited();
}

void TEdit::Redo() {
  if (FReadOnly)
    return;
  ForgetMarks(0);
  if (FModel.Redo())
    TextEdited();
}

void TEdit::TypeText(const std::string& text) {
  std::string typed = text;
  if (FOnKeyPress)
    FOnKeyPress(this, typed);
  if (!typed.empty() && !FReadOnly)
    InsertUserText(typed, TTextEditKind::Typing);
}

void TEdit::InsertUserText(std::string_view text, TTextEditKind kind) {
  std::string storage;
  std::string_view line = FilterLine(text, storage);
  if (FCharCase == ecUpperCase) {
    storage = Utf8ToUpper(line);
    line = storage;
  } else if (FCharCase == ecLowerCase) {
    storage = Utf8ToLower(line);
    line = storage;
  }
  std::string_view insert = line;
  if (FMaxLength > 0) {
    // The room left once the selection is gone, in code points.
    const std::size_t kept =
        Utf8CodePointCount(FModel.Text()) - Utf8CodePointCount(FModel.SelectedText());
    const std::size_t limit = static_cast<std::size_t>(FMaxLength);
    insert = TTextBoundaries::CutToCodePoints(line, kept >= limit ? 0 : limit - kept);
  }
  // Nothing left to insert takes nothing away either: a keystroke past
  // the limit keeps the selection it would have replaced.
  if (insert.empty())
    return;
  ForgetMarks(FModel.Selection().Start);
  FModel.Replace(insert, kind);
  TextEdited();
}

void TEdit::TextEdited() {
  FModified = true;
  ScrollToCaret();
  RestartBlink();
  Invalidate();
  TextInputRectChanged();
  if (FOnChange)
    FOnChange(this);
}

void TEdit::CaretMoved() {
  ScrollToCaret();
  RestartBlink();
  Invalidate();
  TextInputRectChanged();
}

// --- Geometry -------------------------------------------------------------------

TRect TEdit::TextArea() const {
  // The border is two rings of EdgeWidth; the text keeps one edge width
  // more from it on each side, so that the caret at either end shows.
  const int e = EdgeWidth();
  const int border = FBorderStyle == bsSingle ? 2 * e : 0;
  const int inset = border + e;
  return {inset, border, std::max(inset, Width() - inset), std::max(border, Height() - border)};
}

std::string TEdit::DisplayText() const {
  return Masked(FModel.Text());
}

std::string TEdit::Masked(const std::string& text) const {
  if (FPasswordChar.empty())
    return text;
  // The model's own boundaries for its text; another text is cut anew.
  std::optional<TTextEditModel> other;
  if (&text != &FModel.Text())
    other.emplace(text);
  const TTextBoundaries& b = other ? other->Boundaries() : FModel.Boundaries();
  std::string out;
  for (std::size_t at = 0; at < text.size(); at = b.NextCluster(at))
    out += FPasswordChar;
  return out;
}

TRect TEdit::TextInputRect() const {
  const TRect area = TextArea();
  const int line = TextExtent("Wg").cy;
  const int top = area.Top + (area.Height() - line) / 2;
  const int x = OffsetToX(FModel.Caret());
  return {x, top, x + EdgeWidth(), top + line};
}

void TEdit::CompositionChanged(const std::string& text, int cursor, int selectionLength) {
  (void)selectionLength;
  FComposition = Utf8Repair(text);
  FCompositionCursor = std::min(static_cast<std::size_t>(std::max(cursor, 0)), FComposition.size());
  RestartBlink();
  Invalidate();
}

bool TEdit::AddPiece() const {
  const std::string& text = FModel.Text();
  const std::size_t start = FPieces.empty() ? 0 : FPieces.back().End;
  if (start >= text.size())
    return false;
  const TTextBoundaries& b = FModel.Boundaries();
  std::size_t end = text.size();
  if (text.size() - start > PieceSize + PieceSlack) {
    const std::size_t target = start + PieceSize;
    const std::size_t space = text.find(' ', target);
    end = b.NextCluster(space != std::string::npos && space < target + PieceSlack ? space : target);
  }
  const std::int64_t x = FPieces.empty() ? 0 : FPieces.back().X + FPieces.back().Width;
  TPieceLayout& layout = FLayouts[FNextLayout];
  FNextLayout = (FNextLayout + 1) % FLayouts.size();
  LayOutPiece(start, end, layout);
  FPieces.push_back({start, end, x, layout.Line.Width});
  return true;
}

const TEdit::TPiece& TEdit::PieceAt(std::size_t offset) const {
  while ((FPieces.empty() || FPieces.back().End <= offset) && AddPiece()) {
  }
  auto it = std::upper_bound(FPieces.begin(), FPieces.end(), offset,
                             [](std::size_t o, const TPiece& p) { return o < p.End; });
  return it == FPieces.end() ? FPieces.back() : *it;
}

const TEdit::TPiece& TEdit::PieceAtX(std::int64_t x) const {
  while ((FPieces.empty() || FPieces.back().X + FPieces.back().Width <= x) && AddPiece()) {
  }
  auto it = std::upper_bound(FPieces.begin(), FPieces.end(), x,
                             [](std::int64_t v, const TPiece& p) { return v < p.X + p.Width; });
  return it == FPieces.end() ? FPieces.back() : *it;
}

const TEdit::TPieceLayout& TEdit::LayoutOf(const TPiece& piece) const {
  for (const TPieceLayout& layout : FLayouts)
    if (layout.Offset == piece.Offset && layout.End == piece.End)
      return layout;
  TPieceLayout& layout = FLayouts[FNextLayout];
  FNextLayout = (FNextLayout + 1) % FLayouts.size();
  LayOutPiece(piece.Offset, piece.End, layout);
  return layout;
}

void TEdit::LayOutPiece(std::size_t offset, std::size_t end, TPieceLayout& layout) const {
  ++FPiecesLaidOut;
  const std::string& text = FModel.Text();
  const TTextBoundaries& b = FModel.Boundaries();
  layout.Offset = offset;
  layout.End = end;
  layout.Boundaries.clear();
  layout.CaretX.clear();
  layout.Spans.clear();
  // The cluster boundaries; two ASCII characters always have one between
  // them, but for CR LF, and only the rest needs the platform's rules.
  for (std::size_t at = offset;;) {
    layout.Boundaries.push_back(at);
    if (at >= end)
      break;
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80 && (at + 1 == text.size() || (static_cast<unsigned char>(text[at + 1]) < 0x80 &&
                                               !(c == '\r' && text[at + 1] == '\n'))))
      ++at;
    else
      at = std::min(b.NextCluster(at), end);
  }
  const std::size_t clusters = layout.Boundaries.size() - 1;
  if (FPasswordChar.empty()) {
    layout.Shown.assign(text, offset, end - offset);
  } else {
    layout.Shown.clear();
    for (std::size_t k = 0; k < clusters; ++k)
      layout.Shown += FPasswordChar;
  }
  // The model offset of a byte of the shown piece.
  const auto modelOffset = [&](std::size_t shown) {
    return FPasswordChar.empty()
               ? offset + shown
               : layout.Boundaries[std::min(shown / FPasswordChar.size(), clusters)];
  };
  TTextMetric& metric = TextMetric();
  auto* face = dynamic_cast<TFontFace*>(&metric);
  layout.Shaped = face != nullptr && !face->Shaper().IsSimple();
  layout.Line.Glyphs.clear();
  if (layout.Shaped) {
    // The line's direction is left to right (the edit's reading order),
    // in every piece alike; the runs inside are ordered by the bidi rules.
    const TShapedLine& shaped =
        face->Shaper().Shape(*face, layout.Shown, INT64_MAX, soLeftToRight | soNotKept);
    layout.Line = shaped;
    const std::vector<TShapedGlyph>& glyphs = layout.Line.Glyphs;
    layout.Spans.reserve(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size();) {
      std::size_t j = i + 1;
      std::int64_t right = glyphs[i].Pen + glyphs[i].Advance;
      while (j < glyphs.size() && glyphs[j].Cluster == glyphs[i].Cluster) {
        right = std::max(right, glyphs[j].Pen + glyphs[j].Advance);
        ++j;
      }
      layout.Spans.push_back(
          {modelOffset(glyphs[i].Cluster), end, glyphs[i].Pen, right, glyphs[i].RightToLeft});
      i = j;
    }
    // A cluster ends where the next one in the text starts.
    const auto byStart = [](const auto& l, const auto& r) { return l.Start < r.Start; };
    if (!std::is_sorted(layout.Spans.begin(), layout.Spans.end(), byStart))
      std::sort(layout.Spans.begin(), layout.Spans.end(), byStart);
    for (std::size_t k = 0; k + 1 < layout.Spans.size(); ++k)
      layout.Spans[k].End = layout.Spans[k + 1].Start;
  } else {
    // A metric without glyphs: each cluster is a span of its own, left to
    // right, measured with the carry kept across the piece.
    std::int64_t x = 0;
    TTextMetric::TCarry carry = 0;
    layout.Spans.reserve(clusters);
    for (std::size_t k = 0; k < clusters; ++k) {
      const std::int64_t left = x;
      if (FPasswordChar.empty()) {
        for (std::size_t pos = layout.Boundaries[k]; pos < layout.Boundaries[k + 1];)
          x += metric.Step(text, pos, carry);
      } else {
        for (std::size_t pos = 0; pos < FPasswordChar.size();)
          x += metric.Step(FPasswordChar, pos, carry);
      }
      layout.Spans.push_back({layout.Boundaries[k], layout.Boundaries[k + 1], left, x, false});
    }
    layout.Line.Width = x;
  }
  layout.CaretX.assign(layout.Boundaries.size(), 0);
  // The caret at a boundary stands at the leading edge of the cluster
  // that starts there (its right edge in a right-to-left run), at the
  // text's end at the trailing edge of the last cluster, and inside a
  // cluster the shaper made of several of the platform's (a ligature, an
  // Indic syllable) at its share of the cluster's width.
  std::size_t span = 0;
  for (std::size_t k = 0; k < layout.Boundaries.size(); ++k) {
    const std::size_t at = layout.Boundaries[k];
    while (span + 1 < layout.Spans.size() && layout.Spans[span + 1].Start <= at)
      ++span;
    if (layout.Spans.empty()) {
      layout.CaretX[k] = 0;
      continue;
    }
    const auto& s = layout.Spans[span];
    if (at >= s.End) {
      layout.CaretX[k] = s.RightToLeft ? s.Left : s.Right;
      continue;
    }
    if (at <= s.Start) {
      layout.CaretX[k] = s.RightToLeft ? s.Right : s.Left;
      continue;
    }
    const auto first =
        std::lower_bound(layout.Boundaries.begin(), layout.Boundaries.end(), s.Start);
    const auto last = std::lower_bound(layout.Boundaries.begin(), layout.Boundaries.end(), s.End);
    const std::int64_t parts = std::max<std::int64_t>(1, last - first);
    const std::int64_t part = static_cast<std::int64_t>(k) - (first - layout.Boundaries.begin());
    const std::int64_t share = (s.Right - s.Left) * part / parts;
    layout.CaretX[k] = s.RightToLeft ? s.Right - share : s.Left + share;
  }
}

std::int64_t TEdit::CaretXIn(const TPieceLayout& layout, std::size_t offset) {
  // An offset inside a cluster counts as the boundary after it.
  auto it = std::lower_bound(layout.Boundaries.begin(), layout.Boundaries.end(), offset);
  if (it == layout.Boundaries.end())
    --it;
  return layout.CaretX.empty() ? 0 : layout.CaretX[it - layout.Boundaries.begin()];
}

std::int64_t TEdit::CaretX(std::size_t offset) const {
  if (FModel.Text().empty())
    return 0;
  const TPiece& piece = PieceAt(offset);
  return piece.X + CaretXIn(LayoutOf(piece), offset);
}

std::int64_t TEdit::LineWidthTo(std::int64_t x) const {
  if (FModel.Text().empty())
    return 0;
  const TPiece& piece = PieceAtX(x);
  return piece.X + piece.Width;
}

void TEdit::ForgetMarks(std::size_t offset) {
  // A piece stays valid while the text under it is unchanged, and the
  // cluster boundary it ends at too: the cluster before the offset goes,
  // as an edit may join its end.
  const std::size_t keep = offset == 0 ? 0 : FModel.Boundaries().PrevCluster(offset);
  while (!FPieces.empty() && FPieces.back().End > keep)
    FPieces.pop_back();
  const std::size_t kept = FPieces.empty() ? 0 : FPieces.back().End;
  for (TPieceLayout& layout : FLayouts)
    if (layout.Offset != SIZE_MAX && (layout.End > kept || keep == 0))
      layout.Offset = SIZE_MAX;
  if (keep == 0)
    FPieces.clear();
}

int TEdit::OffsetToX(std::size_t offset) const {
  const std::int64_t x = std::min<std::int64_t>(CaretX(offset), INT32_MAX / 2);
  return TextArea().Left + static_cast<int>(x) - FScroll;
}

std::size_t TEdit::XToOffset(int x) const {
  const std::int64_t want = std::int64_t{x} - TextArea().Left + FScroll;
  if (FModel.Text().empty())
    return 0;
  // The boundary nearest to the point among those of the piece it falls
  // in (each piece has its own ends among them); the first of equals.
  const TPiece& piece = PieceAtX(want);
  const TPieceLayout& layout = LayoutOf(piece);
  std::size_t best = piece.Offset;
  std::int64_t bestDistance = -1;
  for (std::size_t k = 0; k < layout.Boundaries.size(); ++k) {
    const std::int64_t distance = std::abs(want - (piece.X + layout.CaretX[k]));
    if (bestDistance < 0 || distance < bestDistance) {
      best = layout.Boundaries[k];
      bestDistance = distance;
    }
  }
  return best;
}

void TEdit::ScrollToCaret() {
  const TRect area = TextArea();
  // The caret stands just right of its x, so the room is the area less
  // the caret's width.
  const int room = std::max(0, area.Width() - EdgeWidth());
  const int caretX =
      static_cast<int>(std::min<std::int64_t>(CaretX(FModel.Caret()), INT32_MAX / 2));
  if (caretX - FScroll > room)
    FScroll = caretX - room;
  if (caretX < FScroll)
    FScroll = caretX;
  // Settles back: no empty room at the right while text lies hidden at
  // the left. Only the end within the room matters, so the pieces are
  // laid out only as far as the room reaches.
  const std::int64_t end =
      std::max<std::int64_t>(LineWidthTo(std::int64_t{FScroll} + room), caretX);
  if (end - FScroll < room)
    FScroll = std::max<int>(0, static_cast<int>(std::min<std::int64_t>(end, INT32_MAX / 2)) - room);
}

void TEdit::AdjustHeight() {
  if (!FAutoSize)
    return;
  const int line = TextExtent("Wg").cy;
  const int e = EdgeWidth();
  // Two edge widths above and below the line inside a border, as the
  // classic 21-pixel edit around a 13-pixel line of its default font.
  const int frame = FBorderStyle == bsSingle ? 4 * e : 0;
  SetHeight(line + frame + 4 * e);
}

void TEdit::FontChanged() {
  ForgetMarks(0);
  AdjustHeight();
  ScrollToCaret();
  TCustomControl::FontChanged();
}

void TEdit::ChangeScale(int m, int d) {
  TCustomControl::ChangeScale(m, d);
  ForgetMarks(0);
  AdjustHeight();
  ScrollToCaret();
}

void TEdit::BoundsChanged(const TRect& old) {
  TCustomControl::BoundsChanged(old);
  if (old.Width() != Width())
    ScrollToCaret();
}

void TEdit::Loaded() {
  TCustomControl::Loaded();
  AdjustHeight();
  ScrollToCaret();
}

// --- Focus and caret ----------------------------------------------------------

void TEdit::DoEnter() {
  // Entered by Tab or an accelerator, the whole text is selected, ready to
  // be typed over; a press that gave the focus places the caret after this.
  if (FAutoSelect)
    FModel.SelectAll();
  CaretMoved();
  TCustomControl::DoEnter();
}

void TEdit::DoExit() {
  FBlink->SetEnabled(false);
  FSelecting = false;
  FAutoScroll->SetEnabled(false);
  Invalidate();
  TCustomControl::DoExit();
}

void TEdit::RestartBlink() {
  FCaretShown = true;
  // Switching it off and on starts the interval anew: the caret shows for
  // a whole period after every key.
  FBlink->SetEnabled(false);
  FBlink->SetEnabled(Focused());
}

void TEdit::RestartBlinkTick() {
  FCaretShown = !FCaretShown;
  Invalidate();
}

// --- Keys ---------------------------------------------------------------------

void TEdit::KeyDown(int& key, TShiftState shift) {
  if (FOnKeyDown)
    FOnKeyDown(this, key, shift);
  if (key == 0)
    return;
  const bool ctrl = shift.Contains(TShiftFlag::Ctrl);
  const bool ext = shift.Contains(TShiftFlag::Shift);
  const bool alt = shift.Contains(TShiftFlag::Alt);
  if (alt)
    return;
  bool moved = true;
  switch (key) {
    case VK_LEFT:
      if (ctrl && FPasswordChar.empty())
        FModel.MoveWordLeft(ext);
      else if (ctrl)
        FModel.MoveHome(ext);
      else
        FModel.MoveLeft(ext);
      break;
    case VK_RIGHT:
      if (ctrl && FPasswordChar.empty())
        FModel.MoveWordRight(ext);
      else if (ctrl)
        FModel.MoveEnd(ext);
      else
        FModel.MoveRight(ext);
      break;
    case VK_HOME:
      FModel.MoveHome(ext);
      break;
    case VK_END:
      FModel.MoveEnd(ext);
      break;
    default:
      moved = false;
  }
  if (moved) {
    key = 0;
    CaretMoved();
    if (ext)
      SelectionToPrimary();
    return;
  }
  const bool edits = !FReadOnly;
  switch (key) {
    case VK_DELETE:
      if (ext)
        CutToClipboard();
      else if (edits && (ForgetMarks(FModel.Selection().Start), FModel.Delete()))
        TextEdited();
      break;
    case VK_BACK:
      if (edits &&
          (ForgetMarks(FModel.HasSelection() ? FModel.Selection().Start
                                             : FModel.Boundaries().PrevCluster(FModel.Caret())),
           FModel.Backspace()))
        TextEdited();
      break;
    case VK_INSERT:
      if (ctrl)
        CopyToClipboard();
      else if (ext)
        PasteFromClipboard();
      else
        return;
      break;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
    case 'Y':
    case 'Z':
      if (!ctrl)
        return;
      if (key == 'A') {
        SelectAll();
        SelectionToPrimary();
      } else if (key == 'C')
        CopyToClipboard();
      else if (key == 'X')
        CutToClipboard();
      else if (key == 'V')
        PasteFromClipboard();
      else if (key == 'Y' || ext)
        Redo();
      else
        Undo();
      break;
    default:
      // Enter, Escape and the rest are left to the form (a default button).
      return;
  }
  key = 0;
}

void TEdit::KeyUp(int& key, TShiftState shift) {
  if (FOnKeyUp)
    FOnKeyUp(this, key, shift);
}

// --- Mouse --------------------------------------------------------------------

void TEdit::SelectTo(int x, bool extend) {
  FModel.MoveTo(XToOffset(x), extend);
  CaretMoved();
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused())
      SetFocus();
    const std::uint64_t now = Backend().TickCount();
    if (shift.Contains(TShiftFlag::Double)) {
      FModel.SelectWordAt(XToOffset(x));
      CaretMoved();
      SelectionToPrimary();
      FDoubleClicked = true;
      FDoubleClickTime = now;
      FDoubleClickAt = {x, y};
    } else if (FDoubleClicked && now - FDoubleClickTime <= TripleClickMs &&
               std::abs(x - FDoubleClickAt.X) <= TripleClickDistance &&
               std::abs(y - FDoubleClickAt.Y) <= TripleClickDistance) {
      FDoubleClicked = false;
      SelectAll();
      SelectionToPrimary();
    } else {
      FDoubleClicked = false;
      SelectTo(x, shift.Contains(TShiftFlag::Shift));
      FSelecting = true;
      FDragX = x;
    }
  } else if (button == mbMiddle && !FReadOnly) {
    // X11's paste of the PRIMARY selection, where the click is: the caret
    // moves there first, so the edit's own selection is not replaced.
    if (CanFocus() && !Focused())
      SetFocus();
    SelectTo(x, false);
    PasteFromPrimary();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TEdit::MouseMove(TShiftState shift, int x, int y) {
  if (FSelecting) {
    FDragX = x;
    const TRect area = TextArea();
    // Out past an edge the caret stops at the edge's cluster, and the
    // timer below scrolls on at its own pace.
    SelectTo(std::clamp(x, area.Left, std::max(area.Left, area.Right - 1)), true);
    // Past an edge the text scrolls on, a cluster at a time, while the
    // pointer stays out there (the form keeps the press's capture).
    FAutoScroll->SetEnabled(x < area.Left || x >= area.Right);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TEdit::AutoScrollStep() {
  if (!FSelecting) {
    FAutoScroll->SetEnabled(false);
    return;
  }
  const TRect area = TextArea();
  if (FDragX < area.Left)
    FModel.MoveLeft(true);
  else if (FDragX >= area.Right)
    FModel.MoveRight(true);
  else {
    FAutoScroll->SetEnabled(false);
    return;
  }
  CaretMoved();
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && FSelecting) {
    FSelecting = false;
    FAutoScroll->SetEnabled(false);
    // A drag's selection is offered once, when it is made, not at every
    // move on the way.
    SelectionToPrimary();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TEdit::CancelMode() {
  TCustomControl::CancelMode();
  if (FSelecting)
    SelectionToPrimary();
  FSelecting = false;
  FAutoScroll->SetEnabled(false);
}

// --- The context menu -----------------------------------------------------------

TPopupMenu& TEdit::StandardMenu() {
  if (FMenu == nullptr) {
    FMenu = std::make_unique<TPopupMenu>(nullptr);
    const auto add = [this](const char* caption, auto action) {
      auto* item = new TMenuItem(FMenu.get());
      item->SetCaption(caption);
      item->SetOnClick(TNotifyEvent(nullptr, nullptr, [this, action](TObject*) { action(*this); }));
      FMenu->Items()->Add(item);
    };
    add("&Undo", [](TEdit& e) { e.Undo(); });
    add("-", [](TEdit&) {});
    add("Cu&t", [](TEdit& e) { e.CutToClipboard(); });
    add("&Copy", [](TEdit& e) { e.CopyToClipboard(); });
    add("&Paste", [](TEdit& e) { e.PasteFromClipboard(); });
    add("&Delete", [](TEdit& e) { e.ClearSelection(); });
    add("-", [](TEdit&) {});
    add("Select &All", [](TEdit& e) {
      e.SelectAll();
      e.SelectionToPrimary();
    });
  }
  const bool selection = FModel.HasSelection();
  const bool masked = !FPasswordChar.empty();
  TMenuItem& items = *FMenu->Items();
  items.Items(0)->SetEnabled(!FReadOnly && FModel.CanUndo());
  items.Items(2)->SetEnabled(!FReadOnly && !masked && selection);
  items.Items(3)->SetEnabled(!masked && selection);
  items.Items(4)->SetEnabled(!FReadOnly && Clipboard().HasFormat(CF_TEXT));
  items.Items(5)->SetEnabled(!FReadOnly && selection);
  items.Items(7)->SetEnabled(FModel.Selection().Length() < FModel.Text().size());
  return *FMenu;
}

TPopupMenu* TEdit::OwnPopupMenu() {
  return &StandardMenu();
}

// --- Painting -------------------------------------------------------------------

bool TEdit::IsOpaque() const {
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TEdit::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  const int e = EdgeWidth();
  if (FBorderStyle == bsSingle) {
    // The classic sunken field: an outer ring of shadow and highlight, an
    // inner one of dark shadow and light.
    canvas.Frame3D(r, clBtnShadow, clBtnHighlight, e);
    canvas.Frame3D(r, cl3DDkShadow, cl3DLight, e);
  }
  canvas.Brush().Color = Enabled() ? Color() : clBtnFace;
  canvas.FillRect(r);
  const TRect area = TextArea();
  const TCanvasState saved = canvas.SaveState();
  canvas.IntersectClipRect(area);
  ApplyFont(canvas);
  if (!Enabled())
    canvas.Font().Color = clGrayText;
  const int line = TextExtent("Wg").cy;
  const int top = area.Top + (area.Height() - line) / 2;
  const int left = area.Left - FScroll;
  canvas.Brush().Style = TBrushStyle::Clear;
  if (!FComposition.empty()) {
    PaintComposition(canvas, DisplayText(), left, top, line);
    canvas.RestoreState(saved);
    canvas.Brush().Style = TBrushStyle::Solid;
    return;
  }
  // Only the pieces in view are laid out and drawn, from a line's height
  // before it (for glyphs whose ink reaches past their cell) to a line's
  // height after it, each placed where it stands in the whole line.
  const std::int64_t from = std::int64_t{FScroll} - line;
  const std::int64_t to = std::int64_t{FScroll} + area.Width() + line;
  std::vector<const TPiece*> pieces;
  if (!FModel.Text().empty()) {
    PieceAtX(to);
    for (auto it =
             std::upper_bound(FPieces.begin(), FPieces.end(), from,
                              [](std::int64_t v, const TPiece&p) { return v < p.X + p.Width; });
         it != FPieces.end() && it->X < to; ++it)
      pieces.push_back(&*it);
  }
  const auto drawPieces = [&](std::int64_t bandLeft, std::int64_t bandRight) {
    for (const TPiece* piece : pieces) {
      if (piece->X >= bandRight + line || piece->X + piece->Width <= bandLeft - line)
        continue;
      const TPieceLayout& layout = LayoutOf(*piece);
      const int x = left + static_cast<int>(std::min<std::int64_t>(piece->X, INT32_MAX / 2));
      if (layout.Shaped)
        canvas.DrawShaped(x, top, layout.Line);
      else
        canvas.TextOut(x, top, layout.Shown);
    }
  };
  drawPieces(from, to);
  const bool focused = Focused();
  const TTextRange sel = FModel.Selection();
  if (sel.Length() > 0 && (focused || !FHideSelection)) {
    // The selected clusters again, on the highlight, each band of them
    // clipped to its span: a selection across a change of direction shows
    // as more than one band.
    std::vector<std::pair<std::int64_t, std::int64_t>> bands;
    for (const TPiece* piece : pieces) {
      if (piece->End <= sel.Start || piece->Offset >= sel.End)
        continue;
      const TPieceLayout& layout = LayoutOf(*piece);
      for (const auto& span : layout.Spans) {
        if (span.End <= sel.Start || span.Start >= sel.End)
          continue;
        std::int64_t l = span.Left;
        std::int64_t r = span.Right;
        if (span.Start < sel.Start || span.End > sel.End) {
          // A selection that ends inside a cluster of several.
          const std::int64_t a = CaretXIn(layout, std::max(span.Start, sel.Start));
          const std::int64_t z = sel.End >= span.End ? (span.RightToLeft ? span.Left : span.Right)
                                                     : CaretXIn(layout, sel.End);
          l = std::min(a, z);
          r = std::max(a, z);
        }
        bands.emplace_back(piece->X + l, piece->X + r);
      }
    }
    std::sort(bands.begin(), bands.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    for (const auto& band : bands) {
      if (!merged.empty() && band.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, band.second);
      else
        merged.push_back(band);
    }
    for (const auto& [bandLeft, bandRight] : merged) {
      const auto clampX = [&](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v - FScroll, -line - area.Width(),
                                                         2 * area.Width() + line)) +
               area.Left;
      };
      const TRect band{clampX(bandLeft), top, clampX(bandRight), top + line};
      canvas.IntersectClipRect(band);
      canvas.Brush().Style = TBrushStyle::Solid;
      canvas.Brush().Color = clHighlight;
      canvas.FillRect(band);
      canvas.Brush().Style = TBrushStyle::Clear;
      canvas.Font().Color = clHighlightText;
      drawPieces(bandLeft, bandRight);
      canvas.RestoreState(saved);
      canvas.IntersectClipRect(area);
      ApplyFont(canvas);
      if (!Enabled())
        canvas.Font().Color = clGrayText;
    }
    canvas.Font().Color = clHighlightText;
  }
  if (focused && FCaretShown) {
    const int x = OffsetToX(FModel.Caret());
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = clWindowText;
    canvas.FillRect({x, top, x + e, top + line});
  }
  canvas.RestoreState(saved);
  // The canvas goes on to the next control, so the brush is made solid
  // again.
  canvas.Brush().Style = TBrushStyle::Solid;
}

void TEdit::PaintComposition(TCanvas& canvas, const std::string& shown, int left, int top,
                             int line) {
  // The text before the caret, the composition underlined after it, and
  // the rest of the text pushed on by the composition's width; the
  // selection is not shown meanwhile, as the composition will replace it.
  const TCanvasState clip = canvas.SaveState();
  const int e = EdgeWidth();
  const int x = OffsetToX(FModel.Caret());
  const std::string composition = Masked(FComposition);
  TTextMetric& metric = TextMetric();
  const int width = static_cast<int>(metric.Width(composition));
  const std::size_t split = Masked(FModel.Text().substr(0, FModel.Caret())).size();
  canvas.TextOut(left, top, std::string_view(shown).substr(0, split));
  canvas.TextOut(x, top, composition);
  canvas.TextOut(x + width, top, std::string_view(shown).substr(split));
  canvas.Brush().Style = TBrushStyle::Solid;
  canvas.Brush().Color = clWindowText;
  canvas.FillRect({x, top + line - e, x + width, top + line});
  if (Focused() && FCaretShown) {
    const int cx =
        x + static_cast<int>(metric.Width(Masked(FComposition.substr(0, FCompositionCursor))));
    canvas.FillRect({cx, top, cx + e, top + line});
  }
  canvas.RestoreState(clip);
}

}  // namespace cl
