/*
 * Keeps the running timers in one shared list and fires them when the message loop asks. Setters
 * and Loaded end in Update, which alone adds a timer to the list and starts its interval. The loop
 * asks MsUntilNextDue how long it may wait and then calls FireDue. Nothing here locks the list, so
 * calls must come from one thread.
 */
#include "classlib/Timer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "backend/Backend.h"
#include "classlib/Application.h"

namespace cl {

namespace {

// The running timers in the order they started. Few run at once, so a
// list searched in full serves.
std::vector<TTimer*>& RunningTimers() {
  static std::vector<TTimer*> timers;
  return timers;
}

}  // namespace

const TClassInfo& TTimer::StaticClassInfo() {
  using C = TTimer;
  static const TClassInfo* info = TClassBuilder<C>("TTimer", &TComponent::StaticClassInfo())
                                      .Boolean("Enabled", &C::Enabled, &C::SetEnabled, true)
                                      .Integer("Interval", &C::Interval, &C::SetInterval, 1000, 0,
                                               std::numeric_limits<int>::max())
                                      .Event("OnTimer", &C::OnTimer, &C::SetOnTimer)
                                      .Build();
  return *info;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  // The list holds bare pointers, so a timer must leave it before its memory goes.
  std::erase(RunningTimers(), this);
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled)
    return;
  FEnabled = value;
  FRunning = false;
  std::erase(RunningTimers(), this);
  Update();
}

void TTimer::SetInterval(int value) {
  if (value == FInterval)
    return;
  if (value < 0)
    throw EPropertyError("A timer's Interval cannot be negative");
  FInterval = value;
  // Update does nothing when the running state is unchanged, so the timer is stopped by hand
  // first; otherwise the old FDue would stay in force.
  FRunning = false;
  std::erase(RunningTimers(), this);
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent e) {
  FOnTimer = std::move(e);
  Update();
}

// Properties set during loading leave the timer stopped; this call gives it the chance to start.
void TTimer::Loaded() {
  TComponent::Loaded();
  Update();
}

void TTimer::Update() {
  const bool run = FEnabled && FInterval > 0 && HasWork() && !IsLoading() && !IsDestroying();
  if (run == FRunning)
    return;
  FRunning = run;
  if (run) {
    FDue = Backend().TickCount() + static_cast<std::uint64_t>(FInterval);
    RunningTimers().push_back(this);
  } else {
    std::erase(RunningTimers(), this);
  }
}

void TTimer::Timer() {
  if (FOnTimer)
    FOnTimer(this);
}

int TTimer::MsUntilNextDue() {
  const std::vector<TTimer*>& timers = RunningTimers();
  if (timers.empty())
    return -1;
  const std::uint64_t now = Backend().TickCount();
  std::uint64_t nearest = std::numeric_limits<std::uint64_t>::max();
  for (const TTimer* t : timers)
    nearest = std::min(nearest, t->FDue);
  if (nearest <= now)
    return 0;
  // The cap of 2^30 ms, about 12 days, keeps the result within an int.
  return static_cast<int>(std::min<std::uint64_t>(nearest - now, 1u << 30));
}

void TTimer::FireDue() {
  if (RunningTimers().empty())
    return;
  const std::uint64_t now = Backend().TickCount();
  // A copy: handlers start, stop and destroy timers. Each one is looked up
  // again before it fires.
  const std::vector<TTimer*> due = RunningTimers();
  for (TTimer* t : due) {
    const std::vector<TTimer*>& running = RunningTimers();
    // The search comes before t->FDue is read, because an earlier handler may have destroyed t.
    if (std::find(running.begin(), running.end(), t) == running.end() || t->FDue > now)
      continue;
    // Set before the handler runs, so a change the handler makes to the interval stands. With an
    // interval of 100, a timer due at 1000 and seen at 1350 fires once and is next due at 1450.
    t->FDue = now + static_cast<std::uint64_t>(t->FInterval);
    try {
      t->Timer();
    } catch (...) {
      // With no application to report to, the exception reaches the caller and the timers after
      // this one wait for the next call.
      if (Application == nullptr)
        throw;
      Application->HandleException(t);
    }
  }
}

}  // namespace cl
