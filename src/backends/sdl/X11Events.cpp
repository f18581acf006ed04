#include "backends/sdl/X11Events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace cl {

_XDisplay* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

namespace {

// What an event is merged by: its kind of merging and its window; kind 0
// for an event that is never dropped.
std::pair<int, Window> MergeKey(const XEvent& e) {
  switch (e.type) {
    case ConfigureNotify:
      return {1, e.xconfigure.window};
    case EnterNotify:
    case LeaveNotify:
      // The crossings a grab makes SDL reads differently from those of
      // the pointer's own moves; they stay, and only the latter merge.
      if (e.xcrossing.mode != NotifyNormal)
        return {0, None};
      return {2, e.xcrossing.window};
    case KeymapNotify:
      return {3, None};
    case Expose:
      return {4, e.xexpose.window};
    default:
      return {0, None};
  }
}

}  // namespace

void ThinX11Events(_XDisplay* display) {
  Display* d = display;
  if (d == nullptr || XEventsQueued(d, QueuedAfterReading) < 2)
    return;
  // Xlib can only take events from the front and put them back there, so
  // the whole run is taken out, thinned and put back in reverse order.
  // A generic event ends the run: taking the next event would free the
  // data Xlib keeps for it before SDL has asked for it.
  std::vector<XEvent> events;
  while (XEventsQueued(d, QueuedAlready) > 0) {
    XEvent e;
    XPeekEvent(d, &e);
    if (e.type == GenericEvent)
      break;
    XNextEvent(d, &e);
    events.push_back(e);
  }
  std::map<std::pair<int, Window>, std::size_t> last;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (std::pair<int, Window> key = MergeKey(events[i]); key.first != 0)
      last[key] = i;
  for (std::size_t i = events.size(); i-- > 0;) {
    std::pair<int, Window> key = MergeKey(events[i]);
    if (key.first == 0 || last[key] == i)
      XPutBackEvent(d, &events[i]);
  }
}

}  // namespace cl
