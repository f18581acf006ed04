// Pixels in memory shared with the X server (MIT-SHM): a frame painted
// there is put into a window without being copied first.
//
// A store is one shared segment with an image over it, made with the
// display's default visual and 32 bits a pixel, in the frame's own format
// (0xAARRGGBB in the host's byte order) only where the screen's pixels are
// that; Make gives none elsewhere. It is held by the frames made over it
// (TBitmap32) and by the backend's window images, and lets the segment go
// when the last of them does: on the server too while the display is open
// (`displayOpen`, which the backend clears before it closes the display).
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/PixelStore.h"

struct _XDisplay;
struct _XImage;

namespace cl {

class TX11ShmStore : public TPixelStore {
 public:
  // A store with room for width x height pixels on `display`; null when
  // the display offers no shared memory, its pixels are not the frame's
  // format, or the memory cannot be had.
  static std::shared_ptr<TX11ShmStore> Make(_XDisplay* display, int width, int height,
                                            std::shared_ptr<const bool> displayOpen);
  ~TX11ShmStore() override;
  TX11ShmStore(const TX11ShmStore&) = delete;
  TX11ShmStore& operator=(const TX11ShmStore&) = delete;

  std::uint32_t* Pixels() override;
  // The room, in pixels; a row is RowPixels() pixels long.
  int RowPixels() const { return FRowPixels; }
  int Rows() const { return FRows; }
  // The image over the segment, for XShmPutImage, and its depth.
  _XImage* Image() const { return FImage; }
  int Depth() const { return FDepth; }

 private:
  TX11ShmStore() = default;
  struct TSegment;

  _XDisplay* FDisplay = nullptr;
  std::shared_ptr<const bool> FDisplayOpen;
  _XImage* FImage = nullptr;
  std::unique_ptr<TSegment> FSegment;
  int FRowPixels = 0;
  int FRows = 0;
  int FDepth = 0;
};

}  // namespace cl
