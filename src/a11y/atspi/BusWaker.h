// TBusWaker: wakes the program's loop when a bus connection has something
// to read (or room to write what waits), or when a deadline passes.
//
// The loop sleeps in the backend's wait (TBackend::WaitEvent, NextEvent),
// which knows nothing of D-Bus. Where the backend watches the connections'
// descriptors itself (TBackend::WatchDescriptors: the X11 loop) the thread
// keeps only the deadlines; elsewhere (Wayland, SDL's own wait, the
// headless backend) it waits on the descriptors too. Either way it calls
// TBackend::Wake, which any backend allows from another thread, and never
// reads or writes a connection itself: all D-Bus work stays on the loop's
// thread.
//
// The descriptors are watched edge-triggered: the thread wakes the loop
// each time data arrives (or room opens), whether or not the loop has read
// what came before, so that a client's request, answered and followed by
// the next, costs the loop no further call to the thread. The loop must
// therefore read a connection until its socket is empty, or ask for a
// deadline of 0 (wake again at once) where it leaves something there.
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
    friend bool operator==(const TWatch&, const TWatch&) = default;
  };

  // Starts the thread, which wakes `backend` (kept, not owned). Raises
  // std::system_error when the thread, its pipe or its epoll instance
  // cannot be made.
  explicit TBusWaker(TBackend& backend);
  // Stops the thread and waits for it.
  ~TBusWaker();
  TBusWaker(const TBusWaker&) = delete;
  TBusWaker& operator=(const TBusWaker&) = delete;

  // From now on watches `watches` (each arrival of data, or of room to
  // write where asked, wakes the backend), and wakes it once when the
  // monotonic clock (SteadyMs) reaches `deadlineMs` (-1: never; 0 or a
  // time past: at once). A call that changes neither costs nothing.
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
  bool FStop = false;
  std::uint64_t FWakes = 0;
  int FPipe[2] = {-1, -1};  // the loop's nudge to the thread: state changed
  int FEpoll = -1;
  std::thread FThread;
};

}  // namespace cl
