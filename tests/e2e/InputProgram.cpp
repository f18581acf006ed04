// A window for the end-to-end input test: a panel that counts its clicks
// and double clicks in the window's title ("Input clicks=N dbl=M"), and a
// panel whose cursor is the pointing hand.
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"
#include "classlib/Panel.h"
#include "classlib/TypInfo.h"

using namespace cl;

namespace {

class TInputForm : public TForm {
 public:
  explicit TInputForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 340, 120);
    auto* counter = new TPanel(this);
    counter->SetParent(this);
    counter->SetBounds(10, 10, 150, 60);
    counter->SetCaption("Double-click me");
    counter->SetOnClick(TNotifyEvent(this, &TInputForm::CounterClick));
    counter->SetOnDblClick(TNotifyEvent(this, &TInputForm::CounterDblClick));
    auto* hand = new TPanel(this);
    hand->SetParent(this);
    hand->SetBounds(200, 10, 100, 60);
    hand->SetCaption("Hand");
    hand->SetCursor(crHandPoint);
    ShowCounts();
  }

  void CounterClick(TObject*) {
    ++FClicks;
    ShowCounts();
  }
  void CounterDblClick(TObject*) {
    ++FDoubles;
    ShowCounts();
  }

 private:
  void ShowCounts() {
    SetCaption("Input clicks=" + IntToStr(FClicks) + " dbl=" + IntToStr(FDoubles));
  }

  int FClicks = 0;
  int FDoubles = 0;
};

TInputForm* InputForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(InputForm);
  Application->Run();
  return 0;
}
