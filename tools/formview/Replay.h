// Replaying a resize trace: the form is resized through each client size
// in turn, as a user's drag does, and every control's bounds are written
// after each step, or checked against those of the first step of the same
// size (the promise that resizing never drifts).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formview/FormLoader.h"

namespace formview {

// Reads a trace: one client size "W H" a line; blank lines and lines that
// start with '#' are skipped. Raises EToolError naming the line of a bad
// size.
std::vector<cl::TSize> ReadTrace(const std::string& path);

// A trace of `count` steps made from `seed`: sizes from 1 to three times
// the design size on each axis, every other step on average a size drawn
// again from the earlier steps (so that a check has repeats to look at).
// The same seed gives the same trace on every platform.
std::vector<cl::TSize> RandomTrace(cl::TSize design, int count, std::uint64_t seed);

struct TReplayResult {
  bool Passed = true;
  int Steps = 0;
  int Repeats = 0;         // steps whose size an earlier step had
  std::string Difference;  // the first one, when the check failed
  // With a survey (see Replay): how many repeats differed from their
  // first step, and the largest difference of one bound, in pixels.
  int DifferingRepeats = 0;
  int LargestDeviation = 0;
};

// Called after each step's re-layout, before the bounds are looked at,
// with the step number (1 for the first size of the trace); tests inject
// a difference through it.
using TStepHook = std::function<void(int step, cl::TForm& form)>;

// Replays `trace` on a form made from `form` on the headless backend. Step
// 0 is the design size the form starts at. With `csv`, writes the bounds of
// every control after every step (header first). With `check`, compares
// every step whose size an earlier step had with that step and stops at the
// first difference, which Difference then tells: the step, the size, the
// first control that moved and its bounds at both steps. A `survey` check
// goes on to the end instead and counts the repeats that differ, keeping
// every distinct layout (for forms of modest size: the measurement of how
// often a repeat comes back off, and by how much).
TReplayResult Replay(const TPreparedForm& form, const std::vector<cl::TSize>& trace, std::FILE* csv,
                     bool check, const TStepHook& hook = {}, bool survey = false);

}  // namespace formview
