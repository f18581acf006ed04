// TListBox: a list of strings, one item a row, of which the user selects
// one or, with MultiSelect, several. It stands on the scroller
// (TScrollingControl): the content is the items one under another, a line
// is one item, and the view is always at a whole item (TopIndex).
//
// The items are a string list that the list box owns (Items); any change to
// it paints the list again and gives the scroller its new size, once for a
// batch between Items()->BeginUpdate() and EndUpdate(). The selection is
// kept in the list's marks (TStringList::Marked), one bit an item that
// travels with its string through insertions, deletions and sorting; the
// item with the focus (the dotted rectangle, where the keys act) and the
// anchor of an extended selection are indexes, brought back into the list
// when it shrinks.
//
// Selection modes:
// - Single (MultiSelect off): the focused item is the selected one, and
//   ItemIndex names it (-1: none). The arrow keys, Home, End, PgUp and
//   PgDn move both; a press selects the item under the pointer, and a drag
//   takes the selection along with the pointer (scrolling on a timer while
//   the pointer is above or below the view).
// - Multiple (MultiSelect on, ExtendedSelect off): the keys move the focus
//   alone; Space and a click toggle an item.
// - Extended (both on, the desktop's own list): a key or a click selects
//   the one item it reaches and makes it the anchor; with Shift, the range
//   from the anchor to it; Ctrl+arrows move the focus alone; Ctrl+Space
//   and Ctrl+click toggle an item (which becomes the anchor); Ctrl+A
//   selects every item; a drag extends the range from the anchor.
// In the multiple modes ItemIndex is the focused item.
//
// Typed letters and digits (the keys A to Z and 0 to 9, without Ctrl or
// Alt) move to the first item from the focus on whose text begins with
// what was typed, without regard to ASCII case; the same letter again
// goes on to the next item beginning with it; after TypeAheadMs without a
// key the next letter starts afresh. The time is the backend's clock.
//
// A change of the selection the user makes raises OnClick (a click on an
// item, a key that moves or toggles); a double click in the view raises
// OnDblClick.
//
// Looks: selected items are drawn in the highlight colours while the list
// box has the focus, and in the button face colour with the window text
// when it has not (as desktop lists show a selection that is not where
// the keys go); the focused item carries the dotted focus rectangle while
// the list box has the focus. A disabled list draws its text grey and its
// selection in the button face colour.
//
// Only the items in view are drawn (and measured: the items' text is never
// measured for the scroller, which has no horizontal bar), so painting and
// scrolling cost the same however many items the list holds.
//
// To assistive technology the list box is a list whose children are the
// items in view (every row that shows, even in part), each a list item
// named by its string, selectable, selected when it is and focused when it
// is the focused item of the focused list: a client walking a list of a
// million items meets a view's worth, and the selection (Selection) still
// names every selected item, in view or not. A change of Items (not of the
// selection) makes the items new nodes, so an id a client holds never
// names another string. A client's selection is a change of the user's: it
// raises OnClick.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "classlib/Accessible.h"
#include "classlib/StringList.h"
#include "controls/KeyEvents.h"
#include "controls/ScrollingControl.h"

namespace cl {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
extern const TEnumInfo ListBoxStyleInfo;

// How an item is to be drawn: selected (in the colours of the selection),
// focused (the focus rectangle is drawn over it after the handler), and
// disabled (the list box is).
enum class TOwnerDrawFlag { Selected, Focused, Disabled };
using TOwnerDrawState = TSet<TOwnerDrawFlag>;
// The list box, the item's index, its rectangle on the list box's Canvas,
// and its state. The canvas comes with the brush and font colours of that
// state set, and clipped to the view.
using TDrawItemEvent = TEvent<TObject*, int, const TRect&, TOwnerDrawState>;

class TListBox : public TScrollingControl, public TAccessibleExtension {
  CL_CLASS(TListBox)
 public:
  // After this long without a typed letter, the next one starts a new
  // prefix.
  static constexpr std::uint64_t TypeAheadMs = 1000;
  // How often a drag above or below the view moves by one item.
  static constexpr int AutoScrollMs = 50;

  // A new list box is 121 by 97 pixels, white, sunken, with a vertical bar
  // when the items need it, and stops Tab.
  explicit TListBox(TComponent* owner);
  ~TListBox() override;

  // The items, owned by the list box. SetItems copies the strings and
  // objects of another list (the selection goes).
  TStrings* Items() const { return &FItems; }
  void SetItems(const TStrings& items);

  // In single selection the selected item, in the multiple modes the
  // focused one; -1 for none. Setting it focuses that item, makes it the
  // only selected one (and the anchor) and scrolls it into view; -1 clears
  // the selection and leaves no item focused. An index outside the items
  // raises EListError.
  int ItemIndex() const;
  void SetItemIndex(int value);
  // Turning MultiSelect off keeps the focused item selected alone.
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  // Whether a multiple selection is the extended one (see above); on by
  // default, and without effect while MultiSelect is off.
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool value) { FExtendedSelect = value; }
  // Whether item `index` is selected; EListError outside the items. In
  // single selection, selecting an item deselects the other.
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  // How many items are selected (0 or 1 in single selection).
  int SelCount() const;
  // Selects every item (in single selection, does nothing).
  void SelectAll();
  // Keeps the items sorted (TStringList's order, without regard to ASCII
  // case); turning it on sorts them at once, the selection with them.
  bool Sorted() const { return FItems.Sorted(); }
  void SetSorted(bool value);

  // The first item in view; setting it scrolls (clamped to the last top
  // index at which the last item shows whole).
  int TopIndex() const;
  void SetTopIndex(int value);
  // The height of an item in pixels: the font's line height unless set
  // (0 sets it back to the font's); an explicit height is scaled with the
  // form's density. Below 0 raises EPropertyError.
  int ItemHeight() const;
  void SetItemHeight(int value);
  // Whether the list box keeps its height to whole items: a height given
  // is cut to the border and the whole items that fit (at least one).
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle value);
  // The item at a point of the list box (its own coordinates), or -1 when
  // no item is there (below the last, outside the view).
  int ItemAtPos(TPoint p) const;
  // The rectangle of item `index` in the list box's own coordinates
  // (outside the view when it is scrolled out).
  TRect ItemRect(int index) const;
  // The item with the focus rectangle (-1 for none).
  int FocusIndex() const { return FFocus; }

  // The canvas of the paint in progress, for OnDrawItem; null outside it.
  TCanvas* Canvas() const { return FCanvas; }

  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent e) { FOnDrawItem = std::move(e); }
  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent e) { FOnKeyDown = std::move(e); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent e) { FOnKeyUp = std::move(e); }

  // Raises OnClick only for a release in the view after a press there: a
  // click on the scroll bar is the bar's.
  void Click() override;
  // Raises OnDblClick only for a double press in the view.
  void DblClick() override;
  // Cuts the height to whole items while IntegralHeight is on.
  void SetBounds(int left, int top, int width, int height) override;
  // Applies IntegralHeight to the bounds read.
  void Loaded() override;

  // A list (multiselectable with MultiSelect) of items (see above).
  void DescribeAccessible(TAccessibleNode& node) const override;
  int AccessibleItemCount() const override { return FItems.Count(); }
  void AccessibleItemsInView(int& first, int& count) const override;
  std::uint64_t AccessibleItemGeneration() const override { return FItemGeneration; }
  void DescribeAccessibleItem(int index, TAccessibleNode& node) const override;
  int AccessibleItemAt(TPoint point) const override { return ItemAtPos(point); }
  int AccessibleSelectedCount() const override { return SelCount(); }
  int AccessibleSelectedItem(int n) const override;
  bool AccessibleItemSelected(int index) const override { return Selected(index); }
  bool SelectAccessibleItem(int index, bool select) override;
  bool SelectAllAccessibleItems(bool select) override;

 protected:
  void PaintView(TCanvas& canvas, const TRect& visible) override;
  void Scrolled(TPoint old) override;
  void ViewMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void ViewMouseMove(TShiftState shift, int x, int y) override;
  void ViewMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void CancelMode() override;
  void DoEnter() override;
  void DoExit() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;
  void BoundsChanged(const TRect& old) override;

 private:
  class TListTimer;
  // Answers Items' OnChange: the new size for the scroller, the focus and
  // anchor back into the list, and a paint.
  void ItemsChanged();
  // Gives the scroller the content's height and the line's.
  void UpdateContent();
  // The rows that show whole in the view (at least 1).
  int FullRows() const;
  // Moves the focus to `index` (clamped into the items) and scrolls it
  // into view; `select` says what happens to the selection: nothing, the
  // item alone, or the range from the anchor.
  enum class TSelect { None, Alone, Range, Toggle };
  void MoveFocus(int index, TSelect select);
  void SelectRange(int from, int to);
  void ClearSelection();
  void MakeItemVisible(int index);
  // Repaints one item, if it is in view.
  void InvalidateItem(int index);
  // The selection changed by the user's hand.
  void UserChanged();
  // Finds an item that starts with `prefix` from `start` on, round to the
  // start; -1 for none.
  int FindPrefix(const std::string& prefix, int start) const;
  void TypeAhead(char c);
  // The item a drag at `y` reaches: the one under it inside the view, the
  // first or last in view outside it.
  int DragItem(int y) const;
  void DragTo(int y);
  void AutoScrollStep();
  void ApplyIntegralHeight();
  int IntegralHeightFor(int height) const;
  bool ItemHeightStored() const { return FItemHeight > 0; }
  TPersistent* ItemsObject() const { return &FItems; }

  mutable TStringList FItems;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FIntegralHeight = false;
  TListBoxStyle FStyle = lbStandard;
  // 0: from the font.
  int FItemHeight = 0;
  int FFocus = -1;
  int FAnchor = -1;
  // The press in the view that may end in OnClick, and the double press
  // that OnDblClick waits for.
  bool FClickArmed = false;
  bool FDblClickPending = false;
  // A left press in the view whose drag moves the selection.
  bool FDragging = false;
  int FDragY = 0;
  // The clock's time up to which the drag has scrolled.
  std::uint64_t FStepTime = 0;
  // What was typed for the type-ahead, and when the last letter came.
  std::string FPrefix;
  std::uint64_t FPrefixTime = 0;
  // Set while SetBounds cuts the height, which calls SetBounds again.
  bool FFitting = false;
  TCanvas* FCanvas = nullptr;
  std::unique_ptr<TListTimer> FAutoScroll;
  TDrawItemEvent FOnDrawItem;
  TKeyEvent FOnKeyDown;
  TKeyEvent FOnKeyUp;
  // Counts the changes of Items, for AccessibleItemGeneration.
  std::uint64_t FItemGeneration = 0;
};

}  // namespace cl
