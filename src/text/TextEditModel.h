// The text of an edit control with its caret, its selection and its undo
// history, and nothing drawn: the single-line edit holds one, and the
// multi-line memo can share it (its lines are a matter of layout, which
// moves the caret through MoveTo). The edit maps keys and clicks to these
// calls, and keeps its own limits (MaxLength, read-only, which characters
// it takes): the model takes what it is given.
//
// The text is UTF-8 and always well-formed: whatever comes in is repaired
// (each ill-formed unit becomes U+FFFD, see Utf8.h). The caret and the
// anchor are byte offsets, always on a grapheme cluster boundary, so that
// no move or edit leaves the caret inside a character; the selection is
// [min(anchor, caret), max(anchor, caret)), empty when the two are equal.
// An edit or a SetText that would make the text longer than
// TTextBoundaries::MaxTextSize throws EInvalidOperation and changes nothing.
//
// Undo steps. Each edit is one step, except that edits of one kind that
// follow each other with nothing in between merge into the step before:
//  - typing (Replace with TTextEditKind::Typing) continues the step of the
//    typing before it while the caret stands where that typing ended; a
//    word typed after a space starts a new step, so that an undo after a
//    long line takes back its last word with the spaces after it, not the
//    whole line (typing over a selection starts a step too, which the
//    typing after it continues);
//  - Backspaces in a row are one step, and so are Deletes in a row;
//  - a paste (Replace with TTextEditKind::Paste), removing a selection
//    (by Delete, Backspace or DeleteSelection), and SetText are never
//    merged with anything.
// Anything else in between ends the run: a move of the caret, a change of
// the selection (SetSelection, SelectAll, SelectWordAt, even one that
// leaves them where they were), an undo or a redo, and an edit of another
// kind (a Backspace after typing, typing after a Delete). An undo restores
// the text, the caret and the selection as they were before the step; a
// redo restores them as they were after it; a new step drops what could
// be redone. SetText starts a new history.
//
// A step keeps only the text that is not in the model: while it can be
// undone, what it replaced (what it put in is in the text, at a range the
// step knows); while it can be redone, what it put in (what it replaced is
// back in the text). An undo or a redo moves the one into the step and the
// other out, so that a paste of N bytes costs N bytes of text, not 2N.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextBoundaries.h"

namespace cl {

// How an insertion joins the undo history (see the header comment).
enum class TTextEditKind {
  Typing,  // keystrokes, and the text an input method commits
  Paste,   // a paste, a drop, or any other insertion that is a step of its own
};

class TTextEditModel {
 public:
  // An empty text, caret at 0.
  TTextEditModel();
  // `text` repaired, caret at its end, no selection, no history.
  explicit TTextEditModel(std::string_view text);
  TTextEditModel(TTextEditModel&&) noexcept;
  TTextEditModel& operator=(TTextEditModel&&) noexcept;
  TTextEditModel(const TTextEditModel&) = delete;
  TTextEditModel& operator=(const TTextEditModel&) = delete;
  ~TTextEditModel();

  // The text, well-formed UTF-8.
  const std::string& Text() const { return FText; }
  // Replaces the whole text with `text` repaired, puts the caret at its
  // end with no selection and clears the undo history (the text is new,
  // not an edit of the old one).
  void SetText(std::string_view text);

  std::size_t Caret() const { return FCaret; }
  std::size_t Anchor() const { return FAnchor; }
  // [min(anchor, caret), max(anchor, caret)).
  TTextRange Selection() const;
  bool HasSelection() const { return FAnchor != FCaret; }
  // The selected part of the text.
  std::string SelectedText() const;
  // The boundaries of the current text, for a caller that needs more of
  // them (a memo's line moves, a drag that selects by words); valid until
  // the next change of the text.
  const TTextBoundaries& Boundaries() const { return FBoundaries; }

  // Sets the anchor and the caret, each moved back to the start of the
  // cluster it falls in and kept within the text.
  void SetSelection(std::size_t anchor, std::size_t caret);
  // Puts the caret at `offset` (as SetSelection moves it); with `extend`
  // (Shift) the anchor stays, and the selection runs from it to the caret;
  // without, the anchor comes along and the selection goes.
  void MoveTo(std::size_t offset, bool extend);
  // Left and Right: one cluster back or on. Without `extend`, a selection
  // collapses instead, Left to its start and Right to its end, as desktop
  // edits do, and the caret moves no further.
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  // Ctrl+Left and Ctrl+Right: to TTextBoundaries::PrevWordStart and
  // NextWordStart of the caret. They move from the caret, with or without
  // a selection; without `extend` the selection goes.
  void MoveWordLeft(bool extend);
  void MoveWordRight(bool extend);
  // Home and End: the start and the end of the text (a memo moves to the
  // ends of its lines through MoveTo).
  void MoveHome(bool extend);
  void MoveEnd(bool extend);
  // The whole text, the caret at its end.
  void SelectAll();
  // What a double click at `offset` selects (TTextBoundaries::WordAt), the
  // caret at its end.
  void SelectWordAt(std::size_t offset);

  // Replaces the selection (or inserts at the caret) with `text`, repaired
  // if it is not well-formed, and puts the caret after it with no
  // selection; should the new text join a character that follows it (a
  // combining mark), the caret goes past that character. `kind` says how
  // the edit joins the undo history. Returns where the inserted text now
  // lies, which is what the caller can compare with what it gave (its
  // length differs when bytes were repaired). Nothing to insert and no
  // selection is no edit.
  TTextRange Replace(std::string_view text, TTextEditKind kind = TTextEditKind::Paste);
  // The Delete key: removes the selection, or else the cluster after the
  // caret. Returns whether the text changed.
  bool Delete();
  // The Backspace key: removes the selection, or else one code point before
  // the caret, so that a letter loses its last mark first and a Hangul
  // syllable of jamo or an Indic cluster is taken apart as it was typed;
  // but an emoji sequence (TTextBoundaries::IsEmojiSequence) and CR LF go
  // whole. Returns whether the text changed.
  bool Backspace();
  // Removes the selection (as Cut does after copying it). Returns whether
  // there was one.
  bool DeleteSelection();

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // Takes back the last step; false if there is none.
  bool Undo();
  // Does again the last step taken back; false if there is none.
  bool Redo();
  // Forgets every step, done and undone.
  void ClearUndo();
  // The bytes the history holds, done and undone: the capacity of the text
  // its steps keep outside the model, so it grows with what edits replaced
  // and with what undone steps would put back, never with the text that
  // steps still to be undone inserted (which the model's text holds).
  std::size_t UndoBytes() const;

 private:
  // One step: the RemovedLength bytes at Start were replaced by the
  // InsertedLength bytes now there. Saved holds the side the text does not:
  // the removed bytes while the step is on the undo list, the inserted
  // bytes while it is on the redo list.
  struct TStep {
    std::size_t Start = 0;
    std::size_t RemovedLength = 0;
    std::size_t InsertedLength = 0;
    std::string Saved;
    std::size_t AnchorBefore = 0;
    std::size_t CaretBefore = 0;
    std::size_t AnchorAfter = 0;
    std::size_t CaretAfter = 0;
  };
  // The run of edits the last step may still grow by.
  enum class TRun { None, Typing, Backspace, Delete };

  void Splice(std::size_t start, std::size_t length, std::string_view inserted);
  void Place(std::size_t anchor, std::size_t caret);
  // Records an edit that replaced `removed` at `start` by `insertedLength`
  // bytes, the caret and the anchor having been `anchor` and `caret`.
  void Record(std::size_t start, std::string removed, std::size_t insertedLength,
              std::size_t anchor, std::size_t caret);
  // Moves `step` between the lists: puts its Saved bytes in the text in
  // place of the `length` bytes at its Start, and keeps those instead.
  void Swap(TStep& step, std::size_t length);
  bool Remove(TTextRange range, TRun run);

  std::string FText;
  TTextBoundaries FBoundaries;
  std::size_t FCaret = 0;
  std::size_t FAnchor = 0;
  std::vector<TStep> FUndo;
  std::vector<TStep> FRedo;
  TRun FRun = TRun::None;
};

}  // namespace cl
