#include "classlib/Application.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <typeinfo>

#include "backend/Accessibility.h"
#include "classlib/Accessible.h"
#include "classlib/Icon.h"
#include "classlib/Menus.h"
#include "classlib/Resources.h"
#include "classlib/ScopeExit.h"
#include "classlib/Screen.h"
#include "classlib/Timer.h"
#include "text/HarfBuzzShaper.h"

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
  // Every canvas and measure of the program's text shapes it: captions
  // and edits in any script come out joined, reordered and combined.
  InstallShaping();
  // Last, so that a constructor that raises leaves no host behind.
  SetBackendHost(this);
}

TApplication::~TApplication() {
  // The forms go while the application is still the global one, so that
  // their OnDestroy handlers can report exceptions through it.
  Destroying();
  DestroyComponents();
  if (FAccessibleTree != nullptr)
    if (TAccessibilityBridge* bridge = AccessibilityBridge())
      bridge->Detach();
  // Only now: a form's OnDestroy may still run messages, and a backend may
  // report a kept fault through the host from inside them.
  if (BackendHost() == static_cast<TBackendHost*>(this))
    SetBackendHost(nullptr);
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
  if (operation == TOperation::opRemove)
    HintControlRemoved(component);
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
    PaintPendingForms();
    // A box that a paint raised may have ended with the session's quit.
    if (FTerminated || !HandleMessage())
      break;
  }
}

void TApplication::PaintPendingForms() {
  // By index, checked at each step: a report shows a box, which joins the
  // list and leaves it again, and a handler may destroy a form.
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TForm* form = Screen().Forms(i);
    try {
      form->PaintPending();
    } catch (...) {
      HandleException(form);
    }
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  // Only a form's window means that the backend exists and that something
  // may wait on it; asking for the backend otherwise would make one.
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (Screen().Forms(i)->NativeWindow() != 0) {
      Backend().Wake();
      return;
    }
}

void TApplication::AccessibilityTurn() {
  TAccessibilityBridge* bridge = AccessibilityBridge();
  if (bridge == nullptr)
    return;
  if (FAccessibleTree == nullptr)
    FAccessibleTree = std::make_unique<TAccessibleTree>();
  // What the asked-for changes changed (the focus a client gave) goes out
  // in a second turn at once, not at the next event, which may be long.
  for (int turn = 0; turn < 2; ++turn) {
    FAccessibleTree->BeginTurn();
    try {
      bridge->Turn(*FAccessibleTree, Backend());
    } catch (...) {
      FAccessibleTree->EndTurn();
      HandleException(this);
    }
    FAccessibleTree->EndTurn();
    if (FAccessibleTree->RunQueued() == 0)
      break;
  }
}

bool TApplication::HandleMessage() {
  AccessibilityTurn();
  TBackendEvent event;
  // While a timer runs, the wait ends when the nearest one falls due.
  const int due = TTimer::MsUntilNextDue();
  if (due >= 0) {
    if (Backend().WaitEvent(event, due))
      DispatchEvent(event, true);
    TTimer::FireDue();
    return true;
  }
  if (!Backend().NextEvent(event, true))
    return false;
  DispatchEvent(event, true);
  TTimer::FireDue();
  return true;
}

void TApplication::ProcessMessages() {
  ProcessMessagesUnpainted();
  PaintPendingForms();
}

void TApplication::ProcessMessagesUnpainted() {
  TBackendEvent event;
  while (Backend().NextEvent(event, false))
    DispatchEvent(event, true);
  TTimer::FireDue();
}

TForm* TApplication::FormOf(TNativeWindow window) const {
  if (window == 0)
    return nullptr;
  for (int i = 0; i < Screen().FormCount(); ++i)
    if (Screen().Forms(i)->NativeWindow() == window)
      return Screen().Forms(i);
  return nullptr;
}

void TApplication::DeliverEvent(const TBackendEvent& event) {
  DispatchEvent(event, false);
  // The loop that would paint is held while the backend delivers this;
  // the window follows a drag only when it is painted here. The form is
  // looked up again, since a handler may have destroyed it.
  if (TForm* form = FormOf(event.Window))
    form->PaintPending();
}

void TApplication::ReportFault(std::exception_ptr fault, TNativeWindow window) {
  if (!fault)
    return;
  // The form is found when the fault is reported, not when it arose: a
  // handler that destroyed its form and then raised leaves no form to
  // name, and the application reports it.
  TForm* form = FormOf(window);
  try {
    std::rethrow_exception(fault);
  } catch (...) {
    HandleException(form != nullptr ? static_cast<TObject*>(form) : this);
  }
}

void TApplication::DispatchEvent(const TBackendEvent& event, bool report) {
  if (event.Kind == TBackendEventKind::Quit) {
    // The session asks us to end: close the main form as its close button
    // would, which ends the loop.
    if (FMainForm != nullptr)
      FMainForm->Close();
    else
      Terminate();
    return;
  }
  TForm* modal = Screen().ModalForm();
  // An open menu takes the input first (Menus.h).
  try {
    if (RouteToOpenMenu(event))
      return;
  } catch (...) {
    if (!report)
      throw;
    ReportFault(std::current_exception(), event.Window);
    return;
  }
  TForm* form = FormOf(event.Window);
  if (form == nullptr)
    return;
  // While a form is modal, the others take no input, only what keeps
  // their windows right; a form whose Enabled is off takes none either, as
  // a disabled window on the classic desktop.
  bool input =
      event.Kind == TBackendEventKind::MouseDown || event.Kind == TBackendEventKind::MouseUp ||
      event.Kind == TBackendEventKind::MouseWheel || event.Kind == TBackendEventKind::KeyDown ||
      event.Kind == TBackendEventKind::KeyUp || event.Kind == TBackendEventKind::Text ||
      event.Kind == TBackendEventKind::Composition ||
      event.Kind == TBackendEventKind::CloseRequested;
  if (input && !form->IsPopupWindow() && modal != nullptr && form != modal) {
    // A press or a close on a window behind the modal form is the user
    // looking for it: it comes to the front (and takes the focus, where
    // the window manager lets it) rather than a beep.
    if (event.Kind == TBackendEventKind::MouseDown ||
        event.Kind == TBackendEventKind::CloseRequested)
      modal->BringToFront();
    return;
  }
  if (input && !form->IsPopupWindow() && !form->Enabled())
    return;
  try {
    form->HandleBackendEvent(event);
  } catch (...) {
    if (!report)
      throw;
    ReportFault(std::current_exception(), event.Window);
  }
}

void TApplication::HandleException(TObject* sender) {
  std::string message;
  // A cause is the exception's class, told by its type's name, and its
  // message. The class counts because two errors that say the same thing
  // can come from different faults, each worth its own report. Exceptions
  // of no known base are one cause.
  std::string kind;
  try {
    throw;
  } catch (const EAbort&) {
    return;
  } catch (const Exception& e) {
    // With the place a reader gave it, where it has one.
    message = e.Text();
    kind = typeid(e).name();
  } catch (const std::bad_alloc& e) {
    message = EOutOfMemory().Message();
    kind = typeid(e).name();
  } catch (const std::exception& e) {
    message = e.what();
    kind = typeid(e).name();
  } catch (...) {
    message = "Unknown exception";
  }
  if (OnException) {
    ++FExceptionsReported;
    OnException(sender, message);
    return;
  }
  std::string cause = kind + '\n' + message;
  auto box = std::find_if(FShowing.begin(), FShowing.end(),
                          [sender](const TShowing& s) { return s.Box == sender; });
  if (box != FShowing.end() && sender != nullptr) {
    // The box itself cannot be shown (a display that cannot take its
    // pixels): what it was to say, and every later report, goes to
    // standard error instead, and the box ends, so that no modal state
    // that nobody can see or answer holds the program.
    FBoxesFail = true;
    box->Box->SetModalResult(mrCancel);
    WriteReport(box->Cause, box->Message, true);
  }
  if (FBoxesFail) {
    WriteReport(cause, message, false);
    return;
  }
  if (std::any_of(FShowing.begin(), FShowing.end(),
                  [&cause](const TShowing& s) { return s.Cause == cause; }))
    return;
  ++FExceptionsReported;
  FShowing.push_back({cause, message, nullptr});
  TScopeExit shown([this] { FShowing.pop_back(); });
  ShowException(message);
}

void TApplication::WriteReport(const std::string& cause, const std::string& message, bool counted) {
  // The same error at every message (each paint of a window that cannot be
  // shown) is one line, not a line a message.
  if (cause == FLastWrittenCause)
    return;
  FLastWrittenCause = cause;
  if (!counted)
    ++FExceptionsReported;
  std::string line = FTitle + ": " + message;
  if (line.back() != '.')
    line += '.';
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

namespace {

TApplication::TMessageBoxFactory MessageBoxFactory = nullptr;

}  // namespace

void TApplication::SetMessageBoxFactory(TMessageBoxFactory factory) {
  MessageBoxFactory = factory;
}

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  if (text.empty() || text.back() != '.')
    text += '.';
  if (MessageBoxFactory == nullptr) {
    // Nothing to show a box with: the report goes where a box that cannot
    // be shown sends it.
    WriteReport(text, text, true);
    return;
  }
  TForm* box = MessageBoxFactory(this, FTitle, text);
  // The report being shown, when HandleException asked for the box, learns
  // which box shows it; the box is gone before the report is. The report is
  // held by its place in the list, not by its address: the reports raised
  // while the box is up join the list, which may move it, and leave it
  // again before the box ends.
  const bool forReport = !FShowing.empty() && FShowing.back().Box == nullptr;
  const std::size_t report = forReport ? FShowing.size() - 1 : 0;
  if (forReport)
    FShowing[report].Box = box;
  TScopeExit closed([this, forReport, report, box] {
    if (forReport)
      FShowing[report].Box = nullptr;
    Free(box);
  });
  box->ShowModal();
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
