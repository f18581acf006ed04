// TMenuWindow: one level of an open menu, the items of one menu item shown
// in a popup window in the classic look: a raised frame in the menu colour,
// a row for each visible item (a check mark column, the caption with its
// accelerator underlined, the shortcut, an arrow for a sub-menu), an etched
// line for a separator, the selected row in the highlight colours, disabled
// items embossed, the default item in bold.
//
// A level is never larger than the area popups may cover (the screen, or
// the window popups are drawn in: TBackend::PopupArea). A caption too wide
// for it is cut and ends with an ellipsis ("\u2026"), its shortcut still
// shown whole at the row's right; a level with more rows than fit its
// height shows a part of them and scrolls: the selected item is always
// scrolled into view (so the arrows and accelerators reach every item),
// and the wheel scrolls it. There are no scroll arrows: the rows cut at
// the top or bottom edge show that there is more.
//
// The rows' tops are laid out once and kept until the items' rows change
// (TMenuItem::RowsVersion), so that painting walks only the rows the paint
// meets and a hit test looks its row up, whatever the number of items.
//
// The open menu (Menus.cpp) makes, places and destroys these windows and
// feeds them its input; the window only lays out, hit-tests, scrolls and
// paints.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/PopupWindow.h"

namespace cl {

class TMenuItem;

class TMenuWindow : public TPopupWindow {
 public:
  // The frame around the rows, in pixels.
  static constexpr int Border = 3;

  TMenuWindow(TComponent* owner, TMenuItem* parentItem);
  ~TMenuWindow() override;

  // The item whose items this window shows.
  TMenuItem* ParentItem() const { return FParentItem; }
  // The selected item's index among ParentItem's items, -1 for none.
  // Selecting an item scrolls it into view and makes its long hint
  // Application->Hint.
  int Selected() const { return FSelected; }
  void SetSelected(int index);

  // The size the window needs for its items, limited to the size of the
  // area popups may cover now.
  TSize MeasureSize() const;
  // The row of item `index` in client coordinates, as scrolled now: it
  // may lie partly or wholly outside the rows' area when scrolled away,
  // and is empty for a hidden item or an index out of range.
  TRect ItemRect(int index) const;
  // The index of the item whose row holds `point` (client coordinates),
  // -1 for none; only the rows' area, inside the frame, holds rows.
  int ItemAt(TPoint point) const;

  // How far the rows are scrolled, in pixels from the first row's top: 0
  // up to the rows' height less the height of the area showing them.
  int ScrollPos() const { return FScroll; }
  // Scrolls to `pos`, limited to that range; repaints when it moved.
  void SetScrollPos(int pos);
  // Scrolls the rows by `notches` of the wheel, each three rows of text
  // (positive: towards the first row, as a wheel turned away from the
  // user scrolls).
  void ScrollByWheel(int notches);
  // Scrolls as little as makes the row of item `index` show whole (its
  // top, where it is taller than the area); nothing for a hidden item.
  void ScrollIntoView(int index);

 protected:
  void Paint(TCanvas& canvas) override;
  bool IsOpaque() const override { return true; }

 private:
  int RowHeight(const TMenuItem& item, int lineHeight) const;
  // Lays the rows out again when the items' rows changed since the last
  // time: FTops, FLineHeight, and the scroll position limited again.
  void UpdateRows() const;
  // The height of the area inside the frame that shows rows.
  int RowsAreaHeight() const;
  // The index of the first row that ends below `y` (content coordinates,
  // from the first row's top); the count for none.
  int RowBelow(int y) const;
  // Draws item `index`'s row.
  void PaintItem(TCanvas& canvas, int index, const TRect& row);

  TMenuItem* FParentItem;
  int FSelected = -1;
  mutable int FScroll = 0;
  // The rows' layout: the top of each item's row from the first row's top
  // (a hidden item's row is empty, at the next one's top), and the height
  // of them all last; kept for FRowsVersion of the parent item.
  mutable std::vector<int> FTops;
  mutable int FLineHeight = 0;
  mutable std::uint64_t FRowsVersion = 0;
  mutable bool FRowsKnown = false;
};

}  // namespace cl
