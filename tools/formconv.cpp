// formconv IN OUT: converts a stored form between its two forms. An input
// that starts with the binary signature "TPF0" becomes text; anything else is
// read as text and becomes a binary stream.
//
// Limits: the input may be at most 64 MiB (MaxInputSize), more than any form
// needs; a longer input, or one without end such as a device, is refused
// after that much has been read. The output may be at most 16 times the
// size of the input (MaxGrowth): a stream that nests deeply enough to grow
// past that as text (every line is indented by two spaces a level) is
// refused as soon as its text passes the limit, not after hundreds of times
// its size have been built.
//
// Memory: a conversion holds at most 3 times the size of IN, and some 16 MiB
// for the program itself (a 64 MiB input converts within an address space
// of 208 MiB). No tree of the form is built: a binary stream is checked whole
// and then written as text from where it stands, text is parsed straight
// into a binary stream, and the result goes to the temporary file in pieces
// of about a megabyte as it is made. What remains is the input, read whole,
// and one value decoded from the text: a text that is one long string holds
// its bytes beside the input once more, and a wide string of ASCII letters
// twice (UTF-16), which makes the 3 times. Measured peaks for inputs of 64
// MiB: 1.1 times for every binary stream (one flat list of 64 million
// one-byte values, 250 nested lists, 13 million small objects, a collection
// of 33 million items, one long string), 1.1 times for text of flat or
// nested lists, small objects, sets, reals and currency, 1.5 times for
// binary data or a string of #NN codes, 2 times for one long string (or a
// wide one of #NN codes) and 3 times for a wide one of letters. The bound
// needs no budget of nodes, and the input limit stays. An output that is
// not a regular file holds the whole result as well (up to 16 times IN
// more), since it is written only once the conversion succeeded. Running
// out of memory anyway is an error like the others.
//
// The output is written to a temporary file in the output's folder as the
// conversion makes it, flushed to the disk and then put in place of OUT
// (cl::TOutputFile, the same as formview's), so that OUT is either its old
// self or the complete new output, never a cut file, whatever fails or
// however the program ends; OUT may therefore be IN itself. The temporary
// file has no name until it is complete, so that a failure or a kill, even
// SIGKILL, leaves nothing behind; on a file system without unnamed files it
// is named (.OUT.XXXXXX) and removed on a failure and on every signal that
// can be caught. OUT keeps its mode; a new OUT gets the mode a new file
// gets. An output that exists and is not a regular file (a device, a pipe)
// is written in place, since nothing can be renamed over it, and only once
// the conversion succeeded.
//
// formconv --help (or -h) prints the usage on standard output and ends with
// 0.
//
// Exit status: 0 on success; 1 when the input cannot be read or converted
// (the read error, with its offset or line, goes to stderr) or the output
// cannot be written, each with its reason; 2 for a wrong command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "base/OutputFile.h"
#include "base/SysUtils.h"
#include "formstream/TextForm.h"

namespace {

constexpr std::size_t MaxInputSize = std::size_t{64} << 20;
constexpr std::size_t MaxGrowth = 16;

const char* const Usage =
    "usage: formconv IN OUT\n"
    "       formconv --help\n"
    "Converts a stored form: a binary stream (starting with TPF0) to text,\n"
    "anything else from text to a binary stream.\n"
    "IN may be at most 64 MiB; OUT may be at most 16 times the size of IN.\n"
    "A conversion holds at most 3 times the size of IN in memory, and 16 MiB.\n"
    "OUT is replaced only once the whole output is written; it may be IN.\n";

// The reason of the last failed system call, for the messages.
std::string SystemError() {
  return std::strerror(errno);
}

// Reads the whole file at `path` into `content`, refusing more than
// MaxInputSize bytes. Returns an empty string on success, else the reason.
std::string ReadInput(const char* path, std::string& content) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return SystemError();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::size_t>(st.st_size) <= MaxInputSize)
    content.reserve(static_cast<std::size_t>(st.st_size));
  std::string reason;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      reason = SystemError();
      break;
    }
    if (n == 0)
      break;
    if (static_cast<std::size_t>(n) > MaxInputSize - content.size()) {
      reason = "larger than the limit of 64 MiB";
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reason;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes straight into an output that is not a regular file.
std::string WriteInPlace(const char* path, const char* data, std::size_t size) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    return SystemError();
  std::string reason;
  if (!WriteAll(fd, data, size))
    reason = SystemError();
  if (::close(fd) != 0 && reason.empty())
    reason = SystemError();
  return reason;
}

// An output being written. A regular file (or a new one) is written to its
// temporary file (cl::TOutputFile), piece by piece as the conversion makes
// them, and put in place once the conversion succeeded; an output that is
// not a regular file holds the whole result in memory until then, so that a
// failed conversion writes nothing to it.
struct TOutput {
  std::string Path;
  bool InPlace = false;
  std::string Held;
  std::unique_ptr<cl::TOutputFile> File;
  // Why the output cannot be had or a write failed; the pieces after it are
  // dropped.
  std::string Reason;
};

// Prepares `out` for writing to `path`; a failure is kept as its reason.
void OpenOutput(const char* path, TOutput& out) {
  out.Path = path;
  struct stat st;
  if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    out.InPlace = true;
    return;
  }
  try {
    out.File = std::make_unique<cl::TOutputFile>(path);
  } catch (const cl::EOutputFileError& e) {
    out.Reason = e.Reason();
  }
}

// Takes one piece of the output. A failed write is kept as the reason and
// the rest is dropped: the conversion still runs to its end, so that an
// error in the input is reported before one of the output, as it would be
// if the output were written only once the conversion succeeded.
void PutOutput(TOutput& out, std::string_view piece) {
  if (!out.Reason.empty())
    return;
  if (out.InPlace)
    out.Held += piece;
  else if (!WriteAll(out.File->Descriptor(), piece.data(), piece.size()))
    out.Reason = SystemError();
}

// Puts the complete output in place. Returns an empty string on success,
// else the reason; then the output is as it was and the temporary file is
// gone.
std::string CommitOutput(TOutput& out) {
  if (out.InPlace)
    return out.Reason.empty() ? WriteInPlace(out.Path.c_str(), out.Held.data(), out.Held.size())
                              : out.Reason;
  if (out.Reason.empty()) {
    try {
      out.File->Commit();
    } catch (const cl::EOutputFileError& e) {
      out.Reason = e.Reason();
    }
  }
  out.File.reset();
  return out.Reason;
}

int Convert(const char* inPath, const char* outPath) {
  std::string input;
  std::string reason = ReadInput(inPath, input);
  if (!reason.empty()) {
    std::fprintf(stderr, "formconv: cannot read %s: %s\n", inPath, reason.c_str());
    return 1;
  }
  // An output that cannot be had is reported once the conversion has run,
  // so that an error in the input still comes first.
  TOutput out;
  OpenOutput(outPath, out);
  const std::size_t maxOutput = input.size() * MaxGrowth;
  auto sink = [&out](std::string_view piece) { PutOutput(out, piece); };
  // A conversion that fails gives the output up as `out` goes.
  if (input.compare(0, 4, "TPF0") == 0)
    cl::ObjectBinaryToText(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                           maxOutput, sink);
  else
    cl::ObjectTextToBinary(input, maxOutput, sink);
  input = std::string();
  reason = CommitOutput(out);
  if (!reason.empty()) {
    std::fprintf(stderr, "formconv: cannot write %s: %s\n", outPath, reason.c_str());
    return 1;
  }
  return 0;
}

// Whether any argument asks for the usage. formconv has no options, so a
// file named -h is given as ./-h.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    if (std::fputs(Usage, stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "formconv: standard output cannot be written: %s\n",
                   SystemError().c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // A write past the file size limit fails with its error rather than
  // killing the program, so that the temporary file is removed like after
  // any other failed write.
  std::signal(SIGXFSZ, SIG_IGN);
  const char* inPath = argv[1];
  try {
    return Convert(inPath, argv[2]);
  } catch (const cl::Exception& e) {
    std::fprintf(stderr, "formconv: %s: %s\n", inPath, e.Message().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "formconv: %s: out of memory while converting\n", inPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formconv: %s: %s\n", inPath, e.what());
  }
  return 1;
}
