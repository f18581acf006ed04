#include "classlib/MenuWindow.h"

#include <algorithm>

#include "backend/Backend.h"
#include "classlib/Accelerators.h"
#include "classlib/Application.h"
#include "classlib/HintWindow.h"
#include "classlib/Menus.h"
#include "graphics/Canvas.h"

namespace cl {

namespace {

// The columns of a row: the check mark's before the caption, the arrow's
// after the shortcut, and the gap between caption and shortcut.
constexpr int CheckColumn = 18;
constexpr int ArrowColumn = 18;
constexpr int ShortCutGap = 16;
constexpr int SeparatorHeight = 8;
constexpr int MinWidth = 60;

}  // namespace

TMenuWindow::TMenuWindow(TComponent* owner, TMenuItem* parentItem)
    : TPopupWindow(owner), FParentItem(parentItem) {
  SetColor(clMenu);
  // Nobody sees the title of a popup; it names the window for tools that
  // list windows.
  SetCaption("Menu");
}

TMenuWindow::~TMenuWindow() {
  ForgetMenuWindow(this);
}

void TMenuWindow::SetSelected(int index) {
  if (index == FSelected)
    return;
  FSelected = index;
  Invalidate();
  // The selected item's long hint is the application's, for a status line
  // to show, as a control's is under the pointer.
  if (Application != nullptr && index >= 0 && index < FParentItem->Count())
    Application->SetHint(GetLongHint(FParentItem->Items(index)->Hint()));
}

int TMenuWindow::LineHeight() const {
  return TextExtent("Wg").cy;
}

int TMenuWindow::RowHeight(const TMenuItem& item) const {
  if (!item.Visible())
    return 0;
  return item.IsLine() ? SeparatorHeight : LineHeight() + 6;
}

TSize TMenuWindow::MeasureSize() const {
  int caption = 0;
  int shortCut = 0;
  int height = 0;
  for (int i = 0; i < FParentItem->Count(); ++i) {
    const TMenuItem& item = *FParentItem->Items(i);
    height += RowHeight(item);
    if (!item.Visible() || item.IsLine())
      continue;
    TFontDesc desc = EffectiveFont().Desc();
    desc.Bold = desc.Bold || item.Default();
    caption = std::max(caption, Backend().TextExtent(desc, ParseAccelText(item.Caption()).Text).cx);
    if (item.ShortCut() != 0)
      shortCut = std::max(shortCut, TextExtent(ShortCutToText(item.ShortCut())).cx);
  }
  int width = CheckColumn + caption + (shortCut > 0 ? ShortCutGap + shortCut : 0) + ArrowColumn;
  return {std::max(width + 2 * Border, MinWidth), height + 2 * Border};
}

TRect TMenuWindow::ItemRect(int index) const {
  int top = Border;
  for (int i = 0; i < index && i < FParentItem->Count(); ++i)
    top += RowHeight(*FParentItem->Items(i));
  if (index < 0 || index >= FParentItem->Count())
    return {};
  return {Border, top, Width() - Border, top + RowHeight(*FParentItem->Items(index))};
}

int TMenuWindow::ItemAt(TPoint point) const {
  if (point.X < Border || point.X >= Width() - Border)
    return -1;
  int top = Border;
  for (int i = 0; i < FParentItem->Count(); ++i) {
    const int h = RowHeight(*FParentItem->Items(i));
    if (point.Y >= top && point.Y < top + h)
      return i;
    top += h;
  }
  return -1;
}

void TMenuWindow::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  canvas.Frame3D(r, cl3DLight, cl3DDkShadow, 1);
  canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  const int line = LineHeight();
  for (int i = 0; i < FParentItem->Count(); ++i) {
    const TMenuItem& item = *FParentItem->Items(i);
    const TRect row = ItemRect(i);
    if (row.IsEmpty())
      continue;
    if (item.IsLine()) {
      // Etched: a shadow line over a light one.
      const int y = row.Top + SeparatorHeight / 2 - 1;
      canvas.Brush().Color = clBtnShadow;
      canvas.FillRect({row.Left + 1, y, row.Right - 1, y + 1});
      canvas.Brush().Color = clBtnHighlight;
      canvas.FillRect({row.Left + 1, y + 1, row.Right - 1, y + 2});
      continue;
    }
    const bool selected = i == FSelected;
    canvas.Brush().Color = selected ? clHighlight : Color();
    canvas.FillRect(row);
    ApplyFont(canvas);
    canvas.Font().Bold = canvas.Font().Bold || item.Default();
    const TAccelText caption = ParseAccelText(item.Caption());
    const std::string& text = caption.Text;
    const std::size_t accel = caption.Accel;
    const int textTop = row.Top + (row.Height() - line) / 2;
    const int textLeft = row.Left + CheckColumn;
    canvas.Brush().Style = TBrushStyle::Clear;
    // Greyed the classic way: a light copy one pixel down and right under
    // the grey text, except on the highlight, where grey alone shows.
    auto draw = [&](TColor color, int dx) {
      canvas.Font().Color = color;
      canvas.TextOut(textLeft + dx, textTop + dx, text);
      if (item.ShortCut() != 0) {
        const std::string keys = ShortCutToText(item.ShortCut());
        canvas.TextOut(row.Right - ArrowColumn - canvas.TextWidth(keys) + dx, textTop + dx, keys);
      }
      if (accel != std::string::npos) {
        const int x = textLeft + dx + canvas.TextWidth(text.substr(0, accel));
        const int w = canvas.TextWidth(text.substr(accel, 1));
        canvas.Brush().Style = TBrushStyle::Solid;
        canvas.Brush().Color = color;
        canvas.FillRect({x, textTop + dx + line - 1, x + w, textTop + dx + line});
        canvas.Brush().Style = TBrushStyle::Clear;
      }
    };
    const TColor textColor = selected ? clHighlightText : clMenuText;
    if (!item.Enabled()) {
      if (!selected)
        draw(clBtnHighlight, 1);
      draw(clGrayText, 0);
    } else {
      draw(textColor, 0);
    }
    canvas.Brush().Style = TBrushStyle::Solid;
    const TColor mark = !item.Enabled() ? clGrayText : textColor;
    const int midY = row.Top + row.Height() / 2;
    if (item.Checked()) {
      // A tick, two pixels thick.
      canvas.Pen().Color = mark;
      for (int t = 0; t < 2; ++t) {
        canvas.MoveTo(row.Left + 5, midY - 1 + t);
        canvas.LineTo(row.Left + 7, midY + 1 + t);
        canvas.LineTo(row.Left + 12, midY - 4 + t);
      }
    }
    if (item.Count() > 0) {
      // The sub-menu's arrow: a small triangle pointing right.
      canvas.Brush().Color = mark;
      const int x = row.Right - ArrowColumn + 7;
      for (int k = 0; k < 4; ++k)
        canvas.FillRect({x + k, midY - 3 + k, x + k + 1, midY + 4 - k});
    }
  }
}

}  // namespace cl
