// A window whose faults are written out instead of shown, for the
// end-to-end test of faults the backend raises outside any handler (a frame
// that cannot be shown): each reported fault is one line "reported:
// MESSAGE" on standard output, and the first ends the program, which then
// exits with 0. Without a fault it runs until its window is closed.
#include <cstdio>
#include <string>

#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Button.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TFaultForm : public TForm {
 public:
  explicit TFaultForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 150);
    SetCaption("Fault");
    auto* button = new TButton(this);
    button->SetParent(this);
    button->SetBounds(10, 10, 75, 25);
    button->SetCaption("Button");
  }
};

TFaultForm* FaultForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->OnException = [](TObject*, const std::string& message) {
    std::printf("reported: %s\n", message.c_str());
    std::fflush(stdout);
    Application->Terminate();
  };
  Application->CreateForm(FaultForm);
  Application->Run();
  return 0;
}
