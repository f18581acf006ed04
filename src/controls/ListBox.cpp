/*
 * Keeps a scrolling list of strings, lets the user select among them by keyboard, mouse or
 * accessibility client, and paints the rows in view. The selection is stored as marks in FItems
 * beside the strings, while FFocus is the row the keys act from and FAnchor the fixed end of a
 * range. Arrow keys, presses, drags, the auto-scroll timer and type-ahead go through MoveFocus,
 * which sets the focus, changes the marks as its TSelect says and scrolls to the row. It reports
 * nothing itself: the callers that act for the user raise the click event, and the property
 * setters do not. A change of items, item height or view size has to reach UpdateContent, which
 * tells the scroller the new extent.
 */
#include "controls/ListBox.h"

#include <algorithm>
#include <optional>

#include "backend/Accessibility.h"
#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Form.h"
#include "classlib/Timer.h"
#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo ListBoxStyleInfo{"TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed"}};

namespace {

// Folds A to Z only. Bytes of a multi-byte UTF-8 character pass unchanged, so such characters
// match only when they are identical.
char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only s is folded here, so the prefix must come already folded, as TypeAhead builds it. An empty
// prefix matches every string.
bool StartsWithFolded(std::string_view s, const std::string& prefix) {
  if (s.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (FoldAscii(s[i]) != prefix[i])
      return false;
  return true;
}

// What of an item's text can show in a row `width` pixels wide: no glyph
// is narrower than a pixel and none needs more than four bytes, so a text
// of megabytes costs a row no more than its first few kilobytes.
std::string_view ShownPart(std::string_view text, int width) {
  // A width of 100 allows 4 * 101 = 404 bytes. A negative width counts as 0.
  const std::size_t limit = 4 * static_cast<std::size_t>(std::max(width, 0) + 1);
  if (text.size() <= limit)
    return text;
  // The text is longer than the limit here, so text[end] exists. If byte 404 is the middle of a
  // character that starts at 403, the cut moves back to 403 and the character is left out whole.
  std::size_t end = limit;
  // Back to the start of a code point.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

}  // namespace

// The drag's auto-scroll: a timer that calls back into its list box, owned
// by it rather than by a component owner.
class TListBox::TListTimer : public TTimer {
 public:
  explicit TListTimer(TListBox& list) : TTimer(nullptr), FList(list) {
    SetEnabled(false);
    SetInterval(AutoScrollMs);
    Update();
  }

 protected:
  void Timer() override { FList.AutoScrollStep(); }
  // The work is the overridden Timer above, so no handler has to be set for it.
  bool HasWork() const override { return true; }

 private:
  TListBox& FList;
};

const TClassInfo& TListBox::StaticClassInfo() {
  using C = TListBox;
  static const TClassInfo* info =
      TClassBuilder<C>("TListBox", &TScrollingControl::StaticClassInfo())
          .Publish("Align")
          .Enumeration("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, BorderStyleInfo,
                       std::optional(bsSingle))
          .Publish("Color")
          .DefaultIs(static_cast<std::int64_t>(clWindow))
          .Publish("Ctl3D")
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Boolean("ExtendedSelect", &C::ExtendedSelect, &C::SetExtendedSelect, true)
          .Publish("Font")
          .Boolean("IntegralHeight", &C::IntegralHeight, &C::SetIntegralHeight, false)
          .Integer("ItemHeight", &C::ItemHeight, &C::SetItemHeight, 0, 0, 32767)
          .StoredIf(&C::ItemHeightStored, "it was set, not the font's")
          .Object("Items", &C::ItemsObject, TStrings::StaticClassInfo())
          .Boolean("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
          .Publish("ParentColor")
          .Publish("ParentCtl3D")
          .Publish("ParentFont")
          .Publish("ParentShowHint")
          .Publish("PopupMenu")
          .Publish("ShowHint")
          .Boolean("Sorted", &C::Sorted, &C::SetSorted, false)
          .Enumeration("Style", &C::Style, &C::SetStyle, ListBoxStyleInfo,
                       std::optional(lbStandard))
          .Publish("TabOrder")
          .Publish("TabStop")
          .DefaultIs(1)
          .Publish("Visible")
          .Publish("OnClick")
          .Publish("OnDblClick")
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Event("OnDrawItem", "TDrawItemEvent", &C::OnDrawItem, &C::SetOnDrawItem)
          .Publish("OnEndDrag")
          .Publish("OnEnter")
          .Publish("OnExit")
          .Event("OnKeyDown", "TKeyEvent", &C::OnKeyDown, &C::SetOnKeyDown)
          .Event("OnKeyUp", "TKeyEvent", &C::OnKeyUp, &C::SetOnKeyUp)
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TListBox::TListBox(TComponent* owner) : TScrollingControl(owner) {
  SetScrollBars(ssVertical);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  // The handler holds a pointer to this list box, which is why the destructor takes it away again.
  FItems.OnChange = TNotifyEvent(nullptr, nullptr, [this](TObject*) { ItemsChanged(); });
  FAutoScroll = std::make_unique<TListTimer>(*this);
  UpdateContent();
}

TListBox::~TListBox() {
  // A change raised while the strings are torn down would otherwise run ItemsChanged on a list box
  // that is already partly destroyed.
  FItems.OnChange = nullptr;
}

void TListBox::SetItems(const TStrings& items) {
  FItems.Assign(items);
}

// --- Properties -------------------------------------------------------------------

int TListBox::ItemIndex() const {
  // In multiple selection this is the focused row, selected or not. In single selection a focused
  // row whose mark was taken away gives -1.
  if (FMultiSelect || FFocus < 0)
    return FFocus;
  return FItems.Marked(FFocus) ? FFocus : -1;
}

void TListBox::SetItemIndex(int value) {
  // Clears every mark, in multiple selection too. The focused row is repainted before FFocus is
  // reset, while its index is still known.
  if (value == -1) {
    ClearSelection();
    InvalidateItem(FFocus);
    FFocus = -1;
    FAnchor = -1;
    return;
  }
  if (value < 0 || value >= FItems.Count())
    throw EListError("List index out of bounds (" + std::to_string(value) + ")");
  // In multiple selection as well, the item becomes the only selected one.
  MoveFocus(value, TSelect::Alone);
}

void TListBox::SetMultiSelect(bool value) {
  if (value == FMultiSelect)
    return;
  FMultiSelect = value;
  if (!value) {
    // One selected item at most: the focused one, if it was selected.
    const bool keep = FFocus >= 0 && FItems.Marked(FFocus);
    // The focused row's mark was read first because this clears them all. With rows 2, 5 and 7
    // selected and the focus on 5, only 5 stays; with the focus on 4, none does and the focus goes
    // too.
    ClearSelection();
    if (keep)
      FItems.SetMarked(FFocus, true);
    else
      FFocus = -1;
  }
  Invalidate();
}

bool TListBox::Selected(int index) const {
  return FItems.Marked(index);
}

void TListBox::SetSelected(int index, bool value) {
  if (FItems.Marked(index) == value)
    return;
  // Selecting in single selection goes through MoveFocus, so that the former item loses its mark.
  // Deselecting takes the mark alone and leaves FFocus, and ItemIndex then gives -1.
  if (!FMultiSelect && value) {
    MoveFocus(index, TSelect::Alone);
    return;
  }
  FItems.SetMarked(index, value);
  InvalidateItem(index);
}

int TListBox::SelCount() const {
  return FItems.MarkedCount();
}

void TListBox::SelectAll() {
  if (!FMultiSelect || FItems.Count() == 0)
    return;
  FItems.SetAllMarked(true);
  Invalidate();
}

void TListBox::SetSorted(bool value) {
  // The list's marks follow its strings through the sort; the focus stays
  // on the selected item in single selection.
  FItems.SetSorted(value);
}

int TListBox::ItemHeight() const {
  // 0 stands for a height taken from the font. The result is at least 1, because other methods
  // divide by it.
  if (FItemHeight > 0)
    return FItemHeight;
  return std::max(1, TextExtent("Wg").cy);
}

void TListBox::SetItemHeight(int value) {
  if (value < 0)
    throw EPropertyError("ItemHeight must be 0 or more");
  if (value == FItemHeight)
    return;
  FItemHeight = value;
  UpdateContent();
  ApplyIntegralHeight();
  Invalidate();
}

void TListBox::SetIntegralHeight(bool value) {
  if (value == FIntegralHeight)
    return;
  FIntegralHeight = value;
  ApplyIntegralHeight();
}

void TListBox::SetStyle(TListBoxStyle value) {
  if (value == FStyle)
    return;
  FStyle = value;
  Invalidate();
}

int TListBox::TopIndex() const {
  return ScrollPos().Y / ItemHeight();
}

void TListBox::SetTopIndex(int value) {
  // The product is taken in 64 bits and capped, since a large index times the item height may not
  // fit an int. A negative index counts as 0.
  const std::int64_t y = std::int64_t{std::max(value, 0)} * ItemHeight();
  ScrollTo({0, static_cast<int>(std::min<std::int64_t>(y, INT32_MAX))});
}

int TListBox::ItemAtPos(TPoint p) const {
  if (!ViewRect().Contains(p.X, p.Y))
    return -1;
  const int index = ViewToContent(p).Y / ItemHeight();
  // The space below the last item belongs to the view but to no item.
  return index < FItems.Count() ? index : -1;
}

TRect TListBox::ItemRect(int index) const {
  const TRect view = ViewRect();
  const std::int64_t top = view.Top + std::int64_t{index} * ItemHeight() - ScrollPos().Y;
  // The index is not checked, and the rectangle may lie outside the view. Half the int range
  // leaves room to add the item height without overflow. Row 10 at height 16, scrolled by 48 in a
  // view that starts at 2, has its top at 2 + 160 - 48 = 114.
  const int t = static_cast<int>(std::clamp<std::int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
  return {view.Left, t, view.Right, t + ItemHeight()};
}

// --- Content ----------------------------------------------------------------------

int TListBox::FullRows() const {
  // At least one row even in a view lower than an item, so that paging and dragging still have a
  // row to work with.
  return std::max(1, ViewRect().Height() / ItemHeight());
}

void TListBox::UpdateContent() {
  const int ih = ItemHeight();
  std::int64_t height = std::int64_t{FItems.Count()} * ih;
  // A view that is not a whole number of items high gets the rest below
  // the last item, so that every offset the scroller allows is a whole
  // item and the last item shows whole at the end.
  const int view = ViewRect().Height();
  if (height > view && view % ih != 0)
    height += ih - view % ih;
  // One line of scrolling is one item.
  SetLineSize({1, ih});
  SetContentSize({0, static_cast<int>(std::min<std::int64_t>(height, INT32_MAX))});
}

void TListBox::ItemsChanged() {
  ++FItemGeneration;
  const int count = FItems.Count();
  // In single selection the mark is what counts, as it travels with its string while FFocus is a
  // bare index. In multiple selection the focus keeps its index and is only cut to the new count
  // below.
  if (!FMultiSelect && FFocus >= 0 && (FFocus >= count || !FItems.Marked(FFocus))) {
    // The selected item moved (an insertion before it, a sort) or went:
    // the mark tells where it is now.
    FFocus = -1;
    if (FItems.MarkedCount() > 0)
      for (int i = 0; i < count; ++i)
        if (FItems.Marked(i)) {
          FFocus = i;
          break;
        }
  }
  // For an emptied list this gives -1, which means no focus and no anchor.
  FFocus = std::min(FFocus, count - 1);
  FAnchor = std::min(FAnchor, count - 1);
  UpdateContent();
  Invalidate();
}

void TListBox::InvalidateItem(int index) {
  TForm* form = ParentForm();
  if (index < 0 || form == nullptr || !IsShowing() || Parent() == nullptr)
    return;
  const TRect view = ViewRect();
  TRect r = ItemRect(index);
  // Cut to the view, so that a row partly scrolled out does not mark the border or a scroll bar
  // for painting, and a row wholly out of view marks nothing.
  r = {view.Left, std::max(r.Top, view.Top), view.Right, std::min(r.Bottom, view.Bottom)};
  if (r.IsEmpty())
    return;
  // The control's top-left in the form's client coordinates.
  const TPoint origin = Parent()->ClientOrigin();
  form->InvalidateRectAt(r, {origin.X + Left(), origin.Y + Top()});
}

void TListBox::MakeItemVisible(int index) {
  if (index < 0)
    return;
  const int ih = ItemHeight();
  const int view = ViewRect().Height();
  // The bottom is taken to the next whole item past the view's rest, so
  // that the offset MakeVisible finds is a whole number of items.
  const int rest = view % ih == 0 ? 0 : ih - view % ih;
  const std::int64_t top = std::int64_t{index} * ih;
  const auto clampInt = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
  };
  MakeVisible({0, clampInt(top), 1, clampInt(top + ih + rest)});
}

void TListBox::Scrolled(TPoint old) {
  TScrollingControl::Scrolled(old);
  // A drag of the thumb or a page that is not whole items lands between
  // items: the view goes to the nearest whole one.
  const int ih = ItemHeight();
  const int y = ScrollPos().Y;
  // Rounds to the nearest item: at height 16 an offset of 39 goes to 32 and one of 40 to 48. A
  // whole offset maps to itself, so the ScrollTo below does not lead to another correction.
  const int snapped = static_cast<int>((std::int64_t{y} + ih / 2) / ih * ih);
  if (snapped != y)
    ScrollTo({0, snapped});
}

// --- Selection --------------------------------------------------------------------

void TListBox::ClearSelection() {
  if (FItems.MarkedCount() == 0)
    return;
  FItems.SetAllMarked(false);
  Invalidate();
}

void TListBox::SelectRange(int from, int to) {
  if (from > to)
    std::swap(from, to);
  // The ends may come in either order and may lie outside the list; only rows that exist are
  // marked. Marks outside the range stay, so a caller that wants the range alone clears them
  // first.
  for (int i = std::max(from, 0); i <= to && i < FItems.Count(); ++i)
    FItems.SetMarked(i, true);
  Invalidate();
}

void TListBox::MoveFocus(int index, TSelect select) {
  const int count = FItems.Count();
  if (count == 0)
    return;
  // Callers may pass an index past either end, as the auto-scroll does, and land on the first or
  // last item.
  index = std::clamp(index, 0, count - 1);
  const int previous = FFocus;
  InvalidateItem(previous);
  FFocus = index;
  switch (select) {
    case TSelect::None:
      break;
    case TSelect::Alone:
      // Taking one mark away avoids ClearSelection, which repaints the whole list. Both rows are
      // repainted by the InvalidateItem calls around this switch.
      if (FItems.MarkedCount() == 1 && previous >= 0 && FItems.Marked(previous)) {
        // The common move of a single selection: two rows change.
        FItems.SetMarked(previous, false);
      } else if (FItems.MarkedCount() != 1 || !FItems.Marked(index)) {
        ClearSelection();
      }
      FItems.SetMarked(index, true);
      FAnchor = index;
      break;
    case TSelect::Range:
      // The anchor stays where it is while a range grows or shrinks. With anchor 3, a move to 6
      // selects 3 to 6, and a later one to 1 selects 1 to 3.
      if (FAnchor < 0)
        FAnchor = index;
      ClearSelection();
      SelectRange(FAnchor, index);
      break;
    case TSelect::Toggle:
      FItems.SetMarked(index, !FItems.Marked(index));
      FAnchor = index;
      break;
  }
  InvalidateItem(index);
  MakeItemVisible(index);
}

void TListBox::UserChanged() {
  // Calls the inherited Click on purpose: this class's own drops a click that no press in the view
  // has armed, and a change made by key has no press.
  TScrollingControl::Click();
}

// --- Accessibility ----------------------------------------------------------------

void TListBox::DescribeAccessible(TAccessibleNode& node) const {
  TScrollingControl::DescribeAccessible(node);
  node.Role = TAccessibleRole::List;
  node.HasSelection = true;
  if (FMultiSelect)
    node.States |= asMultiSelectable;
}

void TListBox::AccessibleItemsInView(int& first, int& count) const {
  const int ih = ItemHeight();
  first = std::min(TopIndex(), FItems.Count());
  // Rounded up to count a last row that shows in part: a view 90 high with items of 16 gives 105 /
  // 16 = 6 rows.
  const int rows = (std::max(ViewRect().Height(), 0) + ih - 1) / ih;
  count = std::min(rows, FItems.Count() - first);
}

void TListBox::DescribeAccessibleItem(int index, TAccessibleNode& node) const {
  node.Role = TAccessibleRole::ListItem;
  node.Name = FItems.Strings(index);
  node.States = asSelectable;
  if (FItems.Marked(index))
    node.States |= asSelected;
  // The focus is told only while the window is active, so a list in a background window names no
  // focused item.
  if (index == FFocus && Focused() && ParentForm() != nullptr && ParentForm()->WindowActive())
    node.States |= asFocused;
  const TRect view = ViewRect();
  const TRect r = ItemRect(index);
  // Cut to the view, as it is drawn: empty at its edge for an item out of
  // view (a selected one a client asks about).
  const int top = std::clamp(r.Top, view.Top, view.Bottom);
  node.Bounds = {view.Left, top, view.Right, std::clamp(r.Bottom, top, view.Bottom)};
}

int TListBox::AccessibleSelectedItem(int n) const {
  if (n < 0 || n >= FItems.MarkedCount())
    return -1;
  // Counts n down on marked rows only: with rows 2, 5 and 7 selected, n = 1 passes 2 and returns
  // 5.
  for (int i = 0; i < FItems.Count(); ++i)
    if (FItems.Marked(i) && n-- == 0)
      return i;
  return -1;
}

bool TListBox::SelectAccessibleItem(int index, bool select) {
  if (index < 0 || index >= FItems.Count())
    return false;
  // A client's request counts as the user's act, so a real change raises the click event; asking
  // for the state the item already has raises nothing.
  if (Selected(index) != select) {
    SetSelected(index, select);
    UserChanged();
  }
  return true;
}

bool TListBox::SelectAllAccessibleItems(bool select) {
  if (select && !FMultiSelect)
    return false;
  const int before = SelCount();
  if (select)
    SelectAll();
  else
    ClearSelection();
  // Comparing counts is enough, as the marks went to all or to none.
  if (SelCount() != before)
    UserChanged();
  return true;
}

// --- Keys -------------------------------------------------------------------------

int TListBox::FindPrefix(const std::string& prefix, int start) const {
  const int count = FItems.Count();
  for (int k = 0; k < count; ++k) {
    // Starts at the given row and wraps round, so each item is tried once: from row 3 of 5 the
    // order is 3, 4, 0, 1, 2.
    const int i = (std::max(start, 0) + k) % count;
    if (StartsWithFolded(FItems.View(i), prefix))
      return i;
  }
  return -1;
}

void TListBox::TypeAhead(char c) {
  const std::uint64_t now = Backend().TickCount();
  // A pause longer than TypeAheadMs starts a new prefix.
  if (FPrefix.empty() || now - FPrefixTime > TypeAheadMs)
    FPrefix.clear();
  FPrefixTime = now;
  c = FoldAscii(c);
  FPrefix += c;
  // The same letter again goes on among the items that begin with it; a
  // longer prefix may still be the item that has the focus.
  const bool repeated = std::all_of(FPrefix.begin(), FPrefix.end(), [c](char x) { return x == c; });
  int found = -1;
  if (FPrefix.size() == 1 || repeated)
    found = FindPrefix(std::string(1, c), FFocus + 1);
  else
    found = FindPrefix(FPrefix, FFocus);
  if (found < 0)
    return;
  const int before = FFocus;
  const bool wasSelected = found >= 0 && FItems.Marked(found);
  MoveFocus(found, FMultiSelect && !FExtendedSelect ? TSelect::None : TSelect::Alone);
  if (FFocus != before || !wasSelected)
    UserChanged();
}

void TListBox::KeyDown(int& key, TShiftState shift) {
  if (FOnKeyDown)
    FOnKeyDown(this, key, shift);
  if (key == 0 || FDragging)
    return;
  const bool ctrl = shift.Contains(TShiftFlag::Ctrl);
  const bool shifted = shift.Contains(TShiftFlag::Shift);
  const bool alt = shift.Contains(TShiftFlag::Alt);
  const bool extended = FMultiSelect && FExtendedSelect;
  const int count = FItems.Count();
  const int focus = FFocus;
  int target = 0;
  switch (key) {
    case VK_UP:
      target = focus - 1;
      break;
    case VK_DOWN:
      target = focus + 1;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    case VK_PRIOR:
      target = focus - std::max(1, FullRows() - 1);
      break;
    case VK_NEXT:
      target = std::max(focus, 0) + std::max(1, FullRows() - 1);
      break;
    case VK_SPACE:
      if (!FMultiSelect || count == 0 || alt)
        return;
      key = 0;
      MoveFocus(std::max(focus, 0),
                !extended || ctrl ? TSelect::Toggle : (shifted ? TSelect::Range : TSelect::Alone));
      UserChanged();
      return;
    default:
      if (key == 'A' && ctrl && !alt && !shifted && FMultiSelect) {
        key = 0;
        SelectAll();
        UserChanged();
      } else if (!ctrl && !alt && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        const char typed = static_cast<char>(key);
        key = 0;
        TypeAhead(typed);
      }
      return;
  }
  key = 0;
  if (count == 0)
    return;
  target = std::clamp(target, 0, count - 1);
  TSelect select = TSelect::Alone;
  if (FMultiSelect && !FExtendedSelect)
    select = TSelect::None;
  else if (extended && ctrl)
    select = TSelect::None;
  else if (extended && shifted)
    select = TSelect::Range;
  const int before = FFocus;
  const int marked = FItems.MarkedCount();
  MoveFocus(target, select);
  if (FFocus != before || FItems.MarkedCount() != marked)
    UserChanged();
}

void TListBox::KeyUp(int& key, TShiftState shift) {
  if (FOnKeyUp)
    FOnKeyUp(this, key, shift);
}

// --- The mouse --------------------------------------------------------------------

int TListBox::DragItem(int y) const {
  const TRect view = ViewRect();
  const int top = TopIndex();
  if (y < view.Top)
    return top;
  if (y >= view.Bottom)
    return std::min(FItems.Count() - 1, top + FullRows() - 1);
  const int index = ViewToContent({view.Left, y}).Y / ItemHeight();
  return std::min(index, FItems.Count() - 1);
}

void TListBox::ViewMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const bool dbl = shift.Contains(TShiftFlag::Double);
  if (button == mbLeft) {
    if (CanFocus() && !Focused())
      SetFocus();
    FClickArmed = !dbl;
    const int index = ItemAtPos({x, y});
    if (index >= 0 && !dbl) {
      const bool ctrl = shift.Contains(TShiftFlag::Ctrl);
      const bool shifted = shift.Contains(TShiftFlag::Shift);
      TSelect select = TSelect::Alone;
      if (FMultiSelect && !FExtendedSelect)
        select = TSelect::Toggle;
      else if (FMultiSelect && ctrl && shifted) {
        // Ctrl+Shift+click adds the range to what is selected.
        FFocus = index;
        SelectRange(FAnchor < 0 ? index : FAnchor, index);
        select = TSelect::None;
      } else if (FMultiSelect && ctrl)
        select = TSelect::Toggle;
      else if (FMultiSelect && shifted)
        select = TSelect::Range;
      MoveFocus(index, select);
      // A drag takes the selection along in single selection and
      // stretches the range in the extended one.
      FDragging = !FMultiSelect || (FExtendedSelect && !ctrl);
      FDragY = y;
    }
    if (dbl && FDblClickPending) {
      FDblClickPending = false;
      TScrollingControl::DblClick();
    }
    FDblClickPending = false;
  }
  TScrollingControl::ViewMouseDown(button, shift, x, y);
}

void TListBox::DragTo(int y) {
  const int index = DragItem(y);
  if (index < 0 || index == FFocus)
    return;
  MoveFocus(index, FMultiSelect ? TSelect::Range : TSelect::Alone);
}

void TListBox::ViewMouseMove(TShiftState shift, int x, int y) {
  if (FDragging) {
    FDragY = y;
    DragTo(y);
    const TRect view = ViewRect();
    const bool outside = y < view.Top || y >= view.Bottom;
    if (outside && !FAutoScroll->Enabled())
      FStepTime = Backend().TickCount();
    FAutoScroll->SetEnabled(outside);
  }
  TScrollingControl::ViewMouseMove(shift, x, y);
}

void TListBox::AutoScrollStep() {
  if (!FDragging || FItems.Count() == 0) {
    FAutoScroll->SetEnabled(false);
    return;
  }
  // A timer that fell due several times fires once: the steps are counted
  // from the clock, one an interval.
  const std::uint64_t now = Backend().TickCount();
  const std::uint64_t steps = std::max<std::uint64_t>(1, (now - FStepTime) / AutoScrollMs);
  FStepTime += steps * AutoScrollMs;
  const int by = static_cast<int>(std::min<std::uint64_t>(steps, INT32_MAX / 2));
  const TRect view = ViewRect();
  const TSelect select = FMultiSelect ? TSelect::Range : TSelect::Alone;
  if (FDragY < view.Top)
    MoveFocus(ClampedSum(FFocus, -by), select);
  else if (FDragY >= view.Bottom)
    MoveFocus(ClampedSum(FFocus, by), select);
  else
    FAutoScroll->SetEnabled(false);
}

void TListBox::ViewMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    FDragging = false;
    FAutoScroll->SetEnabled(false);
    // A release outside clicks nothing, and the next click on a bar must
    // not find the press armed.
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
      FClickArmed = false;
  }
  TScrollingControl::ViewMouseUp(button, shift, x, y);
}

void TListBox::Click() {
  if (!FClickArmed)
    return;
  FClickArmed = false;
  TScrollingControl::Click();
}

void TListBox::DblClick() {
  // Raised from the press that follows, once it is known to be in the view.
  FDblClickPending = true;
}

void TListBox::CancelMode() {
  TScrollingControl::CancelMode();
  FDragging = false;
  FClickArmed = false;
  FAutoScroll->SetEnabled(false);
}

void TListBox::DoEnter() {
  TScrollingControl::DoEnter();
  Invalidate();
}

void TListBox::DoExit() {
  TScrollingControl::DoExit();
  FPrefix.clear();
  Invalidate();
}

// --- Size and density -------------------------------------------------------------

int TListBox::IntegralHeightFor(int height) const {
  const int border = BorderStyle() == bsSingle ? 4 * EdgeWidth() : 0;
  const int ih = ItemHeight();
  const int rows = std::max(1, (height - border) / ih);
  return border + rows * ih;
}

void TListBox::SetBounds(int left, int top, int width, int height) {
  if (FIntegralHeight && !IsLoading() && !FFitting)
    height = IntegralHeightFor(height);
  TScrollingControl::SetBounds(left, top, width, height);
}

void TListBox::ApplyIntegralHeight() {
  if (!FIntegralHeight || IsLoading())
    return;
  SetBounds(Left(), Top(), Width(), Height());
}

void TListBox::Loaded() {
  TScrollingControl::Loaded();
  ApplyIntegralHeight();
  UpdateContent();
}

void TListBox::BoundsChanged(const TRect& old) {
  TScrollingControl::BoundsChanged(old);
  UpdateContent();
}

void TListBox::FontChanged() {
  TScrollingControl::FontChanged();
  UpdateContent();
  ApplyIntegralHeight();
}

void TListBox::ChangeScale(int m, int d) {
  if (FItemHeight > 0)
    FItemHeight = std::max(1, ScaleCoordinate(FItemHeight, m, d));
  TScrollingControl::ChangeScale(m, d);
  UpdateContent();
}

// --- Painting ---------------------------------------------------------------------

void TListBox::PaintView(TCanvas& canvas, const TRect& visible) {
  const int ih = ItemHeight();
  const int count = FItems.Count();
  const int e = EdgeWidth();
  const bool focused = Focused();
  const bool enabled = Enabled();
  ApplyFont(canvas);
  const TColor textColor = canvas.Font().Color;
  const int line = TextExtent("Wg").cy;
  const int first = std::max(visible.Top, 0) / ih;
  const std::int64_t bottom = visible.Bottom;
  FCanvas = &canvas;
  int row = first;
  for (; row < count && std::int64_t{row} * ih < bottom; ++row) {
    // The content is at most INT32_MAX high, but its last row may reach
    // past it.
    const std::int64_t top = std::int64_t{row} * ih;
    const TRect r{visible.Left, static_cast<int>(top), visible.Right,
                  static_cast<int>(std::min<std::int64_t>(top + ih, INT32_MAX))};
    const bool selected = FItems.Marked(row);
    TOwnerDrawState state;
    if (selected)
      state.Include(TOwnerDrawFlag::Selected);
    if (focused && row == FFocus)
      state.Include(TOwnerDrawFlag::Focused);
    if (!enabled)
      state.Include(TOwnerDrawFlag::Disabled);
    canvas.Brush().Style = TBrushStyle::Solid;
    if (selected && focused && enabled) {
      canvas.Brush().Color = clHighlight;
      canvas.Font().Color = clHighlightText;
    } else if (selected) {
      canvas.Brush().Color = clBtnFace;
      canvas.Font().Color = enabled ? textColor : clGrayText;
    } else {
      canvas.Brush().Color = Color();
      canvas.Font().Color = enabled ? textColor : clGrayText;
    }
    if (FStyle == lbOwnerDrawFixed && FOnDrawItem) {
      const TCanvasState saved = canvas.SaveState();
      canvas.IntersectClipRect(r);
      FOnDrawItem(this, row, r, state);
      canvas.RestoreState(saved);
    } else {
      canvas.FillRect(r);
      canvas.Brush().Style = TBrushStyle::Clear;
      const auto y = static_cast<int>(
          std::min<std::int64_t>(std::int64_t{r.Top} + (ih - line) / 2, INT32_MAX - ih));
      canvas.TextOut(2 * e, y, ShownPart(FItems.View(row), visible.Right));
    }
    if (state.Contains(TOwnerDrawFlag::Focused))
      canvas.DrawFocusRect(r, e);
  }
  FCanvas = nullptr;
  canvas.Brush().Style = TBrushStyle::Solid;
  canvas.Font().Color = textColor;
  const std::int64_t below = std::int64_t{row} * ih;
  if (below < bottom) {
    canvas.Brush().Color = Color();
    canvas.FillRect({visible.Left, static_cast<int>(std::max<std::int64_t>(below, visible.Top)),
                     visible.Right, visible.Bottom});
  }
}

}  // namespace cl
