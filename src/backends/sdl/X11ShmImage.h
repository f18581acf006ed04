// Presenting a window's frames on X11 through an MIT-SHM image of the
// backend's own.
//
// SDL's X11 driver shows a window surface through a shared-memory image
// too, but makes a new surface and a new image after every resize, and the
// program then sends the whole frame again. This image is kept for the
// window's lifetime with room beyond the window's size, grown in steps
// only when the window outgrows it, so a resize costs the copy of what
// changed and one request. The window's bit gravity is set to north-west,
// so that the server keeps the window's picture at its top-left when the
// size changes and only what changed has to be sent.
//
// Only the common case is taken on: a TrueColor (or DirectColor) visual whose pixels are
// the frame's own (32 bits, 8 to a channel, red above green above blue, in
// the host's byte order), on a server that offers shared images. Anything
// else says so (Usable), and the backend goes on through SDL's window
// surface, which converts what it must.
//
// The image lives on SDL's display connection and is used from the thread
// that runs SDL; it belongs to one window and is destroyed before it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Types.h"

struct SDL_Window;
struct _XDisplay;
struct _XImage;
struct _XGC;

namespace cl {

class TBitmap32;

class TX11ShmImage {
 public:
  // An image for `window`, a window of SDL's X11 driver, on SDL's display
  // connection; check Usable() (false for a window of another driver).
  explicit TX11ShmImage(SDL_Window* window);
  ~TX11ShmImage();
  TX11ShmImage(const TX11ShmImage&) = delete;
  TX11ShmImage& operator=(const TX11ShmImage&) = delete;

  // Whether frames can be presented through the image: the display offers
  // shared images, the window's visual has the frame's pixel format, and
  // the first image could be attached.
  bool Usable() const { return FUsable; }

  // Copies `area` of `frame` (clipped to it) into the image and puts that
  // part into the window at the same place, then waits until the server
  // has done so, which also frees the image for the next frame. Returns
  // false, having shown nothing, when a frame larger than the image's room
  // needs a larger image that cannot be had (the image is then no longer
  // Usable); raises cl::Exception when the server refuses to show it.
  bool Present(const TBitmap32& frame, const TRect& area);

 private:
  // Makes an image with room for width x height, replacing the one there
  // is; false, with none, when it cannot be had.
  bool Allocate(int width, int height);
  void Release();

  _XDisplay* FDisplay = nullptr;
  unsigned long FWindow = 0;
  _XGC* FGc = nullptr;
  void* FVisual = nullptr;  // the window's Visual
  int FDepth = 0;
  bool FUsable = false;
  _XImage* FImage = nullptr;
  // The shared segment the image's pixels are in, which the image refers
  // to for as long as it exists.
  struct TSegment;
  std::unique_ptr<TSegment> FSegment;
  int FRoomWidth = 0;
  int FRoomHeight = 0;
};

}  // namespace cl
