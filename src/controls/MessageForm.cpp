#include "controls/MessageForm.h"

#include <algorithm>
#include <cstdlib>

#include "backend/Backend.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "graphics/Canvas.h"

namespace cl {

namespace {

class TMessageForm : public TForm {
 public:
  TMessageForm(TComponent* owner, const std::string& caption, const std::string& text)
      : TForm(owner) {
    SetCaption(caption);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetCaption(text);
    label->SetLeft(60);
    label->SetTop(20);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetTabStop(true);
    TRect f = BorderExtents();
    int clientWidth = std::max(label->Left() + label->Width() + 20, 200);
    int clientHeight = label->Top() + std::max(label->Height(), 32) + 60;
    SetBounds(0, 0, clientWidth + f.Left + f.Right, clientHeight + f.Top + f.Bottom);
    ok->SetBounds((clientWidth - ok->Width()) / 2, clientHeight - ok->Height() - 12, ok->Width(),
                  ok->Height());
    TSize screen = Backend().ScreenSize();
    SetBounds((screen.cx - Width()) / 2, (screen.cy - Height()) / 2, Width(), Height());
    SetActiveControl(ok);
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
