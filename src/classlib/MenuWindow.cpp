#include "classlib/MenuWindow.h"

#include <algorithm>

#include "backend/Backend.h"
#include "classlib/Accelerators.h"
#include "classlib/Application.h"
#include "classlib/HintWindow.h"
#include "classlib/Menus.h"
#include "graphics/Canvas.h"
#include "graphics/TextWrap.h"

namespace cl {

namespace {

// The columns of a row: the check mark's before the caption, the arrow's
// after the shortcut, and the gap between caption and shortcut.
constexpr int CheckColumn = 18;
// Reserved in the width whether or not an item has a sub-menu, so shortcuts end at the same edge
// in each row.
constexpr int ArrowColumn = 18;
constexpr int ShortCutGap = 16;
constexpr int SeparatorHeight = 8;
// The least width of the whole window, borders included.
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
  ScrollIntoView(index);
  if (index == FSelected)
    return;
  FSelected = index;
  Invalidate();
  // The selected item's long hint is the application's, for a status line
  // to show, as a control's is under the pointer.
  if (Application != nullptr && index >= 0 && index < FParentItem->Count())
    Application->SetHint(GetLongHint(FParentItem->Items(index)->Hint()));
}

int TMenuWindow::RowHeight(const TMenuItem& item, int lineHeight) const {
  if (!item.Visible())
    return 0;
  return item.IsLine() ? SeparatorHeight : lineHeight + 6;
}

void TMenuWindow::UpdateRows() const {
  const int count = FParentItem->Count();
  if (FRowsKnown && FRowsVersion == FParentItem->RowsVersion() &&
      FTops.size() == static_cast<std::size_t>(count) + 1)
    return;
  FLineHeight = TextExtent("Wg").cy;
  FTops.resize(static_cast<std::size_t>(count) + 1);
  int top = 0;
  for (int i = 0; i < count; ++i) {
    FTops[static_cast<std::size_t>(i)] = top;
    top += RowHeight(*FParentItem->Items(i), FLineHeight);
  }
  FTops.back() = top;
  FRowsVersion = FParentItem->RowsVersion();
  FRowsKnown = true;
  FScroll = std::clamp(FScroll, 0, std::max(0, top - RowsAreaHeight()));
}

int TMenuWindow::RowsAreaHeight() const {
  return std::max(0, ClientHeight() - 2 * Border);
}

int TMenuWindow::RowBelow(int y) const {
  UpdateRows();
  // The first top past `y`, and the row before it, which holds `y` unless
  // it is empty (hidden items' rows are, and share the next one's top).
  const auto it = std::upper_bound(FTops.begin(), FTops.end() - 1, y);
  if (it == FTops.begin())
    return 0;
  const auto index = static_cast<int>(it - FTops.begin()) - 1;
  return FTops[static_cast<std::size_t>(index) + 1] > y ? index : index + 1;
}

TSize TMenuWindow::MeasureSize() const {
  UpdateRows();
  int caption = 0;
  int shortCut = 0;
  for (int i = 0; i < FParentItem->Count(); ++i) {
    const TMenuItem& item = *FParentItem->Items(i);
    if (!item.Visible() || item.IsLine())
      continue;
    TFontDesc desc = EffectiveFont().Desc();
    desc.Bold = desc.Bold || item.Default();
    caption = std::max(caption, Backend().TextExtent(desc, ParseAccelText(item.Caption()).Text).cx);
    if (item.ShortCut() != 0)
      shortCut = std::max(shortCut, TextExtent(ShortCutToText(item.ShortCut())).cx);
  }
  const int width =
      CheckColumn + caption + (shortCut > 0 ? ShortCutGap + shortCut : 0) + ArrowColumn;
  // No larger than the area: a wider caption is cut when painted, and the
  // rows that do not fit scroll.
  const TRect area = Backend().PopupArea();
  return {std::min(std::max(width + 2 * Border, MinWidth), area.Width()),
          std::min(FTops.back() + 2 * Border, area.Height())};
}

TRect TMenuWindow::ItemRect(int index) const {
  if (index < 0 || index >= FParentItem->Count())
    return {};
  UpdateRows();
  const auto i = static_cast<std::size_t>(index);
  if (FTops[i + 1] == FTops[i])
    return {};
  const int top = Border + FTops[i] - FScroll;
  return {Border, top, Width() - Border, top + FTops[i + 1] - FTops[i]};
}

int TMenuWindow::ItemAt(TPoint point) const {
  if (point.X < Border || point.X >= Width() - Border || point.Y < Border ||
      point.Y >= Border + RowsAreaHeight())
    return -1;
  const int index = RowBelow(point.Y - Border + FScroll);
  return index < FParentItem->Count() ? index : -1;
}

void TMenuWindow::SetScrollPos(int pos) {
  UpdateRows();
  pos = std::clamp(pos, 0, std::max(0, FTops.back() - RowsAreaHeight()));
  if (pos == FScroll)
    return;
  FScroll = pos;
  Invalidate();
}

void TMenuWindow::ScrollByWheel(int notches) {
  UpdateRows();
  SetScrollPos(FScroll - notches * 3 * (FLineHeight + 6));
}

void TMenuWindow::ScrollIntoView(int index) {
  const TRect row = ItemRect(index);
  if (row.IsEmpty())
    return;
  const int area = RowsAreaHeight();
  // Content coordinates of the row, from the first row's top.
  const int top = row.Top - Border + FScroll;
  const int bottom = row.Bottom - Border + FScroll;
  if (top < FScroll || bottom - top > area)
    SetScrollPos(top);
  else if (bottom > FScroll + area)
    SetScrollPos(bottom - area);
}

void TMenuWindow::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  canvas.Frame3D(r, cl3DLight, cl3DDkShadow, 1);
  canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  UpdateRows();
  // Rows scrolled partly out of the rows' area are cut at its edges, not
  // drawn over the frame; only the rows the clip meets are drawn.
  const TRect rows{Border, Border, Width() - Border, Border + RowsAreaHeight()};
  const TCanvasState saved = canvas.SaveState();
  canvas.IntersectClipRect(rows);
  const TRect clip = canvas.ClipRect();
  if (!clip.IsEmpty()) {
    const int count = FParentItem->Count();
    const int last = RowBelow(clip.Bottom - 1 - Border + FScroll);
    for (int i = RowBelow(clip.Top - Border + FScroll); i <= last && i < count; ++i) {
      const TRect row = ItemRect(i);
      if (!row.IsEmpty())
        PaintItem(canvas, i, row);
    }
  }
  canvas.RestoreState(saved);
}

void TMenuWindow::PaintItem(TCanvas& canvas, int index, const TRect& row) {
  const TMenuItem& item = *FParentItem->Items(index);
  if (item.IsLine()) {
    // Etched: a shadow line over a light one.
    const int y = row.Top + SeparatorHeight / 2 - 1;
    canvas.Brush().Color = clBtnShadow;
    canvas.FillRect({row.Left + 1, y, row.Right - 1, y + 1});
    canvas.Brush().Color = clBtnHighlight;
    canvas.FillRect({row.Left + 1, y + 1, row.Right - 1, y + 2});
    return;
  }
  const bool selected = index == FSelected;
  canvas.Brush().Color = selected ? clHighlight : Color();
  canvas.FillRect(row);
  ApplyFont(canvas);
  canvas.Font().Bold = canvas.Font().Bold || item.Default();
  const int line = FLineHeight;
  const int textTop = row.Top + (row.Height() - line) / 2;
  const int textLeft = row.Left + CheckColumn;
  const std::string keys = item.ShortCut() != 0 ? ShortCutToText(item.ShortCut()) : std::string();
  const int keysWidth = keys.empty() ? 0 : canvas.TextWidth(keys);
  // The caption gets what the check mark, the shortcut and the arrow
  // leave; one too wide for it is cut with an ellipsis. Both are measured
  // as MeasureSize measured them (through the backend), so that a window
  // sized to its captions cuts none. The underline goes with the caption
  // unless the cut took its character.
  const int room =
      row.Right - ArrowColumn - (keys.empty() ? 0 : ShortCutGap + TextExtent(keys).cx) - textLeft;
  const TAccelText caption = ParseAccelText(item.Caption());
  TFontDesc desc = EffectiveFont().Desc();
  desc.Bold = desc.Bold || item.Default();
  const TFittedText fit = FitText(caption.Text, room, Backend().TextMetric(desc));
  const std::string cut = fit.Ellipsis ? FittedText(caption.Text, fit) : std::string();
  const std::string_view text = fit.Ellipsis ? std::string_view(cut) : caption.Text;
  const std::size_t accel = caption.Accel < fit.Length ? caption.Accel : std::string::npos;
  canvas.Brush().Style = TBrushStyle::Clear;
  // Greyed the classic way: a light copy one pixel down and right under
  // the grey text, except on the highlight, where grey alone shows. The
  // caption and its underline are drawn as a label's and a button's are.
  auto draw = [&](TColor color, int dx) {
    canvas.Font().Color = color;
    const TRect at{textLeft + dx, textTop + dx, textLeft + dx + std::max(room, 0),
                   textTop + dx + line};
    canvas.TextRectAccel(at, text, tfLeft | tfNoClip, accel);
    if (!keys.empty())
      canvas.TextOut(row.Right - ArrowColumn - keysWidth + dx, textTop + dx, keys);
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

}  // namespace cl
