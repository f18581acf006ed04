// Pictures kept on disk while a sheet is put together.
//
// A sheet puts every picture beside the others, so its first band of rows
// needs the first rows of all of them, and the form can be at only one
// size at a time. So each picture's rows go here as they are painted, and
// the sheet reads them back a row at a time, in order, with no picture
// held whole. The rows are run-length coded, since a form's rows are long
// runs of one colour (the program's form at 32767x32767 takes 39 bytes a
// row, where its pixels take 131,068), in one unnamed file in a folder of
// the caller's choice, which the system removes when the spool goes, also
// when the program is killed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formview {

class TRowSpool {
 public:
  // Opens the file in `folder`. Raises EToolError naming the folder and the
  // cause when it cannot be made there.
  explicit TRowSpool(std::string folder);
  ~TRowSpool();
  TRowSpool(const TRowSpool&) = delete;
  TRowSpool& operator=(const TRowSpool&) = delete;

  // Where the next row added goes: a picture's rows are read back from the
  // place its first row went.
  std::uint64_t End() const { return FWritten + FPending.size() * sizeof(std::uint32_t); }
  // Appends `width` pixels (at least 1) as one row. Raises EToolError when
  // the file cannot be written (a full disk).
  void Add(const std::uint32_t* row, int width);
  // Reads the row at `place` into `out`, which takes the `width` pixels it
  // was added with, and moves `place` on to the row after it. Raises
  // EToolError when the file cannot be read or holds no such row there.
  void Read(std::uint64_t& place, std::uint32_t* out, int width);

 private:
  void Flush();
  [[noreturn]] void Fail(const std::string& what);

  std::string FFolder;
  int FFile = -1;
  std::uint64_t FWritten = 0;
  // Coded rows not yet written, and a coded row read back.
  std::vector<std::uint32_t> FPending;
  std::vector<std::uint32_t> FCoded;
};

}  // namespace formview
