#include "base/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace cl {

// One named temporary file for the signal handler: its path stays valid (it
// is the owner's TempPath) for as long as the entry is in the list.
struct TNamedTemporary {
  const char* Path;
  TNamedTemporary* Next;
};

namespace {

// The signals that end a program by default and that a handler can catch.
// The ones that mean the program itself went wrong (SIGSEGV, SIGABRT, ...)
// are left to the sanitizers and the core dump.
constexpr int CaughtSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                 SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM};

// The named temporary files being written. It changes only while the caught
// signals are held back, so that the handler always finds a whole list.
TNamedTemporary* GNamed = nullptr;

sigset_t CaughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : CaughtSignals)
    sigaddset(&set, signal);
  return set;
}

// Holds the caught signals back for its lifetime; one that arrives meanwhile
// is delivered when it ends.
class TSignalsHeld {
 public:
  TSignalsHeld() {
    const sigset_t set = CaughtSet();
    pthread_sigmask(SIG_BLOCK, &set, &FOld);
  }
  ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t FOld;
};

// Removes every named temporary file and ends the program by the same
// signal: the action was reset to the default on entry, and the signal is
// not held back inside its own handler, so raising it ends the program here.
// Only async-signal-safe calls.
void RemoveNamedAndDie(int signal) {
  for (const TNamedTemporary* t = GNamed; t != nullptr; t = t->Next)
    ::unlink(t->Path);
  ::raise(signal);
}

// Installs the handler, once, for each caught signal whose action is still
// the default; one the program ignores or handles itself keeps its action.
void InstallHandlers() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  for (int signal : CaughtSignals) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL)
      continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveNamedAndDie;
    // Another caught signal waits until this one has removed the files.
    action.sa_mask = CaughtSet();
    sigdelset(&action.sa_mask, signal);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal, &action, nullptr);
  }
}

// The reason of the last failed system call; a stream's error flag may
// outlive the errno of the write that set it.
std::string SystemReason() {
  return errno != 0 ? std::strerror(errno) : "a write failed";
}

// Six letters or digits, different on every call and in every process, for
// a temporary name; a name that is taken anyway is tried again with others.
std::string RandomSuffix() {
  static std::uint64_t state = 0;
  if (state == 0) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
            static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(::getpid()) << 42) ^ 0x9E3779B97F4A7C15u;
  }
  // splitmix64: every call a new, well mixed value.
  state += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += Letters[z % 62];
    z /= 62;
  }
  return suffix;
}

constexpr int NameAttempts = 100;

}  // namespace

TOutputFile::TOutputFile(std::string path, TTemporary temporary)
    : FPath(std::move(path)), FTarget(FPath) {
  struct stat st;
  const bool exists = ::stat(FPath.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    throw EOutputFileError(FPath, "it exists and is not a regular file");
  if (exists) {
    if (char* real = ::realpath(FPath.c_str(), nullptr)) {
      FTarget = real;
      std::free(real);
    }
  }
  const std::size_t slash = FTarget.rfind('/');
  FFolder = slash == std::string::npos ? "./" : FTarget.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? FTarget : FTarget.substr(slash + 1);
  if (base.empty())
    throw EOutputFileError(FPath, "the name ends in '/' and names no file");
  struct stat folder;
  if (::stat(FFolder.c_str(), &folder) != 0)
    throw EOutputFileError(
        FPath, errno == ENOENT ? "the folder " + FFolder + " does not exist" : SystemReason());
  if (exists && ::access(FTarget.c_str(), W_OK) != 0)
    throw EOutputFileError(FPath, SystemReason());
  FHiddenPrefix = FFolder + "." + base.substr(0, 200) + ".";

#ifdef O_TMPFILE
  if (temporary == TTemporary::UnnamedWherePossible) {
    FFd = ::open(FFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd >= 0) {
      // Commit names the file through /proc; without /proc it cannot.
      FTempPath = "/proc/self/fd/" + std::to_string(FFd);
      if (::access(FTempPath.c_str(), F_OK) == 0) {
        FUnnamed = true;
      } else {
        ::close(FFd);
        FFd = -1;
      }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      // Only a file system (or a kernel) without unnamed files falls back
      // to a named one; any other failure would meet a named file too.
      throw EOutputFileError(FPath, SystemReason());
    }
  }
#else
  (void)temporary;
#endif

  if (!FUnnamed) {
    // The entry is made first, so that nothing can fail between making the
    // file and listing it; the signals are held back meanwhile, so that the
    // file is never there without being listed.
    auto entry = std::make_unique<TNamedTemporary>();
    TSignalsHeld held;
    for (int attempt = 0; attempt < NameAttempts && FFd < 0; ++attempt) {
      FTempPath = FHiddenPrefix + RandomSuffix();
      FFd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (FFd < 0 && errno != EEXIST)
        break;
    }
    if (FFd < 0) {
      throw EOutputFileError(FPath, errno == EEXIST ? "no free temporary name" : SystemReason());
    }
    FNamed = entry.release();
    FNamed->Path = FTempPath.c_str();
    FNamed->Next = GNamed;
    GNamed = FNamed;
    InstallHandlers();
  }

  if (exists && ::fchmod(FFd, st.st_mode & 07777) != 0) {
    const std::string reason = SystemReason();
    Discard();
    throw EOutputFileError(FPath, reason);
  }
}

TOutputFile::~TOutputFile() {
  Discard();
}

void TOutputFile::Discard() noexcept {
  if (FStream != nullptr) {
    std::fclose(FStream);
    FStream = nullptr;
  }
  if (FNamed != nullptr) {
    TSignalsHeld held;
    ::unlink(FTempPath.c_str());
    Unlist();
  }
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
}

void TOutputFile::Unlist() noexcept {
  for (TNamedTemporary** link = &GNamed; *link != nullptr; link = &(*link)->Next) {
    if (*link == FNamed) {
      *link = FNamed->Next;
      break;
    }
  }
  delete FNamed;
  FNamed = nullptr;
}

ssize_t TOutputFile::WriteFromStream(void* self, const char* data, std::size_t size) {
  auto* out = static_cast<TOutputFile*>(self);
  // All of it or a failure: the C library takes a short count as one.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(out->FFd, data + done, size - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      if (out->FStreamError == 0)
        out->FStreamError = errno;
      return -1;
    }
  }
  return static_cast<ssize_t>(size);
}

std::FILE* TOutputFile::Stream() {
  if (FStream == nullptr) {
    cookie_io_functions_t functions{};
    functions.write = WriteFromStream;
    FStream = ::fopencookie(this, "w", functions);
    if (FStream == nullptr)
      throw EOutputFileError(FPath, SystemReason());
  }
  return FStream;
}

void TOutputFile::Commit() {
  if (FCommitted)
    return;
  errno = 0;
  std::string reason;
  if (FStream != nullptr) {
    if (std::fflush(FStream) != 0 || std::ferror(FStream) != 0)
      reason = FStreamError != 0 ? std::strerror(FStreamError) : SystemReason();
    std::fclose(FStream);
    FStream = nullptr;
  }
  if (reason.empty() && ::fsync(FFd) != 0)
    reason = SystemReason();
  if (!reason.empty())
    throw EOutputFileError(FPath, reason);
  {
    // A caught signal in here waits until the output is in place, and then
    // ends the program as it would have; so the hidden name that an unnamed
    // file gets for the rename exists only for the two calls.
    TSignalsHeld held;
    if (FUnnamed) {
      std::string hidden;
      for (int attempt = 0; attempt < NameAttempts && hidden.empty(); ++attempt) {
        hidden = FHiddenPrefix + RandomSuffix();
        if (::linkat(AT_FDCWD, FTempPath.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
          break;
        if (errno != EEXIST)
          throw EOutputFileError(FPath, SystemReason());
        hidden.clear();
      }
      if (hidden.empty())
        throw EOutputFileError(FPath, "no free temporary name");
      if (::rename(hidden.c_str(), FTarget.c_str()) != 0) {
        const std::string failed = SystemReason();
        ::unlink(hidden.c_str());
        throw EOutputFileError(FPath, failed);
      }
    } else {
      if (::rename(FTempPath.c_str(), FTarget.c_str()) != 0)
        throw EOutputFileError(FPath, SystemReason());
      Unlist();
    }
    FCommitted = true;
  }
  ::close(FFd);
  FFd = -1;
  // The rename is on the disk only once the folder is. The new output is in
  // place whatever this gives, so a failure is not reported.
  const int folder = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace cl
