#include "text/TextEditModel.h"

#include <algorithm>
#include <utility>

#include "base/SysUtils.h"
#include "text/Utf8.h"

namespace cl {

namespace {

std::string Repaired(std::string_view text) {
  return Utf8IsValid(text) ? std::string(text) : Utf8Repair(text);
}

bool EndsWithSpace(std::string_view text) {
  return !text.empty() &&
         TTextBoundaries::IsSpace(Utf8Decode(text, Utf8Prev(text, text.size())).CodePoint);
}

bool StartsWithSpace(std::string_view text) {
  return !text.empty() && TTextBoundaries::IsSpace(Utf8Decode(text, 0).CodePoint);
}

}  // namespace

TTextEditModel::TTextEditModel() = default;

TTextEditModel::TTextEditModel(std::string_view text) {
  SetText(text);
}

// The boundaries read the bytes of FText where they lie, and a moved
// string may leave them behind (a short one lives inside the object), so
// a moved model binds its boundaries to its own text again.
TTextEditModel::TTextEditModel(TTextEditModel&& other) noexcept
    : FText(std::move(other.FText)),
      FBoundaries(std::move(other.FBoundaries)),
      FCaret(other.FCaret),
      FAnchor(other.FAnchor),
      FUndo(std::move(other.FUndo)),
      FRedo(std::move(other.FRedo)),
      FRun(other.FRun) {
  FBoundaries.SetText(FText);
}

TTextEditModel& TTextEditModel::operator=(TTextEditModel&& other) noexcept {
  if (this != &other) {
    FText = std::move(other.FText);
    FBoundaries = std::move(other.FBoundaries);
    FCaret = other.FCaret;
    FAnchor = other.FAnchor;
    FUndo = std::move(other.FUndo);
    FRedo = std::move(other.FRedo);
    FRun = other.FRun;
    FBoundaries.SetText(FText);
  }
  return *this;
}

TTextEditModel::~TTextEditModel() = default;

void TTextEditModel::SetText(std::string_view text) {
  std::string repaired = Repaired(text);
  if (repaired.size() > TTextBoundaries::MaxTextSize)
    throw EInvalidOperation("Text edit: the text would be 2 GiB or more");
  FText = std::move(repaired);
  FBoundaries.SetText(FText);
  FCaret = FAnchor = FText.size();
  ClearUndo();
}

TTextRange TTextEditModel::Selection() const {
  return {std::min(FAnchor, FCaret), std::max(FAnchor, FCaret)};
}

std::string TTextEditModel::SelectedText() const {
  const TTextRange s = Selection();
  return FText.substr(s.Start, s.Length());
}

void TTextEditModel::Splice(std::size_t start, std::size_t length, std::string_view inserted) {
  // Refused before the text changes, so that the text and its boundaries
  // never part.
  if (FText.size() - length + inserted.size() > TTextBoundaries::MaxTextSize)
    throw EInvalidOperation("Text edit: the text would be 2 GiB or more");
  FText.replace(start, length, inserted);
  FBoundaries.SetText(FText);
}

void TTextEditModel::Place(std::size_t anchor, std::size_t caret) {
  FAnchor = FBoundaries.ClusterStartAt(anchor);
  FCaret = FBoundaries.ClusterStartAt(caret);
  FRun = TRun::None;
}

void TTextEditModel::SetSelection(std::size_t anchor, std::size_t caret) {
  Place(anchor, caret);
}

void TTextEditModel::MoveTo(std::size_t offset, bool extend) {
  Place(extend ? FAnchor : offset, offset);
}

void TTextEditModel::MoveLeft(bool extend) {
  if (!extend && HasSelection()) {
    const std::size_t start = Selection().Start;
    Place(start, start);
    return;
  }
  MoveTo(FBoundaries.PrevCluster(FCaret), extend);
}

void TTextEditModel::MoveRight(bool extend) {
  if (!extend && HasSelection()) {
    const std::size_t end = Selection().End;
    Place(end, end);
    return;
  }
  MoveTo(FBoundaries.NextCluster(FCaret), extend);
}

void TTextEditModel::MoveWordLeft(bool extend) {
  MoveTo(FBoundaries.PrevWordStart(FCaret), extend);
}

void TTextEditModel::MoveWordRight(bool extend) {
  MoveTo(FBoundaries.NextWordStart(FCaret), extend);
}

void TTextEditModel::MoveHome(bool extend) {
  MoveTo(0, extend);
}

void TTextEditModel::MoveEnd(bool extend) {
  MoveTo(FText.size(), extend);
}

void TTextEditModel::SelectAll() {
  Place(0, FText.size());
}

void TTextEditModel::SelectWordAt(std::size_t offset) {
  const TTextRange word = FBoundaries.WordAt(offset);
  Place(word.Start, word.End);
}

void TTextEditModel::Record(std::size_t start, std::string removed, std::size_t insertedLength,
                            std::size_t anchor, std::size_t caret) {
  const std::size_t removedLength = removed.size();
  FUndo.push_back(
      {start, removedLength, insertedLength, std::move(removed), anchor, caret, FAnchor, FCaret});
  FRedo.clear();
}

TTextRange TTextEditModel::Replace(std::string_view text, TTextEditKind kind) {
  // Well-formed text, which is nearly all of it, goes into the text as it
  // is given, without a copy on the way.
  std::string repaired;
  std::string_view inserted = text;
  if (!Utf8IsValid(text)) {
    repaired = Utf8Repair(text);
    inserted = repaired;
  }
  const TTextRange selection = Selection();
  if (inserted.empty() && selection.Empty())
    return {FCaret, FCaret};
  const bool typing = kind == TTextEditKind::Typing;
  bool merge = false;
  if (typing && FRun == TRun::Typing && selection.Empty() && !FUndo.empty()) {
    const TStep& last = FUndo.back();
    // The step's insertion is still in the text, where the caret ends it.
    merge = last.Start + last.InsertedLength == FCaret &&
            !(EndsWithSpace(std::string_view(FText).substr(last.Start, last.InsertedLength)) &&
              !StartsWithSpace(inserted));
  }
  const std::size_t anchorBefore = FAnchor;
  const std::size_t caretBefore = FCaret;
  std::string removed = FText.substr(selection.Start, selection.Length());
  Splice(selection.Start, selection.Length(), inserted);
  const TTextRange result{selection.Start, selection.Start + inserted.size()};
  const std::size_t caret = FBoundaries.ClusterEndAt(result.End);
  FAnchor = FCaret = caret;
  if (merge) {
    TStep& step = FUndo.back();
    step.InsertedLength += inserted.size();
    step.AnchorAfter = step.CaretAfter = caret;
  } else {
    Record(selection.Start, std::move(removed), inserted.size(), anchorBefore, caretBefore);
  }
  FRun = typing ? TRun::Typing : TRun::None;
  return result;
}

bool TTextEditModel::Remove(TTextRange range, TRun run) {
  if (range.Empty())
    return false;
  TStep* step =
      FRun == run && run != TRun::None && !FUndo.empty() && FUndo.back().InsertedLength == 0
          ? &FUndo.back()
          : nullptr;
  // A Delete run removes forward from where it began, a Backspace run
  // backward to where it stands; anything else is a step of its own.
  if (step && !(run == TRun::Delete ? step->Start == range.Start : step->Start == range.End))
    step = nullptr;
  const std::size_t anchorBefore = FAnchor;
  const std::size_t caretBefore = FCaret;
  std::string removed = FText.substr(range.Start, range.Length());
  Splice(range.Start, range.Length(), {});
  // What is left on each side may join into one cluster (a prepended mark
  // that now meets the text after the removal): the caret goes to its start.
  FAnchor = FCaret = FBoundaries.ClusterStartAt(range.Start);
  if (step) {
    if (run == TRun::Delete) {
      step->Saved += removed;
    } else {
      step->Saved.insert(0, removed);
      step->Start = range.Start;
    }
    step->RemovedLength = step->Saved.size();
    step->AnchorAfter = step->CaretAfter = FCaret;
  } else {
    Record(range.Start, std::move(removed), 0, anchorBefore, caretBefore);
  }
  FRun = run;
  return true;
}

bool TTextEditModel::Delete() {
  if (HasSelection())
    return DeleteSelection();
  return Remove({FCaret, FBoundaries.NextCluster(FCaret)}, TRun::Delete);
}

bool TTextEditModel::Backspace() {
  if (HasSelection())
    return DeleteSelection();
  if (FCaret == 0)
    return false;
  const std::size_t clusterStart = FBoundaries.PrevCluster(FCaret);
  const std::string_view cluster =
      std::string_view(FText).substr(clusterStart, FCaret - clusterStart);
  const bool whole = cluster == "\r\n" || TTextBoundaries::IsEmojiSequence(cluster);
  return Remove({whole ? clusterStart : Utf8Prev(FText, FCaret), FCaret}, TRun::Backspace);
}

bool TTextEditModel::DeleteSelection() {
  return Remove(Selection(), TRun::None);
}

bool TTextEditModel::Undo() {
  if (FUndo.empty())
    return false;
  TStep step = std::move(FUndo.back());
  FUndo.pop_back();
  Swap(step, step.InsertedLength);
  FAnchor = step.AnchorBefore;
  FCaret = step.CaretBefore;
  FRun = TRun::None;
  FRedo.push_back(std::move(step));
  return true;
}

bool TTextEditModel::Redo() {
  if (FRedo.empty())
    return false;
  TStep step = std::move(FRedo.back());
  FRedo.pop_back();
  Swap(step, step.RemovedLength);
  FAnchor = step.AnchorAfter;
  FCaret = step.CaretAfter;
  FRun = TRun::None;
  FUndo.push_back(std::move(step));
  return true;
}

void TTextEditModel::Swap(TStep& step, std::size_t length) {
  // Copied out before the splice, which overwrites the bytes; the copy's
  // capacity is its size. Swapped in rather than assigned, since a short
  // string assigned to a long one would keep the long one's buffer.
  std::string out = FText.substr(step.Start, length);
  Splice(step.Start, length, step.Saved);
  step.Saved.swap(out);
}

std::size_t TTextEditModel::UndoBytes() const {
  std::size_t bytes = 0;
  for (const std::vector<TStep>* list : {&FUndo, &FRedo})
    for (const TStep& step : *list)
      bytes += step.Saved.capacity();
  return bytes;
}

void TTextEditModel::ClearUndo() {
  FUndo.clear();
  FRedo.clear();
  FRun = TRun::None;
}

}  // namespace cl
