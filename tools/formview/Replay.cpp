/*
 * Resizes a form through a list of client sizes and records or compares where its controls end up.
 * The trace comes from a text file or a seeded generator; Replay drives a session through
 * RunSteps, whose callback gets the bounds after each step, writes CSV rows and looks the size up
 * among those already met. The plain check keeps one hash per size and stops at the first
 * mismatch, after which a second session replays the trace up to that step to put the difference
 * into words. That needs a replay to be repeatable, the hook included.
 */
#include "formview/Replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "formview/CommandLine.h"
#include "formview/Controls.h"
#include "formview/RenderBackend.h"

using namespace cl;

namespace formview {

namespace {

// splitmix64: a generator whose output is fixed by its definition, unlike
// the standard library's distributions.
struct TRandom {
  std::uint64_t State;
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Both ends are included, and low must not exceed high. Between(1, 6) takes Next() % 6, which is
  // 0 to 5, and adds 1.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
};

struct TBounds {
  int Left, Top, Width, Height;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

void Snapshot(const std::vector<TNamedControl>& controls, std::vector<TBounds>& out) {
  out.resize(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const TControl& c = *controls[i].Control;
    out[i] = {c.Left(), c.Top(), c.Width(), c.Height()};
  }
}

// Each xor is followed by a multiply, so the order of the values counts as well as the values:
// hashes are comparable only between layouts that list the controls in the same order.
std::uint64_t Hash(const std::vector<TBounds>& bounds) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const TBounds& b : bounds)
    for (int v : {b.Left, b.Top, b.Width, b.Height}) {
      h ^= static_cast<std::uint32_t>(v);
      h *= 0x100000001B3ull;
    }
  return h;
}

// The casts through uint32 keep a negative height from sign-extending over the width in the upper
// half. 2x3 gives 0x0000000200000003, and no two sizes share a key.
std::uint64_t Key(TSize size) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(size.cx)) << 32) |
         static_cast<std::uint32_t>(size.cy);
}

std::string BoundsText(const TBounds& b) {
  return std::to_string(b.Left) + "," + std::to_string(b.Top) + " " + std::to_string(b.Width) +
         "x" + std::to_string(b.Height);
}

}  // namespace

std::vector<TSize> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw EToolError(path + ": " + std::strerror(errno));
  std::vector<TSize> trace;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // With CRLF endings getline leaves the '\r' on the line, so it has to count as blank here.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#')
      continue;
    std::istringstream fields(line);
    std::string w, h, rest;
    fields >> w >> h;
    // An empty h means fewer than two fields. A third field is refused as well, so "640 480 60" is
    // an error and not 640x480.
    if (h.empty() || (fields >> rest))
      throw EToolError(path + ":" + std::to_string(number) +
                       ": expected a client size as two numbers, W H");
    try {
      trace.push_back({ParseDimension(w), ParseDimension(h)});
    } catch (const EToolError& e) {
      throw EToolError(path + ":" + std::to_string(number) + ": " + e.Message());
    }
  }
  if (in.bad())
    throw EToolError(path + ": " + std::strerror(errno));
  return trace;
}

std::vector<TSize> RandomTrace(TSize design, int count, std::uint64_t seed) {
  TRandom random{seed};
  // Three times the design width, held between 1 and MaxDimension: 300 gives 900 if the limit
  // allows it, 0 gives 1. Between relies on the lower bound of 1.
  const int maxWidth = std::min(MaxDimension, std::max(1, design.cx * 3));
  const int maxHeight = std::min(MaxDimension, std::max(1, design.cy * 3));
  std::vector<TSize> trace;
  trace.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The first step has nothing to repeat, and the short-circuit spends no draw on it. Later
    // repeats are picked from the whole trace so far, repeats included. The braces evaluate width
    // before height; another order of draws would change the trace that a seed gives.
    if (!trace.empty() && (random.Next() & 1) != 0)
      trace.push_back(trace[random.Next() % trace.size()]);
    else
      trace.push_back({random.Between(1, maxWidth), random.Between(1, maxHeight)});
  }
  return trace;
}

namespace {

// Steps the session's form through the design size and then `trace` up to
// and including step `last`, calling `each` after every step's re-layout
// (and the hook) with the step, its size and the bounds of every control;
// `each` gives false to stop.
template <class F>
void RunSteps(TFormSession& session, const std::vector<TNamedControl>& controls,
              const std::vector<TSize>& trace, std::size_t last, const TStepHook& hook, F each) {
  TForm& form = session.Form();
  // One buffer serves every step, so a callback that needs a layout later has to copy it.
  std::vector<TBounds> bounds;
  for (std::size_t step = 0; step <= last; ++step) {
    // Step n uses trace[n - 1], so last may be at most trace.size(). Step 0 takes the form as the
    // session made it, without a resize.
    const TSize size = step == 0 ? session.DesignSize() : trace[step - 1];
    if (step > 0)
      ResizeClient(form, size.cx, size.cy);
    if (hook)
      hook(static_cast<int>(step), form);
    Snapshot(controls, bounds);
    if (!each(step, size, bounds))
      return;
  }
}

// The first control whose bounds differ between steps `earlier` and
// `later`, told from a fresh run of the same trace: a failed check keeps
// only a hash of each layout, so that a long trace of a large form needs no
// copy of every layout it went through.
std::string DescribeDifference(const TPreparedForm& prepared, const std::vector<TSize>& trace,
                               std::size_t earlier, std::size_t later, const TStepHook& hook) {
  TFormSession session(prepared, std::make_unique<TRenderBackend>());
  const std::vector<TNamedControl> controls = ListControls(session.Form());
  std::vector<TBounds> before;
  std::string text;
  RunSteps(session, controls, trace, later, hook,
           [&](std::size_t step, TSize, const std::vector<TBounds>& bounds) {
             // The earlier step must really precede the later one, or this copy would still be
             // empty when it is indexed below.
             if (step == earlier)
               before = bounds;
             if (step != later)
               return true;
             for (std::size_t i = 0; i < controls.size(); ++i) {
               if (bounds[i] == before[i])
                 continue;
               text = controls[i].Name + " (" + controls[i].Control->ClassName() + ") was at " +
                      BoundsText(before[i]) + " and is at " + BoundsText(bounds[i]);
               return false;
             }
             text = "no control differs when the trace is run again";
             return false;
           });
  return text;
}

// The rows of one step, formatted by hand and written in one piece: a long
// replay of a large form writes tens of millions of them.
void WriteRows(std::FILE* csv, std::size_t step, TSize size,
               const std::vector<TNamedControl>& controls, const std::vector<std::string>& labels,
               const std::vector<TBounds>& bounds, std::string& out) {
  out.clear();
  // A 20-digit step, two ints of at most 11 characters, two commas and the terminator come to 45,
  // so the text is not cut short and headLength stays inside the buffer.
  char head[64];
  const int headLength = std::snprintf(head, sizeof head, "%zu,%d,%d", step, size.cx, size.cy);
  char number[16];
  auto put = [&](int v) {
    const auto end = std::to_chars(number, number + sizeof number, v).ptr;
    out.append(number, end);
  };
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const TBounds& b = bounds[i];
    // A row joins the shared step and size, the label with its own commas and four numbers:
    // "3,640,480" + ",Ok,TButton," + "10,20,75,25".
    out.append(head, static_cast<std::size_t>(headLength));
    out += labels[i];
    put(b.Left);
    out += ',';
    put(b.Top);
    out += ',';
    put(b.Width);
    out += ',';
    put(b.Height);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), csv);
}

}  // namespace

TReplayResult Replay(const TPreparedForm& prepared, const std::vector<TSize>& trace, std::FILE* csv,
                     bool check, const TStepHook& hook, bool survey) {
  TReplayResult result;
  std::size_t failedAt = 0, earlier = 0;
  {
    // The enclosing block ends this session before DescribeDifference opens another.
    TFormSession session(prepared, std::make_unique<TRenderBackend>());
    const std::vector<TNamedControl> controls = ListControls(session.Form());
    struct TSeen {
      std::size_t Step;
      std::uint64_t Hash;
    };
    std::unordered_map<std::uint64_t, TSeen> seen;
    std::unordered_map<std::uint64_t, std::vector<TBounds>> layouts;
    // Each control's ",name,class," once, for the rows of every step.
    std::vector<std::string> labels;
    for (const TNamedControl& c : controls) {
      std::string& label = labels.emplace_back(1, ',');
      label += c.Name;
      label += ',';
      label += c.Control->ClassName();
      label += ',';
    }
    std::string line;
    if (csv != nullptr)
      std::fputs("step,width,height,control,class,left,top,width,height\n", csv);
    RunSteps(
        session, controls, trace, trace.size(), hook,
        [&](std::size_t step, TSize size, const std::vector<TBounds>& bounds) {
          result.Steps = static_cast<int>(step);
          if (csv != nullptr)
            WriteRows(csv, step, size, controls, labels, bounds, line);
          if (!check)
            return true;
          if (survey) {
            // The bounds are copied only for a new size, so each repeat is measured against the
            // first layout of that size, not the latest one.
            auto [it, fresh] = layouts.try_emplace(Key(size), bounds);
            if (fresh)
              return true;
            ++result.Repeats;
            int deviation = 0;
            for (std::size_t i = 0; i < bounds.size(); ++i) {
              const TBounds &a = it->second[i], &b = bounds[i];
              // Bounds of 10,20 75x25 against 10,22 75x24 differ by 0, 2, 0 and 1, a deviation of
              // 2.
              for (int d : {a.Left - b.Left, a.Top - b.Top, a.Width - b.Width, a.Height - b.Height})
                deviation = std::max(deviation, std::abs(d));
            }
            if (deviation > 0) {
              ++result.DifferingRepeats;
              result.LargestDeviation = std::max(result.LargestDeviation, deviation);
            }
            return true;
          }
          const std::uint64_t hash = Hash(bounds);
          // Step 0 is entered too, so a trace size equal to the design size is compared with the
          // starting layout.
          auto [it, fresh] = seen.try_emplace(Key(size), TSeen{step, hash});
          if (fresh)
            return true;
          ++result.Repeats;
          if (it->second.Hash == hash)
            return true;
          result.Passed = false;
          failedAt = step;
          earlier = it->second.Step;
          return false;
        });
  }
  if (survey) {
    result.Passed = result.DifferingRepeats == 0;
    return result;
  }
  if (!result.Passed) {
    // failedAt is at least 1 here, because step 0 meets an empty map and cannot fail.
    const TSize size = trace[failedAt - 1];
    result.Difference = "step " + std::to_string(failedAt) + " (" + std::to_string(size.cx) + "x" +
                        std::to_string(size.cy) + ") differs from step " + std::to_string(earlier) +
                        ": " + DescribeDifference(prepared, trace, earlier, failedAt, hook);
  }
  return result;
}

}  // namespace formview
