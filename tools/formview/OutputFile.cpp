/*
 * Writes a file by filling a temporary neighbour and renaming it over the target. The constructor
 * does the checks and creates the temporary file, writers fill it through Stream or by its path,
 * and Commit puts it in place. FCommitted tells the destructor whether the temporary file is still
 * there to remove.
 */
#include "formview/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "formview/FormLoader.h"

namespace formview {

namespace {

std::string Reason() {
  return std::strerror(errno);
}

}  // namespace

TOutputFile::TOutputFile(std::string path) : FPath(std::move(path)) {
  // "out/a.png" splits into "out/" and "a.png"; a bare "a.png" gets the folder ".".
  const std::size_t slash = FPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : FPath.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? FPath : FPath.substr(slash + 1);
  if (base.empty())
    throw EToolError(FPath + ": names a folder, not a file");
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw EToolError(FPath + ": the folder " + folder + " does not exist");
  const bool exists = ::stat(FPath.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    throw EToolError(FPath + ": exists and is not a regular file");
  if (exists && ::access(FPath.c_str(), W_OK) != 0)
    throw EToolError(FPath + ": cannot be written: " + Reason());
  // The name is cut short enough for the temporary name to stay within the
  // longest name a folder holds.
  std::string pattern =
      (slash == std::string::npos ? "" : folder) + "." + base.substr(0, 200) + ".XXXXXX";
  // mkstemp writes the final name into its argument, so it needs a writable buffer ending in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    throw EToolError(FPath + ": cannot be written: " + Reason());
  FTemp = name.data();
  // mkstemp makes the file private; the output keeps the old file's mode,
  // or gets the one a new file would have.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool moded = ::fchmod(fd, mode) == 0;
  ::close(fd);
  // The destructor does not run when a constructor throws, so the file is removed here.
  if (!moded) {
    const std::string reason = Reason();
    ::unlink(FTemp.c_str());
    throw EToolError(FPath + ": cannot be written: " + reason);
  }
}

TOutputFile::~TOutputFile() {
  if (FStream != nullptr)
    std::fclose(FStream);
  if (!FCommitted)
    ::unlink(FTemp.c_str());
}

std::FILE* TOutputFile::Stream() {
  if (FStream == nullptr) {
    FStream = std::fopen(FTemp.c_str(), "w");
    if (FStream == nullptr)
      throw EToolError(FPath + ": cannot be written: " + Reason());
  }
  return FStream;
}

void TOutputFile::Commit() {
  if (FStream != nullptr) {
    // fflush must come before fsync, which sees only what has left the stream's buffer.
    const bool failed =
        std::ferror(FStream) != 0 || std::fflush(FStream) != 0 || ::fsync(::fileno(FStream)) != 0;
    const std::string reason = Reason();
    const bool closed = std::fclose(FStream) == 0;
    // Cleared before the throw, so that the destructor does not close the stream twice.
    FStream = nullptr;
    if (failed || !closed)
      throw EToolError(FPath + ": cannot be written: " + reason);
  }
  if (::rename(FTemp.c_str(), FPath.c_str()) != 0)
    throw EToolError(FPath + ": cannot be written: " + Reason());
  FCommitted = true;
}

}  // namespace formview
