// The events a real backend has taken from the window system and not yet
// handed to the application, with a bound on the input among them.
//
// Input that comes faster than the program handles it (a flood of clicks
// from a stuck mouse or a test tool, keys typed into a program busy for a
// long time) would otherwise wait here without limit: memory grows with
// it, and everything behind it, a resize or a close, is answered only once
// the program has worked through all of it. So at most a fixed number of
// input events (pointer moves, button presses and releases, key presses
// and releases, text) is held, and beyond it the oldest input is dropped:
// the program goes on with the newest input, and what is not input
// (sizes, positions, exposes, close requests, focus, the pointer leaving,
// quit) is never dropped and keeps its place.
//
// Dropping keeps what the application sees consistent: a release whose
// press the application has been given is never dropped (a button or a key
// would otherwise stay down for it), and a press that is dropped takes its
// release along, with a key's repeated presses in between, whether they
// are queued already or come later. Nothing else is paired: a dropped
// key's text, for instance, may still be delivered.
//
// Merging events of the same kind (a pending size change says all of a
// newer one) is the backend's own business, done before it pushes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "backend/Backend.h"

namespace cl {

class TPendingEvents {
 public:
  // About a thousand input events: more than a person types ahead while a
  // program is busy for several seconds, and what the program works
  // through in a few tens of milliseconds when each costs it a repaint.
  static constexpr std::size_t DefaultMaxInput = 1024;

  // Holds at most `maxInput` (at least 1) input events at a time.
  explicit TPendingEvents(std::size_t maxInput = DefaultMaxInput);

  bool Empty() const { return FEvents.empty(); }
  std::size_t Size() const { return FEvents.size(); }
  // The newest event; only while not Empty. The backend may change it in
  // place as long as its kind and window stay the same (the pointer's
  // newest position replacing the one before).
  TBackendEvent& Back() { return FEvents.back(); }

  // Appends `event`, then drops the oldest input while more than the bound
  // is held, by the rules above. A release or a repeated key press whose
  // press was dropped is dropped as it comes.
  void Push(TBackendEvent event);
  // Takes the oldest event into `event`; false when there is none. The
  // application is taken to have been given it: its presses are what
  // later releases are kept for.
  bool Pop(TBackendEvent& event);
  // Drops every event of `window` (a window destroyed).
  void EraseWindow(TNativeWindow window);

  // How many input events were dropped, for the whole life of the queue.
  std::uint64_t Dropped() const { return FDropped; }

 private:
  // What a press or release is of: a mouse button (its TMouseButton) or a
  // key (its virtual key code, offset past the buttons).
  static int Source(const TBackendEvent& e);
  // Drops the oldest input event that may be dropped, with what goes with
  // it; false when none may.
  bool DropOldest();
  void Forget(std::size_t index);

  std::deque<TBackendEvent> FEvents;
  std::size_t FMaxInput;
  std::size_t FInput = 0;  // input events in FEvents
  std::uint64_t FDropped = 0;
  // Buttons and keys (by Source) whose press the application has been
  // given without the release yet, and those whose press was dropped
  // while its release has not come yet.
  std::vector<int> FDown;
  std::vector<int> FDroppedDown;
};

}  // namespace cl
