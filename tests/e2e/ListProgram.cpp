// A window for the end-to-end list box test, which shows in its title what
// the list box holds ("List index=I top=T sel=S clicks=C dbl=D"): an
// extended multiple-selection list at 10,10 200x164 with items 16 pixels
// high (ten in view), "Item 0000" to "Item 0999" and then "Zebra" and
// "Zulu", focused.
#include <cstdio>
#include <string>

#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/ListBox.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TListForm : public TForm {
 public:
  explicit TListForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 240);
    FList = new TListBox(this);
    FList->SetParent(this);
    FList->SetItemHeight(16);
    FList->SetBounds(10, 10, 200, 164);
    FList->SetMultiSelect(true);
    FList->Items()->BeginUpdate();
    for (int i = 0; i < 1000; ++i) {
      char item[16];
      std::snprintf(item, sizeof item, "Item %04d", i);
      FList->Items()->Add(item);
    }
    FList->Items()->Add("Zebra");
    FList->Items()->Add("Zulu");
    FList->Items()->EndUpdate();
    FList->SetOnClick(TNotifyEvent(this, &TListForm::ListClick));
    FList->SetOnDblClick(TNotifyEvent(this, &TListForm::ListDblClick));
    FList->SetOnScroll(TNotifyEvent(this, &TListForm::Changed));
    SetActiveControl(FList);
    Changed(nullptr);
  }

  void ListClick(TObject*) {
    ++FClicks;
    Changed(nullptr);
  }
  void ListDblClick(TObject*) {
    ++FDblClicks;
    Changed(nullptr);
  }
  void Changed(TObject*) {
    SetCaption("List index=" + IntToStr(FList->ItemIndex()) +
               " top=" + IntToStr(FList->TopIndex()) + " sel=" + IntToStr(FList->SelCount()) +
               " clicks=" + IntToStr(FClicks) + " dbl=" + IntToStr(FDblClicks));
  }

 private:
  TListBox* FList = nullptr;
  int FClicks = 0;
  int FDblClicks = 0;
};

TListForm* ListForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(ListForm);
  Application->Run();
  return 0;
}
