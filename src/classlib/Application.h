// TApplication: the program's one application object. It creates forms,
// runs the message loop, and reports exceptions that leave handlers. It is
// the backend's host (BackendHost.h) while it lives: a backend that must hand
// an event up at once, or report a fault of one, does so through it, and
// both go through the same dispatch and the same reports as the loop's own.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "backend/BackendHost.h"
#include "classlib/Component.h"
#include "classlib/Form.h"

namespace cl {

class TAccessibleTree;
class TControl;
class THintWindow;
class TTimer;

// What a hint about to show is made of; OnShowHint may change any of it.
struct THintInfo {
  TControl* HintControl = nullptr;  // the control the pointer rests on
  TPoint CursorPos;                 // the pointer, in HintControl's coordinates
  TPoint HintPos;                   // the hint window's top-left on the screen
  TColor HintColor = clInfoBk;
  int HideTimeout = 0;  // milliseconds the hint stays; 0 or less: until it is hidden
};
using TShowHintEvent = TEvent<std::string&, bool&, THintInfo&>;

class TApplication : public TComponent, public TBackendHost {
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

  // Shows the main form and handles messages until Terminate. Every
  // exception that reaches the loop, from a message's handlers or from
  // painting, goes to HandleException, and the loop goes on.
  void Run();
  // Handles one message, waiting for it. Returns false when no message can
  // come any more (the headless backend's input ran out).
  bool HandleMessage();
  // Handles every message that is already pending, without waiting, then
  // paints what is pending.
  void ProcessMessages();
  // As ProcessMessages, without the painting: the pending messages and the
  // timers that are due are handled, and what they invalidate stays to be
  // painted. For a program that takes a form's picture itself, a part at a
  // time (TForm::PaintBand), where the frame PaintPending would allocate
  // for the whole client area is more than it may hold.
  void ProcessMessagesUnpainted();
  // Paints what is pending in every form, as the loops do before they wait.
  // A paint that raises is reported through HandleException with the form
  // as sender, keeps its area for the next try, and the other forms still
  // paint.
  void PaintPendingForms();
  // Ends Run and every modal loop, and wakes a wait for the next message, so
  // that a loop waiting below the one that asked (a backend shows a box for
  // a fault from inside its own wait) sees it without a further message.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  // Defaults to the program's file name without directory.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  const TIconImage& Icon() const { return FIcon; }
  void SetIcon(TIconImage icon) { FIcon = std::move(icon); }

  // Reports the exception being handled; call from inside a catch block.
  // What is reported is an Exception's Text(): its message, with the place
  // a reader of stored forms gave it where there is one.
  // EAbort is silent; std::bad_alloc is reported as EOutOfMemory's message,
  // in words rather than its type's name. Everything goes to OnException
  // when set, and otherwise to ShowException, once per cause while its box
  // is up: an exception of the same class with the same message as one
  // whose box is showing is dropped, so that an error that comes back at
  // every message (each step of a resize that cannot be painted) shows one
  // box rather than a box inside a box for each. Another error gets a box of its own, on
  // top; once a box is answered, its error is reported again if it comes
  // back. A box that cannot itself be shown (its own painting or present
  // raises) ends at once, and its report and every later one are written
  // to standard error as "Title: message.", each once while it repeats.
  void HandleException(TObject* sender);
  std::function<void(TObject* sender, const std::string& message)> OnException;
  // A modal message box: `message` with "." appended, the title as caption,
  // a stop icon and an OK button.
  void ShowException(const std::string& message);
  // Makes the box that ShowException shows modally: a form owned by
  // `owner`, with `caption` and `text`. The standard controls install
  // theirs when they register their classes (RegisterStandardClasses);
  // until one is installed, ShowException writes "Title: text." to
  // standard error instead.
  using TMessageBoxFactory = TForm* (*)(TComponent* owner, const std::string& caption,
                                        const std::string& text);
  static void SetMessageBoxFactory(TMessageBoxFactory factory);
  // How many exceptions HandleException reported (EAbort and those dropped
  // while their box was up not counted).
  int ExceptionsReported() const { return FExceptionsReported; }

  void Notification(TComponent* component, TOperation operation) override;

  // --- Hints (HintWindow.cpp) -------------------------------------------------
  // After the pointer rests HintPause milliseconds on a control whose
  // ShowHint is on (its own, or its parent's through ParentShowHint) and
  // that has a hint (its own, or the nearest parent's), the application's
  // one hint window shows the hint's short part (before a "|") below the
  // pointer, or above it where there is no room below; a hint taller than
  // the room on either side goes where there is more and is cut to it, so
  // that it never covers the pointer (THintWindow says how). It hides when the pointer moves to
  // another control or leaves the window, at a press or a key, and after HintHidePause; it comes
  // back only once the pointer has moved to another control. ShowHint off
  // keeps every hint away.
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  int HintPause() const { return FHintPause; }
  void SetHintPause(int value) { FHintPause = value; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int value) { FHintHidePause = value; }
  // The pause instead of HintPause when the pointer comes from a control
  // whose hint was showing.
  int HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(int value) { FHintShortPause = value; }
  // The long part (after a "|", or all of it) of the hint of the control
  // under the pointer; OnHint is raised whenever it changes.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value);
  const TNotifyEvent& OnHint() const { return FOnHint; }
  void SetOnHint(TNotifyEvent e) { FOnHint = std::move(e); }
  // Raised before a hint shows, with its text, whether it may show and
  // where; the handler may change all three.
  const TShowHintEvent& OnShowHint() const { return FOnShowHint; }
  void SetOnShowHint(TShowHintEvent e) { FOnShowHint = std::move(e); }
  // The input path's report to the hints: `event` (a mouse event, a key,
  // the pointer leaving a window) went to `control` (null for keys and
  // leaving). Forms call this for every such event before they route it.
  void HintMouseMessage(TControl* control, const TBackendEvent& event);
  // Hides the hint, if one shows, and forgets the control it was for.
  void CancelHint();
  // The hint window, null until the first hint showed.
  THintWindow* HintWindow() const { return FHintWindow; }

  // The host's contract (BackendHost.h). DeliverEvent dispatches as the loop
  // does (a modal form keeps input from the others) and paints the event's
  // form; it raises what either raised. ReportFault hands the fault to
  // HandleException with the window's form as sender, the application
  // where no form has the window, as the loop does with a handler's fault.
  void DeliverEvent(const TBackendEvent& event) override;
  void ReportFault(std::exception_ptr fault, TNativeWindow window) override;

  // --- Accessibility (Accessible.h) ---------------------------------------------
  // The tree that the installed bridge (AccessibilityBridge) reads; made
  // at the loop's first turn with a bridge, null before and without one.
  TAccessibleTree* AccessibleTree() const { return FAccessibleTree.get(); }
  // The bridge's turn, which HandleMessage makes before it waits: the
  // bridge answers its clients and sends the turn's changes, and then the
  // changes its clients asked for (a click, the focus, text) run, each
  // fault reported as a handler's is, and a second turn sends what they
  // changed. Nothing without a bridge.
  void AccessibilityTurn();

 private:
  void FormCreated(TForm* form);
  // The form whose native window is `window`; null for none and for 0.
  TForm* FormOf(TNativeWindow window) const;
  // Hands a backend event to the form whose native window it names: the
  // one dispatch of the loop and of DeliverEvent. With `report`, a fault of
  // the form's handlers goes to ReportFault and the loop goes on; without,
  // it is raised to the caller. Not called Dispatch: that name is TObject's
  // message dispatch, which this would hide.
  void DispatchEvent(const TBackendEvent& event, bool report);
  // Writes a report to standard error, unless it is the cause written last;
  // `counted` tells that the report was counted when its box was opened.
  void WriteReport(const std::string& cause, const std::string& message, bool counted);

  // The hints' state (HintWindow.cpp).
  void ActivateHint();
  void HideHint();
  void StartHintTimer(TTimer*& timer, int interval, void (TApplication::*fire)());
  void HintControlRemoved(TComponent* component);
  bool FShowHint = true;
  int FHintPause = 500;
  int FHintHidePause = 2500;
  int FHintShortPause = 50;
  std::string FHint;
  TNotifyEvent FOnHint;
  TShowHintEvent FOnShowHint;
  TControl* FHintControl = nullptr;
  TPoint FHintCursor;         // the pointer on the screen
  bool FHintBlocked = false;  // no hint until the pointer moves to another control
  THintWindow* FHintWindow = nullptr;
  TTimer* FHintShowTimer = nullptr;
  TTimer* FHintHideTimer = nullptr;

  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  std::string FTitle;
  TIconImage FIcon;
  int FExceptionsReported = 0;
  // The reports whose boxes are showing, innermost last: the cause (class
  // and message), the message, and the box while it exists.
  struct TShowing {
    std::string Cause;
    std::string Message;
    TForm* Box = nullptr;
  };
  std::vector<TShowing> FShowing;
  std::unique_ptr<TAccessibleTree> FAccessibleTree;
  // Set once a box could not be shown: from then on reports go to standard
  // error, each cause once while it repeats.
  bool FBoxesFail = false;
  std::string FLastWrittenCause;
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
