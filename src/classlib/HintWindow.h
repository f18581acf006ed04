// THintWindow: the small window a hint shows in, in the classic look: the
// info-background colour, a thin dark frame and the hint's text in the
// info-text colour, on as many lines as the text needs: a "\n" breaks a
// line, and a text wider than the widest a hint grows (300 pixels) is
// wrapped at its spaces. The application keeps one
// (TApplication::HintWindow) and places it; it never takes the focus
// (TPopupWindow).
#pragma once

#include <string>
#include <vector>

#include "classlib/PopupWindow.h"

namespace cl {

class THintWindow : public TPopupWindow {
 public:
  explicit THintWindow(TComponent* owner);

  // The size the window needs for `text`, at (0, 0).
  TRect CalcHintRect(const std::string& text) const;
  // Shows `text` with the window at `rect` (screen coordinates), kept on
  // the screen.
  void ActivateHint(const TRect& rect, const std::string& text);
  // The text shown, split into its lines.
  const std::vector<std::string>& Lines() const { return FLines; }

 protected:
  void Paint(TCanvas& canvas) override;
  bool IsOpaque() const override { return true; }

 private:
  // The text's lines as this window's font measures them.
  std::vector<std::string> WrapLines(const std::string& text) const;

  std::vector<std::string> FLines;
};

// The part of a hint before its first "|" (all of it when there is none),
// which the hint window shows, and the part after, which goes to
// Application->Hint (all of it when there is no "|").
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

}  // namespace cl
