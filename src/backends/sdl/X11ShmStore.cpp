#include "backends/sdl/X11ShmStore.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace cl {

namespace {

// An error of XShmAttach arrives after it; while it runs, with the reply
// awaited, errors are noted here instead of going to the handler that
// would end the program.
bool GAttachFailed = false;
int NoteError(Display*, XErrorEvent*) {
  GAttachFailed = true;
  return 0;
}

}  // namespace

struct TX11ShmStore::TSegment {
  XShmSegmentInfo Info{};
  bool Attached = false;
};

std::shared_ptr<TX11ShmStore> TX11ShmStore::Make(_XDisplay* display, int width, int height,
                                                 std::shared_ptr<const bool> displayOpen) {
  if (display == nullptr || width <= 0 || height <= 0 || !XShmQueryExtension(display))
    return nullptr;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (visual == nullptr || (depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
      ImageByteOrder(display) != hostOrder)
    return nullptr;
  std::shared_ptr<TX11ShmStore> store(new TX11ShmStore);
  store->FDisplay = display;
  store->FDisplayOpen = std::move(displayOpen);
  store->FDepth = depth;
  store->FSegment = std::make_unique<TSegment>();
  XShmSegmentInfo& info = store->FSegment->Info;
  info.shmid = -1;
  // The image refers to `info` for as long as it exists, which is why the
  // segment's record lives with the store.
  store->FImage =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (store->FImage == nullptr || store->FImage->bits_per_pixel != 32 ||
      store->FImage->bytes_per_line % 4 != 0)
    return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(store->FImage->bytes_per_line) * height;
  info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (info.shmid < 0)
    return nullptr;
  void* addr = shmat(info.shmid, nullptr, 0);
  // Marked for removal at once: the segment goes when the last side lets
  // go of it, also when this process ends without cleaning up.
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(info.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  info.shmaddr = store->FImage->data = static_cast<char*>(addr);
  info.readOnly = False;
  XSync(display, False);
  GAttachFailed = false;
  XErrorHandler old = XSetErrorHandler(NoteError);
  XShmAttach(display, &info);
  XSync(display, False);
  XSetErrorHandler(old);
  shmctl(info.shmid, IPC_RMID, nullptr);
  if (GAttachFailed)
    return nullptr;
  store->FSegment->Attached = true;
  store->FRowPixels = store->FImage->bytes_per_line / 4;
  store->FRows = height;
  return store;
}

TX11ShmStore::~TX11ShmStore() {
  if (FSegment == nullptr)
    return;
  XShmSegmentInfo& info = FSegment->Info;
  // The server lets go first, so that it reads the memory no more.
  if (FSegment->Attached && FDisplayOpen != nullptr && *FDisplayOpen) {
    XShmDetach(FDisplay, &info);
    XSync(FDisplay, False);
  }
  if (FImage != nullptr) {
    // The pixels are the segment's, which XDestroyImage must not free.
    FImage->data = nullptr;
    XDestroyImage(FImage);
  }
  if (info.shmaddr != nullptr)
    shmdt(info.shmaddr);
  else if (info.shmid >= 0)
    shmctl(info.shmid, IPC_RMID, nullptr);
}

std::uint32_t* TX11ShmStore::Pixels() {
  return reinterpret_cast<std::uint32_t*>(FImage->data);
}

}  // namespace cl
