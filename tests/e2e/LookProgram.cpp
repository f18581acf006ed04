// A window with one control of each kind the library paints, for the
// end-to-end look test: a panel with a caption, a bevel, a label, a button
// that counts its clicks in the window's title, and a button whose handler
// fails, so that the application's message box can be seen and answered.
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/TypInfo.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TLookForm : public TForm {
 public:
  explicit TLookForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 150);
    SetCaption("Look clicks=0");
    auto* panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBounds(10, 10, 185, 41);
    panel->SetCaption("Caption");
    auto* bevel = new TBevel(this);
    bevel->SetParent(this);
    bevel->SetBounds(210, 10, 50, 50);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetLeft(10);
    label->SetTop(70);
    label->SetCaption("Label");
    auto* counter = new TButton(this);
    counter->SetParent(this);
    counter->SetBounds(10, 100, 75, 25);
    counter->SetCaption("Button");
    counter->SetOnClick(TNotifyEvent(this, &TLookForm::CounterClick));
    auto* fail = new TButton(this);
    fail->SetParent(this);
    fail->SetBounds(100, 100, 75, 25);
    fail->SetCaption("Fail");
    fail->SetOnClick(TNotifyEvent(this, &TLookForm::FailClick));
  }

  void CounterClick(TObject*) { SetCaption("Look clicks=" + IntToStr(++FClicks)); }
  void FailClick(TObject*) { throw Exception("The handler failed on purpose"); }

 private:
  int FClicks = 0;
};

TLookForm* LookForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(LookForm);
  Application->Run();
  return 0;
}
