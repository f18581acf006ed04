// TEdit: a single-line edit control on the text layer's model
// (TextEditModel.h), which keeps the text, the caret, the selection and the
// undo history; the edit maps keys, typed text and the mouse to it, keeps
// its own limits (MaxLength, ReadOnly, CharCase, which characters it
// takes), scrolls the text sideways to keep the caret in view, and draws.
//
// Offsets (SelStart, SelLength) are byte offsets into the UTF-8 text, as
// the model's, always on grapheme cluster boundaries. MaxLength counts code
// points, the unit of TTextBoundaries::CutToCodePoints, and limits what the
// user types and pastes, never what code sets. PasswordChar is a string:
// empty for none, else one character in UTF-8 (any code point, not only
// ASCII), shown once per cluster.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/WinControl.h"
#include "controls/KeyEvents.h"
#include "graphics/TextMetric.h"
#include "graphics/TextShaper.h"
#include "text/TextEditModel.h"

namespace cl {

class TPopupMenu;
class TTimer;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
extern const TEnumInfo EditCharCaseInfo;

class TEdit : public TCustomControl {
  CL_CLASS(TEdit)
 public:
  // A new edit is 121 by 21 pixels (AutoSize then takes the height from
  // its font), white, sunken, with the I-beam pointer, and stops Tab.
  explicit TEdit(TComponent* owner);
  ~TEdit() override;

  const std::string& Text() const { return FModel.Text(); }
  // Replaces the text (repaired if it is not UTF-8), caret at the end, no
  // undo history; MaxLength and CharCase do not apply. Raises OnChange
  // when the text differs.
  void SetText(const std::string& value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value);
  bool ReadOnly() const { return FReadOnly; }
  // A change turns text input on or off while the edit has the focus.
  void SetReadOnly(bool value);
  const std::string& PasswordChar() const { return FPasswordChar; }
  // Empty, or one code point of UTF-8; anything else raises EPropertyError.
  void SetPasswordChar(const std::string& value);
  TEditCharCase CharCase() const { return FCharCase; }
  // Maps the present text too, as an edit of it (undoable, OnChange).
  void SetCharCase(TEditCharCase value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);

  int SelStart() const { return static_cast<int>(FModel.Selection().Start); }
  // Puts the caret at `value` (moved back to a cluster start), no selection.
  void SetSelStart(int value);
  int SelLength() const { return static_cast<int>(FModel.Selection().Length()); }
  // Selects `value` bytes from SelStart (to the end of the cluster the end
  // falls in is not taken: the end moves back to a cluster start).
  void SetSelLength(int value);
  std::string SelText() const { return FModel.SelectedText(); }
  // Replaces the selection with `value` as a paste would, but without the
  // user's limits (MaxLength, CharCase); a step of the undo history.
  void SetSelText(const std::string& value);
  void SelectAll();
  // Removes the selection (nothing when ReadOnly).
  void ClearSelection();
  // Copies the selection to the clipboard; nothing in password mode or
  // with no selection.
  void CopyToClipboard();
  // Copies and removes the selection; nothing in password mode or when
  // ReadOnly.
  void CutToClipboard();
  // Inserts the clipboard's text over the selection as the user's paste:
  // line breaks become spaces, control characters are left out, CharCase
  // maps it and MaxLength cuts it at a cluster boundary.
  void PasteFromClipboard();
  // As PasteFromClipboard, with the PRIMARY selection's text; nothing
  // where the platform has no PRIMARY selection. A middle click moves the
  // caret to the click (the selection collapses) and then calls it.
  void PasteFromPrimary();
  void Undo();
  bool CanUndo() const { return FModel.CanUndo(); }
  void Redo();
  // Whether the user changed the text since Modified was last set false.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = std::move(e); }
  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent e) { FOnKeyDown = std::move(e); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent e) { FOnKeyUp = std::move(e); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent e) { FOnKeyPress = std::move(e); }

  // The model, for reading the caret and the anchor.
  const TTextEditModel& Model() const { return FModel; }
  // How far the text is scrolled left, in pixels (0: its start shows).
  int ScrollOffset() const { return FScroll; }
  // The rectangle the text is drawn and clipped in, in client coordinates.
  TRect TextArea() const;
  // The x (client coordinates) of the caret as drawn at model offset
  // `offset`, a cluster boundary.
  int OffsetToX(std::size_t offset) const;
  // The cluster boundary nearest to the client x coordinate `x`.
  std::size_t XToOffset(int x) const;
  // What the field shows: the text, or one PasswordChar per cluster.
  std::string DisplayText() const;
  // `text` as the field shows it: itself, or one PasswordChar per cluster.
  std::string Masked(const std::string& text) const;
  // Whether the caret is drawn now (it blinks while the edit is focused).
  bool CaretShown() const { return FCaretShown && Focused(); }
  // The menu a right click shows when PopupMenu names none, its items
  // enabled as they can act now.
  TPopupMenu& StandardMenu();
  // How many pieces of the line the edit has laid out (shaped) since it
  // was made: for tests and benchmarks that an edit lays out only what
  // it changed.
  std::uint64_t PiecesLaidOut() const { return FPiecesLaidOut; }

  // A text entry (password text when masked), named by the label that
  // names it. Its text, caret and selection are readable, and, unless it
  // is read-only, disabled or masked, editable (an edit through them is
  // one step the user can undo). A masked edit gives its text as shown.
  void DescribeAccessible(TAccessibleNode& node) const override;
  bool GetAccessibleText(TAccessibleText& text) const override;
  bool ReplaceAccessibleText(int start, int end, std::string_view text) override;
  bool SelectAccessibleText(int start, int end) override;

  bool TakesChars() const override { return true; }
  // Typed text goes over the selection (or in at the caret), filtered and
  // limited as a paste is, after OnKeyPress.
  void TypeText(const std::string& text) override;
  TPopupMenu* OwnPopupMenu() override;
  // An edit that can change takes text input and compositions; a
  // read-only or disabled one does not.
  bool WantsTextInput() const override { return !FReadOnly && Enabled(); }
  // The caret's rectangle, a line high.
  TRect TextInputRect() const override;
  // Shows the composition at the caret, underlined (masked as the text is
  // in password mode), with the caret at `cursor` within it, until it ends.
  void CompositionChanged(const std::string& text, int cursor, int selectionLength) override;
  // The composition shown now; empty when none.
  const std::string& Composition() const { return FComposition; }
  void Paint(TCanvas& canvas) override;
  bool IsOpaque() const override;
  void Loaded() override;

 protected:
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;
  void EnabledChanged() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;
  void BoundsChanged(const TRect& old) override;
  void CancelMode() override;

 private:
  class TEditTimer;
  // A piece of the shown line: about PieceSize bytes of the model's text,
  // from one cluster boundary to another (after a space where one is
  // near, so that no word is shaped in two parts), laid out on its own,
  // left to right. The pieces stand one after another from the line's
  // start; each one's place and width are kept until the text under it
  // changes, so that a key at the end of a long line lays out only the
  // piece it changed.
  struct TPiece {
    std::size_t Offset;  // model offset of the piece's first byte
    std::size_t End;     // past its last
    std::int64_t X;      // its left edge from the text area's, unscrolled
    std::int64_t Width;
  };
  // What a piece draws and where its carets go: its glyphs as the font's
  // shaper lays them out (when the edit's metric is a shaped face; else
  // its text, drawn as the canvas draws it), the x of each of its cluster
  // boundaries, and the shaper's clusters with their extents, all from
  // the piece's left edge. Kept for the few pieces used last.
  struct TPieceLayout {
    std::size_t Offset = SIZE_MAX;  // the piece's; SIZE_MAX while unused
    std::size_t End = 0;
    std::string Shown;  // the piece as shown: itself, or masked
    bool Shaped = false;
    TShapedLine Line;  // with Shaped
    // Each cluster boundary from Offset to End, in the text's order, and
    // the caret's x there.
    std::vector<std::size_t> Boundaries;
    std::vector<std::int64_t> CaretX;
    // The shaped clusters, by model offset, with their extents.
    struct TSpan {
      std::size_t Start;
      std::size_t End;
      std::int64_t Left;
      std::int64_t Right;
      bool RightToLeft;
    };
    std::vector<TSpan> Spans;  // by Start
  };
  // The pieces from the text's start on, as far as a query needed them,
  // and the piece that holds model offset `offset` (the last one for the
  // text's end), laying out pieces up to it as needed. Not for an empty
  // text.
  const TPiece& PieceAt(std::size_t offset) const;
  // The same for the x `x` from the text's start: the piece it falls in,
  // or the last one.
  const TPiece& PieceAtX(std::int64_t x) const;
  // Lays the next piece out after the last one known; false at the end.
  bool AddPiece() const;
  // The layout of a piece, kept or made.
  const TPieceLayout& LayoutOf(const TPiece& piece) const;
  void LayOutPiece(std::size_t offset, std::size_t end, TPieceLayout& layout) const;
  // The caret's x at cluster boundary `offset` of the piece (the first
  // boundary at or after it), from the piece's left.
  static std::int64_t CaretXIn(const TPieceLayout& layout, std::size_t offset);
  // The x of the caret at model offset `offset`, from the text's start.
  std::int64_t CaretX(std::size_t offset) const;
  // The width of the whole line as far as it reaches `x` (all of it when
  // it is narrower).
  std::int64_t LineWidthTo(std::int64_t x) const;
  // Forgets the pieces from the cluster before model offset `offset` on,
  // as an edit there, a new text, font or PasswordChar calls for.
  void ForgetMarks(std::size_t offset);
  // The user's insertion: filtered, mapped, cut to MaxLength, and put over
  // the selection as a step of `kind`.
  void InsertUserText(std::string_view text, TTextEditKind kind);
  // After an edit: Modified, OnChange, the caret in view, paint.
  void TextEdited();
  // After a move of the caret or of the selection: the caret in view,
  // shown, paint.
  void CaretMoved();
  // Scrolls so that the caret shows, and back where the text's end leaves
  // room at the right.
  void ScrollToCaret();
  void AdjustHeight();
  void RestartBlink();
  // The blink timer's tick: the caret shows or hides.
  void RestartBlinkTick();
  void AutoScrollStep();
  void SelectTo(int x, bool extend);
  // After the user selected text (by the mouse, Shift with a key, Ctrl+A,
  // the menu's Select All): the selected text goes to the PRIMARY
  // selection, as X11 desktops do, except in password mode, where the
  // platform has no PRIMARY selection, or when nothing is selected. A
  // refusal (text over the clipboard's limit) leaves PRIMARY as it was and
  // raises nothing: the selection is still the user's highlight.
  void SelectionToPrimary();
  // Paint's part while a composition shows: `shown` is the display text,
  // drawn from (left, top), a line `line` high.
  void PaintComposition(TCanvas& canvas, const std::string& shown, int left, int top, int line);

  TTextEditModel FModel;
  mutable std::vector<TPiece> FPieces;
  mutable std::array<TPieceLayout, 6> FLayouts;
  mutable std::size_t FNextLayout = 0;
  mutable std::uint64_t FPiecesLaidOut = 0;
  int FMaxLength = 0;
  bool FReadOnly = false;
  std::string FPasswordChar;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoSelect = true;
  bool FAutoSize = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FHideSelection = true;
  bool FModified = false;
  int FScroll = 0;
  bool FCaretShown = true;
  // A left press that selects by dragging, and where the pointer is.
  bool FSelecting = false;
  int FDragX = 0;
  // The time and place of the last double click, for telling a triple one.
  std::uint64_t FDoubleClickTime = 0;
  TPoint FDoubleClickAt;
  bool FDoubleClicked = false;
  std::unique_ptr<TEditTimer> FBlink;
  std::unique_ptr<TEditTimer> FAutoScroll;
  std::unique_ptr<TPopupMenu> FMenu;
  // The input method's composition and its caret's byte offset in it.
  std::string FComposition;
  std::size_t FCompositionCursor = 0;
  TNotifyEvent FOnChange;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
};

}  // namespace cl
