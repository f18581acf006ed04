// TApplication: the program's one application object. It creates forms,
// runs the message loop, and reports exceptions that leave handlers.
#pragma once

#include <functional>
#include <new>
#include <string>

#include "classlib/Component.h"
#include "classlib/Form.h"
#include "classlib/backend/Backend.h"

namespace cl {

class TApplication : public TComponent {
  CL_CLASS(TApplication)
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Runs the start-up hook, if one was set (the program sets none).
  void Initialize();
  std::function<void()> InitProc;

  // Makes a form of class T owned by the application: stores it in
  // `reference` before its constructor (and so its OnCreate) runs, runs its second construction
  // phase, and, for the first form, makes it the main form and creates its
  // native window.
  template <class T>
  void CreateForm(T*& reference) {
    // The memory comes first and the reference is set before the
    // constructor runs, so that code the constructor reaches already finds
    // the form through it.
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
      new (memory) T(this);
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    FormCreated(reference);
  }

  // Shows the main form and handles messages until Terminate.
  void Run();
  // Handles one message, waiting for it. Returns false when no message can
  // come any more (the headless backend's input ran out).
  bool HandleMessage();
  // Handles every message that is already pending, without waiting.
  void ProcessMessages();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  // Defaults to the program's file name without directory.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  const TIconImage& Icon() const { return FIcon; }
  void SetIcon(TIconImage icon) { FIcon = std::move(icon); }

  // Reports the exception being handled; call from inside a catch block.
  // EAbort is silent; everything else goes to OnException when set, and
  // otherwise to ShowException.
  void HandleException(TObject* sender);
  std::function<void(TObject* sender, const std::string& message)> OnException;
  // A modal message box: `message` with "." appended, the title as caption,
  // a stop icon and an OK button.
  void ShowException(const std::string& message);
  // How many exceptions HandleException reported (EAbort not counted).
  int ExceptionsReported() const { return FExceptionsReported; }

  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FormCreated(TForm* form);
  // Hands a backend event to the form whose native window it names. Not
  // called Dispatch: that name is TObject's message dispatch, which this
  // would hide.
  void DispatchEvent(const TBackendEvent& event);
  // Paints and presents what each form has pending; a fault of one form's
  // goes to HandleException, and the other forms are still painted.
  void PaintForms();

  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  std::string FTitle;
  TIconImage FIcon;
  int FExceptionsReported = 0;
};

// The application object, while a TApplicationScope lives; otherwise null.
extern TApplication* Application;

// Makes the application object for the life of the scope, and at its end
// destroys it with the forms it owns, so that their OnDestroy handlers run
// while the backend is still there. The program's entry makes one.
class TApplicationScope {
 public:
  TApplicationScope();
  ~TApplicationScope();
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;
};

}  // namespace cl
