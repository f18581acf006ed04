// A window for the end-to-end test of text input, "TextInput", 300x150: a
// button, which has the focus when the window shows, and after it in tab
// order a control that takes text. The real SDL backend, with two
// additions of this program's own, writes on standard output, a line
// each, what the class library asks of it and what it reports:
//  - "textinput on X Y W H" or "textinput off", at every SetTextInput;
//  - "text T" for each Text event and "keydown K" (the virtual key) for
//    each key pressed, as the loop takes them;
// and the control writes "composition T C L" for each composition the
// form hands it (text, caret and marked length in bytes).
#include <cstdio>
#include <string>

#include "backends/sdl/SdlBackend.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Button.h"
#include "controls/StandardControls.h"

using namespace cl;

namespace {

class TLoggingBackend : public TSdlBackend {
 public:
  void SetTextInput(TNativeWindow window, bool on, const TRect& caretRect) override {
    if (on)
      std::printf("textinput on %d %d %d %d\n", caretRect.Left, caretRect.Top, caretRect.Width(),
                  caretRect.Height());
    else
      std::printf("textinput off\n");
    std::fflush(stdout);
    TSdlBackend::SetTextInput(window, on, caretRect);
  }
  bool NextEvent(TBackendEvent& event, bool wait) override {
    return Log(TSdlBackend::NextEvent(event, wait), event);
  }
  bool WaitEvent(TBackendEvent& event, int timeoutMs) override {
    return Log(TSdlBackend::WaitEvent(event, timeoutMs), event);
  }

 private:
  static bool Log(bool got, const TBackendEvent& event) {
    if (got && event.Kind == TBackendEventKind::Text)
      std::printf("text %s\n", event.Text.c_str());
    else if (got && event.Kind == TBackendEventKind::KeyDown)
      std::printf("keydown %d\n", event.Key);
    std::fflush(stdout);
    return got;
  }
};

class TTextControl : public TCustomControl {
 public:
  explicit TTextControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  bool WantsTextInput() const override { return true; }
  TRect TextInputRect() const override { return {4, 2, 5, 18}; }
  void CompositionChanged(const std::string& text, int cursor, int length) override {
    std::printf("composition %s %d %d\n", text.c_str(), cursor, length);
    std::fflush(stdout);
  }
};

class TTextInputForm : public TForm {
 public:
  explicit TTextInputForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 150);
    SetCaption("TextInput");
    auto* button = new TButton(this);
    button->SetParent(this);
    button->SetBounds(10, 10, 75, 25);
    button->SetCaption("Button");
    auto* text = new TTextControl(this);
    text->SetParent(this);
    text->SetBounds(10, 50, 200, 20);
  }
};

TTextInputForm* TextInputForm = nullptr;

}  // namespace

int main() {
  SetBackend(std::make_unique<TLoggingBackend>());
  TApplicationScope application;
  RegisterStandardClasses();
  Application->Initialize();
  Application->CreateForm(TextInputForm);
  Application->Run();
  return 0;
}
