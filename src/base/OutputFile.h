// An output file that is replaced whole or not at all, and that leaves
// nothing behind when the program is killed while writing it. The tools
// (formconv, formview) write every output through it.
//
// Opening checks the output and makes the temporary file in the output's
// folder at once, so that a missing folder, an output that is a folder or
// another file that is not a regular one, an existing file that may not be
// written and a folder that cannot be written are refused before any work.
// The content goes to the temporary file; Commit puts it in place of the
// output, so that the output is either its old self or the complete new
// file. An output that is given up (destroyed without Commit, also by an
// exception) leaves nothing behind.
//
// The temporary file has no name while it is written: on Linux it is made
// with O_TMPFILE, so that no kill, SIGKILL included, can leave it behind;
// the kernel frees it with its last descriptor. Commit gives it a hidden
// name beside the output (".NAME.XXXXXX") and renames that over the output,
// which replaces an existing output atomically; the hidden name exists only
// between those two calls, during which every signal that can be caught is
// held back, so that only a SIGKILL in that instant can leave it.
//
// Where the file system (or the system) has no unnamed files, the temporary
// file is named (".NAME.XXXXXX") from the start, and a handler of every
// signal that ends a program by default and can be caught (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
// SIGVTALRM) removes it and ends the program by the same signal, so that its
// exit status still says which signal killed it. A signal that the program
// ignores, or that it handles itself, is left alone. Only a SIGKILL leaves
// the named file there. The handler keeps the names of the named files that
// are being written in a list that changes only while those signals are
// held back; the tools that use it have a single thread.
//
// The new file gets the mode a newly created file gets (0666 less the
// umask, or what the folder's default access list gives), or, when it
// replaces an existing file, that file's mode, so that an output made
// private or executable stays so; its owner is the one who writes it. A
// symbolic link stays a link: the file it points to is replaced.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/SysUtils.h"

namespace cl {

// A named temporary file in the signal handler's list (OutputFile.cpp).
struct TNamedTemporary;

// An output that cannot be opened or put in place. Message() is
// "PATH: cannot be written: REASON"; Reason() is REASON alone, for callers
// that word the message themselves.
class EOutputFileError : public Exception {
 public:
  EOutputFileError(const std::string& path, std::string reason)
      : Exception(path + ": cannot be written: " + reason), FReason(std::move(reason)) {}

  const std::string& Reason() const noexcept { return FReason; }

 private:
  std::string FReason;
};

class TOutputFile {
 public:
  // How the temporary file is made: Unnamed where the file system allows it
  // and Named otherwise, or Named always (what a file system without
  // unnamed files gets; the tests use it to reach that path).
  enum class TTemporary { UnnamedWherePossible, Named };

  // Checks the output at `path` and makes its temporary file. Raises
  // EOutputFileError when the output cannot be written; then nothing is
  // left behind.
  explicit TOutputFile(std::string path, TTemporary temporary = TTemporary::UnnamedWherePossible);
  // Gives the output up unless it was committed: the temporary file goes.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // The output's path as given.
  const std::string& Path() const { return FPath; }
  // Whether the temporary file has no name (nothing of it is in the folder
  // until Commit).
  bool Unnamed() const { return FUnnamed; }
  // The temporary file's descriptor, open for writing, for writers that
  // write to a descriptor. It stays this object's to close.
  int Descriptor() const { return FFd; }
  // A path that opens the temporary file, for writers that take a path (the
  // PNG writer): it may be opened and written over as a whole until Commit.
  // For an unnamed file it is the descriptor's entry under /proc/self/fd.
  const std::string& TempPath() const { return FTempPath; }
  // A stream on the temporary file, for text; opened on first use. It
  // writes through Descriptor(), so a writer uses either one or the other,
  // and it is this object's to close.
  std::FILE* Stream();
  // Flushes the stream, puts the temporary file on the disk and in place of
  // the output, and then the folder. Raises EOutputFileError when any but
  // the last of that fails; the output is then unchanged, and the
  // temporary file goes with this object.
  void Commit();

 private:
  std::string FPath;
  // The file that Commit replaces (a symbolic link's target) and its folder,
  // ending in '/' ("./" for a name without a folder).
  std::string FTarget;
  std::string FFolder;
  std::string FTempPath;
  // The hidden names beside the output start with this: FFolder, ".", the
  // name (cut short enough to stay within the longest name a folder holds)
  // and ".".
  std::string FHiddenPrefix;
  bool FUnnamed = false;
  int FFd = -1;
  std::FILE* FStream = nullptr;
  // The errno of the stream's first failed write: the stream keeps only
  // that one failed.
  int FStreamError = 0;
  bool FCommitted = false;
  // The temporary file's entry in the signal handler's list while it has a
  // name of its own; null for an unnamed one.
  TNamedTemporary* FNamed = nullptr;

  // Closes the stream and the descriptor and removes a named temporary file
  // with its entry in the list.
  void Discard() noexcept;
  // Takes the temporary file's entry out of the list, with the signals held
  // back by the caller.
  void Unlist() noexcept;
  // The stream's writes: all `size` bytes of `data` to the descriptor of
  // the TOutputFile at `self`. Returns `size`, or -1 with the reason kept in
  // FStreamError.
  static ssize_t WriteFromStream(void* self, const char* data, std::size_t size);
};

}  // namespace cl
