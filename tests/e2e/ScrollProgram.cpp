// A window for the end-to-end scrolling test, which shows in its title
// what scrolled ("Scroll bar=P view=Y codes=C"): a vertical scroll bar at
// 10,10 17x200 from 0 to 100 with pages of 10, and beside it, at 50,10
// 204x154, a scrolling view of 1000 rows 20 pixels high. C is the last
// kinds the bar reported, one letter each (l, L line up and down, p, P
// page, t track, o position, e end), the latest 8.
#include <string>

#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollingControl.h"
#include "controls/StandardControls.h"
#include "graphics/Canvas.h"

using namespace cl;

namespace {

class TRows : public TScrollingControl {
 public:
  explicit TRows(TComponent* owner) : TScrollingControl(owner) {
    SetLineSize({10, 20});
    SetContentSize({400, 20000});
  }

 protected:
  void PaintView(TCanvas& canvas, const TRect& visible) override {
    for (int row = visible.Top / 20; row * 20 < visible.Bottom; ++row) {
      canvas.Brush().Color = row % 2 == 0 ? clWindow : clBtnFace;
      canvas.FillRect({visible.Left, row * 20, visible.Right, row * 20 + 20});
    }
  }
};

class TScrollForm : public TForm {
 public:
  explicit TScrollForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 240);
    FBar = new TScrollBar(this);
    FBar->SetParent(this);
    FBar->SetKind(sbVertical);
    FBar->SetBounds(10, 10, 17, 200);
    FBar->SetLargeChange(10);
    FBar->SetOnScroll(TScrollEvent(this, &TScrollForm::BarScroll));
    FBar->SetOnChange(TNotifyEvent(this, &TScrollForm::Changed));
    FView = new TRows(this);
    FView->SetParent(this);
    FView->SetBounds(50, 10, 204, 154);
    FView->SetOnScroll(TNotifyEvent(this, &TScrollForm::Changed));
    Changed(nullptr);
  }

  void BarScroll(TObject*, TScrollCode code, int&) {
    FCodes += "lLpPotTbe"[code];
    if (FCodes.size() > 8)
      FCodes.erase(0, FCodes.size() - 8);
    Changed(nullptr);
  }
  void Changed(TObject*) {
    SetCaption("Scroll bar=" + IntToStr(FBar->Position()) +
               " view=" + IntToStr(FView->ScrollPos().Y) + " codes=" + FCodes);
  }

 private:
  TScrollBar* FBar = nullptr;
  TRows* FView = nullptr;
  std::string FCodes;
};

TScrollForm* ScrollForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(ScrollForm);
  Application->Run();
  return 0;
}
