// Memory for a bitmap's pixels that something other than the bitmap
// provides: a backend's memory shared with the display server, which a
// frame is then painted into and shown from without a copy.
//
// A store is held by every bitmap made over it (TBitmap32's constructor
// from a store) through a shared pointer, and outlives the last of them.
// The provider derives from it, to free its memory when the last bitmap
// lets go and to recognise its own frames again.
#pragma once

#include <cstdint>

namespace cl {

class TPixelStore {
 public:
  virtual ~TPixelStore() = default;
  // The first of the pixels; they stay where they are for the store's
  // lifetime.
  virtual std::uint32_t* Pixels() = 0;
};

}  // namespace cl
