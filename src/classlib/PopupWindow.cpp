#include "classlib/PopupWindow.h"

#include <algorithm>

#include "backend/Backend.h"

namespace cl {

TPopupWindow::TPopupWindow(TComponent* owner) : TForm(owner) {
  SetColor(clBtnFace);
  // Before any bounds are set: the frame is the popup window's own (none),
  // not the one the backend expects for an ordinary window.
  HandleNeeded();
  SetBounds(0, 0, 1, 1);
}

void TPopupWindow::ShowAt(const TRect& bounds) {
  const TRect r = KeepOnScreen(bounds, Backend().ScreenSize());
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (Visible())
    Invalidate();
  else
    Show();
}

TRect KeepOnScreen(const TRect& bounds, TSize screen) {
  const int w = bounds.Width();
  const int h = bounds.Height();
  const int left = std::max(0, std::min(bounds.Left, screen.cx - w));
  const int top = std::max(0, std::min(bounds.Top, screen.cy - h));
  return Bounds(left, top, w, h);
}

}  // namespace cl
