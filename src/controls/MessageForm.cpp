#include "controls/MessageForm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "backend/Backend.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "graphics/Canvas.h"
#include "graphics/TextWrap.h"

namespace cl {

namespace {

// The room around the text: the stop sign's column on its left, a margin
// on its right, and above and below it the top margin and the OK button's
// row.
constexpr int TextLeft = 60;
constexpr int TextTop = 20;
constexpr int TextRightMargin = 20;
constexpr int ButtonRow = 60;

class TMessageForm : public TForm {
 public:
  TMessageForm(TComponent* owner, const std::string& caption, const std::string& text)
      : TForm(owner) {
    SetCaption(caption);
    auto* label = new TLabel(this);
    label->SetParent(this);
    // A message is shown as it is: an "&" in it marks nothing.
    label->SetShowAccelChar(false);
    label->SetLeft(TextLeft);
    label->SetTop(TextTop);
    PlaceText(*label, text);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetCancel(true);
    ok->SetTabStop(true);
    TRect f = BorderExtents();
    int clientWidth = std::max(label->Left() + label->Width() + TextRightMargin, 200);
    int clientHeight = label->Top() + std::max(label->Height(), 32) + ButtonRow;
    SetBounds(0, 0, clientWidth + f.Left + f.Right, clientHeight + f.Top + f.Bottom);
    ok->SetBounds((clientWidth - ok->Width()) / 2, clientHeight - ok->Height() - 12, ok->Width(),
                  ok->Height());
    TSize screen = Backend().ScreenSize();
    SetBounds((screen.cx - Width()) / 2, (screen.cy - Height()) / 2, Width(), Height());
    SetActiveControl(ok);
  }

 private:
  // Gives the label the text, sized as a message box shows it: on one line
  // while it has no line break and fits three quarters of the screen's
  // width; otherwise wrapped at that width (and at its line breaks), as
  // narrow as its widest line. The box stays on the screen: lines that do
  // not fit its height are cut, and the last line shown ends with an
  // ellipsis ("\u2026"), so that a message of a megabyte gives a box of
  // the screen's size, not one of millions of pixels.
  void PlaceText(TLabel& label, const std::string& text) {
    const TSize screen = Backend().ScreenSize();
    const TRect f = BorderExtents();
    const int maxWidth = std::max(screen.cx * 3 / 4 - TextLeft - TextRightMargin, 100);
    const TFontDesc font = label.EffectiveFont().Desc();
    TTextMetric& metric = Backend().TextMetric(font);
    if (text.find('\n') == std::string::npos && metric.Width(text) <= maxWidth) {
      label.SetCaption(text);
      return;
    }
    const std::vector<TTextLine> lines = WrapText(text, maxWidth, metric);
    const int lineHeight = std::max(Backend().TextExtent(font, " ").cy, 1);
    const int room = screen.cy - f.Top - f.Bottom - TextTop - ButtonRow;
    const std::size_t shown = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(room / lineHeight, 1)), 1, lines.size());
    // The lines as they show: the last one cut, with its ellipsis, where
    // lines were cut; the label is as wide as the widest of them.
    std::string caption = shown < lines.size() ? std::string() : text;
    std::int64_t width = 0;
    for (std::size_t i = 0; i < shown; ++i) {
      const std::string_view line = std::string_view(text).substr(lines[i].Start, lines[i].Length);
      if (i + 1 == shown && shown < lines.size()) {
        const std::string last = FittedText(line, FitText(line, maxWidth, metric, true));
        width = std::max(width, metric.Width(last));
        caption = text.substr(0, lines[i].Start) + last;
      } else {
        width = std::max(width, metric.Width(line));
      }
    }
    // Wrapped at the widest line's width, the lines break where they broke
    // at the limit: each fitted it, and none took the next word there.
    label.SetWordWrap(true);
    label.SetWidth(static_cast<int>(std::min<std::int64_t>(width, maxWidth)));
    label.SetCaption(caption);
  }

 protected:
  void Paint(TCanvas& canvas) override;
};

}  // namespace

void TMessageForm::Paint(TCanvas& canvas) {
  TForm::Paint(canvas);
  // The stop sign: a red disc with a white bar, drawn as a filled octagon
  // of horizontal runs.
  const int cx = 32, cy = 36, r = 16;
  canvas.Brush().Color = clRed;
  for (int dy = -r; dy < r; ++dy) {
    int half = r - std::max(0, std::abs(dy) - r / 2);
    canvas.FillRect(Rect(cx - half, cy + dy, cx + half, cy + dy + 1));
  }
  canvas.Brush().Color = clWhite;
  canvas.FillRect(Rect(cx - 9, cy - 2, cx + 9, cy + 2));
}

TForm* CreateMessageForm(TComponent* owner, const std::string& caption, const std::string& text) {
  return new TMessageForm(owner, caption, text);
}

}  // namespace cl
