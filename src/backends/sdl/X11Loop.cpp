/*
 * Sleeps in poll on the X connection, a pipe and extra descriptors, then sorts what ended the
 * sleep into one reason. Attach has to succeed before Wait: it opens the pipe and installs the
 * signal handler, and Detach undoes both. Wake and the handler each write one byte to the pipe,
 * which Wait drains before it returns. The pipe and the saved signal actions are shared file-wide,
 * hence one attached object at a time.
 */
#include "backends/sdl/X11Loop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace cl {

namespace {

// Written by Wake ('w') and by the signal handler ('q').
int GPipe[2] = {-1, -1};
struct sigaction GPreviousInt, GPreviousTerm, GPreviousHangup;

void Write(char c) {
  if (GPipe[1] >= 0) {
    // A signal can land between a failed call and its errno check, so the handler must leave errno
    // as it was.
    int saved = errno;
    [[maybe_unused]] ssize_t n = write(GPipe[1], &c, 1);
    errno = saved;
  }
}

void OnSignal(int) {
  Write('q');
}

}  // namespace

TX11Loop::~TX11Loop() {
  Detach();
}

void TX11Loop::Detach() {
  if (FDisplay == nullptr)
    return;
  // The handlers go back before the pipe closes, so a late signal cannot write to a closed
  // descriptor.
  sigaction(SIGINT, &GPreviousInt, nullptr);
  sigaction(SIGTERM, &GPreviousTerm, nullptr);
  sigaction(SIGHUP, &GPreviousHangup, nullptr);
  close(GPipe[0]);
  close(GPipe[1]);
  GPipe[0] = GPipe[1] = -1;
  FDisplay = nullptr;
  FConnection = -1;
}

bool TX11Loop::Attach(SDL_Window* window) {
  if (FDisplay != nullptr)
    return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  if (pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  FDisplay = info.info.x11.display;
  FConnection = ConnectionNumber(info.info.x11.display);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &GPreviousInt);
  sigaction(SIGTERM, &sa, &GPreviousTerm);
  // This only queries, so an ignored SIGHUP stays ignored.
  sigaction(SIGHUP, nullptr, &GPreviousHangup);
  if (GPreviousHangup.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &sa, nullptr);
  return true;
}

TX11Loop::TWakeReason TX11Loop::Wait(int timeoutMs) {
  auto* display = static_cast<Display*>(FDisplay);
  // Events that Xlib has already read (while answering a request) are no
  // longer on the connection: poll would not see them.
  TWakeReason reason = TWakeReason::Input;
  if (XPending(display) == 0) {
    // The display, the wake-up pipe, the other connection (always at
    // index 2, unused as -1) and every descriptor watched besides.
    FPoll.clear();
    FPoll.push_back({FConnection, POLLIN, 0});
    FPoll.push_back({GPipe[0], POLLIN, 0});
    FPoll.push_back({FExtra, POLLIN, 0});
    for (const auto& [fd, write] : FDescriptors)
      FPoll.push_back({fd, static_cast<short>(POLLIN | (write ? POLLOUT : 0)), 0});
    int ready;
    // After a caught signal the retry finds its byte in the pipe and returns at once.
    while ((ready = poll(FPoll.data(), FPoll.size(), timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0)
      return TWakeReason::Timeout;
    for (std::size_t i = 3; i < FPoll.size(); ++i)
      if (FPoll[i].revents != 0)
        reason = TWakeReason::Woken;
  }
  char buffer[64];
  ssize_t n;
  // Drained even when queued events skipped the poll. The bytes w, q, w give Woken, then Quit,
  // which the last w leaves alone.
  while ((n = read(GPipe[0], buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == 'q')
        reason = TWakeReason::Quit;
      else if (reason == TWakeReason::Input)
        reason = TWakeReason::Woken;
    }
  return reason;
}

void TX11Loop::Wake() {
  Write('w');
}

}  // namespace cl
