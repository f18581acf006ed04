// A window for the end-to-end input test, which shows its counts in its
// title ("Input clicks=N dbl=M drops=D go=G"): a panel that counts its
// clicks and double clicks; a panel whose cursor is the pointing hand and
// that can be dragged (its drag cursor the cross); a panel that accepts
// the drag and counts the drops; a button "&Go" that counts its clicks; a
// button "Work" that works for two seconds under Screen's hourglass, and
// then counts ("work=W").
#include <chrono>
#include <thread>

#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "classlib/TypInfo.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TInputForm : public TForm {
 public:
  explicit TInputForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 340, 200);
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
    hand->SetDragMode(dmAutomatic);
    hand->SetDragCursor(crCross);
    auto* target = new TPanel(this);
    target->SetParent(this);
    target->SetBounds(200, 100, 100, 60);
    target->SetCaption("Drop here");
    target->SetOnDragOver(TDragOverEvent(this, &TInputForm::TargetDragOver));
    target->SetOnDragDrop(TDragDropEvent(this, &TInputForm::TargetDragDrop));
    auto* go = new TButton(this);
    go->SetParent(this);
    go->SetBounds(10, 100, 75, 25);
    go->SetCaption("&Go");
    go->SetOnClick(TNotifyEvent(this, &TInputForm::GoClick));
    auto* work = new TButton(this);
    work->SetParent(this);
    work->SetBounds(100, 100, 75, 25);
    work->SetCaption("Work");
    work->SetOnClick(TNotifyEvent(this, &TInputForm::WorkClick));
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
  void TargetDragOver(TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; }
  void TargetDragDrop(TObject*, TObject*, int, int) {
    ++FDrops;
    ShowCounts();
  }
  void GoClick(TObject*) {
    ++FGo;
    ShowCounts();
  }
  // Long work that handles no messages meanwhile, as such work does.
  void WorkClick(TObject*) {
    Screen().SetCursor(crHourGlass);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Screen().SetCursor(crDefault);
    ++FWork;
    ShowCounts();
  }

 private:
  void ShowCounts() {
    SetCaption("Input clicks=" + IntToStr(FClicks) + " dbl=" + IntToStr(FDoubles) +
               " drops=" + IntToStr(FDrops) + " go=" + IntToStr(FGo) + " work=" + IntToStr(FWork));
  }

  int FClicks = 0;
  int FDoubles = 0;
  int FDrops = 0;
  int FGo = 0;
  int FWork = 0;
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
