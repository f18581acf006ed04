// Waiting for input on SDL's X11 driver without SDL's own wait.
//
// SDL_WaitEvent wakes itself by sending a message to one of the program's
// windows over a second connection to the X server; when the program
// destroys that window just after, the server may take the destruction
// first, the message fails, and Xlib's default error handler ends the
// program. So on X11 the backend takes events with SDL_PollEvent only and
// sleeps here in between: on the display connection (and another one the
// backend names, its clipboard's), a pipe that Wake
// writes to, and SIGINT, SIGTERM and SIGHUP, which this class catches
// itself (a signal that came just before the sleep would otherwise be
// noticed only at the next event). SIGHUP is left alone when it was
// ignored before (a program started with nohup). Other drivers keep SDL_WaitEvent and SDL's signal
// handling.
//
// One object at a time; it restores the previous signal handlers when
// detached or destroyed.
#pragma once

#include <poll.h>
#include <utility>

#include <vector>

struct SDL_Window;

namespace cl {

class TX11Loop {
 public:
  enum class TWakeReason { Input, Woken, Quit, Timeout };

  TX11Loop() = default;
  ~TX11Loop();
  TX11Loop(const TX11Loop&) = delete;
  TX11Loop& operator=(const TX11Loop&) = delete;

  // Takes the display connection from a window of SDL's X11 driver and
  // starts catching SIGINT, SIGTERM and SIGHUP. False (and nothing
  // changes) for a window of another driver.
  bool Attach(SDL_Window* window);
  // Gives the signals back their previous handlers and forgets the
  // connection; Wait must not be called after. Nothing happens when not
  // attached.
  void Detach();
  bool Attached() const { return FDisplay != nullptr; }
  // Wait wakes (as for Input) on `fd` too, another connection whose
  // owner keeps its queue empty before each wait; -1 for none.
  void WatchAlso(int fd) { FExtra = fd; }
  // Wait wakes (as for Wake) while one of these is readable, or writable
  // where its second member asks for that: the connections of another
  // library whose owner reads them after each wait.
  void WatchDescriptors(std::vector<std::pair<int, bool>> descriptors) {
    FDescriptors = std::move(descriptors);
  }

  // Sleeps until the display has input, Wake was called, or a signal asked
  // the program to quit; says which (Quit before Woken before Input).
  // With timeoutMs of 0 or more it sleeps at most that long, and says
  // Timeout when nothing came.
  TWakeReason Wait(int timeoutMs = -1);
  // Ends a Wait; safe in a signal handler.
  static void Wake();

 private:
  void* FDisplay = nullptr;  // the X11 Display
  int FConnection = -1;
  int FExtra = -1;
  std::vector<std::pair<int, bool>> FDescriptors;
  // What Wait polls, kept between waits so that a wait allocates nothing
  // once it has polled as many descriptors before.
  std::vector<pollfd> FPoll;
};

}  // namespace cl
