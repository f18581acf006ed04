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
  const TRect r = KeepOnScreen(bounds, Backend().PopupArea());
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (Visible())
    Invalidate();
  else
    Show();
}

TRect KeepOnScreen(const TRect& bounds, const TRect& area) {
  const int w = std::min(bounds.Width(), area.Width());
  const int h = std::min(bounds.Height(), area.Height());
  const int left = std::max(area.Left, std::min(bounds.Left, area.Right - w));
  const int top = std::max(area.Top, std::min(bounds.Top, area.Bottom - h));
  return Bounds(left, top, w, h);
}

}  // namespace cl
