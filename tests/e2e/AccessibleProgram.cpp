// A window for the end-to-end test of the AT-SPI bridge, "Accessible",
// 400x200 at 100,100, on the real SDL backend with the bridge installed:
//   a panel (10,10 200x80) holding the button "&Press" (10,10 80x25),
//   a second button "&Other" (220,10 80x25),
//   the label "&Name:" (10,110) naming the edit (70,106 200x24, "Ada"),
//   a bevel (300,100 50x50),
//   the check box "&Remember" (220,45 80x17),
//   the radio group "Travel" (305,5 90x90) with "&Air" and "&Sea",
//   a vertical scroll bar (360,100 17x50) from 0 to 100, a page of 10, steps of 5,
//   a list box of several (10,135 120x30) with "Alpha" to "Zeta", of which
//   a row or two show;
// the panel's popup menu has "&Open" and "&Close".
// Standard output gets one line for each thing the test looks for, flushed
// at once: "click N" for the N-th OnClick of "Press", "text T" for each
// change of the edit's text, "menu CAPTION" for a chosen menu item,
// "check S" for each change of the check box (S its State, 0 to 2),
// "radio I" for each change of the group's ItemIndex, "scroll P" for each
// change of the scroll bar's Position, "list I N" for each OnClick of the
// list box (I its ItemIndex, N how many are selected).
// With an argument N, a further panel (0,150 400x50) holds N small buttons
// "bN", for bench/a11y.sh's walk of a large tree, and the title shows the
// client size after each resize ("Accessible WxH").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "a11y/atspi/AtspiBridge.h"
#include "backend/Accessibility.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/Menus.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/Edit.h"
#include "controls/Label.h"
#include "controls/ListBox.h"
#include "controls/Panel.h"
#include "controls/RadioGroup.h"
#include "controls/ScrollBar.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

int GExtraButtons = 0;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class TAccessibleForm : public TForm {
 public:
  explicit TAccessibleForm(TComponent* owner) : TForm(owner) {
    SetCaption("Accessible");
    SetBounds(100, 100, 400, 200);
    auto* panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBounds(10, 10, 200, 80);
    FPress = MakeButton(panel, "&Press", 10);
    MakeButton(this, "&Other", 220);
    FEdit = new TEdit(this);
    FEdit->SetParent(this);
    FEdit->SetBounds(70, 106, 200, 24);
    FEdit->SetText("Ada");
    FEdit->SetOnChange(TNotifyEvent(this, &TAccessibleForm::EditChange));
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetLeft(10);
    label->SetTop(110);
    label->SetCaption("&Name:");
    label->SetFocusControl(FEdit);
    auto* bevel = new TBevel(this);
    bevel->SetParent(this);
    bevel->SetBounds(300, 100, 50, 50);
    FCheck = new TCheckBox(this);
    FCheck->SetParent(this);
    FCheck->SetBounds(220, 45, 80, 17);
    FCheck->SetCaption("&Remember");
    FCheck->SetOnClick(TNotifyEvent(this, &TAccessibleForm::CheckClick));
    FRadios = new TRadioGroup(this);
    FRadios->SetParent(this);
    FRadios->SetBounds(305, 5, 90, 90);
    FRadios->SetCaption("Travel");
    FRadios->Items()->Add("&Air");
    FRadios->Items()->Add("&Sea");
    FRadios->SetOnClick(TNotifyEvent(this, &TAccessibleForm::RadioClick));
    FBar = new TScrollBar(this);
    FBar->SetParent(this);
    FBar->SetKind(sbVertical);
    FBar->SetBounds(360, 100, 17, 50);
    FBar->SetPageSize(10);
    FBar->SetSmallChange(5);
    FBar->SetOnChange(TNotifyEvent(this, &TAccessibleForm::BarChange));
    FList = new TListBox(this);
    FList->SetParent(this);
    FList->SetBounds(10, 135, 120, 30);
    FList->SetMultiSelect(true);
    for (const char* item : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
      FList->Items()->Add(item);
    FList->SetOnClick(TNotifyEvent(this, &TAccessibleForm::ListClick));
    auto* menu = new TPopupMenu(this);
    for (const char* caption : {"&Open", "&Close"}) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      item->SetOnClick(TNotifyEvent(this, &TAccessibleForm::ItemClick));
      menu->Items()->Add(item);
    }
    panel->SetPopupMenu(menu);
    SetActiveControl(FPress);
    if (GExtraButtons > 0) {
      SetOnResize(TNotifyEvent(this, &TAccessibleForm::FormResize));
      auto* grid = new TPanel(this);
      grid->SetParent(this);
      grid->SetBounds(0, 150, 400, 50);
      for (int i = 0; i < GExtraButtons; ++i) {
        auto* b = new TButton(this);
        b->SetParent(grid);
        b->SetBounds(i % 40 * 10, i / 40 % 5 * 10, 10, 10);
        // Appended rather than "b" + ...: g++ 12 at -O3 warns falsely of
        // an overlapping copy in the sum of a literal and a short string.
        std::string caption = "b";
        caption += std::to_string(i);
        b->SetCaption(caption);
      }
    }
  }

 private:
  TButton* MakeButton(TWinControl* parent, const char* caption, int left) {
    auto* button = new TButton(this);
    button->SetParent(parent);
    button->SetBounds(left, 10, 80, 25);
    button->SetCaption(caption);
    button->SetOnClick(TNotifyEvent(this, &TAccessibleForm::ButtonClick));
    return button;
  }
  void ButtonClick(TObject* sender) {
    if (sender == FPress)
      Say(std::string("click ").append(std::to_string(++FClicks)));
  }
  void FormResize(TObject*) {
    SetCaption(std::string("Accessible ")
                   .append(std::to_string(ClientWidth()))
                   .append("x")
                   .append(std::to_string(ClientHeight())));
  }
  void EditChange(TObject*) { Say("text " + FEdit->Text()); }
  void CheckClick(TObject*) { Say("check " + std::to_string(FCheck->State())); }
  void RadioClick(TObject*) { Say("radio " + std::to_string(FRadios->ItemIndex())); }
  void BarChange(TObject*) { Say("scroll " + std::to_string(FBar->Position())); }
  void ListClick(TObject*) {
    Say("list " + std::to_string(FList->ItemIndex()) + " " + std::to_string(FList->SelCount()));
  }
  void ItemClick(TObject* sender) { Say("menu " + static_cast<TMenuItem*>(sender)->Caption()); }

  TButton* FPress = nullptr;
  TEdit* FEdit = nullptr;
  TCheckBox* FCheck = nullptr;
  TRadioGroup* FRadios = nullptr;
  TScrollBar* FBar = nullptr;
  TListBox* FList = nullptr;
  int FClicks = 0;
};

TAccessibleForm* AccessibleForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1)
    GExtraButtons = std::atoi(argv[1]);
  SetAccessibilityBridge(CreateAtspiBridge());
  {
    TApplicationScope application;
    RegisterStandardClasses();
    Application->SetTitle("accessible-test");
    Application->Initialize();
    Application->CreateForm(AccessibleForm);
    Application->Run();
  }
  SetAccessibilityBridge(nullptr);
  return 0;
}
