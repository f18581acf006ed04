// TMenuWindow: one level of an open menu, the items of one menu item shown
// in a popup window in the classic look: a raised frame in the menu colour,
// a row for each visible item (a check mark column, the caption with its
// accelerator underlined, the shortcut, an arrow for a sub-menu), an etched
// line for a separator, the selected row in the highlight colours, disabled
// items embossed, the default item in bold.
//
// The open menu (Menus.cpp) makes, places and destroys these windows and
// feeds them its input; the window only lays out, hit-tests and paints.
#pragma once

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
  // Selecting an item makes its long hint Application->Hint.
  int Selected() const { return FSelected; }
  void SetSelected(int index);

  // The size the window needs for its items.
  TSize MeasureSize() const;
  // The row of item `index` in client coordinates (empty for a hidden item).
  TRect ItemRect(int index) const;
  // The index of the item whose row holds `point`, -1 for none.
  int ItemAt(TPoint point) const;

 protected:
  void Paint(TCanvas& canvas) override;
  bool IsOpaque() const override { return true; }

 private:
  int RowHeight(const TMenuItem& item) const;
  int LineHeight() const;
  TMenuItem* FParentItem;
  int FSelected = -1;
};

}  // namespace cl
