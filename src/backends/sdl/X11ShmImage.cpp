#include "backends/sdl/X11ShmImage.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "backends/sdl/X11ShmStore.h"
#include "base/SysUtils.h"
#include "graphics/Bitmap.h"

namespace cl {

namespace {

// An error of a put arrives after it; while the put runs, with the reply
// awaited, errors are noted here instead of going to the handler that
// would end the program.
bool GPutFailed = false;
int NoteError(Display*, XErrorEvent*) {
  GPutFailed = true;
  return 0;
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

TX11ShmImage::TX11ShmImage(SDL_Window* window, std::shared_ptr<const bool> displayOpen)
    : FDisplayOpen(std::move(displayOpen)) {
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
  const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if ((a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
      (a.depth != 24 && a.depth != 32) || a.visual->red_mask != 0xFF0000 ||
      a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF ||
      ImageByteOrder(FDisplay) != hostOrder)
    return;
  FDepth = a.depth;
  FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
  if (FGc == nullptr)
    return;
  // The server keeps the picture at the top-left through a resize, so a
  // present after one sends only what changed.
  XSetWindowAttributes set{};
  set.bit_gravity = NorthWestGravity;
  XChangeWindowAttributes(FDisplay, FWindow, CWBitGravity, &set);
  FUsable = true;
}

TX11ShmImage::~TX11ShmImage() {
  FOwn.reset();
  if (FGc != nullptr)
    XFreeGC(FDisplay, FGc);
}

bool TX11ShmImage::Present(const TBitmap32& frame, std::span<const TRect> areas) {
  if (!FUsable)
    return false;
  // The parts inside the frame; a present of nothing sends nothing.
  TRect clipped[8];
  std::vector<TRect> many;
  TRect* parts = clipped;
  if (areas.size() > std::size(clipped)) {
    many.resize(areas.size());
    parts = many.data();
  }
  std::size_t count = 0;
  for (const TRect& area : areas)
    if (const TRect a = IntersectRect(area, frame.BoundsRect()); !a.IsEmpty())
      parts[count++] = a;
  const std::span<const TRect> put{parts, count};
  auto* store = dynamic_cast<TX11ShmStore*>(frame.Store());
  if (store != nullptr && store->Depth() == FDepth) {
    if (count > 0)
      Put(*store, put);
    return true;
  }
  if (FOwn == nullptr || frame.Width() > FOwn->RowPixels() || frame.Height() > FOwn->Rows()) {
    const int hadWidth = FOwn != nullptr ? FOwn->RowPixels() : 0;
    const int hadHeight = FOwn != nullptr ? FOwn->Rows() : 0;
    FOwn.reset();
    FOwn = TX11ShmStore::Make(FDisplay, Room(frame.Width(), hadWidth),
                              Room(frame.Height(), hadHeight), FDisplayOpen);
    if (FOwn == nullptr)
      FOwn = TX11ShmStore::Make(FDisplay, frame.Width(), frame.Height(), FDisplayOpen);
    if (FOwn == nullptr || FOwn->Depth() != FDepth) {
      FOwn.reset();
      FUsable = false;
      return false;
    }
  }
  if (count == 0)
    return true;
  std::uint32_t* pixels = FOwn->Pixels();
  for (const TRect& a : put) {
    const std::size_t rowBytes = static_cast<std::size_t>(a.Width()) * 4;
    for (int y = a.Top; y < a.Bottom; ++y)
      std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * FOwn->RowPixels() + a.Left,
                  frame.Scanline(y) + a.Left, rowBytes);
  }
  Put(*FOwn, put);
  return true;
}

void TX11ShmImage::Put(const TX11ShmStore& store, std::span<const TRect> areas) {
  // Waiting for the server both tells whether it showed the frame and
  // keeps the next frame from being written while it still reads this
  // one; one wait serves every part. Errors of requests sent before are
  // not waited for first: a present runs for every frame, and SDL's
  // requests raise none.
  GPutFailed = false;
  XErrorHandler old = XSetErrorHandler(NoteError);
  for (const TRect& a : areas)
    XShmPutImage(FDisplay, FWindow, FGc, store.Image(), a.Left, a.Top, a.Left, a.Top,
                 static_cast<unsigned>(a.Width()), static_cast<unsigned>(a.Height()), False);
  XSync(FDisplay, False);
  XSetErrorHandler(old);
  if (GPutFailed)
    throw Exception("Cannot show the frame in the window: the X server refused the image");
}

}  // namespace cl
