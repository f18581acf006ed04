// modal-dialog FORM: shows the stored form FORM (text, or a binary stream)
// as a modal dialog over a small owner window, and when the dialog ends
// prints the value of each of its named controls that has one, a line
// "Name=value" each, and then "ModalResult=mrOk" (or whichever ended it).
// Exit code 0 however the dialog ended; 1 with a message on standard
// error when FORM cannot be read; 2 for a wrong command line.
//
// Whatever class FORM names at its top, the dialog is made as
// TModalDialog, which publishes handlers that a form's buttons may name
// (an event naming any other method is left empty, and said so on
// standard error):
//   ShowNested  shows another dialog from the same file, modally on top;
//               its lines come first, each starting with "nested."
//   RaiseError  raises an error with the sender's Hint as its message, which
//               the application reports in its error box.
// A control's value is its published Text, State, Checked, ItemIndex or
// Position, the first of these it has (a check box's State, which tells
// grayed from unchecked where its Checked cannot); controls with none of
// them (labels, buttons, group boxes) are left out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "alpanel/AlPanel.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/FormReader.h"
#include "classlib/ScopeExit.h"
#include "classlib/Screen.h"
#include "classlib/TypInfo.h"
#include "controls/Label.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"

namespace {

using namespace cl;

// The stream of the form file with its top-level class renamed to
// TModalDialog, so that the reader takes it for the dialog it is read into.
std::vector<std::uint8_t> DialogStream(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw Exception("Cannot open " + path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.rfind("TPF0", 0) == 0)
    content =
        ObjectBinaryToText(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  static const std::regex head(R"(^(\s*(object|inherited|inline)\s+[A-Za-z_0-9]*\s*:\s*)\w+)");
  content =
      std::regex_replace(content, head, "$1TModalDialog", std::regex_constants::format_first_only);
  // Events that name a method the dialog does not have (a form made for
  // another program) are left out, each told once, so that the form shows
  // all the same.
  static const std::regex event(R"(^[ \t]*On\w+[ \t]*=[ \t]*(\w+)[ \t]*\r?\n)",
                                std::regex::ECMAScript | std::regex::multiline);
  std::string kept;
  std::vector<std::string> told;
  auto from = content.cbegin();
  for (std::sregex_iterator it(content.begin(), content.end(), event), end; it != end; ++it) {
    const std::string method = (*it)[1];
    if (method == "ShowNested" || method == "RaiseError")
      continue;
    kept.append(from, (*it)[0].first);
    from = (*it)[0].second;
    if (std::find(told.begin(), told.end(), method) == told.end()) {
      told.push_back(method);
      std::fprintf(stderr, "modal-dialog: %s: no handler %s here; its events stay empty\n",
                   path.c_str(), method.c_str());
    }
  }
  kept.append(from, content.cend());
  return ObjectTextToBinary(kept);
}

// What a published property holds, as the report prints it.
std::string ValueOf(const TObject& object, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::Boolean:
      return GetOrdProp(object, prop.Name) != 0 ? "True" : "False";
    case TTypeKind::Enumeration:
      return GetEnumProp(object, prop.Name);
    case TTypeKind::String:
      return GetStrProp(object, prop.Name);
    default:
      return std::to_string(GetOrdProp(object, prop.Name));
  }
}

class TModalDialog : public TForm {
  CL_CLASS(TModalDialog)
 public:
  // A dialog read from `stream` (which must outlive it) in its second
  // construction phase; `prefix` starts each line of its report.
  TModalDialog(TComponent* owner, const std::vector<std::uint8_t>& stream, std::string prefix)
      : TForm(owner), FStream(stream), FPrefix(std::move(prefix)) {}

  void AfterConstruction() override {
    if (FRead)
      return;
    FRead = true;
    SetLoading(true);
    try {
      ReadComponent(*this, FStream.data(), FStream.size());
      // Laid out at another density, the form is scaled to the screen's,
      // as a form read from a resource is.
      const int screen = Screen().PixelsPerInch();
      if (Scaled() && PixelsPerInch() != screen) {
        ScaleBy(screen, PixelsPerInch());
        SetPixelsPerInch(screen);
      }
    } catch (...) {
      SetLoading(false);
      throw;
    }
    Loaded();
    // OnCreate, as for any form.
    TForm::AfterConstruction();
  }

  // Shows the dialog modally and prints its report.
  void Run() {
    const int result = ShowModal();
    for (int i = 0; i < ComponentCount(); ++i) {
      TComponent* c = Components(i);
      if (c->Name().empty())
        continue;
      for (const char* name : {"Text", "State", "Checked", "ItemIndex", "Position"})
        if (const TPropInfo* prop = c->ClassInfo().FindProperty(name)) {
          std::printf("%s%s=%s\n", FPrefix.c_str(), c->Name().c_str(), ValueOf(*c, *prop).c_str());
          break;
        }
    }
    std::printf("%sModalResult=%s\n", FPrefix.c_str(), ModalResultName(result).c_str());
    std::fflush(stdout);
  }

  void ShowNested(TObject*) {
    auto* nested = new TModalDialog(this, FStream, FPrefix + "nested.");
    nested->AfterConstruction();
    nested->SetCaption(Caption() + " (nested)");
    // The dialog goes when the click that opened it is done with it.
    TScopeExit gone([nested] { Free(nested); });
    nested->Run();
  }

  void RaiseError(TObject* sender) {
    auto* control = dynamic_cast<TControl*>(sender);
    throw Exception(control != nullptr && !control->Hint().empty() ? control->Hint()
                                                                   : "An error on purpose");
  }

 private:
  const std::vector<std::uint8_t>& FStream;
  std::string FPrefix;
  bool FRead = false;
};

const TClassInfo& TModalDialog::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TModalDialog>("TModalDialog", &TForm::StaticClassInfo())
          .NoCreator()
          .Method("ShowNested", &TModalDialog::ShowNested)
          .Method("RaiseError", &TModalDialog::RaiseError)
          .Build();
  return *info;
}

// The window the dialog is modal for: it says so, and takes no input while
// the dialog runs.
class TOwnerForm : public TForm {
 public:
  explicit TOwnerForm(TComponent* owner) : TForm(owner) {
    SetCaption("modal-dialog owner");
    SetBounds(40, 40, 480, 360);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetBounds(16, 16, 300, 17);
    label->SetCaption("The owner of the dialog");
  }
};

TOwnerForm* OwnerForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: modal-dialog FORM\n");
    return 2;
  }
  TApplicationScope application;
  RegisterStandardClasses();
  RegisterClass(alpanel::TAligningPanel::StaticClassInfo());
  Application->SetTitle("modal-dialog");
  std::vector<std::uint8_t> stream;
  TModalDialog* dialog = nullptr;
  try {
    stream = DialogStream(argv[1]);
    Application->CreateForm(OwnerForm);
    OwnerForm->Show();
    dialog = new TModalDialog(Application, stream, "");
    dialog->AfterConstruction();
  } catch (const Exception& e) {
    std::fprintf(stderr, "modal-dialog: %s: %s\n", argv[1], e.Text().c_str());
    return 1;
  }
  dialog->Run();
  return 0;
}
