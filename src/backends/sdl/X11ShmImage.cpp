#include "backends/sdl/X11ShmImage.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/SysUtils.h"
#include "graphics/Bitmap.h"

namespace cl {

namespace {

// Errors of the requests below arrive after them; while one of them runs
// with its reply awaited, they are caught here instead of going to the
// handler that would end the program.
bool GXShmError = false;
int NoteError(Display*, XErrorEvent*) {
  GXShmError = true;
  return 0;
}

// Runs `request` and waits for the server, with errors noted rather than
// fatal; true when the server raised none. With `settleFirst`, what was
// sent before is waited for first, so that its errors are not taken for
// the request's (a present, which runs for every frame, spares that wait).
template <class F>
bool Checked(Display* d, F request, bool settleFirst) {
  if (settleFirst)
    XSync(d, False);
  GXShmError = false;
  XErrorHandler old = XSetErrorHandler(NoteError);
  request();
  XSync(d, False);
  XSetErrorHandler(old);
  return !GXShmError;
}

// The room an image for `need` pixels of one side gets: rounded up to a
// step, and a quarter more than before on a side that grows past it.
int Room(int need, int had) {
  constexpr long long Step = 256;
  long long room = need > had && had > 0 ? std::max<long long>(need, had + had / 4LL) : need;
  room = (room + Step - 1) / Step * Step;
  return static_cast<int>(std::min<long long>(room, std::numeric_limits<short>::max()));
}

}  // namespace

TX11ShmImage::TX11ShmImage(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  FDisplay = info.info.x11.display;
  FWindow = info.info.x11.window;
  if (FDisplay == nullptr || FWindow == 0 || !XShmQueryExtension(FDisplay))
    return;
  XWindowAttributes a;
  if (!XGetWindowAttributes(FDisplay, FWindow, &a) || a.visual == nullptr)
    return;
  // The frame's pixels are 0xAARRGGBB in the host's byte order; a 24- or
  // 32-bit visual with these masks takes them as they are. SDL may make
  // the window with a DirectColor visual (Xvfb's first 24-bit one); SDL's
  // own surface sends it the same pixel values, so the picture is the
  // same either way.
  if ((a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
      (a.depth != 24 && a.depth != 32) || a.visual->red_mask != 0xFF0000 ||
      a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
    return;
  const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (ImageByteOrder(FDisplay) != hostOrder)
    return;
  FVisual = a.visual;
  FDepth = a.depth;
  FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
  if (FGc == nullptr)
    return;
  // The server keeps the picture at the top-left through a resize, so a
  // present after one sends only what changed.
  XSetWindowAttributes set{};
  set.bit_gravity = NorthWestGravity;
  XChangeWindowAttributes(FDisplay, FWindow, CWBitGravity, &set);
  FUsable = Allocate(std::max(a.width, 1), std::max(a.height, 1));
}

TX11ShmImage::~TX11ShmImage() {
  Release();
  if (FGc != nullptr)
    XFreeGC(FDisplay, FGc);
}

struct TX11ShmImage::TSegment {
  XShmSegmentInfo Info{};
};

void TX11ShmImage::Release() {
  if (FImage != nullptr) {
    XShmDetach(FDisplay, &FSegment->Info);
    // The pixels are the segment's, which XDestroyImage must not free.
    FImage->data = nullptr;
    XDestroyImage(FImage);
    FImage = nullptr;
    // Detached on the server's side first, so that it no longer reads it.
    XSync(FDisplay, False);
    shmdt(FSegment->Info.shmaddr);
  }
  FSegment.reset();
  FRoomWidth = FRoomHeight = 0;
}

bool TX11ShmImage::Allocate(int width, int height) {
  Release();
  auto segment = std::make_unique<TSegment>();
  XShmSegmentInfo& info = segment->Info;
  XImage* image = XShmCreateImage(FDisplay, static_cast<Visual*>(FVisual),
                                  static_cast<unsigned>(FDepth), ZPixmap, nullptr, &info,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr)
    return false;
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * height;
  info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* addr = shmat(info.shmid, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(info.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  info.shmaddr = image->data = static_cast<char*>(addr);
  info.readOnly = False;
  bool attached = Checked(
      FDisplay, [&] { XShmAttach(FDisplay, &info); }, true);
  // Both sides hold the segment now (or the server never will): marked for
  // removal, it goes when the last of them lets go, also if this process
  // ends without cleaning up.
  shmctl(info.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(addr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  FImage = image;
  FSegment = std::move(segment);
  FRoomWidth = width;
  FRoomHeight = height;
  return true;
}

bool TX11ShmImage::Present(const TBitmap32& frame, const TRect& area) {
  if (!FUsable)
    return false;
  if (frame.Width() > FRoomWidth || frame.Height() > FRoomHeight) {
    if (!Allocate(Room(frame.Width(), FRoomWidth), Room(frame.Height(), FRoomHeight)) &&
        !Allocate(frame.Width(), frame.Height())) {
      FUsable = false;
      return false;
    }
  }
  const TRect a = IntersectRect(area, frame.BoundsRect());
  if (a.IsEmpty())
    return true;
  const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * 4;
  for (int y = a.Top; y < a.Bottom; ++y)
    std::memcpy(FImage->data + static_cast<std::ptrdiff_t>(y) * FImage->bytes_per_line +
                    static_cast<std::ptrdiff_t>(a.Left) * 4,
                frame.Scanline(y) + a.Left, rowBytes);
  // Waiting for the server both tells whether it showed the frame and
  // keeps the next frame from being written while it still reads this one.
  bool shown = Checked(
      FDisplay,
      [&] {
        XShmPutImage(FDisplay, FWindow, FGc, FImage, a.Left, a.Top, a.Left, a.Top,
                     static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()), False);
      },
      false);
  if (!shown)
    throw Exception("Cannot show the frame in the window: the X server refused the image");
  return true;
}

}  // namespace cl
