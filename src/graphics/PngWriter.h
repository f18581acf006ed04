// PNG files of bitmaps, so that tests and tools can keep what a form shows.
#pragma once

#include <string>

#include "graphics/Bitmap.h"

namespace cl {

// Writes `bitmap` as an 8-bit RGBA PNG at `path`, alpha included. Raises
// cl::Exception, naming the path and the cause, when the bitmap is empty
// (PNG has no zero-sized images) or the file cannot be written.
void SavePng(const TBitmap32& bitmap, const std::string& path);

// Reads any PNG that libpng understands, converted to 0xAARRGGBB. Raises
// cl::Exception, naming the path and the cause, on a missing or bad file.
TBitmap32 LoadPng(const std::string& path);

}  // namespace cl
