#include "backends/sdl/X11Frame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace cl {

namespace {

// A property of 32-bit items as longs (Xlib hands format 32 back as longs
// whatever their width); empty when it is missing or of another type.
std::vector<long> LongProperty(Display* d, Window w, Atom property, Atom type, long maxItems) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, property, 0, maxItems, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (actual == type && format == 32) {
      const long* items = reinterpret_cast<const long*>(data);
      out.assign(items, items + count);
    }
    XFree(data);
  }
  return out;
}

// A window manager that follows EWMH names a window of its own on the
// root, and that window names itself, so a stale property left behind by a
// manager that has gone does not count.
bool ManagerOffers(Display* d, Window root, Atom request) {
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  std::vector<long> id = LongProperty(d, root, check, XA_WINDOW, 1);
  if (id.size() != 1)
    return false;
  std::vector<long> self = LongProperty(d, static_cast<Window>(id[0]), check, XA_WINDOW, 1);
  if (self.size() != 1 || self[0] != id[0])
    return false;
  std::vector<long> supported =
      LongProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 4096);
  return std::find(supported.begin(), supported.end(), static_cast<long>(request)) !=
         supported.end();
}

long long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

TFrameExtents RequestX11FrameExtents(SDL_Window* window, int timeoutMs) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return {};
  Display* d = info.info.x11.display;
  Window w = info.info.x11.window;
  Window root = DefaultRootWindow(d);
  Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  if (!ManagerOffers(d, root, request))
    return {};
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  // The property is read rather than its PropertyNotify taken, so that the
  // event stays queued for SDL. Between reads the wait is on the
  // connection, in short steps: a reply that Xlib reads while answering a
  // request would not wake a longer poll.
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    std::vector<long> v = LongProperty(d, w, extents, XA_CARDINAL, 4);
    if (v.size() == 4)
      return {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
              static_cast<int>(v[3])};
    long long left = deadline - NowMs();
    if (left <= 0)
      return {};
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min(left, 2LL)));
  }
}

}  // namespace cl
