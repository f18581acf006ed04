/*
 * Saves and loads bitmaps through libpng's simplified API, in which one png_image carries size,
 * pixel format and error text from call to call, and turns each libpng failure into an Exception
 * naming the path.
 */
#include "graphics/PngWriter.h"

#include <png.h>

#include <bit>
#include <cstring>

#include "base/SysUtils.h"

namespace cl {

namespace {

// The bitmap's 0xAARRGGBB words as bytes in memory.
constexpr png_uint_32 PixelFormat =
    std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

std::string Cause(const png_image& image) {
  return image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
}

}  // namespace

void SavePng(const TBitmap32& bitmap, const std::string& path) {
  if (bitmap.Empty()) {
    throw Exception("Cannot save \"" + path + "\" as PNG: the bitmap is empty");
  }
  png_image image;
  // libpng requires the opaque pointer to be null and the version set before its first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PixelFormat;
  // The stride counts components, which are single bytes in this format; the 0 before the pixels
  // says they are not 16-bit linear data.
  if (png_image_write_to_file(&image, path.c_str(), 0, bitmap.Bits(), bitmap.Stride(), nullptr) ==
      0) {
    const std::string cause = Cause(image);
    png_image_free(&image);
    throw Exception("Cannot save \"" + path + "\" as PNG: " + cause);
  }
}

TBitmap32 LoadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    const std::string cause = Cause(image);
    png_image_free(&image);
    throw Exception("Cannot read PNG \"" + path + "\": " + cause);
  }
  // The begin call filled in the file's own format; overwriting it before the finish call is what
  // requests the conversion.
  image.format = PixelFormat;
  TBitmap32 bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  // The null background is allowed because the format keeps alpha. On success this call also
  // releases libpng's read state, so only the failure paths free it explicitly.
  if (png_image_finish_read(&image, nullptr, bitmap.Bits(), bitmap.Stride(), nullptr) == 0) {
    const std::string cause = Cause(image);
    png_image_free(&image);
    throw Exception("Cannot read PNG \"" + path + "\": " + cause);
  }
  return bitmap;
}

}  // namespace cl
