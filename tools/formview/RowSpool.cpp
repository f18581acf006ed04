#include "formview/RowSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "formview/FormLoader.h"

namespace formview {

namespace {

// A row is the number of words its code takes, then the code: runs, each a
// head word with this bit set and the count below it followed by the one
// pixel repeated, and stretches of pixels as they are, each a head word of
// their count followed by them.
constexpr std::uint32_t RunBit = 0x80000000u;

// Shorter repeats cost more as a run than as plain pixels in a stretch.
constexpr int ShortestRun = 3;

// Rows are written in pieces of about this many words.
constexpr std::size_t PendingWords = 1 << 18;

int RunAt(const std::uint32_t* row, int at, int width) {
  int end = at + 1;
  while (end < width && row[end] == row[at])
    ++end;
  return end - at;
}

}  // namespace

TRowSpool::TRowSpool(std::string folder) : FFolder(std::move(folder)) {
  // A file with no name goes with its last descriptor whatever ends the
  // program. Where the file system has no such files, a named one is
  // removed at once instead, which leaves the same.
  FFile = ::open(FFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (FFile < 0) {
    std::string pattern = FFolder + "/.formview-sheet.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FFile = ::mkstemp(name.data());
    if (FFile < 0)
      Fail("cannot be made");
    ::unlink(name.data());
  }
  FPending.reserve(PendingWords + 8);
}

TRowSpool::~TRowSpool() {
  if (FFile >= 0)
    ::close(FFile);
}

void TRowSpool::Fail(const std::string& what) {
  throw EToolError("the sheet's scratch file in " + FFolder + " " + what + ": " +
                   std::strerror(errno));
}

void TRowSpool::Add(const std::uint32_t* row, int width) {
  const std::size_t head = FPending.size();
  FPending.push_back(0);
  int x = 0;
  while (x < width) {
    const int run = RunAt(row, x, width);
    if (run >= ShortestRun) {
      FPending.push_back(RunBit | static_cast<std::uint32_t>(run));
      FPending.push_back(row[x]);
      x += run;
      continue;
    }
    // A stretch ends where a run worth its head starts.
    int end = x + run;
    while (end < width && RunAt(row, end, std::min(width, end + ShortestRun)) < ShortestRun)
      ++end;
    FPending.push_back(static_cast<std::uint32_t>(end - x));
    FPending.insert(FPending.end(), row + x, row + end);
    x = end;
  }
  FPending[head] = static_cast<std::uint32_t>(FPending.size() - head - 1);
  if (FPending.size() >= PendingWords)
    Flush();
}

void TRowSpool::Flush() {
  const auto* bytes = reinterpret_cast<const char*>(FPending.data());
  std::size_t left = FPending.size() * sizeof(std::uint32_t);
  while (left > 0) {
    const ssize_t n = ::write(FFile, bytes, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      Fail("cannot be written");
    bytes += n;
    left -= static_cast<std::size_t>(n);
    FWritten += static_cast<std::uint64_t>(n);
  }
  FPending.clear();
}

namespace {

// Reads `size` bytes at `place`; false at the end of the file.
bool ReadAt(int file, void* to, std::size_t size, std::uint64_t place) {
  auto* bytes = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::pread(file, bytes, size, static_cast<off_t>(place));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    place += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

void TRowSpool::Read(std::uint64_t& place, std::uint32_t* out, int width) {
  if (!FPending.empty())
    Flush();
  std::uint32_t words = 0;
  if (!ReadAt(FFile, &words, sizeof words, place))
    Fail("cannot be read");
  // A row's code is never longer than a head for each pixel and the pixel.
  if (words > 2u * static_cast<std::uint32_t>(width)) {
    errno = EIO;
    Fail("holds no row of " + std::to_string(width) + " pixels there");
  }
  FCoded.resize(words);
  if (!ReadAt(FFile, FCoded.data(), words * sizeof(std::uint32_t), place + sizeof words))
    Fail("cannot be read");
  place += sizeof words + words * sizeof(std::uint32_t);
  std::size_t at = 0;
  int x = 0;
  while (at < FCoded.size()) {
    const std::uint32_t head = FCoded[at++];
    const std::uint32_t count = head & ~RunBit;
    const std::size_t takes = (head & RunBit) != 0 ? 1 : count;
    if (count > static_cast<std::uint32_t>(width - x) || takes > FCoded.size() - at)
      break;
    if ((head & RunBit) != 0)
      std::fill(out + x, out + x + count, FCoded[at]);
    else
      std::copy(FCoded.begin() + static_cast<std::ptrdiff_t>(at),
                FCoded.begin() + static_cast<std::ptrdiff_t>(at + count), out + x);
    at += takes;
    x += static_cast<int>(count);
  }
  if (at != FCoded.size() || x != width) {
    errno = EIO;
    Fail("holds no row of " + std::to_string(width) + " pixels there");
  }
}

}  // namespace formview
