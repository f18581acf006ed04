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
  // back onto the screen where it would leave it (at the screen's top-left
  // edge where it is larger than the screen).
  void ShowAt(const TRect& bounds);
};

// `bounds` moved so that it lies on a screen of size `screen` where it fits,
// with its top-left on the screen where it does not.
TRect KeepOnScreen(const TRect& bounds, TSize screen);

}  // namespace cl
