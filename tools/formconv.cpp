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
// its size have been built. Running out of memory anyway is an error like
// the others.
//
// The output is written to a temporary file in the output's folder, flushed
// to the disk and then renamed over OUT, so that OUT is either its old self
// or the complete new output, never a cut file, whatever fails or however
// the program ends; OUT may therefore be IN itself. On a failure the
// temporary file (.OUT.XXXXXX) is removed; only a program killed while
// writing leaves it behind. An output that exists and is not a regular file
// (a device, a pipe) is written in place, since nothing can be renamed over
// it.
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
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "classlib/SysUtils.h"
#include "classlib/stream/TextForm.h"

namespace {

constexpr std::size_t MaxInputSize = std::size_t{64} << 20;
constexpr std::size_t MaxGrowth = 16;

const char* const Usage =
    "usage: formconv IN OUT\n"
    "Converts a stored form: a binary stream (starting with TPF0) to text,\n"
    "anything else from text to a binary stream.\n"
    "IN may be at most 64 MiB; OUT may be at most 16 times the size of IN.\n"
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

// Writes `data` to a temporary file beside `path` and renames it over
// `path` once it is complete and on the disk. Returns an empty string on
// success, else the reason; then `path` is as it was and the temporary file
// is gone.
std::string WriteOutput(const char* path, const char* data, std::size_t size) {
  std::string target = path;
  struct stat st;
  bool exists = ::stat(path, &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    return WriteInPlace(path, data, size);
  // A symbolic link stays a link: the file it points to is replaced.
  if (exists) {
    if (char* real = ::realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  }
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The output's name, cut short enough that the temporary name stays within
  // the longest name a folder holds.
  std::string temp =
      (slash == std::string::npos ? "" : folder) + "." + base.substr(0, 200) + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0)
    return SystemError() + " (creating a temporary file in " + folder + ")";
  std::string reason;
  // mkstemp makes the file private; the output gets the old file's mode, or
  // the one a newly created file would have.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0 || !WriteAll(fd, data, size) || ::fsync(fd) != 0)
    reason = SystemError();
  if (::close(fd) != 0 && reason.empty())
    reason = SystemError();
  if (reason.empty() && ::rename(name.data(), target.c_str()) != 0)
    reason = SystemError();
  if (!reason.empty()) {
    ::unlink(name.data());
    return reason;
  }
  // The rename is on the disk only once the folder is; a failure here leaves
  // the new output in place, so it is not reported.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

int Convert(const char* inPath, const char* outPath) {
  std::string input;
  std::string reason = ReadInput(inPath, input);
  if (!reason.empty()) {
    std::fprintf(stderr, "formconv: cannot read %s: %s\n", inPath, reason.c_str());
    return 1;
  }
  const std::size_t maxOutput = input.size() * MaxGrowth;
  if (input.compare(0, 4, "TPF0") == 0) {
    std::string text = cl::ObjectBinaryToText(reinterpret_cast<const std::uint8_t*>(input.data()),
                                              input.size(), maxOutput);
    input = std::string();
    reason = WriteOutput(outPath, text.data(), text.size());
  } else {
    std::vector<std::uint8_t> binary = cl::ObjectTextToBinary(input, maxOutput);
    input = std::string();
    reason = WriteOutput(outPath, reinterpret_cast<const char*>(binary.data()), binary.size());
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "formconv: cannot write %s: %s\n", outPath, reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
