// A window for the end-to-end test of how the program ends on Wayland when
// the compositor fails it, 300x150 at 100,100 in the button face colour,
// which takes two keys and says so on standard output once it has them:
//  - F5 ("F5") asks SDL itself for a popup-menu window, which SDL's Wayland
//    driver asks the compositor for in a request that weston drops the
//    program for (the fault the backend's own popups keep clear of,
//    SdlBackend.h), and then waits inside SDL_ShowWindow on the closed
//    connection;
//  - F6 ("F6") opens a second window a second later, whose show waits for
//    the compositor to answer.
#include <SDL.h>

#include <cstdio>

#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/Timer.h"

using namespace cl;

namespace {

constexpr int KeyF5 = 0x74;
constexpr int KeyF6 = 0x75;

class TConnectionForm : public TForm {
 public:
  explicit TConnectionForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 300, 150);
    SetCaption("Connection");
    FLater = new TTimer(this);
    FLater->SetEnabled(false);
    FLater->SetInterval(1000);
    FLater->SetOnTimer(TNotifyEvent(this, &TConnectionForm::OpenSecond));
  }

 protected:
  void KeyDown(int& key, TShiftState shift) override {
    if (key == KeyF5) {
      Say("F5");
      SDL_Window* popup = SDL_CreateWindow("Popup", 150, 150, 80, 60,
                                           SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                               SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR);
      if (popup != nullptr)
        SDL_ShowWindow(popup);
      return;
    }
    if (key == KeyF6) {
      Say("F6");
      FLater->SetEnabled(true);
      return;
    }
    TForm::KeyDown(key, shift);
  }

 private:
  static void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
  }
  void OpenSecond(TObject*) {
    FLater->SetEnabled(false);
    auto* second = new TForm(this);
    second->SetBounds(200, 200, 200, 100);
    second->SetCaption("Second");
    second->Show();
  }

  TTimer* FLater = nullptr;
};

TConnectionForm* ConnectionForm = nullptr;

}  // namespace

int main() {
  TApplicationScope application;
  RegisterLibraryClasses();
  Application->Initialize();
  Application->CreateForm(ConnectionForm);
  Application->Run();
  return 0;
}
