#include "backends/sdl/X11Events.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <bitset>
#include <cstddef>
#include <deque>
#include <map>
#include <utility>
#include <vector>

// Xlib's interface for extensions, which lets a program see each event as
// it is read. It defines min and max as macros, so it comes after the
// standard library, and they go again.
#include <X11/Xlibint.h>
#undef min
#undef max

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

using TWireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The display whose input is bounded, Xlib's own conversion of each kind
// of input, and the buttons and keys (by button number and key code) whose
// press was dropped while their release has not come yet. Xlib converts as
// it reads, on the thread that reads the display: the program's one
// thread.
Display* GBounded = nullptr;
TWireToEvent GConvert[LASTEvent] = {};
std::bitset<256> GDroppedButtons;
std::bitset<256> GDroppedKeys;

// The server times of the input events queued, oldest first, as they were
// read (some may have left the queue since), and the time of the newest
// one known to have left it. The list is bounded for a program that never
// asks (LastX11InputTime trims it); past the bound the oldest are taken to
// have left.
constexpr std::size_t MaxNotedTimes = 4 * MaxQueuedX11Events;
std::deque<Time> GQueuedTimes;
Time GTakenTime = 0;

bool IsInput(int type) {
  return type == MotionNotify || type == ButtonPress || type == ButtonRelease || type == KeyPress ||
         type == KeyRelease;
}

Time InputTime(const XEvent& e) {
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
      return e.xkey.time;
    case ButtonPress:
    case ButtonRelease:
      return e.xbutton.time;
    default:
      return e.xmotion.time;
  }
}

// Whether a press goes into the queue: not when the queue is long, and then
// its release will not either.
bool KeepPress(std::bitset<256>& dropped, unsigned detail, bool full) {
  if (!full)
    return true;
  dropped.set(detail & 0xFF);
  return false;
}

bool KeepRelease(std::bitset<256>& dropped, unsigned detail) {
  if (!dropped.test(detail & 0xFF))
    return true;
  dropped.reset(detail & 0xFF);
  return false;
}

// Takes out of the queue of `d` an event that `event`, just read and not
// queued yet, says all of (the same MergeKey), so that a program that
// falls behind holds one of each kind however many came meanwhile: while
// it waits for the answer to a request, Xlib reads everything the server
// has sent before that answer, and the queue elements of so long a queue
// stay with Xlib for as long as the connection lasts. Only the first one
// found goes, as the queue holds at most one of each once this runs.
void DropMerged(Display* d, const XEvent& event) {
  const std::pair<int, Window> key = MergeKey(event);
  if (key.first == 0)
    return;
  _XQEvent* prev = nullptr;
  for (_XQEvent* q = d->head; q != nullptr; prev = q, q = q->next) {
    if (q->event.type == GenericEvent || MergeKey(q->event) != key)
      continue;
    (prev != nullptr ? prev->next : d->head) = q->next;
    if (d->tail == q)
      d->tail = prev;
    --d->qlen;
    // Xlib's searches of the queue (XIfEvent, XCheckIfEvent) may have
    // stopped at this element to read more; a changed serial number is what
    // makes them start again from the front rather than follow it into the
    // list of free elements. Serial numbers start at 1.
    q->qserial_num = 0;
    q->next = d->qfree;
    d->qfree = q;
    return;
  }
}

// The conversion of the events that merge: as Xlib's own, after which an
// earlier one that the new one says all of leaves the queue.
Bool MergeAsRead(Display* d, XEvent* event, xEvent* wire) {
  if (!GConvert[wire->u.u.type & 0x7F](d, event, wire))
    return False;
  if (d == GBounded)
    DropMerged(d, *event);
  return True;
}

// Whether an input event just read goes into a queue that is `full` or not
// (X11Events.h has the rule).
bool KeepInputQueued(const XEvent& event, bool full) {
  switch (event.type) {
    case MotionNotify:
      return !full;
    case ButtonPress:
      // A button pressed again while a dropped press of it waits for its
      // release: that release was made where this program does not see
      // it, and this press is one of its own.
      GDroppedButtons.reset(event.xbutton.button & 0xFF);
      return KeepPress(GDroppedButtons, event.xbutton.button, full);
    case ButtonRelease:
      return KeepRelease(GDroppedButtons, event.xbutton.button);
    case KeyPress:
      // A key held down repeats its press; the repeats of a dropped press
      // go with it.
      if (GDroppedKeys.test(event.xkey.keycode & 0xFF))
        return false;
      return KeepPress(GDroppedKeys, event.xkey.keycode, full);
    case KeyRelease:
      return KeepRelease(GDroppedKeys, event.xkey.keycode);
    default:
      return true;
  }
}

// The conversion of input: as Xlib's own, and then the rule of
// KeepInputQueued. The queue's length is read from the display itself
// (QLength), as XQLength would take the lock that Xlib may hold here.
Bool KeepInput(Display* d, XEvent* event, xEvent* wire) {
  if (!GConvert[wire->u.u.type & 0x7F](d, event, wire))
    return False;
  if (d != GBounded)
    return True;
  if (!KeepInputQueued(*event, QLength(d) >= MaxQueuedX11Events))
    return False;
  GQueuedTimes.push_back(InputTime(*event));
  if (GQueuedTimes.size() > MaxNotedTimes) {
    GTakenTime = GQueuedTimes.front();
    GQueuedTimes.pop_front();
  }
  return True;
}

// SDL asks for the XInput extension's raw events on the root window: every
// press, release and move of the pointer anywhere on the screen comes again
// as a raw event, which SDL reads only for the mouse's relative mode and
// the global state of the mouse, neither of which the backend uses. Xlib
// queues an extension's events whatever its conversion says, so these
// could not be dropped as they are read; the raw events are asked for no
// more instead, and whatever else SDL asked for on the root stays.
void StopRawInput(Display* d) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
    return;
  int count = 0;
  XIEventMask* masks = XIGetSelectedEvents(d, DefaultRootWindow(d), &count);
  if (masks == nullptr)
    return;
  for (int i = 0; i < count; ++i) {
    bool changed = false;
    for (int type : {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease,
                     XI_RawMotion, XI_RawTouchBegin, XI_RawTouchUpdate, XI_RawTouchEnd})
      if (type < masks[i].mask_len * 8 && XIMaskIsSet(masks[i].mask, type)) {
        XIClearMask(masks[i].mask, type);
        changed = true;
      }
    if (changed)
      XISelectEvents(d, DefaultRootWindow(d), &masks[i], 1);
  }
  XFree(masks);
}

}  // namespace

void BoundX11Input(_XDisplay* display) {
  Display* d = display;
  if (d == nullptr)
    return;
  GBounded = d;
  GDroppedButtons.reset();
  GDroppedKeys.reset();
  GQueuedTimes.clear();
  GTakenTime = 0;
  const auto install = [d](int type, TWireToEvent convert) {
    TWireToEvent previous = XESetWireToEvent(d, type, convert);
    // Installed twice on one display, the conversion before is this one.
    if (previous != convert)
      GConvert[type] = previous;
  };
  for (int type : {MotionNotify, ButtonPress, ButtonRelease, KeyPress, KeyRelease})
    install(type, KeepInput);
  for (int type : {ConfigureNotify, EnterNotify, LeaveNotify, KeymapNotify, Expose})
    install(type, MergeAsRead);
  StopRawInput(d);
}

unsigned long LastX11InputTime() {
  Display* d = GBounded;
  if (d == nullptr)
    return 0;
  // Xlib's queue is in the order events were read, and input leaves it only
  // from the program's side (nothing here drops it once queued): the
  // newest `queued` times noted are those of the input still in it.
  std::size_t queued = 0;
  LockDisplay(d);
  for (_XQEvent* q = d->head; q != nullptr; q = q->next)
    if (IsInput(q->event.type))
      ++queued;
  UnlockDisplay(d);
  if (GQueuedTimes.size() > queued) {
    const std::size_t taken = GQueuedTimes.size() - queued;
    GTakenTime = GQueuedTimes[taken - 1];
    GQueuedTimes.erase(GQueuedTimes.begin(),
                       GQueuedTimes.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  return GTakenTime;
}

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
