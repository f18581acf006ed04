// A window for the end-to-end test of the clipboard, driven by keys, with
// files in the folder given as its argument:
//   C / P  puts the bytes of FOLDER/in on the CLIPBOARD / the PRIMARY
//          selection
//   V / M  reads the CLIPBOARD / the PRIMARY selection into FOLDER/out
//   N      does nothing but count (a key sent while a read waits)
// After each key it adds a line to FOLDER/log, "N KEY STATUS BYTES MS
// NESTED": the key's number from 1, the key, the clipboard call's status
// (ok, empty, no-owner, timed-out, too-large, not-text, unavailable), the
// bytes read, the milliseconds the call took, and how many keys were
// handled while it ran (always 0: nothing runs inside a read). Then the
// title becomes "Clip N". FOLDER/out is replaced whole, by a rename.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/Keys.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Clipboard.h"
#include "classlib/Form.h"
#include "classlib/TypInfo.h"

using namespace cl;

namespace {

std::string GFolder;

const char* StatusName(TClipboardStatus s) {
  switch (s) {
    case TClipboardStatus::Ok:
      return "ok";
    case TClipboardStatus::Empty:
      return "empty";
    case TClipboardStatus::NoOwner:
      return "no-owner";
    case TClipboardStatus::TimedOut:
      return "timed-out";
    case TClipboardStatus::TooLarge:
      return "too-large";
    case TClipboardStatus::NotText:
      return "not-text";
    case TClipboardStatus::Unavailable:
      break;
  }
  return "unavailable";
}

void WriteWhole(const std::string& name, const std::string& bytes) {
  const std::string path = GFolder + "/" + name;
  {
    std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::rename((path + ".part").c_str(), path.c_str());
}

class TClipForm : public TForm {
 public:
  explicit TClipForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 240, 120);
    SetCaption("Clip 0");
  }

 protected:
  void KeyDown(int& key, TShiftState shift) override {
    ++FKeys;
    if (FBusy) {
      ++FNested;
      return;
    }
    const auto which =
        key == 'P' || key == 'M' ? TClipboardSelection::Primary : TClipboardSelection::Clipboard;
    TClipboardStatus status = TClipboardStatus::Ok;
    std::size_t bytes = 0;
    const int nestedBefore = FNested;
    FBusy = true;
    auto start = std::chrono::steady_clock::now();
    if (key == 'C' || key == 'P') {
      std::ifstream in(GFolder + "/in", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      start = std::chrono::steady_clock::now();
      try {
        Clipboard().SetText(which, text);
      } catch (const EClipboardError& e) {
        status = e.Status();
      }
    } else if (key == 'V' || key == 'M') {
      TClipboardText got = Clipboard().Text(which);
      status = got.Status;
      bytes = got.Text.size();
      WriteWhole("out", got.Text);
    } else if (key != 'N') {
      FBusy = false;
      --FKeys;
      TForm::KeyDown(key, shift);
      return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    FBusy = false;
    std::ostringstream line;
    line << FKeys << ' ' << static_cast<char>(key) << ' ' << StatusName(status) << ' ' << bytes
         << ' ' << ms << ' ' << FNested - nestedBefore << '\n';
    std::ofstream(GFolder + "/log", std::ios::app) << line.str();
    SetCaption("Clip " + IntToStr(FKeys));
  }

 private:
  int FKeys = 0;
  int FNested = 0;
  bool FBusy = false;
};

TClipForm* ClipForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_clipwin FOLDER\n");
    return 2;
  }
  GFolder = argv[1];
  TApplicationScope application;
  RegisterLibraryClasses();
  Application->Initialize();
  Application->CreateForm(ClipForm);
  Application->Run();
  return 0;
}
