// TScopeExit: runs an undo step when a scope ends, whichever way it ends.
//
// The library often sets a state for the length of a call (a guard flag, a
// nesting level, a modal state, an entry on a list of reports) and must set
// it back both when the call returns and when it raises, or an exception
// would leave the state on for good. A guard made right after the change
// says that once, next to the change, instead of a try/catch that repeats
// the undo on both paths.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace cl {

template <class F>
class TScopeExit {
 public:
  // Takes the undo step; it runs once, when the guard is destroyed. An undo
  // that raises on the normal path raises from the end of the scope, as a
  // statement at that point would. While an exception leaves the scope, an
  // exception of the undo itself is dropped, so that the first error is the
  // one that goes on (two at once would end the program).
  explicit TScopeExit(F undo) noexcept(std::is_nothrow_move_constructible_v<F>)
      : FUndo(std::move(undo)), FUncaught(std::uncaught_exceptions()) {}

  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() <= FUncaught) {
      FUndo();
      return;
    }
    try {
      FUndo();
    } catch (...) {
    }
  }

 private:
  F FUndo;
  // How many exceptions were in flight when the guard was made: more at its
  // end means the scope is being left by one.
  int FUncaught;
};

}  // namespace cl
