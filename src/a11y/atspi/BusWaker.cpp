/*
 * A helper thread sleeps in epoll_wait and calls the backend's Wake when a watched descriptor
 * becomes ready or a deadline passes. Arm stores the wanted state under the mutex and writes a
 * byte to a pipe, which ends the wait so that Run takes over that state before sleeping again. The
 * destructor stops the thread through the same pipe; a nudge alone never wakes the backend.
 */
#include "a11y/atspi/BusWaker.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "backend/Backend.h"

namespace cl {

std::int64_t TBusWaker::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TBusWaker::TBusWaker(TBackend& backend) : FBackend(backend) {
  // Non-blocking at both ends: a full pipe cannot stall Arm, and Run's drain loop ends once the
  // pipe is empty.
  if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  FEpoll = epoll_create1(EPOLL_CLOEXEC);
  epoll_event nudge{};
  nudge.events = EPOLLIN;
  nudge.data.fd = FPipe[0];
  if (FEpoll < 0 || epoll_ctl(FEpoll, EPOLL_CTL_ADD, FPipe[0], &nudge) != 0) {
    const int error = errno;
    if (FEpoll >= 0)
      close(FEpoll);
    close(FPipe[0]);
    close(FPipe[1]);
    throw std::system_error(error, std::generic_category(), "epoll");
  }
  // A constructor that throws gets no destructor call, so the descriptors are closed here.
  try {
    FThread = std::thread([this] { Run(); });
  } catch (...) {
    close(FEpoll);
    close(FPipe[0]);
    close(FPipe[1]);
    throw;
  }
}

TBusWaker::~TBusWaker() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  const char nudge = 0;
  // A full pipe already holds a nudge the thread will read.
  (void)!write(FPipe[1], &nudge, 1);
  // The thread uses the descriptors until it returns, so they are closed only after the join.
  FThread.join();
  close(FEpoll);
  close(FPipe[0]);
  close(FPipe[1]);
}

void TBusWaker::Arm(std::vector<TWatch> watches, std::int64_t deadlineMs) {
  {
    std::lock_guard lock(FMutex);
    if (watches == FWatches && deadlineMs == FDeadline)
      return;
    FWatches = std::move(watches);
    FDeadline = deadlineMs;
  }
  const char nudge = 0;
  (void)!write(FPipe[1], &nudge, 1);
}

std::uint64_t TBusWaker::Wakes() const {
  std::lock_guard lock(FMutex);
  return FWakes;
}

void TBusWaker::Run() {
  std::vector<TWatch> registered;
  epoll_event ready[8];
  for (;;) {
    std::int64_t deadline = -1;
    {
      std::lock_guard lock(FMutex);
      if (FStop)
        return;
      if (FWatches != registered) {
        // Added again, a descriptor reports what it is ready for now: no
        // arrival is lost by the change.
        for (const TWatch& w : registered)
          epoll_ctl(FEpoll, EPOLL_CTL_DEL, w.Fd, nullptr);
        for (const TWatch& w : FWatches) {
          epoll_event e{};
          e.events = EPOLLIN | EPOLLET | (w.Write ? EPOLLOUT : 0u);
          e.data.fd = w.Fd;
          epoll_ctl(FEpoll, EPOLL_CTL_ADD, w.Fd, &e);
        }
        registered = FWatches;
      }
      deadline = FDeadline;
    }
    int timeout = -1;
    // A deadline of 5000 seen at 5200 gives -200, clamped to 0; a negative timeout would wait
    // without end.
    if (deadline >= 0)
      timeout = static_cast<int>(std::clamp<std::int64_t>(deadline - SteadyMs(), 0, 1 << 30));
    const int n = epoll_wait(FEpoll, ready, 8, timeout);
    if (n < 0 && errno == EINTR)
      continue;
    bool wake = false;
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.fd == FPipe[0]) {
        char drain[64];
        // The pipe is watched level-triggered, so a byte left in it would end every later wait at
        // once.
        while (read(FPipe[0], drain, sizeof drain) > 0) {
        }
      } else {
        wake = true;
      }
    }
    if (n == 0 && deadline >= 0) {
      // The deadline fires once: the loop sets the next one.
      std::lock_guard lock(FMutex);
      // Arm may have set another deadline since the wait began; that one must survive.
      if (FDeadline == deadline)
        FDeadline = -1;
      wake = true;
    }
    if (wake) {
      {
        std::lock_guard lock(FMutex);
        ++FWakes;
      }
      FBackend.Wake();
    }
  }
}

}  // namespace cl
