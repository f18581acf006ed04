#include "classlib/Application.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "classlib/Button.h"
#include "classlib/Icon.h"
#include "classlib/Label.h"
#include "classlib/Resources.h"
#include "classlib/Screen.h"

namespace cl {

TApplication* Application = nullptr;

const TClassInfo& TApplication::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TApplication>("TApplication", &TComponent::StaticClassInfo())
          .NoCreator()
          .Build();
  return *info;
}

namespace {

// The program's file name without its directory. The link to the running
// executable gives it whole; the process name is cut at 15 characters, so it
// serves only where the link cannot be read.
std::string ProgramName() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !exe.filename().empty())
    return exe.filename().string();
  std::ifstream comm("/proc/self/comm");
  std::string name;
  if (comm && std::getline(comm, name) && !name.empty())
    return name;
  return "application";
}

}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner), FTitle(ProgramName()) {
  // The program's icon, when it carries one.
  if (const TResource* r = FindResource(TResourceType::Icon, "MAINICON"))
    FIcon = DecodeIcon(r->Data, r->Size);
}

TApplication::~TApplication() {
  // The forms go while the application is still the global one, so that
  // their OnDestroy handlers can report exceptions through it.
  Destroying();
  DestroyComponents();
}

void TApplication::Initialize() {
  if (InitProc)
    InitProc();
}

void TApplication::FormCreated(TForm* form) {
  form->AfterConstruction();
  if (FMainForm == nullptr) {
    FMainForm = form;
    // Making the windows delivers the first messages; what a handler of
    // theirs raises is reported like any error of a message handler, and
    // the windows that were made stay.
    try {
      form->HandleNeeded();
    } catch (...) {
      HandleException(form);
    }
  }
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FMainForm)
    FMainForm = nullptr;
}

void TApplication::Run() {
  if (FMainForm != nullptr) {
    try {
      FMainForm->Show();
    } catch (...) {
      HandleException(FMainForm);
    }
  }
  while (!FTerminated) {
    PaintForms();
    if (!HandleMessage())
      break;
  }
}

bool TApplication::HandleMessage() {
  TBackendEvent event;
  if (!Backend().NextEvent(event, true))
    return false;
  DispatchEvent(event);
  return true;
}

void TApplication::ProcessMessages() {
  TBackendEvent event;
  while (Backend().NextEvent(event, false))
    DispatchEvent(event);
  PaintForms();
}

void TApplication::PaintForms() {
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TForm* form = Screen().Forms(i);
    // A frame the backend cannot show is reported like a handler's fault,
    // and the loop goes on.
    try {
      form->PaintPending();
    } catch (...) {
      HandleException(form);
    }
  }
}

void TApplication::DispatchEvent(const TBackendEvent& event) {
  if (event.Kind == TBackendEventKind::Quit) {
    // The session asks us to end: close the main form as its close button
    // would, which ends the loop.
    if (FMainForm != nullptr)
      FMainForm->Close();
    else
      Terminate();
    return;
  }
  TForm* modal = Screen().ActiveForm();
  if (modal != nullptr && !modal->IsModal())
    modal = nullptr;
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TForm* form = Screen().Forms(i);
    if (form->NativeWindow() != event.Window || event.Window == 0)
      continue;
    // While a form is modal, the others take no input, only what keeps
    // their windows right.
    bool input =
        event.Kind == TBackendEventKind::MouseDown || event.Kind == TBackendEventKind::MouseUp ||
        event.Kind == TBackendEventKind::KeyDown || event.Kind == TBackendEventKind::KeyUp ||
        event.Kind == TBackendEventKind::CloseRequested;
    if (modal != nullptr && form != modal && input)
      return;
    try {
      form->HandleBackendEvent(event);
    } catch (...) {
      HandleException(form);
    }
    return;
  }
}

void TApplication::HandleException(TObject* sender) {
  std::string message;
  try {
    throw;
  } catch (const EAbort&) {
    return;
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  ++FExceptionsReported;
  if (OnException) {
    OnException(sender, message);
    return;
  }
  ShowException(message);
}

namespace {

// The library's message box: the text, a stop sign and an OK button.
class TMessageForm : public TForm {
 public:
  TMessageForm(TComponent* owner, const std::string& caption, const std::string& text)
      : TForm(owner) {
    SetCaption(caption);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetCaption(text);
    label->SetLeft(60);
    label->SetTop(20);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    ok->SetTabStop(true);
    TRect f = BorderExtents();
    int clientWidth = std::max(label->Left() + label->Width() + 20, 200);
    int clientHeight = label->Top() + std::max(label->Height(), 32) + 60;
    SetBounds(0, 0, clientWidth + f.Left + f.Right, clientHeight + f.Top + f.Bottom);
    ok->SetBounds((clientWidth - ok->Width()) / 2, clientHeight - ok->Height() - 12, ok->Width(),
                  ok->Height());
    TSize screen = Backend().ScreenSize();
    SetBounds((screen.cx - Width()) / 2, (screen.cy - Height()) / 2, Width(), Height());
    SetActiveControl(ok);
  }

 protected:
  void Paint(TCanvas& canvas) override;
};

}  // namespace

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  if (text.empty() || text.back() != '.')
    text += '.';
  TMessageForm* box = new TMessageForm(this, FTitle, text);
  try {
    box->ShowModal();
  } catch (...) {
    Free(box);
    throw;
  }
  Free(box);
}

}  // namespace cl

#include "classlib/graphics/Canvas.h"

namespace cl {

void TMessageForm::Paint(TCanvas& canvas) {
  TForm::Paint(canvas);
  // The stop sign: a red disc with a white bar, drawn as a filled octagon
  // of horizontal runs.
  const int cx = 32, cy = 36, r = 16;
  canvas.Brush().Color = clRed;
  for (int dy = -r; dy < r; ++dy) {
    int half = r - std::max(0, std::abs(dy) - r / 2);
    canvas.FillRect(Rect(cx - half, cy + dy, cx + half, cy + dy + 1));
  }
  canvas.Brush().Color = clWhite;
  canvas.FillRect(Rect(cx - 9, cy - 2, cx + 9, cy + 2));
}

TApplicationScope::TApplicationScope() {
  if (Application != nullptr)
    throw EInvalidOperation("There is already an application object");
  Application = new TApplication(nullptr);
}

TApplicationScope::~TApplicationScope() {
  TApplication* app = Application;
  Free(app);
  Application = nullptr;
}

}  // namespace cl
