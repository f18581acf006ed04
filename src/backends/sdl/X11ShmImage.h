// Presenting a window's frames on X11 through memory shared with the X
// server (X11ShmStore.h).
//
// SDL's X11 driver shows a window surface through a shared-memory image
// too, but makes a new surface and a new image after every resize, and the
// program then sends the whole frame again. Here a frame that the backend
// made in shared memory (NewFrame) is put into the window as it is, with
// no copy; any other frame is copied into an image of the window's own,
// kept for the window's lifetime with room beyond the window's size and
// grown in steps only when the window outgrows it. Either way a resize
// costs what changed and one request. The window's bit gravity is set to
// north-west, so that the server keeps the window's picture at its
// top-left when the size changes and only what changed has to be sent.
//
// Only the common case is taken on: a 24- or 32-bit visual whose pixels
// are the frame's own (8 bits to a channel, red above green above blue, in
// the host's byte order), on a server that offers shared memory. Anything
// else says so (Usable), and the backend goes on through SDL's window
// surface, which converts what it must.
//
// It works on SDL's display connection, from the thread that runs SDL; it
// belongs to one window and is destroyed before it.
#pragma once

#include <memory>
#include <span>

#include "base/Types.h"

struct SDL_Window;
struct _XDisplay;
struct _XGC;

namespace cl {

class TBitmap32;
class TX11ShmStore;

class TX11ShmImage {
 public:
  // An image for `window`, a window of SDL's X11 driver, on SDL's display
  // connection; check Usable() (false for a window of another driver).
  // `displayOpen` tells the image's memory whether the display is still
  // open when it goes (X11ShmStore.h).
  TX11ShmImage(SDL_Window* window, std::shared_ptr<const bool> displayOpen);
  ~TX11ShmImage();
  TX11ShmImage(const TX11ShmImage&) = delete;
  TX11ShmImage& operator=(const TX11ShmImage&) = delete;

  // Whether frames can be presented this way: the display offers shared
  // memory and the window's visual has the frame's pixel format.
  bool Usable() const { return FUsable; }

  // Puts `area` of `frame` (clipped to it) into the window at the same
  // place, straight from the frame when it lies in shared memory of the
  // window's depth, else through the window's own image, and waits until
  // the server has done so, which also frees the memory for the next
  // frame. Returns false, having shown nothing, when the frame must be
  // copied and no image large enough can be had (the image is then no
  // longer Usable); raises cl::Exception when the server refuses to show
  // it.
  bool Present(const TBitmap32& frame, const TRect& area) { return Present(frame, {&area, 1}); }
  // The same for several areas (which may overlap), put in one go and
  // waited for once.
  bool Present(const TBitmap32& frame, std::span<const TRect> areas);

 private:
  // Puts `areas` of `store`'s image into the window.
  void Put(const TX11ShmStore& store, std::span<const TRect> areas);

  _XDisplay* FDisplay = nullptr;
  unsigned long FWindow = 0;
  _XGC* FGc = nullptr;
  int FDepth = 0;
  bool FUsable = false;
  std::shared_ptr<const bool> FDisplayOpen;
  // The image frames of the backend's own memory are copied into; made on
  // the first such frame.
  std::shared_ptr<TX11ShmStore> FOwn;
};

}  // namespace cl
