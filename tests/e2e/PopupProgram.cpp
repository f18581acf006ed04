// A window with a popup menu and a hint, for the end-to-end tests of popup
// windows: a panel at 10,10 200x100 whose menu is "&Count" (counts its
// clicks in the window's title, "Popups picked=N"), a separator and
// "&More" with the sub-item "&Deep" (titles "Popups deep"); a button at
// 10,120 75x25 with the hint "A hint"; and a panel at 220,10 70x100 whose
// menu is taller than any screen, items "Item 1" to "Item 200" (titles
// "Popups item=N"), and whose hint is a megabyte of words ("alpha beta
// gamma ..."). Each choice also writes its title as a line on standard
// output, for a display whose titles no test can read (Wayland).
#include <cstdio>
#include <string>

#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/Menus.h"
#include "classlib/TypInfo.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TPopupForm : public TForm {
 public:
  explicit TPopupForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 200);
    SetCaption("Popups picked=0");
    auto* panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBounds(10, 10, 200, 100);
    auto* menu = new TPopupMenu(this);
    auto* count = Item(menu->Items(), "&Count");
    count->SetOnClick(TNotifyEvent(this, &TPopupForm::CountClick));
    Item(menu->Items(), "-");
    TMenuItem* more = Item(menu->Items(), "&More");
    Item(more, "&Deep")->SetOnClick(TNotifyEvent(this, &TPopupForm::DeepClick));
    panel->SetPopupMenu(menu);
    auto* button = new TButton(this);
    button->SetParent(this);
    button->SetBounds(10, 120, 75, 25);
    button->SetCaption("Button");
    button->SetHint("A hint");
    button->SetShowHint(true);
    auto* tall = new TPanel(this);
    tall->SetParent(this);
    tall->SetBounds(220, 10, 70, 100);
    auto* long_menu = new TPopupMenu(this);
    for (int i = 1; i <= 200; ++i) {
      TMenuItem* item = Item(long_menu->Items(), ("Item " + IntToStr(i)).c_str());
      item->SetOnClick(TNotifyEvent(nullptr, nullptr,
                                    [this, i](TObject*) { Report("Popups item=" + IntToStr(i)); }));
    }
    tall->SetPopupMenu(long_menu);
    std::string hint;
    while (hint.size() < (1u << 20))
      hint += "alpha beta gamma delta ";
    tall->SetHint(hint);
    tall->SetShowHint(true);
  }

  void CountClick(TObject*) { Report("Popups picked=" + IntToStr(++FPicked)); }
  void DeepClick(TObject*) { Report("Popups deep"); }

 private:
  void Report(const std::string& title) {
    SetCaption(title);
    std::printf("%s\n", title.c_str());
    std::fflush(stdout);
  }
  TMenuItem* Item(TMenuItem* parent, const char* caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  }
  int FPicked = 0;
};

TPopupForm* PopupForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(PopupForm);
  Application->Run();
  return 0;
}
