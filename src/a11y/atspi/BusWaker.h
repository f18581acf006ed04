// TBusWaker: wakes the program's loop when a bus connection has something
// to read (or room to write what waits), or when a deadline passes.
//
// The loop sleeps in the backend's wait (TBackend::WaitEvent, NextEvent),
// which knows nothing of D-Bus. Rather than teach every backend's wait a
// file descriptor of the bridge's, a small thread polls the connections'
// descriptors and calls TBackend::Wake, which any backend allows from
// another thread. It never reads or writes a connection itself: all D-Bus
// work stays on the loop's thread. After one wake-up it waits for the next
// Arm before it polls again, since the descriptor stays readable until the
// loop has read it.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace cl {

class TBackend;

class TBusWaker {
 public:
  // A descriptor to watch: for input always, for output when `Write`.
  struct TWatch {
    int Fd = -1;
    bool Write = false;
  };

  // Starts the thread, which wakes `backend` (kept, not owned). Raises
  // std::system_error when the thread or its pipe cannot be made.
  explicit TBusWaker(TBackend& backend);
  // Stops the thread and waits for it.
  ~TBusWaker();
  TBusWaker(const TBusWaker&) = delete;
  TBusWaker& operator=(const TBusWaker&) = delete;

  // From now on watches `watches` until one is ready or the monotonic
  // clock (SteadyMs) reaches `deadlineMs` (-1: none), then wakes the
  // backend once and waits for the next call.
  void Arm(std::vector<TWatch> watches, std::int64_t deadlineMs);
  // How many times the thread has woken the backend.
  std::uint64_t Wakes() const;

  // Milliseconds on the monotonic clock the deadlines are given in.
  static std::int64_t SteadyMs();

 private:
  void Run();

  TBackend& FBackend;
  mutable std::mutex FMutex;
  std::vector<TWatch> FWatches;
  std::int64_t FDeadline = -1;
  bool FArmed = false;
  bool FStop = false;
  std::uint64_t FWakes = 0;
  int FPipe[2] = {-1, -1};  // the loop's nudge to the thread: state changed
  std::thread FThread;
};

}  // namespace cl
