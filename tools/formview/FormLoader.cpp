#include "formview/FormLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "alpanel/AlPanel.h"
#include "classlib/FormReader.h"
#include "classlib/ScopeExit.h"
#include "classlib/Screen.h"
#include "classlib/TypInfo.h"
#include "demo/TestUnit.h"
#include "formstream/BinaryWriter.h"
#include "formstream/FormCursor.h"
#include "formstream/FormTree.h"

using namespace cl;
using namespace cl::stream;

namespace formview {

namespace {

constexpr std::size_t MaxInputSize = std::size_t{64} << 20;

// The line of the text form where the `index`-th object (in stream order,
// from 0) begins: the text parser writes objects in the order their heads
// stand in the text, and every head is a line that starts with one of the
// three words that open an object.
std::vector<std::size_t> ObjectLines(const std::string& text) {
  std::vector<std::size_t> lines;
  std::size_t line = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string_view l(text.data() + start, end - start);
    std::size_t i = l.find_first_not_of(" \t");
    if (i != std::string_view::npos) {
      l.remove_prefix(i);
      for (std::string_view word : {"object", "inherited", "inline"}) {
        if (l.size() > word.size() && SameText(l.substr(0, word.size()), word) &&
            (l[word.size()] == ' ' || l[word.size()] == '\t')) {
          lines.push_back(line);
          break;
        }
      }
    }
    ++line;
    start = end + 1;
  }
  return lines;
}

// Copies a stored form's stream, object by object, into a new one, checking
// every class against the registry and leaving out the events that the
// form's class cannot bind.
class TFormRewriter {
 public:
  TFormRewriter(const std::vector<std::uint8_t>& in, std::vector<std::size_t> lines,
                TPreparedForm& out)
      : FCursor(in.data(), in.size()), FLines(std::move(lines)), FOut(out) {}

  void Run() {
    FCursor.Signature();
    CopyObject(1, "");
    FCursor.Finish();
    FWriter.Finish();
    FOut.Stream = FWriter.Take();
  }

 private:
  std::string Place(std::size_t offset) const {
    if (FLines.empty())
      return AtOffset(offset);
    return FObjects < FLines.size() ? AtLine(FLines[FObjects]) : AtOffset(offset);
  }

  void CopyObject(int depth, const std::string& parentPath) {
    const TFormObject o = FCursor.Object(depth);
    const std::string className(o.ClassName);
    const std::string name(o.Name);
    const std::string path = parentPath.empty() ? name : parentPath + "." + name;
    std::string written = className;
    const TClassInfo* info = FindClass(className);
    if (depth == 1) {
      if (SameText(className, TForm1::StaticClassInfo().Name())) {
        FOut.IsProgramForm = true;
        info = &TForm1::StaticClassInfo();
      } else if (info == nullptr) {
        FOut.Notes.push_back("class " + className + " of " + name +
                             " is not known; it is shown as a plain TForm");
        written = TForm::StaticClassInfo().Name();
        info = &TForm::StaticClassInfo();
      } else if (!info->InheritsFrom(TForm::StaticClassInfo())) {
        throw EToolError(FOut.Path + ": the top-level object " + name + " is a " + className +
                         ", not a form");
      } else {
        // Another registered form class: the stream names it, and a plain
        // TForm is what the tool can make of it.
        written = TForm::StaticClassInfo().Name();
        info = &TForm::StaticClassInfo();
      }
      FRoot = info;
    } else if (info == nullptr) {
      throw EToolError(FOut.Path + ": unknown class " + className + " of " +
                       (name.empty() ? std::string("an unnamed object") : name) + " in " +
                       parentPath + Place(o.Where));
    }
    FOut.Places.push_back(
        {FWriter.Size(), FObjects < FLines.size() ? FLines[FObjects] : 0, path, o.Where});
    ++FObjects;
    FWriter.Object(o.Flags, o.Position, written, o.Name);
    while (FCursor.More()) {
      const TFormProperty p = FCursor.PropertyName();
      const TFormValue v = FCursor.Value(depth + 1);
      if (v.Type == TValueType::Ident && IsUnboundEvent(*info, p.Name, v.Bytes)) {
        const std::string method(v.Bytes);
        if (FReported.insert(method).second)
          FOut.Notes.push_back("event handler " + method + " (" + std::string(p.Name) + " of " +
                               path + ") is not bound; the event is left empty");
        continue;
      }
      FWriter.PropertyName(p.Name);
      CopyValue(v, depth + 1);
    }
    FWriter.End();
    while (FCursor.More())
      CopyObject(depth + 1, path);
    FWriter.End();
  }

  // Whether `property` of `info` is an event whose method the form's class
  // does not publish. A dotted name reaches a nested object, whose events
  // the tool does not look into; the reader binds or refuses those itself.
  bool IsUnboundEvent(const TClassInfo& info, std::string_view property,
                      std::string_view method) const {
    const TPropInfo* prop = info.FindProperty(property);
    return prop != nullptr && prop->Kind == TTypeKind::Method &&
           (FOut.IsProgramForm ? TForm1::StaticClassInfo() : *FRoot).FindMethod(method) == nullptr;
  }

  void CopyValue(const TFormValue& v, int depth) {
    FWriter.Value(v);
    switch (v.Type) {
      case TValueType::Set:
        ForEachSetMember(v,
                         [&](std::string_view member, std::size_t) { FWriter.SetMember(member); });
        FWriter.End();
        break;
      case TValueType::List:
        while (FCursor.More())
          CopyValue(FCursor.Value(depth + 1), depth + 1);
        FWriter.End();
        break;
      case TValueType::Collection:
        while (FCursor.More()) {
          FWriter.Item(FCursor.Item(depth + 1));
          while (FCursor.More()) {
            FWriter.PropertyName(FCursor.PropertyName().Name);
            CopyValue(FCursor.Value(depth + 2), depth + 2);
          }
          FWriter.End();
        }
        FWriter.End();
        break;
      default:
        break;
    }
  }

  TFormCursor FCursor;
  TBinaryWriter FWriter;
  std::vector<std::size_t> FLines;
  TPreparedForm& FOut;
  const TClassInfo* FRoot = &TForm::StaticClassInfo();
  std::size_t FObjects = 0;
  std::set<std::string> FReported;
};

// The stream the form being made reads in its second construction phase;
// set by TFormSession around the application's create-form step, which
// gives the constructor nothing but the owner.
const TPreparedForm* PendingForm = nullptr;

// The definition of the form whose windows the create-form step is making:
// set at the end of the form's second phase, once it was read and its
// OnCreate ran, and cleared when the step returns. What the form's handlers
// raise in between comes out of the first messages of its windows.
const TPreparedForm* MakingWindowsOf = nullptr;

// A form of class F that reads its definition from the file the tool was
// given rather than from a resource linked into the program. It publishes
// nothing of its own, so it names itself as F, and the stream's class name
// matches it. For TForm1 it also sets the program's Form1, which its
// handlers find the window through, before any of them can run.
template <class F>
class TFileForm : public F {
 public:
  explicit TFileForm(TComponent* owner) : F(owner) {}

  // As TForm's second phase, with the definition taken from the file: a
  // resource of the same name that happens to be linked in (the program's
  // own, in a test) is not read over it.
  void AfterConstruction() override {
    if (FConstructed)
      return;
    FConstructed = true;
    if constexpr (std::is_same_v<F, TForm1>)
      Form1 = this;
    const TPreparedForm* read = PendingForm;
    if (PendingForm != nullptr) {
      const TPreparedForm& form = *PendingForm;
      PendingForm = nullptr;
      this->SetLoading(true);
      try {
        ReadComponent(*this, form.Stream.data(), form.Stream.size());
        // As a form read from a resource: a definition laid out at another
        // density is scaled to the screen's while it still loads.
        const int screen = Screen().PixelsPerInch();
        if (this->Scaled() && this->PixelsPerInch() != screen) {
          this->ScaleBy(screen, this->PixelsPerInch());
          this->SetPixelsPerInch(screen);
        }
      } catch (...) {
        this->SetLoading(false);
        throw;
      }
      this->Loaded();
    }
    // OnCreate's exceptions are the application's to report, as for any
    // form; the form is made all the same.
    try {
      this->DoCreate();
    } catch (...) {
      Application->HandleException(this);
    }
    MakingWindowsOf = read;
  }

 private:
  bool FConstructed = false;
};

// " in F.P (object at line 4)" for an object of a form that came as text,
// " at offset N" of its head in the file for a binary stream.
std::string AtObject(const TPreparedForm::TObjectPlace& place) {
  if (place.Line == 0)
    return AtOffset(place.Input);
  return " in " + place.Name + " (object at line " + std::to_string(place.Line) + ")";
}

// The reader's message with the object its offset lies in, for a form
// that came as text, whose stream offsets mean nothing to its author.
std::string WithPlace(const TPreparedForm& form, const std::string& message) {
  const std::string marker = " at offset ";
  const std::size_t at = message.rfind(marker);
  if (at == std::string::npos || form.Places.empty() || form.Places.front().Line == 0)
    return message;
  const std::size_t offset = std::strtoull(message.c_str() + at + marker.size(), nullptr, 10);
  const TPreparedForm::TObjectPlace* place = &form.Places.front();
  for (const auto& p : form.Places)
    if (p.Offset <= offset)
      place = &p;
  return message.substr(0, at) + AtObject(*place);
}

// The control whose window was made last, in the order the window system
// makes them (a window, then those of its windowed children in their order,
// each with its own): while the windows of `control` are being made, the
// one whose first messages were being handled when an exception came out.
TWinControl* LastWindowMade(TWinControl& control) {
  if (!control.HandleAllocated())
    return nullptr;
  TWinControl* last = &control;
  for (int i = 0; i < control.ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(control.Controls(i)))
      if (TWinControl* made = LastWindowMade(*child))
        last = made;
  return last;
}

// A handler's error raised while the windows of `form`, made from
// `definition`, were being made, told as the reader tells its errors: the
// file, what was being done to which control, the message, and the
// control's object in the file. A control the definition does not hold
// (one a handler made) leaves the message as it is.
std::string WhileMakingWindows(const TPreparedForm& definition, TObject* form,
                               const std::string& message) {
  auto* root = dynamic_cast<TWinControl*>(form);
  TWinControl* control = root != nullptr ? LastWindowMade(*root) : nullptr;
  if (control == nullptr)
    return message;
  std::string path = control->Name();
  for (TWinControl* p = control->Parent(); p != nullptr; p = p->Parent())
    path = p->Name() + "." + path;
  for (const auto& place : definition.Places)
    if (place.Name == path)
      return definition.Path + ": Making the window of " +
             (control->Name().empty() ? "an unnamed " + control->ClassName() : control->Name()) +
             ": " + message + AtObject(place);
  return message;
}

}  // namespace

void RegisterFormClasses() {
  RegisterTestUnitClasses();
}

std::string ReadFormFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw EToolError(path + ": " + std::strerror(errno));
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      throw EToolError(path + ": " + reason);
    }
    if (n == 0)
      break;
    if (static_cast<std::size_t>(n) > MaxInputSize - content.size()) {
      ::close(fd);
      throw EToolError(path + ": larger than the limit of 64 MiB");
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

TPreparedForm PrepareForm(const std::string& path, const std::string& content) {
  RegisterFormClasses();
  TPreparedForm form;
  form.Path = path;
  std::vector<std::uint8_t> stream;
  std::vector<std::size_t> lines;
  try {
    if (content.size() >= 4 && std::memcmp(content.data(), Signature, 4) == 0) {
      stream.assign(content.begin(), content.end());
      ValidateBinaryForm(stream.data(), stream.size());
    } else {
      stream = ParseTextForm(content);
      lines = ObjectLines(content);
    }
    TFormRewriter(stream, std::move(lines), form).Run();
  } catch (const EToolError&) {
    throw;
  } catch (const Exception& e) {
    throw EToolError(path + ": " + e.Message());
  }
  return form;
}

TPreparedForm LoadFormFile(const std::string& path) {
  return PrepareForm(path, ReadFormFile(path));
}

TFormSession::TFormSession(const TPreparedForm& form, std::unique_ptr<TBackend> backend)
    : FBackend(std::move(backend)), FApplication(std::make_unique<TApplicationScope>()) {
  RegisterFormClasses();
  Application->OnException = [this](TObject* sender, const std::string& message) {
    ++FErrors;
    const std::string text = MakingWindowsOf != nullptr
                                 ? WhileMakingWindows(*MakingWindowsOf, sender, message)
                                 : message;
    std::fprintf(stderr, "formview: %s\n", text.c_str());
  };
  PendingForm = &form;
  TScopeExit made([] { MakingWindowsOf = nullptr; });
  try {
    if (form.IsProgramForm) {
      TFileForm<TForm1>* f = nullptr;
      Application->CreateForm(f);
      FForm = f;
    } else {
      TFileForm<TForm>* f = nullptr;
      Application->CreateForm(f);
      FForm = f;
    }
  } catch (const Exception& e) {
    PendingForm = nullptr;
    // Before the form goes: what its destruction reports is no error of
    // its first messages.
    MakingWindowsOf = nullptr;
    FApplication.reset();
    Form1 = nullptr;
    throw EToolError(form.Path + ": " + WithPlace(form, e.Text()));
  }
  PendingForm = nullptr;
  FDesign = {FForm->ClientWidth(), FForm->ClientHeight()};
}

TFormSession::~TFormSession() {
  FApplication.reset();
  Form1 = nullptr;
}

}  // namespace formview
