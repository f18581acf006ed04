#include "classlib/HintWindow.h"

#include <algorithm>

#include "backend/Backend.h"
#include "classlib/Application.h"
#include "classlib/Control.h"
#include "classlib/Timer.h"
#include "graphics/Canvas.h"
#include "graphics/TextWrap.h"

namespace cl {

namespace {

// The space between the frame and the text.
constexpr int HintMarginX = 3;
constexpr int HintMarginY = 1;
// How far below the pointer's hot spot a hint starts: the height of the
// arrow pointer, so that the hint does not cover what the pointer points at.
constexpr int PointerHeight = 20;

// The widest a hint grows: a longer text is wrapped onto more lines at
// its spaces, by the same line breaker a word-wrapping label uses, as hints
// on classic desktops are; a line break in the text always breaks.
constexpr int HintMaxWidth = 300;

}  // namespace

std::string GetShortHint(const std::string& hint) {
  const std::string::size_type bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
  const std::string::size_type bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

THintWindow::THintWindow(TComponent* owner) : TPopupWindow(owner) {
  SetColor(clInfoBk);
}

int THintWindow::TextWidthLimit() const {
  const int area = Backend().PopupArea().Width();
  return std::min(HintMaxWidth, area) - 2 * (1 + HintMarginX);
}

THintWindow::TShownLines THintWindow::ShownLines(const std::string& text, int width,
                                                 std::size_t maxLines) const {
  // The whole text is wrapped, which is linear in its length; only the
  // lines that show are copied out of it.
  TTextMetric& metric = TextMetric();
  const std::vector<TTextLine> wrapped = WrapText(text, width, metric);
  TShownLines shown;
  const std::size_t count = std::clamp<std::size_t>(maxLines, 1, wrapped.size());
  shown.Cut = count < wrapped.size();
  shown.Lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line =
        std::string_view(text).substr(wrapped[i].Start, wrapped[i].Length);
    if (i + 1 == count && shown.Cut)
      shown.Lines.push_back(FittedText(line, FitText(line, width, metric, true)));
    else
      shown.Lines.emplace_back(line);
  }
  shown.End = wrapped[count - 1].Start + wrapped[count - 1].Length;
  return shown;
}

std::size_t THintWindow::LinesFitting(int height) const {
  const int lineHeight = TextExtent(" ").cy;
  const int room = height - 2 * (1 + HintMarginY);
  return lineHeight > 0 ? static_cast<std::size_t>(std::max(room / lineHeight, 1)) : 1;
}

TRect THintWindow::CalcHintRect(const std::string& text, int maxHeight) const {
  const int lineHeight = TextExtent(" ").cy;
  int width = 0;
  int height = 0;
  const int room = std::min(maxHeight, Backend().PopupArea().Height());
  for (const std::string& line : ShownLines(text, TextWidthLimit(), LinesFitting(room)).Lines) {
    width = std::max(width, TextExtent(line).cx);
    height += lineHeight;
  }
  return {0, 0, width + 2 * (1 + HintMarginX), height + 2 * (1 + HintMarginY)};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& text) {
  // The lines are taken for the height the window gets, which the area may
  // limit.
  const TRect bounds = KeepOnScreen(rect, Backend().PopupArea());
  TShownLines shown = ShownLines(text, TextWidthLimit(), LinesFitting(bounds.Height()));
  FLines = std::move(shown.Lines);
  // The title names the window for tools that list windows: the text as
  // it shows, so that a hint of a megabyte does not send one to the
  // window system.
  std::string title = text.substr(0, shown.End);
  if (shown.Cut)
    title += Ellipsis;
  SetCaption(title);
  ShowAt(bounds);
  Invalidate();
}

void THintWindow::Paint(TCanvas& canvas) {
  const TRect r = ClientRect();
  canvas.Brush().Color = Color();
  canvas.FillRect(r);
  canvas.Brush().Color = clWindowFrame;
  canvas.FrameRect(r);
  ApplyFont(canvas);
  canvas.Font().Color = clInfoText;
  canvas.Brush().Style = TBrushStyle::Clear;
  // Every line is as high as the font's line, whatever its text, so the
  // lines are not measured again for it.
  const int lineHeight = TextExtent(" ").cy;
  int y = 1 + HintMarginY;
  for (const std::string& line : FLines) {
    canvas.TextOut(1 + HintMarginX, y, line);
    y += lineHeight;
  }
  canvas.Brush().Style = TBrushStyle::Solid;
}

// --- The application's side -------------------------------------------------

namespace {

// The text a control's hint shows: its own, or the nearest parent's.
std::string HintOf(const TControl* control) {
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (!c->Hint().empty())
      return c->Hint();
  return {};
}

}  // namespace

void TApplication::SetShowHint(bool value) {
  if (value == FShowHint)
    return;
  FShowHint = value;
  if (!value)
    CancelHint();
}

void TApplication::SetHint(const std::string& value) {
  if (value == FHint)
    return;
  FHint = value;
  if (FOnHint)
    FOnHint(this);
}

void TApplication::HintMouseMessage(TControl* control, const TBackendEvent& event) {
  switch (event.Kind) {
    case TBackendEventKind::MouseMove: {
      if (control == nullptr || control->ParentForm() == nullptr ||
          control->ParentForm()->IsPopupWindow())
        return;
      const TPoint origin = control->ParentForm()->ClientOriginOnScreen();
      FHintCursor = {origin.X + event.X, origin.Y + event.Y};
      const std::string hint = HintOf(control);
      SetHint(GetLongHint(hint));
      int pause = FHintPause;
      if (control != FHintControl) {
        // From one hint straight to the next control's: it follows after
        // the short pause, as the user is reading hints.
        if (FHintWindow != nullptr && FHintWindow->Visible())
          pause = FHintShortPause;
        HideHint();
        if (FHintControl != nullptr)
          FHintControl->RemoveFreeNotification(this);
        FHintControl = control;
        FHintControl->FreeNotification(this);
        FHintBlocked = false;
      } else if (FHintBlocked || (FHintWindow != nullptr && FHintWindow->Visible())) {
        return;
      }
      // The pause counts from the pointer's last move: it must rest.
      if (FShowHint && control->ShowHint() && !hint.empty())
        StartHintTimer(FHintShowTimer, pause, &TApplication::ActivateHint);
      else if (FHintShowTimer != nullptr)
        FHintShowTimer->SetEnabled(false);
      return;
    }
    case TBackendEventKind::MouseDown:
    case TBackendEventKind::KeyDown:
      HideHint();
      FHintBlocked = true;
      return;
    case TBackendEventKind::MouseLeave:
      CancelHint();
      SetHint({});
      return;
    default:
      return;
  }
}

void TApplication::StartHintTimer(TTimer*& timer, int interval, void (TApplication::*fire)()) {
  if (timer == nullptr) {
    timer = new TTimer(this);
    timer->SetEnabled(false);
    timer->SetOnTimer(TNotifyEvent(nullptr, nullptr, [this, fire](TObject*) { (this->*fire)(); }));
  }
  // Off and on again: the interval starts now.
  timer->SetEnabled(false);
  timer->SetInterval(std::max(interval, 1));
  timer->SetEnabled(true);
}

void TApplication::ActivateHint() {
  if (FHintShowTimer != nullptr)
    FHintShowTimer->SetEnabled(false);
  TControl* control = FHintControl;
  if (control == nullptr || !FShowHint || !control->ShowHint() || !control->IsShowing())
    return;
  std::string text = GetShortHint(HintOf(control));
  THintInfo info;
  info.HintControl = control;
  const TPoint origin = control->ClientOrigin();
  const TPoint form = control->ParentForm()->ClientOriginOnScreen();
  info.CursorPos = {FHintCursor.X - form.X - origin.X, FHintCursor.Y - form.Y - origin.Y};
  info.HintPos = {FHintCursor.X, FHintCursor.Y + PointerHeight};
  info.HideTimeout = FHintHidePause;
  bool canShow = true;
  if (FOnShowHint)
    FOnShowHint(text, canShow, info);
  // The handler may have destroyed the control (which cancels the hint).
  if (!canShow || text.empty() || FHintControl != control)
    return;
  if (FHintWindow == nullptr)
    FHintWindow = new THintWindow(this);
  FHintWindow->SetColor(info.HintColor);
  TRect rect = OffsetRect(FHintWindow->CalcHintRect(text), info.HintPos.X, info.HintPos.Y);
  // Below the pointer where there is room, above it where there is not;
  // a hint taller than the room on either side goes where there is more,
  // cut to it, rather than cover the pointer: a window shown under the
  // pointer takes it from the control, and the hint would go at once.
  const TRect area = Backend().PopupArea();
  if (rect.Bottom > area.Bottom && info.HintPos.Y == FHintCursor.Y + PointerHeight) {
    const int below = area.Bottom - info.HintPos.Y;
    const int above = FHintCursor.Y - area.Top;
    if (rect.Height() > below)
      rect =
          OffsetRect(FHintWindow->CalcHintRect(text, std::max(below, above)), rect.Left, rect.Top);
    if (above > below)
      rect = OffsetRect(rect, 0, FHintCursor.Y - rect.Height() - rect.Top);
  }
  FHintWindow->ActivateHint(rect, text);
  if (info.HideTimeout > 0)
    StartHintTimer(FHintHideTimer, info.HideTimeout, &TApplication::HideHint);
}

void TApplication::HideHint() {
  if (FHintShowTimer != nullptr)
    FHintShowTimer->SetEnabled(false);
  if (FHintHideTimer != nullptr)
    FHintHideTimer->SetEnabled(false);
  if (FHintWindow != nullptr && FHintWindow->Visible()) {
    FHintWindow->Hide();
    // Gone by its own time: it comes back only for another control.
    FHintBlocked = true;
  }
}

void TApplication::CancelHint() {
  HideHint();
  if (FHintControl != nullptr)
    FHintControl->RemoveFreeNotification(this);
  FHintControl = nullptr;
  FHintBlocked = false;
}

void TApplication::HintControlRemoved(TComponent* component) {
  if (component == FHintWindow)
    FHintWindow = nullptr;
  if (component == FHintShowTimer)
    FHintShowTimer = nullptr;
  if (component == FHintHideTimer)
    FHintHideTimer = nullptr;
  if (component != nullptr && component == FHintControl) {
    FHintControl = nullptr;
    HideHint();
  }
}

}  // namespace cl
