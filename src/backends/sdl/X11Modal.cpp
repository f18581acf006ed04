/*
 * Sets or clears a window's transient-for hint and the modal atom in its _NET_WM_STATE. SDL
 * windows are first resolved to X ids, then the state list is read, edited and written back whole,
 * so that other states in it survive.
 */
#include "backends/sdl/X11Modal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace cl {

namespace {

bool X11WindowOf(SDL_Window* window, Display*& display, Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

// The atoms of the window's _NET_WM_STATE, which SDL sets as it makes the
// window (and which may name other states than the modal one).
std::vector<Atom> WindowStates(Display* d, Window w, Atom state) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(d, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_ATOM && format == 32 && data != nullptr) {
    // Xlib returns format 32 items as longs, 8 bytes each on 64-bit Linux, so reading them as
    // 32-bit integers would split them.
    const auto* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i)
      atoms.push_back(static_cast<Atom>(values[i]));
  }
  if (data != nullptr)
    XFree(data);
  return atoms;
}

}  // namespace

bool SetX11ModalFor(SDL_Window* window, SDL_Window* owner) {
  Display* d = nullptr;
  Window w = 0;
  if (!X11WindowOf(window, d, w))
    return false;
  Display* ownerDisplay = nullptr;
  Window o = 0;
  // An owner on another driver or display counts as none, and the call then clears both
  // properties.
  const bool hasOwner =
      owner != nullptr && X11WindowOf(owner, ownerDisplay, o) && ownerDisplay == d;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
  std::vector<Atom> states = WindowStates(d, w, state);
  // Removed first so that a repeated call cannot list it twice: {A, modal} becomes {A}, then {A,
  // modal} again.
  std::erase(states, modal);
  if (hasOwner) {
    XSetTransientForHint(d, w, o);
    states.push_back(modal);
  } else {
    XDeleteProperty(d, w, XA_WM_TRANSIENT_FOR);
  }
  if (states.empty()) {
    XDeleteProperty(d, w, state);
  } else {
    std::vector<long> values(states.begin(), states.end());
    XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
  }
  // Sends the buffered requests now, since none of the changes above waits for a reply.
  XFlush(d);
  return true;
}

}  // namespace cl
