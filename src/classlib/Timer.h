// TTimer: raises OnTimer every Interval milliseconds while Enabled, from
// the application's message loop.
//
// Timers are not a thread: a timer falls due on the backend's clock
// (TBackend::TickCount) and fires when the loop next looks, which it does
// after every message and, while any timer is running, at the latest when
// the nearest one falls due (the loop waits with TBackend::WaitEvent). A
// handler that runs long delays the others; a timer that fell due several
// times meanwhile fires once, and its next time counts from then. A timer
// runs only while it is Enabled, has an Interval above 0 and an OnTimer,
// and is not being read from a stored form. On the headless backend a wait
// lets the virtual clock run on at once, so a loop with a timer running and
// no input fires it again and again; a test ends such a loop from the
// timer's handler or the idle hook.
#pragma once

#include <cstdint>

#include "classlib/Component.h"
#include "classlib/Event.h"

namespace cl {

class TTimer : public TComponent {
  CL_CLASS(TTimer)
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  // Switching a running timer off and on again starts its interval anew.
  void SetEnabled(bool value);
  // Milliseconds; 0 stops the timer. A change restarts the interval.
  int Interval() const { return FInterval; }
  void SetInterval(int value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent e);

  // Whether the timer is running (see above).
  bool Running() const { return FRunning; }

  void Loaded() override;

  // The loop's side. The milliseconds until the nearest running timer falls
  // due (0 when one is due already), or -1 when none is running.
  static int MsUntilNextDue();
  // Fires every running timer that is due now, each once, in the order
  // they started; a fault of a handler goes to the application's report
  // and the others still fire.
  static void FireDue();

 protected:
  // Raises OnTimer; a class that keeps time for itself overrides it.
  virtual void Timer();
  // Whether the timer has something to do when due. The default: an
  // OnTimer is set.
  virtual bool HasWork() const { return static_cast<bool>(FOnTimer); }
  // Starts or stops the timer as its state asks; a subclass whose HasWork
  // changes calls it.
  void Update();

 private:
  bool FEnabled = true;
  bool FRunning = false;
  int FInterval = 1000;
  std::uint64_t FDue = 0;
  TNotifyEvent FOnTimer;
};

}  // namespace cl
