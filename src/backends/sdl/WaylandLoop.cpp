#include "backends/sdl/WaylandLoop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>

namespace cl {

namespace {

// Written by Wake ('w') and by the signal handler ('q') for the main
// thread's wait.
int GPipe[2] = {-1, -1};
// Written by the signal handler ('q') and by StopWatch ('x') for the watch.
int GWatchPipe[2] = {-1, -1};
struct sigaction GPreviousInt, GPreviousTerm, GPreviousHangup;

std::thread GWatch;
int GWatchConnection = -1;
// Whether a watch runs, for TWaylandCall.
std::atomic<bool> GWatching{false};
// When a signal asked the program to end, as the watch saw it; 0 when none
// did, or when the program took the request and carried on (Wait).
std::atomic<std::int64_t> GAskedAt{0};
// When the main thread's outermost TWaylandCall began (CLOCK_MONOTONIC
// nanoseconds); 0 while it is in none.
std::atomic<std::int64_t> GCallSince{0};
int GCallDepth = 0;

// The lines, made when the loop attaches: nothing is formatted or
// allocated once the connection is gone or the main thread is stuck.
char GLostLine[512];
int GLostLength = 0;
char GStuckLine[512];
int GStuckLength = 0;

// What libwayland logged last, kept back (see OnWaylandLog) while the
// loop is attached.
bool GKeepLog = false;
char GLog[512];
int GLogLength = 0;

void PassLogOn() {
  if (GLogLength > 0)
    std::fprintf(stderr, "%.*s\n", GLogLength, GLog);
  GLogLength = 0;
}

// libwayland says why the compositor dropped the program in a line of its
// own, just before the connection fails; the program's line says it
// instead (CheckConnection), so that the end is one line. Whatever it logs
// otherwise goes to standard error, as without this handler, at the
// main thread's next look at the connection.
void OnWaylandLog(const char* format, va_list args) {
  if (!GKeepLog) {
    std::vfprintf(stderr, format, args);
    return;
  }
  PassLogOn();
  int n = std::vsnprintf(GLog, sizeof GLog, format, args);
  GLogLength = n < 0 ? 0 : std::min(n, static_cast<int>(sizeof GLog) - 1);
  while (GLogLength > 0 && GLog[GLogLength - 1] == '\n')
    --GLogLength;
}

std::int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Write(int fd, char c) {
  if (fd >= 0) {
    int saved = errno;
    [[maybe_unused]] ssize_t n = write(fd, &c, 1);
    errno = saved;
  }
}

void OnSignal(int) {
  Write(GPipe[1], 'q');
  Write(GWatchPipe[1], 'q');
}

// A line cut to the buffer, ending in a newline.
int MakeLine(char* line, std::size_t size, int n) {
  int length = n < 0 ? 0 : n >= static_cast<int>(size) ? static_cast<int>(size) - 1 : n;
  if (length > 0)
    line[length - 1] = '\n';
  return length;
}

// Set by the first thread to end the program, so that the watch and the
// main thread, seeing the loss at the same moment, write one line between
// them.
std::atomic<bool> GEnding{false};

[[noreturn]] void EndWith(const char* line, int length) {
  if (GEnding.exchange(true)) {
    // The other thread is ending the process meanwhile.
    for (;;)
      pause();
  }
  while (length > 0) {
    ssize_t n = write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    if (n < 0 && errno == EINTR)
      continue;
    // A closed or full standard error loses the line, not the exit code.
    if (n <= 0)
      break;
    line += n;
    length -= static_cast<int>(n);
  }
  _exit(1);
}

void Watch() {
  for (;;) {
    // No events are asked of the connection: poll reports its hang-up
    // and errors whatever is asked, and its input is SDL's to read.
    pollfd fds[2] = {{GWatchConnection, 0, 0}, {GWatchPipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, GAskedAt.load() != 0 ? 50 : -1);
    if (ready < 0 && errno != EINTR)
      return;
    if (fds[0].revents & (POLLHUP | POLLERR))
      EndWith(GLostLine, GLostLength);
    if (fds[1].revents & POLLIN) {
      char buffer[64];
      ssize_t n;
      while ((n = read(GWatchPipe[0], buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] == 'x')
            return;
          std::int64_t none = 0;
          GAskedAt.compare_exchange_strong(none, MonotonicNs());
        }
    }
    const std::int64_t asked = GAskedAt.load();
    const std::int64_t since = GCallSince.load();
    if (asked != 0 && since != 0 &&
        MonotonicNs() - std::max(since, asked) > std::int64_t{TWaylandLoop::QuitGraceMs} * 1000000)
      EndWith(GStuckLine, GStuckLength);
  }
}

void StartWatch(int connection) {
  GWatchConnection = fcntl(connection, F_DUPFD_CLOEXEC, 0);
  if (GWatchConnection < 0)
    return;
  if (pipe2(GWatchPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(GWatchConnection);
    GWatchConnection = -1;
    return;
  }
  // The thread inherits a mask that blocks every signal, so that the
  // signals reach the main thread, whose wait they are to wake.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    GWatch = std::thread(Watch);
    GWatching = true;
  } catch (const std::system_error&) {
    close(GWatchPipe[0]);
    close(GWatchPipe[1]);
    GWatchPipe[0] = GWatchPipe[1] = -1;
    close(GWatchConnection);
    GWatchConnection = -1;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

TWaylandLoop::~TWaylandLoop() {
  Detach();
  StopWatch();
}

bool TWaylandLoop::Attach(SDL_Window* window, const std::string& display) {
  if (FDisplay != nullptr)
    return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
    return false;
  if (pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  FDisplay = info.info.wl.display;
  FConnection = wl_display_get_fd(info.info.wl.display);
  GLostLength =
      MakeLine(GLostLine, sizeof GLostLine,
               std::snprintf(GLostLine, sizeof GLostLine,
                             "%s: the connection to the Wayland display \"%s\" was lost\n",
                             program_invocation_short_name, display.c_str()));
  GStuckLength =
      MakeLine(GStuckLine, sizeof GStuckLine,
               std::snprintf(GStuckLine, sizeof GStuckLine,
                             "%s: asked to end, and the Wayland display \"%s\" does not answer\n",
                             program_invocation_short_name, display.c_str()));
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &GPreviousInt);
  sigaction(SIGTERM, &sa, &GPreviousTerm);
  sigaction(SIGHUP, nullptr, &GPreviousHangup);
  if (GPreviousHangup.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &sa, nullptr);
  wl_log_set_handler_client(OnWaylandLog);
  GKeepLog = true;
  StartWatch(FConnection);
  return true;
}

void TWaylandLoop::Detach() {
  if (FDisplay == nullptr)
    return;
  sigaction(SIGINT, &GPreviousInt, nullptr);
  sigaction(SIGTERM, &GPreviousTerm, nullptr);
  sigaction(SIGHUP, &GPreviousHangup, nullptr);
  PassLogOn();
  GKeepLog = false;
  close(GPipe[0]);
  close(GPipe[1]);
  GPipe[0] = GPipe[1] = -1;
  FDisplay = nullptr;
  FConnection = -1;
}

void TWaylandLoop::StopWatch() {
  if (!GWatching)
    return;
  Write(GWatchPipe[1], 'x');
  GWatch.join();
  GWatching = false;
  close(GWatchPipe[0]);
  close(GWatchPipe[1]);
  GWatchPipe[0] = GWatchPipe[1] = -1;
  close(GWatchConnection);
  GWatchConnection = -1;
}

TWaylandLoop::TWakeReason TWaylandLoop::Wait(int timeoutMs) {
  auto* display = static_cast<wl_display*>(FDisplay);
  // Back here after a Quit, the program has taken the request and carried
  // on (its form refused to close, say): what it does from now on is no
  // longer an end that the compositor holds up.
  if (FQuitTaken) {
    FQuitTaken = false;
    GAskedAt = 0;
  }
  // Events that libwayland has already read (while SDL waited for an
  // answer of its own) are no longer on the connection: poll would not see
  // them, and SDL's pump dispatches them. Preparing to read says whether
  // there are any; the read itself is left to SDL's pump.
  bool sleep = wl_display_prepare_read(display) == 0;
  int ready = 1;
  pollfd fds[2] = {{FConnection, POLLIN, 0}, {GPipe[0], POLLIN, 0}};
  if (sleep) {
    // What SDL asked for must reach the compositor before its answers can
    // be waited for. A full socket is flushed by the next pump.
    wl_display_flush(display);
    while ((ready = poll(fds, 2, timeoutMs)) < 0 && errno == EINTR) {
    }
    wl_display_cancel_read(display);
    // The compositor has hung up. SDL's pump reads what it sent last (why
    // it dropped the program, if it did), after which CheckConnection ends
    // the program saying so; a second hang-up seen here means the pump did
    // not get that far.
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      if (FHungUp)
        EndWith(GLostLine, GLostLength);
      FHungUp = true;
    }
  }
  TWakeReason reason = TWakeReason::Input;
  char buffer[64];
  ssize_t n;
  while ((n = read(GPipe[0], buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == 'q')
        reason = TWakeReason::Quit;
      else if (reason == TWakeReason::Input)
        reason = TWakeReason::Woken;
    }
  if (ready == 0 && reason == TWakeReason::Input)
    return TWakeReason::Timeout;
  FQuitTaken = reason == TWakeReason::Quit;
  return reason;
}

void TWaylandLoop::CheckConnection() const {
  if (FDisplay == nullptr)
    return;
  if (wl_display_get_error(static_cast<wl_display*>(FDisplay)) == 0) {
    PassLogOn();
    return;
  }
  // On the main thread, outside SDL: the line can be made now, with what
  // libwayland said of the failure.
  if (GLogLength > 0 && GLostLength > 1) {
    char line[sizeof GLostLine + sizeof GLog + 4];
    int n = std::snprintf(line, sizeof line, "%.*s (%.*s)\n", GLostLength - 1, GLostLine,
                          GLogLength, GLog);
    EndWith(line, MakeLine(line, sizeof line, n));
  }
  EndWith(GLostLine, GLostLength);
}

void TWaylandLoop::Wake() {
  Write(GPipe[1], 'w');
}

TWaylandCall::TWaylandCall() {
  if (!GWatching)
    return;
  FCounted = true;
  if (GCallDepth++ == 0)
    GCallSince = MonotonicNs();
}

TWaylandCall::~TWaylandCall() {
  if (FCounted && --GCallDepth == 0)
    GCallSince = 0;
}

}  // namespace cl
