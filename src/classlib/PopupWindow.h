// TPopupWindow: a form that is a popup on the backend (a menu, a hint): no
// window-manager frame, above the other windows, never given the focus and
// never the active form. Its bounds are its client area, since it has no
// frame; it makes its native window at once, so that it never measures
// itself against the frame an ordinary window would get.
//
// It is a form among the others (Screen lists it, the loop paints it), and
// events for its window reach it as for any form; a popup shown over a
// modal form still takes input.
#pragma once

#include "classlib/Form.h"

namespace cl {

class TPopupWindow : public TForm {
 public:
  explicit TPopupWindow(TComponent* owner);

  bool IsPopupWindow() const override { return true; }

  // Shows the window with its client area at `bounds` on the screen, moved
  // back into the area popups may cover (TBackend::PopupArea: the screen,
  // or the window that had the latest input where popups are drawn in it)
  // where it would leave it, at the area's top-left edge where it is larger.
  void ShowAt(const TRect& bounds);
};

// `bounds` moved so that it lies inside `area` where it fits, with its
// top-left inside the area where it does not.
TRect KeepOnScreen(const TRect& bounds, const TRect& area);

}  // namespace cl
