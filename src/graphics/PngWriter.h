// PNG files of bitmaps, so that tests and tools can keep what a form shows.
#pragma once

#include <cstdio>
#include <string>

#include "graphics/Bitmap.h"

namespace cl {

// Writes `bitmap` as an 8-bit RGBA PNG at `path`, alpha included. Raises
// cl::Exception, naming the path and the cause, when the bitmap is empty
// (PNG has no zero-sized images) or the file cannot be written.
void SavePng(const TBitmap32& bitmap, const std::string& path);

// A PNG written a band of rows at a time, so that a picture too large to be
// held whole is written as it is painted, with memory for a row or two of
// it. The file is the one SavePng writes of the same pixels: 8-bit RGBA,
// alpha included, marked as sRGB, with libpng's usual filters and
// compression. The writer owns libpng's state, not the file.
class TPngRowWriter {
 public:
  // Writes the head of a width x height PNG to `file`, which must stay open
  // until Finish and is the caller's to flush and close; `name` is what
  // messages call it. Raises cl::Exception naming it and the cause for an
  // empty size or a head that cannot be written, and std::bad_alloc when
  // libpng's memory cannot be had.
  TPngRowWriter(std::FILE* file, std::string name, int width, int height);
  ~TPngRowWriter();
  TPngRowWriter(const TPngRowWriter&) = delete;
  TPngRowWriter& operator=(const TPngRowWriter&) = delete;

  // Writes the first `rows` rows of `band`, the next rows of the picture,
  // each its first width pixels (the band may be wider). Raises
  // cl::Exception, naming the file and the cause, when the band is
  // narrower than the picture, when the rows go past its height or cannot
  // be written, and std::bad_alloc when memory runs out; the file is then
  // not a PNG to keep.
  void WriteRows(const TBitmap32& band, int rows);
  // Writes the end of the file after the last row; raises as WriteRows
  // does, and when rows are still missing.
  void Finish();

 private:
  [[noreturn]] void Fail();

  std::string FName;
  int FWidth;
  int FHeight;
  int FRowsWritten = 0;
  struct TState;
  TState* FState = nullptr;
};

// Reads any PNG that libpng understands, converted to 0xAARRGGBB. Raises
// cl::Exception, naming the path and the cause, on a missing or bad file.
TBitmap32 LoadPng(const std::string& path);

}  // namespace cl
