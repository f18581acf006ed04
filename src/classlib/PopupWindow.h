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

  // Shows the window with its client area at `bounds` on the screen, kept
  // inside the area popups may cover (TBackend::PopupArea: the screen, or
  // the window that had the latest input where popups are drawn in it):
  // moved back into it where it would leave it, and no larger than it, so
  // that no popup has a frame of pixels that nobody can see. A popup that
  // sizes itself to its contents (a hint, a menu) limits itself first, and
  // cuts or scrolls what does not fit.
  void ShowAt(const TRect& bounds);
};

// `bounds` made no wider and no taller than `area` and moved so that it
// lies inside it.
TRect KeepOnScreen(const TRect& bounds, const TRect& area);

}  // namespace cl
