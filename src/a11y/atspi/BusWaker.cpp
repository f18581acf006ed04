#include "a11y/atspi/BusWaker.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
  if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  try {
    FThread = std::thread([this] { Run(); });
  } catch (...) {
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
  FThread.join();
  close(FPipe[0]);
  close(FPipe[1]);
}

void TBusWaker::Arm(std::vector<TWatch> watches, std::int64_t deadlineMs) {
  {
    std::lock_guard lock(FMutex);
    FWatches = std::move(watches);
    FDeadline = deadlineMs;
    FArmed = true;
  }
  const char nudge = 0;
  (void)!write(FPipe[1], &nudge, 1);
}

std::uint64_t TBusWaker::Wakes() const {
  std::lock_guard lock(FMutex);
  return FWakes;
}

void TBusWaker::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    std::int64_t deadline = -1;
    bool armed = false;
    fds.assign(1, pollfd{FPipe[0], POLLIN, 0});
    {
      std::lock_guard lock(FMutex);
      if (FStop)
        return;
      armed = FArmed;
      if (armed) {
        deadline = FDeadline;
        for (const TWatch& w : FWatches)
          fds.push_back(pollfd{w.Fd, static_cast<short>(POLLIN | (w.Write ? POLLOUT : 0)), 0});
      }
    }
    int timeout = -1;
    if (armed && deadline >= 0) {
      const std::int64_t left = deadline - SteadyMs();
      timeout = left <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
    }
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno == EINTR)
      continue;
    if (fds[0].revents != 0) {
      char drain[64];
      while (read(FPipe[0], drain, sizeof drain) > 0) {
      }
      continue;  // the state changed: look at it again
    }
    if (!armed)
      continue;
    bool due = ready == 0 || ready < 0;
    for (std::size_t i = 1; i < fds.size() && !due; ++i)
      due = fds[i].revents != 0;
    if (!due)
      continue;
    {
      std::lock_guard lock(FMutex);
      FArmed = false;
      ++FWakes;
    }
    FBackend.Wake();
  }
}

}  // namespace cl
