// The scope guard: its undo runs once when the scope ends, on the normal
// path and while an exception leaves it, and never changes which error the
// caller sees.
#include "classlib/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/SysUtils.h"

namespace {

TEST(ScopeExitTest, TheUndoRunsOnceWhenTheScopeEndsNormally) {
  int undone = 0;
  {
    cl::TScopeExit guard([&] { ++undone; });
    EXPECT_EQ(undone, 0);
  }
  EXPECT_EQ(undone, 1);
}

TEST(ScopeExitTest, TheUndoRunsOnceWhenAnExceptionLeavesTheScopeAndTheErrorGoesOn) {
  int undone = 0;
  int undoneBeforeHandler = -1;
  try {
    cl::TScopeExit guard([&] { ++undone; });
    throw cl::Exception("refused");
  } catch (const cl::Exception& e) {
    undoneBeforeHandler = undone;
    EXPECT_EQ(e.Message(), "refused");
  }
  EXPECT_EQ(undoneBeforeHandler, 1);
  EXPECT_EQ(undone, 1);
}

// An undo that raises on the normal path raises from the end of the scope;
// while another error unwinds the scope, that first error is the one the
// caller gets.
TEST(ScopeExitTest, AnUndoThatRaisesDoesSoOnlyWhenNoOtherErrorIsUnderWay) {
  auto raisingUndo = [] { throw std::runtime_error("undo failed"); };
  std::string seen;
  try {
    cl::TScopeExit guard(raisingUndo);
  } catch (const std::runtime_error& e) {
    seen = e.what();
  }
  EXPECT_EQ(seen, "undo failed");

  seen.clear();
  try {
    cl::TScopeExit guard(raisingUndo);
    throw cl::Exception("first");
  } catch (const cl::Exception& e) {
    seen = e.Message();
  } catch (const std::runtime_error& e) {
    seen = e.what();
  }
  EXPECT_EQ(seen, "first");
}

// A guard made while an error is already under way (in a destructor that
// runs during unwinding) still raises its own undo's error on its own
// normal path, where the code around it can see it.
struct TCleanupDuringUnwinding {
  std::string* Seen;
  ~TCleanupDuringUnwinding() {
    try {
      cl::TScopeExit guard([] { throw std::runtime_error("inner undo failed"); });
    } catch (const std::runtime_error& e) {
      *Seen = e.what();
    }
  }
};

TEST(ScopeExitTest, AGuardMadeDuringUnwindingCountsOnlyItsOwnScope) {
  std::string seen;
  try {
    TCleanupDuringUnwinding cleanup{&seen};
    throw cl::Exception("outer");
  } catch (const cl::Exception&) {
  }
  EXPECT_EQ(seen, "inner undo failed");
}

}  // namespace
