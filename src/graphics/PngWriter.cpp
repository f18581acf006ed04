#include "graphics/PngWriter.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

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

// libpng reports an error by calling back and then jumping to the place the
// call that failed set with setjmp; each member below that calls libpng
// sets that place first, holds nothing there that a jump would leak, and
// turns the jump into an exception. Memory goes through Allocate, so that
// an allocation that failed (libpng's own or zlib's) is told apart from a
// bad file and raised as std::bad_alloc.
struct TPngRowWriter::TState {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  char Message[200] = {};
  bool OutOfMemory = false;

  static void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<TState*>(png_get_error_ptr(png));
    std::snprintf(state->Message, sizeof state->Message, "%s", message);
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}
  static png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr)
      static_cast<TState*>(png_get_mem_ptr(png))->OutOfMemory = true;
    return p;
  }
  static void Release(png_structp, png_voidp p) { std::free(p); }
};

TPngRowWriter::TPngRowWriter(std::FILE* file, std::string name, int width, int height)
    : FName(std::move(name)), FWidth(width), FHeight(height) {
  if (width <= 0 || height <= 0)
    throw Exception("Cannot save \"" + FName + "\" as PNG: the picture is empty");
  FState = new TState;
  FState->Png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, FState, TState::OnError, TState::OnWarning,
                                FState, TState::Allocate, TState::Release);
  if (FState->Png == nullptr) {
    delete FState;
    throw std::bad_alloc();
  }
  if (setjmp(png_jmpbuf(FState->Png)) != 0) {
    try {
      Fail();
    } catch (...) {
      png_destroy_write_struct(&FState->Png, &FState->Info);
      delete FState;
      throw;
    }
  }
  FState->Info = png_create_info_struct(FState->Png);
  if (FState->Info == nullptr)
    png_error(FState->Png, "Out of memory");
  png_init_io(FState->Png, file);
  png_set_IHDR(FState->Png, FState->Info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(FState->Png, FState->Info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(FState->Png, FState->Info);
  // The bitmap's 0xAARRGGBB words are B, G, R, A in memory on a
  // little-endian machine and A, R, G, B on a big-endian one; PNG wants
  // R, G, B, A.
  if constexpr (std::endian::native == std::endian::little)
    png_set_bgr(FState->Png);
  else
    png_set_swap_alpha(FState->Png);
}

TPngRowWriter::~TPngRowWriter() {
  png_destroy_write_struct(&FState->Png, &FState->Info);
  delete FState;
}

void TPngRowWriter::Fail() {
  if (FState->OutOfMemory)
    throw std::bad_alloc();
  throw Exception("Cannot save \"" + FName + "\" as PNG: " +
                  (FState->Message[0] != '\0' ? std::string(FState->Message) : "unknown error"));
}

void TPngRowWriter::WriteRows(const TBitmap32& band, int rows) {
  if (band.Width() < FWidth || rows < 0 || rows > band.Height() || rows > FHeight - FRowsWritten)
    throw Exception("Cannot save \"" + FName + "\" as PNG: the rows do not fit the picture");
  if (setjmp(png_jmpbuf(FState->Png)) != 0)
    Fail();
  for (int y = 0; y < rows; ++y)
    png_write_row(FState->Png, reinterpret_cast<png_const_bytep>(band.Scanline(y)));
  FRowsWritten += rows;
}

void TPngRowWriter::Finish() {
  if (FRowsWritten != FHeight)
    throw Exception("Cannot save \"" + FName + "\" as PNG: " + std::to_string(FRowsWritten) +
                    " of its " + std::to_string(FHeight) + " rows were written");
  if (setjmp(png_jmpbuf(FState->Png)) != 0)
    Fail();
  png_write_end(FState->Png, nullptr);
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
