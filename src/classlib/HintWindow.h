// THintWindow: the small window a hint shows in, in the classic look: the
// info-background colour, a thin dark frame and the hint's text in the
// info-text colour, on as many lines as the text needs: a "\n" breaks a
// line, and a text wider than the widest a hint grows (300 pixels, or the
// width of the area popups may cover where that is narrower) is wrapped at
// its spaces. A hint is never taller than that area (TBackend::PopupArea:
// the screen, or the window popups are drawn in): the lines that do not
// fit are cut, and the last line shown ends with an ellipsis ("\u2026"),
// cut back as far as it needs to make room, so that the reader sees there
// is more. The application keeps one (TApplication::HintWindow) and
// places it; it never takes the focus (TPopupWindow).
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "classlib/PopupWindow.h"

namespace cl {

class THintWindow : public TPopupWindow {
 public:
  explicit THintWindow(TComponent* owner);

  // The size the window needs for `text`, at (0, 0): no wider and no
  // taller than the area popups may cover now, nor taller than `maxHeight`
  // (whole lines: at least one), and as wide as the widest line that
  // shows, the cut last line with its ellipsis included.
  TRect CalcHintRect(const std::string& text, int maxHeight = INT_MAX) const;
  // Shows `text` with the window at `rect` (screen coordinates), limited
  // to the area popups may cover and kept inside it (TPopupWindow::ShowAt);
  // the lines that do not fit the window's height then are cut as above.
  void ActivateHint(const TRect& rect, const std::string& text);
  // The lines shown: the text split into its lines, as many as fit, the
  // last one of a cut text ending with the ellipsis.
  const std::vector<std::string>& Lines() const { return FLines; }

 protected:
  void Paint(TCanvas& canvas) override;
  bool IsOpaque() const override { return true; }

 private:
  // The widest a line of text may be now, inside the frame and margins.
  int TextWidthLimit() const;
  // The first `maxLines` (at least one) of the text's lines as this
  // window's font measures them at `width`, the last one ending with the
  // ellipsis when lines were cut; and where in the text the last of them
  // ends.
  struct TShownLines {
    std::vector<std::string> Lines;
    std::size_t End = 0;
    bool Cut = false;
  };
  TShownLines ShownLines(const std::string& text, int width, std::size_t maxLines) const;
  // How many lines fit a client area `height` pixels high.
  std::size_t LinesFitting(int height) const;

  std::vector<std::string> FLines;
};

// The part of a hint before its first "|" (all of it when there is none),
// which the hint window shows, and the part after, which goes to
// Application->Hint (all of it when there is no "|").
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

}  // namespace cl
