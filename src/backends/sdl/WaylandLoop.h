// Waiting for input on SDL's Wayland driver without SDL's own wait, and
// ending the program when the compositor goes away or stops answering.
//
// SDL's own wait takes a connection that the compositor closed for a
// request to quit, so the program would end with 0 as if the user had
// closed it; and SDL's signal handlers only queue a Quit event, which
// nothing takes while SDL is inside one of its calls that wait for the
// compositor (a window's first show waits to be configured, and on a
// closed connection spins there for ever). So on Wayland, as on X11
// (X11Loop.h), the backend takes events with SDL_PollEvent only and sleeps
// here in between: on the display connection, on a pipe that Wake writes
// to, and on SIGINT, SIGTERM and SIGHUP, which this class catches itself
// (SDL is told to install no handlers of its own, VideoStart.cpp; SIGHUP is
// left alone when it was ignored before, as under nohup). SDL makes a held
// key's repeats in its pump as time passes, so while a key is held a sleep
// lasts at most RepeatStepMs.
//
// A thread of the loop's own, which blocks every signal, watches the
// connection all the while (a duplicate of SDL's socket, which it never
// reads):
//  - when the compositor closes the connection (it was killed, or it
//    dropped the program for a protocol error), the program ends at once,
//    with exit code 1 and one line on standard error, wherever the main
//    thread is, inside SDL included; the main thread's wait ends it the
//    same way when it sees the loss first;
//  - when a signal has asked the program to end and the main thread is,
//    or gets, inside a call to SDL that waits on the compositor
//    (TWaylandCall marks those) for more than QuitGraceMs, the compositor
//    does not answer, and the program ends, with exit code 1 and one line
//    (a program that took the Quit and carried on, back in Wait, is no
//    longer held to that).
// Neither runs any teardown, which would wait on the same connection: as
// X11FatalError.h does, the line is written with write(2) and the process
// ends with _exit(1).
//
// One object at a time.
#pragma once

#include <string>

struct SDL_Window;

namespace cl {

class TWaylandLoop {
 public:
  enum class TWakeReason { Input, Woken, Quit, Timeout };

  // The longest sleep while a key is held.
  static constexpr int RepeatStepMs = 10;
  // How long after a signal a call to SDL may go on waiting on the
  // compositor before the program ends without it.
  static constexpr int QuitGraceMs = 1000;

  TWaylandLoop() = default;
  ~TWaylandLoop();
  TWaylandLoop(const TWaylandLoop&) = delete;
  TWaylandLoop& operator=(const TWaylandLoop&) = delete;

  // Takes the connection of a window of SDL's Wayland driver, starts
  // catching SIGINT, SIGTERM and SIGHUP and starts the watch, whose lines
  // name `display` (WAYLAND_DISPLAY). False (and nothing changes) for a
  // window of another driver. Without a thread to be had the loop still
  // serves, and only the main thread sees a lost connection.
  bool Attach(SDL_Window* window, const std::string& display);
  // Gives the signals back their previous handlers; Wait must not be
  // called after. The watch goes on, so that the teardown that follows
  // (SDL's included) cannot hang on the compositor, until StopWatch.
  void Detach();
  // Ends the watch and lets the connection's duplicate go. After SDL has
  // closed its connection, or with it open; nothing happens when no watch
  // runs.
  void StopWatch();
  bool Attached() const { return FDisplay != nullptr; }

  // Sleeps until the display has input, Wake was called, or a signal asked
  // the program to quit; says which (Quit before Woken before Input).
  // With timeoutMs of 0 or more it sleeps at most that long, and says
  // Timeout when nothing came. When the compositor has closed the
  // connection it says Input, so that SDL's pump reads what the compositor
  // said last and CheckConnection ends the program; it ends the program
  // itself the next time.
  TWakeReason Wait(int timeoutMs = -1);
  // Ends the program (as above) when the connection has failed: for the
  // main thread after SDL has read from it, before the events SDL made of
  // the failure (a Quit among them) are taken.
  void CheckConnection() const;
  // Ends a Wait; safe in a signal handler.
  static void Wake();

 private:
  void* FDisplay = nullptr;  // SDL's wl_display
  int FConnection = -1;
  bool FHungUp = false;
  // The last Wait said Quit.
  bool FQuitTaken = false;
};

// Marks the main thread as inside a call to SDL that may wait on the
// compositor, for the object's lifetime (see TWaylandLoop); marks nest,
// and the outermost counts. Costs a clock reading while a watch runs and
// nothing otherwise.
class TWaylandCall {
 public:
  TWaylandCall();
  ~TWaylandCall();
  TWaylandCall(const TWaylandCall&) = delete;
  TWaylandCall& operator=(const TWaylandCall&) = delete;

 private:
  bool FCounted = false;
};

}  // namespace cl
