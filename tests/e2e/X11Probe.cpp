// A small X11 client for the end-to-end tests and the start-up benchmark:
// what xdotool and xwininfo do not offer.
//
//   x11probe close WINDOW            asks the window to close, as a window
//                                    manager's close button does (the
//                                    WM_DELETE_WINDOW protocol message)
//   x11probe wmclose WINDOW          asks the window manager to close the
//                                    window (_NET_CLOSE_WINDOW), as a
//                                    task bar does; the manager then sends
//                                    the window WM_DELETE_WINDOW
//   x11probe pixels WINDOW X Y ...   prints the colour (RRGGBB) of each point
//                                    of the window's client area, one a line
//   x11probe dark WINDOW L T R B     prints how many pixels of the rectangle
//                                    are dark (text, black lines), and the
//                                    rectangle they cover (L T R B)
//   x11probe find WINDOW RRGGBB [L T R B]
//                                    prints how many pixels of the window's
//                                    client area (or of the rectangle) have
//                                    exactly that colour, and the rectangle
//                                    they cover (L T R B)
//   x11probe shot WINDOW FILE.png    saves the window's client area
//   x11probe firstframe RRGGBB PROGRAM ARGS...
//                                    starts the program and waits until a
//                                    window of its process shows RRGGBB at
//                                    its centre; prints the milliseconds
//                                    from the start and the program's
//                                    resident memory then, and ends it
//   x11probe storm WINDOW SECONDS PID W H TITLE
//                                    resizes the window as fast as the X
//                                    server takes it for SECONDS, among
//                                    sizes of even width and height, then
//                                    once to W x H; prints the number of
//                                    resizes, the resident memory of
//                                    process PID once a second, and the
//                                    milliseconds from the last resize
//                                    until the window's title is TITLE
//   x11probe clickstorm WINDOW X Y COUNT PID W H TITLE
//                                    clicks the first button COUNT times
//                                    at X, Y of the window, as fast as
//                                    the X server takes it (XTEST), then
//                                    resizes the window once to W x H;
//                                    prints the resident memory of
//                                    process PID four times a second, the
//                                    milliseconds the clicks took, the
//                                    milliseconds from the resize until
//                                    the window's title is TITLE, and
//                                    the most the process was resident
//   x11probe resizetime WINDOW W1 H1 W2 H2 ROUNDS RRGGBB
//                                    resizes the window to W1 x H1 and
//                                    W2 x H2 by turns, ROUNDS times each,
//                                    and after each resize waits until
//                                    the window's bottom-right pixel at
//                                    the new size shows RRGGBB (the new
//                                    frame is on the screen); prints the
//                                    microseconds of each wait, one a
//                                    line, then their median; the
//                                    window is moved to (0, 0) first
//   x11probe frameready              whether the window manager answers a
//                                    request for the frame of a new window
//                                    (_NET_REQUEST_FRAME_EXTENTS) within a
//                                    second: exit code 0 when it does
//   x11probe minimal                 the least a program can do to show a
//                                    window: Xlib, one window filled with
//                                    the button face colour on its first
//                                    expose; runs until it is closed
//   x11probe cursor                  prints the name of the pointer's
//                                    current shape, as the XFixes extension
//                                    reports it (empty for an unnamed one)
//   x11probe selowner SELECTION      prints the window that owns the
//                                    selection (CLIPBOARD, PRIMARY, ...),
//                                    0x0 for none
//   x11probe silentowner SELECTION   takes the selection, prints its window,
//                                    and never answers a request for it;
//                                    runs until it is ended
//   x11probe multiple SELECTION TARGET...
//                                    asks the selection's owner for the
//                                    targets in one MULTIPLE request and
//                                    prints a line for each, "TARGET TYPE
//                                    BYTES" or "TARGET refused" (exit code
//                                    1 when the whole request is refused
//                                    or not answered within 5 s)
//   x11probe stamp SELECTION         prints the owner's answer to TIMESTAMP:
//                                    the server time it took the selection
//                                    with (exit code 1 when it refuses or
//                                    does not answer within 5 s)
//   x11probe keytimes WINDOW         prints "ready" once it listens to the
//                                    window's keys too, then the server
//                                    time of each key press and release in
//                                    it, a line each; runs until ended
//   x11probe manager                 a clipboard manager: takes
//                                    CLIPBOARD_MANAGER, answers SAVE_TARGETS
//                                    by reading the CLIPBOARD's UTF8_STRING
//                                    from its owner (in one piece) and then
//                                    owning the CLIPBOARD with that text;
//                                    prints "ready" once it owns the
//                                    manager's selection and "saved N" for
//                                    each text it saved; runs until ended
//   x11probe silent tcp | PATH       listens as a server that takes every
//                                    connection and never answers: on the
//                                    first free TCP display from 200 on
//                                    (127.0.0.1, port 6000 + N), printing
//                                    N, or on a socket at PATH; runs
//                                    until it is ended
//
// Exit code 0 on success, 1 when the request failed, 2 for wrong usage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/PngWriter.h"

namespace {

// A window that vanishes while it is probed makes requests fail; the
// caller sees that as a failed probe, not as the end of this process.
bool GXError = false;
int IgnoreErrors(Display*, XErrorEvent*) {
  GXError = true;
  return 0;
}

Display* Open() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x11probe: cannot open display\n");
    std::exit(1);
  }
  XSetErrorHandler(IgnoreErrors);
  return d;
}

Window ParseWindow(const char* text) {
  return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

// The window's client area as 0xAARRGGBB pixels, or an empty bitmap when
// the window cannot be read (not mapped, gone).
cl::TBitmap32 Grab(Display* d, Window w) {
  XWindowAttributes a;
  GXError = false;
  if (!XGetWindowAttributes(d, w, &a) || GXError || a.map_state != IsViewable)
    return {};
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  XSync(d, False);
  if (img == nullptr || GXError)
    return {};
  cl::TBitmap32 out(a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      std::uint32_t rgb = static_cast<std::uint32_t>(
          (((p & img->red_mask) >> __builtin_ctzl(img->red_mask)) << 16) |
          (((p & img->green_mask) >> __builtin_ctzl(img->green_mask)) << 8) |
          ((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask)));
      out.SetPixel(x, y, 0xFF000000u | rgb);
    }
  XDestroyImage(img);
  return out;
}

int Close(Window w) {
  Display* d = Open();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  GXError = false;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  bool failed = GXError;
  XCloseDisplay(d);
  return failed ? 1 : 0;
}

int WmClose(Window w) {
  Display* d = Open();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // the request comes from a pager or task bar
  GXError = false;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XSync(d, False);
  bool failed = GXError;
  XCloseDisplay(d);
  return failed ? 1 : 0;
}

int Pixels(Window w, int argc, char** argv) {
  if (argc % 2 != 0)
    return 2;
  Display* d = Open();
  cl::TBitmap32 b = Grab(d, w);
  XCloseDisplay(d);
  if (b.Empty())
    return 1;
  for (int i = 0; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    std::printf("%06X\n", b.Pixel(x, y) & 0xFFFFFFu);
  }
  return 0;
}

// Prints how many pixels of the area L T R B (clamped to the image) match,
// and the box around them: "COUNT L T R B".
template <typename Match>
void PrintMatches(const cl::TBitmap32& b, int left, int top, int right, int bottom, Match match) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, b.Width());
  bottom = std::min(bottom, b.Height());
  int count = 0, l = right, t = bottom, r = left, bt = top;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (match(b.Pixel(x, y) & 0xFFFFFFu)) {
        ++count;
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        bt = std::max(bt, y + 1);
      }
  std::printf("%d %d %d %d %d\n", count, l, t, r, bt);
}

int DarkPixels(Window w, char** argv) {
  Display* d = Open();
  cl::TBitmap32 b = Grab(d, w);
  XCloseDisplay(d);
  if (b.Empty())
    return 1;
  PrintMatches(b, std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
               [](std::uint32_t p) {
                 return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
               });
  return 0;
}

int FindColour(Window w, const char* colour, char** area) {
  Display* d = Open();
  cl::TBitmap32 b = Grab(d, w);
  XCloseDisplay(d);
  if (b.Empty())
    return 1;
  std::uint32_t want = static_cast<std::uint32_t>(std::strtoul(colour, nullptr, 16)) & 0xFFFFFFu;
  if (area != nullptr)
    PrintMatches(b, std::atoi(area[0]), std::atoi(area[1]), std::atoi(area[2]), std::atoi(area[3]),
                 [want](std::uint32_t p) { return p == want; });
  else
    PrintMatches(b, 0, 0, b.Width(), b.Height(), [want](std::uint32_t p) { return p == want; });
  return 0;
}

int Shot(Window w, const char* path) {
  Display* d = Open();
  cl::TBitmap32 b = Grab(d, w);
  XCloseDisplay(d);
  if (b.Empty())
    return 1;
  cl::SavePng(b, path);
  return 0;
}

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A viewable window whose _NET_WM_PID is `pid`, searched below `w` (the
// client may sit inside a window manager's frame); 0 if none.
Window FindByPid(Display* d, Window w, long pid, Atom pidAtom) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    long found = count == 1 ? static_cast<long>(*reinterpret_cast<unsigned long*>(data)) : -1;
    XFree(data);
    XWindowAttributes a;
    if (found == pid && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
      return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return 0;
  Window result = 0;
  for (unsigned i = 0; i < n && result == 0; ++i)
    result = FindByPid(d, children[i], pid, pidAtom);
  if (children != nullptr)
    XFree(children);
  return result;
}

// A field of the process's status in KiB: VmRSS (resident now) unless
// another is named, such as VmHWM (the most it was resident); -1 if none.
long ResidentKiB(pid_t pid, const std::string& field = "VmRSS:") {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + field.size());
  return -1;
}

int FirstFrame(const char* colour, char** argv) {
  std::uint32_t want = static_cast<std::uint32_t>(std::strtoul(colour, nullptr, 16));
  Display* d = Open();
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  double start = Seconds();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  int result = 1;
  while (Seconds() - start < 20) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "x11probe: %s ended before its first frame\n", argv[0]);
      XCloseDisplay(d);
      return 1;
    }
    GXError = false;
    Window w = FindByPid(d, DefaultRootWindow(d), pid, pidAtom);
    XWindowAttributes a;
    if (w != 0 && XGetWindowAttributes(d, w, &a) && !GXError) {
      XImage* img = XGetImage(d, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
      XSync(d, False);
      if (img != nullptr) {
        bool painted = (XGetPixel(img, 0, 0) & 0xFFFFFFu) == want;
        XDestroyImage(img);
        if (painted && !GXError) {
          double ms = (Seconds() - start) * 1000;
          std::printf("first_frame_ms %.1f\nrss_kib %ld\n", ms, ResidentKiB(pid));
          result = 0;
          break;
        }
      }
    }
    usleep(500);
  }
  if (result != 0)
    std::fprintf(stderr, "x11probe: no frame of %s within 20 s\n", argv[0]);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  return result;
}

// The window's title as its owner set it (_NET_WM_NAME, UTF-8); empty
// when it has none or is gone.
std::string Title(Display* d, Window w, Atom name, Atom utf8) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (type == utf8 && format == 8)
      out.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return out;
}

// Waits up to 30 s from `since` (a time of Seconds) for the window's title
// to be `title` and prints "answer_ms MS", the time from `since` until it
// was; false, with a message, when it never is. The window's property
// events must be selected.
bool AnswerTime(Display* d, Window w, const std::string& title, double since) {
  Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  while (Seconds() - since < 30) {
    if (Title(d, w, name, utf8) == title) {
      std::printf("answer_ms %.1f\n", (Seconds() - since) * 1000);
      return true;
    }
    // Wait for the next property change, or a short while.
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 5);
  }
  std::fprintf(stderr, "x11probe: the title is not '%s' 30 s after the storm\n", title.c_str());
  return false;
}

int Storm(Window w, double seconds, pid_t pid, int width, int height, const std::string& title) {
  Display* d = Open();
  // Title changes arrive as property events, so the answer is seen when
  // it comes rather than at the next poll.
  XSelectInput(d, w, PropertyChangeMask);
  GXError = false;
  double start = Seconds(), nextSample = start;
  long count = 0;
  while (Seconds() - start < seconds && !GXError) {
    // Even sizes only, so that the final odd one is a change the program
    // must answer. A sync after every few requests keeps this client at
    // the server's pace instead of filling its own buffer.
    unsigned sw = 300 + 2 * static_cast<unsigned>((count * 37) % 250);
    unsigned sh = 200 + 2 * static_cast<unsigned>((count * 53) % 200);
    XResizeWindow(d, w, sw, sh);
    if (++count % 16 == 0) {
      XSync(d, True);  // the property events of the storm are not needed
      double now = Seconds();
      if (now >= nextSample) {
        std::printf("rss_kib %.1f %ld\n", now - start, ResidentKiB(pid));
        std::fflush(stdout);
        nextSample += 1;
      }
    }
  }
  XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, True);
  double end = Seconds();
  std::printf("resizes %ld\nrss_kib %.1f %ld\n", count + 1, end - start, ResidentKiB(pid));
  if (GXError) {
    std::fprintf(stderr, "x11probe: the window went away during the storm\n");
    XCloseDisplay(d);
    return 1;
  }
  int result = AnswerTime(d, w, title, end) ? 0 : 1;
  XCloseDisplay(d);
  return result;
}

int ClickStorm(Window w, int x, int y, long clicks, pid_t pid, int width, int height,
               const std::string& title) {
  Display* d = Open();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "x11probe: the X server has no XTEST\n");
    XCloseDisplay(d);
    return 1;
  }
  XSelectInput(d, w, PropertyChangeMask);
  GXError = false;
  XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
  XSync(d, False);
  double start = Seconds(), nextSample = start;
  // Each click is a press and a release of the first button through the
  // server's own input path, as from a real mouse. A sync after every few
  // keeps this client at the server's pace; the program gets the clicks
  // as fast as the server makes them.
  for (long i = 0; i < clicks && !GXError; ++i) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    if ((i + 1) % 32 == 0) {
      XSync(d, True);
      double now = Seconds();
      if (now >= nextSample) {
        std::printf("rss_kib %.1f %ld\n", now - start, ResidentKiB(pid));
        std::fflush(stdout);
        nextSample += 0.25;
      }
    }
  }
  XSync(d, True);
  double sent = Seconds();
  std::printf("clicks %ld\nsend_ms %.1f\n", clicks, (sent - start) * 1000);
  XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(d, True);
  double end = Seconds();
  int result = !GXError && AnswerTime(d, w, title, end) ? 0 : 1;
  std::printf("rss_kib %.1f %ld\nhwm_kib %ld\n", Seconds() - start, ResidentKiB(pid),
              ResidentKiB(pid, "VmHWM:"));
  XCloseDisplay(d);
  return result;
}

// The colour of the window's pixel (x, y), or -1 when it cannot be read
// (outside the window, which may not have taken its new size yet).
long PixelAt(Display* d, Window w, int x, int y) {
  GXError = false;
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr)
    return -1;
  long p = static_cast<long>(XGetPixel(img, 0, 0) & 0xFFFFFFu);
  XDestroyImage(img);
  return GXError ? -1 : p;
}

int ResizeTime(Window w, const int* sizes, int rounds, const char* colour) {
  long want = static_cast<long>(std::strtoul(colour, nullptr, 16) & 0xFFFFFFu);
  Display* d = Open();
  // Only what lies on the screen can be read back: the window goes to the
  // screen's top-left first, where the screen holds the sizes asked for.
  XMoveWindow(d, w, 0, 0);
  XSync(d, False);
  usleep(200000);
  std::vector<double> waits;
  for (int i = 0; i < 2 * rounds; ++i) {
    int width = sizes[(i % 2) * 2], height = sizes[(i % 2) * 2 + 1];
    // The old picture must not answer for the new one: the size it goes
    // to has another colour there until the program paints.
    if (PixelAt(d, w, width - 1, height - 1) == want) {
      std::fprintf(stderr, "x11probe: the window shows %06lX at %dx%d before the resize\n", want,
                   width, height);
      XCloseDisplay(d);
      return 1;
    }
    double start = Seconds();
    XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(d);
    bool shown = false;
    while (Seconds() - start < 10) {
      if (PixelAt(d, w, width - 1, height - 1) == want) {
        shown = true;
        break;
      }
      // A short pause, so that the probe's own requests do not crowd out
      // the program's at the server.
      usleep(50);
    }
    if (!shown) {
      std::fprintf(stderr, "x11probe: no frame at %dx%d within 10 s\n", width, height);
      XCloseDisplay(d);
      return 1;
    }
    waits.push_back((Seconds() - start) * 1e6);
    std::printf("resize_us %d %d %.0f\n", width, height, waits.back());
    // The program settles (its title, its idle state) before the next one.
    usleep(20000);
  }
  std::sort(waits.begin(), waits.end());
  std::printf("median_us %.0f\n", waits[waits.size() / 2]);
  XCloseDisplay(d);
  return 0;
}

int FrameReady() {
  Display* d = Open();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(d);
  int result = 1;
  for (double start = Seconds(); Seconds() - start < 1 && result != 0;) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      if (count == 4)
        result = 0;
      XFree(data);
    }
    usleep(2000);
  }
  XDestroyWindow(d, w);
  XCloseDisplay(d);
  return result;
}

int Minimal() {
  Display* d = Open();
  int screen = DefaultScreen(d);
  Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 193, 109, 435, 300, 0,
                                 BlackPixel(d, screen), BlackPixel(d, screen));
  XStoreName(d, w, "minimal");
  long pid = getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, w, &del, 1);
  XSelectInput(d, w, ExposureMask);
  XMapWindow(d, w);
  GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, 0xC0C0C0);
  // SIGTERM ends it with the default action, as it would a plain client.
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == Expose) {
      XFillRectangle(d, w, gc, 0, 0, 435, 300);
      XFlush(d);
    } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == del) {
      break;
    }
  }
  XFreeGC(d, gc);
  XCloseDisplay(d);
  return 0;
}

// --- silent ----------------------------------------------------------------

// A server that takes every connection and never answers, as the far end
// of a stale forwarded connection does: on the first free TCP display of
// this machine from 200 on (port 6000 + N on 127.0.0.1, a bind no other
// listener can share), or on a socket at a path.
int Silent(const char* where) {
  int fd = -1;
  if (std::strcmp(where, "tcp") == 0) {
    for (int n = 200; n < 1000 && fd < 0; ++n) {
      fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        close(fd);
        fd = -1;
        continue;
      }
      std::printf("%d\n", n);
    }
  } else {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", where);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
      close(fd);
      fd = -1;
    } else {
      std::printf("%s\n", where);
    }
  }
  if (fd < 0) {
    std::fprintf(stderr, "x11probe: cannot listen on %s\n", where);
    return 1;
  }
  std::fflush(stdout);
  // Connections are taken and held open, unread, until this process ends.
  std::vector<int> taken;
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c >= 0)
      taken.push_back(c);
  }
}

// --- cursor -----------------------------------------------------------------

// The name the pointer's current image carries: the cursor theme names
// each shape it loads ("hand2", "left_ptr"), and XFixes reports it.
int CursorName() {
  Display* d = Open();
  int event = 0, error = 0;
  if (!XFixesQueryExtension(d, &event, &error)) {
    std::fprintf(stderr, "x11probe: the X server has no XFixes\n");
    XCloseDisplay(d);
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (image == nullptr) {
    XCloseDisplay(d);
    return 1;
  }
  std::printf("%s\n", image->name != nullptr ? image->name : "");
  XFree(image);
  XCloseDisplay(d);
  return 0;
}

// --- selections -------------------------------------------------------------

int SelectionOwner(const char* name) {
  Display* d = Open();
  Window w = XGetSelectionOwner(d, XInternAtom(d, name, False));
  std::printf("0x%lx\n", static_cast<unsigned long>(w));
  XCloseDisplay(d);
  return 0;
}

// The server time now, from a change to a property of the probe's window.
Time ServerTime(Display* d, Window w) {
  Atom stamp = XInternAtom(d, "_X11PROBE_TIME", False);
  XSelectInput(d, w, PropertyChangeMask);
  XChangeProperty(d, w, stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == PropertyNotify && e.xproperty.atom == stamp)
      return e.xproperty.time;
  }
}

int SilentOwner(const char* name) {
  Display* d = Open();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom selection = XInternAtom(d, name, False);
  XSetSelectionOwner(d, selection, w, ServerTime(d, w));
  if (XGetSelectionOwner(d, selection) != w) {
    std::fprintf(stderr, "x11probe: the server did not give the probe %s\n", name);
    return 1;
  }
  std::printf("0x%lx\n", static_cast<unsigned long>(w));
  std::fflush(stdout);
  // Requests are read and dropped: the requestor waits for an answer that
  // never comes.
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

int Multiple(const char* name, int count, char** names) {
  Display* d = Open();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom selection = XInternAtom(d, name, False);
  Atom pairsAtom = XInternAtom(d, "_X11PROBE_PAIRS", False);
  std::vector<long> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back(static_cast<long>(XInternAtom(d, names[i], False)));
    pairs.push_back(
        static_cast<long>(XInternAtom(d, ("_X11PROBE_" + std::to_string(i)).c_str(), False)));
  }
  XChangeProperty(d, w, pairsAtom, XInternAtom(d, "ATOM_PAIR", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs.data()),
                  static_cast<int>(pairs.size()));
  XConvertSelection(d, selection, XInternAtom(d, "MULTIPLE", False), pairsAtom, w,
                    ServerTime(d, w));
  XFlush(d);
  double start = Seconds();
  XEvent e{};
  bool answered = false;
  while (!answered && Seconds() - start < 5) {
    while (!answered && XPending(d) > 0) {
      XNextEvent(d, &e);
      answered = e.type == SelectionNotify;
    }
    if (!answered)
      usleep(2000);
  }
  if (!answered || e.xselection.property == None) {
    std::fprintf(stderr, "x11probe: the MULTIPLE request was %s\n",
                 answered ? "refused" : "not answered");
    XCloseDisplay(d);
    return 1;
  }
  // The owner marks each pair it refused by setting its property to None.
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, w, pairsAtom, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after,
                     &data);
  std::vector<long> back;
  if (data != nullptr) {
    back.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    XFree(data);
  }
  for (int i = 0; i < count; ++i) {
    Atom property = static_cast<std::size_t>(2 * i + 1) < back.size()
                        ? static_cast<Atom>(back[2 * i + 1])
                        : None;
    unsigned char* value = nullptr;
    if (property != None &&
        XGetWindowProperty(d, w, property, 0, 1 << 24, False, AnyPropertyType, &type, &format, &n,
                           &after, &value) == Success &&
        type != None) {
      char* typeName = XGetAtomName(d, type);
      std::printf("%s %s %lu\n", names[i], typeName, n * static_cast<unsigned long>(format / 8));
      XFree(typeName);
    } else {
      std::printf("%s refused\n", names[i]);
    }
    if (value != nullptr)
      XFree(value);
  }
  XCloseDisplay(d);
  return 0;
}

int Stamp(const char* name) {
  Display* d = Open();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom property = XInternAtom(d, "_X11PROBE_STAMP", False);
  XConvertSelection(d, XInternAtom(d, name, False), XInternAtom(d, "TIMESTAMP", False), property, w,
                    ServerTime(d, w));
  XFlush(d);
  double start = Seconds();
  XEvent e{};
  bool answered = false;
  while (!answered && Seconds() - start < 5) {
    while (!answered && XPending(d) > 0) {
      XNextEvent(d, &e);
      answered = e.type == SelectionNotify;
    }
    if (!answered)
      usleep(2000);
  }
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (answered && e.xselection.property != None)
    XGetWindowProperty(d, w, property, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                       &data);
  const bool got = data != nullptr && format == 32 && n == 1;
  if (got)
    std::printf("%lu\n", static_cast<unsigned long>(*reinterpret_cast<long*>(data)));
  else
    std::fprintf(stderr, "x11probe: TIMESTAMP of %s was %s\n", name,
                 answered ? "refused" : "not answered");
  if (data != nullptr)
    XFree(data);
  XCloseDisplay(d);
  return got ? 0 : 1;
}

int KeyTimes(const char* window) {
  Display* d = Open();
  Window w = std::strtoul(window, nullptr, 0);
  // Any number of clients may listen to a window's keys.
  XSelectInput(d, w, KeyPressMask | KeyReleaseMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == KeyPress || e.type == KeyRelease) {
      std::printf("%lu\n", static_cast<unsigned long>(e.xkey.time));
      std::fflush(stdout);
    }
  }
}

int Manager() {
  Display* d = Open();
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  Atom save = XInternAtom(d, "SAVE_TARGETS", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom targets = XInternAtom(d, "TARGETS", False);
  Atom incoming = XInternAtom(d, "_X11PROBE_SAVED", False);
  XSetSelectionOwner(d, manager, w, ServerTime(d, w));
  if (XGetSelectionOwner(d, manager) != w)
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  std::string saved;
  bool owning = false;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionClear && e.xselectionclear.selection == clipboard) {
      owning = false;
      continue;
    }
    if (e.type != SelectionRequest)
      continue;
    XSelectionRequestEvent r = e.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.property = None;
    reply.xselection.time = r.time;
    if (r.selection == manager && r.target == save) {
      // The program waits for this answer and serves its CLIPBOARD
      // meanwhile: the text is asked for before the answer goes.
      XConvertSelection(d, clipboard, utf8, incoming, w, r.time);
      for (;;) {
        XEvent n;
        XNextEvent(d, &n);
        if (n.type != SelectionNotify || n.xselection.requestor != w)
          continue;
        if (n.xselection.property != None) {
          Atom type;
          int format;
          unsigned long count = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(d, w, incoming, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                 &count, &after, &data) == Success &&
              data != nullptr) {
            if (type == utf8 && format == 8) {
              saved.assign(reinterpret_cast<const char*>(data), count);
              reply.xselection.property = r.property;
            } else {
              std::fprintf(stderr, "x11probe: the text came as another type (INCR?)\n");
            }
            XFree(data);
          }
        }
        break;
      }
      if (reply.xselection.property != None) {
        std::printf("saved %zu\n", saved.size());
        std::fflush(stdout);
      }
    } else if (r.selection == clipboard && owning && r.target == utf8) {
      XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(saved.data()),
                      static_cast<int>(saved.size()));
      reply.xselection.property = r.property;
    } else if (r.selection == clipboard && owning && r.target == targets) {
      long list[] = {static_cast<long>(targets), static_cast<long>(utf8)};
      XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 2);
      reply.xselection.property = r.property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &reply);
    XFlush(d);
    // Once the answer has gone, the manager holds the text: the program
    // that owned it is about to end.
    if (r.selection == manager && reply.xselection.property != None) {
      XSetSelectionOwner(d, clipboard, w, ServerTime(d, w));
      owning = XGetSelectionOwner(d, clipboard) == w;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "close" && argc == 3)
    return Close(ParseWindow(argv[2]));
  if (cmd == "wmclose" && argc == 3)
    return WmClose(ParseWindow(argv[2]));
  if (cmd == "pixels" && argc >= 5)
    return Pixels(ParseWindow(argv[2]), argc - 3, argv + 3);
  if (cmd == "dark" && argc == 7)
    return DarkPixels(ParseWindow(argv[2]), argv + 3);
  if (cmd == "find" && (argc == 4 || argc == 8))
    return FindColour(ParseWindow(argv[2]), argv[3], argc == 8 ? argv + 4 : nullptr);
  if (cmd == "shot" && argc == 4)
    return Shot(ParseWindow(argv[2]), argv[3]);
  if (cmd == "firstframe" && argc >= 4)
    return FirstFrame(argv[2], argv + 3);
  if (cmd == "storm" && argc == 8)
    return Storm(ParseWindow(argv[2]), std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                 std::atoi(argv[6]), argv[7]);
  if (cmd == "clickstorm" && argc == 10)
    return ClickStorm(ParseWindow(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::atol(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]),
                      std::atoi(argv[8]), argv[9]);
  if (cmd == "resizetime" && argc == 9) {
    int sizes[4] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    return ResizeTime(ParseWindow(argv[2]), sizes, std::max(std::atoi(argv[7]), 1), argv[8]);
  }
  if (cmd == "frameready" && argc == 2)
    return FrameReady();
  if (cmd == "minimal" && argc == 2)
    return Minimal();
  if (cmd == "cursor" && argc == 2)
    return CursorName();
  if (cmd == "selowner" && argc == 3)
    return SelectionOwner(argv[2]);
  if (cmd == "silentowner" && argc == 3)
    return SilentOwner(argv[2]);
  if (cmd == "multiple" && argc >= 4)
    return Multiple(argv[2], argc - 3, argv + 3);
  if (cmd == "stamp" && argc == 3)
    return Stamp(argv[2]);
  if (cmd == "keytimes" && argc == 3)
    return KeyTimes(argv[2]);
  if (cmd == "manager" && argc == 2)
    return Manager();
  if (cmd == "silent" && argc == 3)
    return Silent(argv[2]);
  std::fprintf(stderr,
               "usage: x11probe close WINDOW | wmclose WINDOW | pixels WINDOW X Y ... | dark "
               "WINDOW L T R B |\n"
               "       find WINDOW RRGGBB [L T R B] | shot WINDOW FILE |\n"
               "       firstframe RRGGBB PROGRAM ARGS... | storm WINDOW SECONDS PID W H TITLE |\n"
               "       clickstorm WINDOW X Y COUNT PID W H TITLE |\n"
               "       resizetime WINDOW W1 H1 W2 H2 ROUNDS RRGGBB | frameready | minimal |\n"
               "       cursor | selowner SELECTION | silentowner SELECTION |\n"
               "       multiple SELECTION TARGET... | stamp SELECTION | keytimes WINDOW | manager "
               "| silent (tcp | PATH)\n");
  return 2;
}
