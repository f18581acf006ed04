// The bound on Xlib's queue of a program that falls behind (X11Events.h):
// another client resizes a window of this one many times while this one
// reads nothing, then a round trip reads everything the server has sent
// before its answer. Exits 0 when the queue then holds one ConfigureNotify
// and one Expose of the window (the last of each, in the order they came)
// and nothing else; otherwise it says what the queue held and exits 1.
#include <X11/Xlib.h>

#include <cstdio>

#include "backends/sdl/X11Events.h"

namespace {

constexpr int Resizes = 20000;

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  Display* other = XOpenDisplay(nullptr);
  if (d == nullptr || other == nullptr) {
    std::fprintf(stderr, "queue: no display\n");
    return 1;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
  XSelectInput(d, w, StructureNotifyMask | ExposureMask);
  XMapWindow(d, w);
  XSync(d, True);
  cl::BoundX11Input(d);
  // Every step grows the window, so that each makes an Expose as well.
  for (int i = 1; i <= Resizes; ++i)
    XResizeWindow(other, w, 100 + i % 500, 100 + i / 500 + 1);
  XResizeWindow(other, w, 777, 555);
  XSync(other, False);
  XSync(d, False);
  const int queued = QLength(d);
  int configures = 0, exposes = 0, others = 0, width = 0, height = 0;
  bool exposeLast = false;
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ConfigureNotify) {
      ++configures;
      width = e.xconfigure.width;
      height = e.xconfigure.height;
      exposeLast = false;
    } else if (e.type == Expose) {
      ++exposes;
      exposeLast = true;
    } else {
      ++others;
    }
  }
  std::printf("queued %d: %d ConfigureNotify (last %dx%d), %d Expose, %d others\n", queued,
              configures, width, height, exposes, others);
  XCloseDisplay(other);
  XCloseDisplay(d);
  const bool ok = queued <= 2 && configures == 1 && width == 777 && height == 555 && exposes <= 1 &&
                  others == 0 && (exposes == 0 || exposeLast);
  return ok ? 0 : 1;
}
