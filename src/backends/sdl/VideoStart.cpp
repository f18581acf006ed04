#include "backends/sdl/VideoStart.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/sdl/WaylandSeatProbe.h"
#include "backends/sdl/X11Answer.h"
#include "backends/sdl/X11FatalError.h"
#include "base/SysUtils.h"

namespace cl {

namespace {

struct sigaction GPreviousHangup;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// The two hints that choose the driver and its framebuffer are the
// program's decision: they override SDL's environment variables of the same
// names, which an ordinary hint would not.
void SetHint(const char* name, const char* value) {
  SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
}

bool Contains(const std::vector<TVideoDriver>& order, TVideoDriver driver) {
  for (TVideoDriver d : order)
    if (d == driver)
      return true;
  return false;
}

const char* SdlName(TVideoDriver driver) {
  return driver == TVideoDriver::X11 ? "x11" : "wayland";
}

void OnHangup(int) {
  int saved = errno;
  kill(getpid(), SIGTERM);
  errno = saved;
}

// SIGHUP does what SIGTERM does: SDL's handler turns that into a Quit event
// (the X11 and Wayland wait loops later catch both themselves), and
// without SDL's handlers (on Wayland, before the first window) the
// program ends as by SIGTERM. It is sent to the process, not
// to the thread that took SIGHUP, so that a wait on the main thread wakes.
// A program started with SIGHUP ignored keeps ignoring it.
void HangUpAsTerminate() {
  sigaction(SIGHUP, nullptr, &GPreviousHangup);
  if (GPreviousHangup.sa_handler == SIG_IGN)
    return;
  struct sigaction sa {};
  sa.sa_handler = OnHangup;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
}

// Tries one driver; false, with the reason in `why`, when it does not open.
bool TryDriver(TVideoDriver driver, std::string& why) {
  if (driver == TVideoDriver::Wayland) {
    std::string name = Env("WAYLAND_DISPLAY");
    std::string shown = "the Wayland display \"" + name + "\"";
    switch (ProbeWaylandSeat(name)) {
      case TWaylandSeat::NoCompositor:
        why = shown + " does not answer";
        return false;
      case TWaylandSeat::NoSeat:
        why = shown + " offers no input seat";
        return false;
      case TWaylandSeat::Present:
        break;
    }
    // SDL's Wayland driver has no software framebuffer of its own: a
    // window's surface exists only as a texture of an accelerated renderer.
    // Without that surface no frame is ever attached to the Wayland
    // surface, and a Wayland window without a frame is never shown.
    SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    // The backend's Wayland loop catches the signals itself (WaylandLoop.h):
    // SDL's handlers would only queue a Quit that nothing takes while SDL
    // waits on the compositor.
    SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      return true;
    why = shown + " does not open (" + SDL_GetError() + ")";
    return false;
  }
  std::string shown = "the X display \"" + Env("DISPLAY") + "\"";
  // Xlib would wait for ever on a server that takes the connection and
  // never answers it (X11Answer.h); such a display is asked first, with a
  // limit, and counts as none.
  if (ProbeX11Display(Env("DISPLAY"), DisplayAnswerMs) == TX11Answer::Silent) {
    why = shown + " does not answer (no answer to a connection within " +
          std::to_string(DisplayAnswerMs / 1000) + " s)";
    return false;
  }
  // On X11 the window surface is SDL's own shared-memory image: the
  // accelerated path would cost tens of megabytes and re-create the native
  // window on first use.
  SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // SDL's handlers serve until the X11 loop takes the signals over, also
  // after a Wayland display that did not open.
  SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    return true;
  why = shown + " does not answer (" + SDL_GetError() + ")";
  return false;
}

}  // namespace

std::vector<TVideoDriver> VideoDriverOrder() {
  std::vector<TVideoDriver> order;
  std::string asked = Env("SDL_VIDEODRIVER");
  if (asked.empty())
    asked = "x11,wayland";
  std::size_t at = 0;
  while (at <= asked.size()) {
    std::size_t end = asked.find(',', at);
    if (end == std::string::npos)
      end = asked.size();
    std::string name = asked.substr(at, end - at);
    at = end + 1;
    TVideoDriver driver;
    if (strcasecmp(name.c_str(), "x11") == 0)
      driver = TVideoDriver::X11;
    else if (strcasecmp(name.c_str(), "wayland") == 0)
      driver = TVideoDriver::Wayland;
    else
      continue;
    if (!Env(driver == TVideoDriver::X11 ? "DISPLAY" : "WAYLAND_DISPLAY").empty() &&
        !Contains(order, driver))
      order.push_back(driver);
  }
  // A compositor without a seat, or one that does not answer, leaves X11
  // when there is an X display, even where only Wayland was asked for.
  if (Contains(order, TVideoDriver::Wayland) && !Contains(order, TVideoDriver::X11) &&
      !Env("DISPLAY").empty())
    order.push_back(TVideoDriver::X11);
  if (order.empty()) {
    if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty())
      throw Exception("No display could be opened: DISPLAY and WAYLAND_DISPLAY are unset");
    throw Exception("No display could be opened: SDL_VIDEODRIVER=\"" + Env("SDL_VIDEODRIVER") +
                    "\" names no display driver of a set display (x11 for DISPLAY, wayland for "
                    "WAYLAND_DISPLAY)");
  }
  return order;
}

TVideoDriver StartVideo(const std::vector<TVideoDriver>& order) {
  std::string failures;
  for (TVideoDriver driver : order) {
    std::string why;
    if (!TryDriver(driver, why)) {
      failures += (failures.empty() ? "" : "; ") + why;
      continue;
    }
    // The hint made SDL choose; this only guards against SDL having gone
    // its own way, to a driver that shows nothing.
    const char* running = SDL_GetCurrentVideoDriver();
    if (running == nullptr || std::strcmp(running, SdlName(driver)) != 0) {
      failures += (failures.empty() ? "" : "; ") + std::string("SDL started the \"") +
                  (running == nullptr ? "" : running) + "\" driver instead of \"" +
                  SdlName(driver) + "\"";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      continue;
    }
    if (driver == TVideoDriver::X11)
      InstallX11FatalErrorHandler(Env("DISPLAY"));
    HangUpAsTerminate();
    return driver;
  }
  SDL_Quit();
  throw Exception("No display could be opened: " + failures);
}

void StopVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  sigaction(SIGHUP, &GPreviousHangup, nullptr);
}

}  // namespace cl
