// A window for the end-to-end test of the edit control, "Edit 0", 420x110:
// two edits, the first with the focus, on the real SDL backend, with files
// in the folder given as its argument. Keys either edit takes:
//   F2  writes each edit's Text to FOLDER/edit1 and FOLDER/edit2 (each
//       replaced whole, by a rename), adds a line "N MS" to FOLDER/log and
//       sets the title to "Edit N": N counts the F2s from 1, and MS is how
//       long the last change of a text took from the key that made it
//       (-1 when no key made one since the last F2)
//   F3  sets the first edit's Text to the bytes of FOLDER/in, as code does
// Every key goes on to the edit as well, so Ctrl+A, Ctrl+C and Ctrl+V act
// as the user expects. The keys are handled in order, so an F2 sent after
// a paste writes what the paste brought, however long it took.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Edit.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

using TClock = std::chrono::steady_clock;

// F2 and F3, which Keys.h does not name: the function keys are 0x70 on.
constexpr int KeyF2 = 0x71;
constexpr int KeyF3 = 0x72;

std::string GFolder;

void WriteWhole(const std::string& name, const std::string& bytes) {
  const std::string path = GFolder + "/" + name;
  {
    std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::rename((path + ".part").c_str(), path.c_str());
}

class TEditForm : public TForm {
 public:
  explicit TEditForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 420, 110);
    SetCaption("Edit 0");
    FEdit1 = MakeEdit(10);
    FEdit2 = MakeEdit(60);
    SetActiveControl(FEdit1);
  }

 private:
  TEdit* MakeEdit(int top) {
    auto* edit = new TEdit(this);
    edit->SetParent(this);
    edit->SetBounds(10, top, 400, 24);
    edit->SetOnKeyDown(TKeyEvent(this, &TEditForm::EditKeyDown));
    edit->SetOnChange(TNotifyEvent(this, &TEditForm::EditChange));
    return edit;
  }

  void EditKeyDown(TObject*, int& key, TShiftState) {
    FKeyAt = TClock::now();
    if (key == KeyF2) {
      WriteWhole("edit1", FEdit1->Text());
      WriteWhole("edit2", FEdit2->Text());
      ++FDumps;
      std::ofstream(GFolder + "/log", std::ios::app) << FDumps << ' ' << FChangeMs << '\n';
      FChangeMs = -1;
      SetCaption("Edit " + IntToStr(FDumps));
      key = 0;
    } else if (key == KeyF3) {
      std::ifstream in(GFolder + "/in", std::ios::binary);
      FEdit1->SetText(
          std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      key = 0;
    }
  }

  void EditChange(TObject*) {
    FChangeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FKeyAt).count();
  }

  TEdit* FEdit1 = nullptr;
  TEdit* FEdit2 = nullptr;
  TClock::time_point FKeyAt = TClock::now();
  long long FChangeMs = -1;
  int FDumps = 0;
};

TEditForm* EditForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_editwin FOLDER\n");
    return 2;
  }
  GFolder = argv[1];
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(EditForm);
  Application->Run();
  return 0;
}
