// The backend contract's way up: what a backend tells the program above it
// at once, rather than through NextEvent.
//
// Most of what a backend has to say waits in its queue until the program's
// loop asks for it. Two things cannot wait. Some platforms run a loop of
// their own while the user drags a window's border, and NextEvent does not
// return until the drag ends; the window must follow the drag all the same,
// so each size change has to reach the form and be painted from inside that
// loop. And a fault that arises there (a handler of that size change raises)
// cannot leave it as an exception and cannot be shown there either, since a
// message box runs a loop of its own; it is kept and handed up once the
// platform's loop has returned.
//
// The application implements this and installs it (SetBackendHost in
// Backend.h), so that a backend needs nothing of the class library above the
// contract. A backend works without a host: it then delivers everything
// through NextEvent alone. All calls come from the thread that runs the
// message loop.
#pragma once

#include <exception>

#include "backend/Backend.h"

namespace cl {

class TBackendHost {
 public:
  virtual ~TBackendHost() = default;

  // Handles `event` now, exactly as if NextEvent had returned it to the
  // program's loop, and then paints and presents the window it names, since
  // the loop that would paint is held. Raises what the event's handlers or
  // the painting raised, and reports nothing itself: the caller keeps the
  // fault and hands it to ReportFault once it is out of the platform's loop.
  // The backend still queues its ordinary event for the same change; that
  // one then finds the form at the size it has already and is no change.
  virtual void DeliverEvent(const TBackendEvent& event) = 0;

  // Reports `fault`, which arose while an event for `window` was delivered
  // (0 when it belongs to no window), as a fault of that window's handlers
  // is reported when it reaches the program's loop: with the window's form as
  // sender, or the host itself when no form has that window. Call it where a
  // modal loop may run (from NextEvent, outside the platform's own loop);
  // it returns when the report is done, and raises only what reporting
  // itself raises.
  virtual void ReportFault(std::exception_ptr fault, TNativeWindow window) = 0;
};

}  // namespace cl
