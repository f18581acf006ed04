#include "backend/PendingEvents.h"

#include <algorithm>
#include <utility>

namespace cl {

namespace {

bool IsInput(TBackendEventKind kind) {
  switch (kind) {
    case TBackendEventKind::MouseDown:
    case TBackendEventKind::MouseUp:
    case TBackendEventKind::MouseMove:
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
    case TBackendEventKind::Text:
      return true;
    default:
      return false;
  }
}

bool IsPress(TBackendEventKind kind) {
  return kind == TBackendEventKind::MouseDown || kind == TBackendEventKind::KeyDown;
}

bool IsRelease(TBackendEventKind kind) {
  return kind == TBackendEventKind::MouseUp || kind == TBackendEventKind::KeyUp;
}

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

bool Remove(std::vector<int>& v, int x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end())
    return false;
  v.erase(it);
  return true;
}

}  // namespace

TPendingEvents::TPendingEvents(std::size_t maxInput)
    : FMaxInput(std::max<std::size_t>(maxInput, 1)) {}

int TPendingEvents::Source(const TBackendEvent& e) {
  // Buttons are negative, keys their codes: the two never meet.
  return e.Kind == TBackendEventKind::MouseDown || e.Kind == TBackendEventKind::MouseUp
             ? -1 - e.Button
             : e.Key;
}

void TPendingEvents::Push(TBackendEvent event) {
  if (IsInput(event.Kind)) {
    if (IsPress(event.Kind) || IsRelease(event.Kind)) {
      const int source = Source(event);
      if (Contains(FDroppedDown, source)) {
        if (IsRelease(event.Kind) || event.Kind == TBackendEventKind::KeyDown) {
          // The release of a press that was dropped, or a key's repeat of
          // it: it goes the way of that press.
          if (IsRelease(event.Kind))
            Remove(FDroppedDown, source);
          ++FDropped;
          return;
        }
        // A button pressed again: the release of the dropped press never
        // came (it was let go where this program does not see it), and
        // this is a press of its own.
        Remove(FDroppedDown, source);
      }
    }
    ++FInput;
  }
  FEvents.push_back(std::move(event));
  while (FInput > FMaxInput && DropOldest()) {
  }
}

bool TPendingEvents::DropOldest() {
  // The releases the application waits for, one for each button or key it
  // holds: the first of each in the queue is kept. The walk rarely passes
  // more than those and the few events that are not input.
  std::vector<int> kept;
  for (std::size_t i = 0; i < FEvents.size(); ++i) {
    const TBackendEvent& e = FEvents[i];
    if (!IsInput(e.Kind))
      continue;
    if (IsRelease(e.Kind) && Contains(FDown, Source(e)) && !Contains(kept, Source(e))) {
      kept.push_back(Source(e));
      continue;
    }
    // A key is held at this point of the queue when the application holds
    // it and its release has not been passed.
    const bool held = Contains(FDown, Source(e)) && !Contains(kept, Source(e));
    if (!IsPress(e.Kind) || (e.Kind == TBackendEventKind::KeyDown && held)) {
      // A move, a text, a release nobody waits for, or a held key's
      // repeat: nothing goes with it.
      Forget(i);
      return true;
    }
    // A press: its release goes with it, and a key's repeats before that.
    // Indices go from the last, so that those before stay valid.
    const int source = Source(e);
    std::vector<std::size_t> drop{i};
    bool released = false;
    for (std::size_t j = i + 1; j < FEvents.size() && !released; ++j) {
      const TBackendEvent& f = FEvents[j];
      if (!IsPress(f.Kind) && !IsRelease(f.Kind))
        continue;
      if (Source(f) != source)
        continue;
      if (f.Kind == TBackendEventKind::MouseDown)
        break;  // its release was lost; this press is one of its own
      drop.push_back(j);
      released = IsRelease(f.Kind);
    }
    if (!released)
      FDroppedDown.push_back(source);
    for (std::size_t k = drop.size(); k-- > 0;)
      Forget(drop[k]);
    return true;
  }
  return false;
}

void TPendingEvents::Forget(std::size_t index) {
  FEvents.erase(FEvents.begin() + static_cast<std::ptrdiff_t>(index));
  --FInput;
  ++FDropped;
}

bool TPendingEvents::Pop(TBackendEvent& event) {
  if (FEvents.empty())
    return false;
  event = std::move(FEvents.front());
  FEvents.pop_front();
  if (!IsInput(event.Kind))
    return true;
  --FInput;
  if (IsPress(event.Kind) && !Contains(FDown, Source(event)))
    FDown.push_back(Source(event));
  else if (IsRelease(event.Kind))
    Remove(FDown, Source(event));
  return true;
}

void TPendingEvents::EraseWindow(TNativeWindow window) {
  std::erase_if(FEvents, [window](const TBackendEvent& e) { return e.Window == window; });
  FInput = static_cast<std::size_t>(std::count_if(
      FEvents.begin(), FEvents.end(), [](const TBackendEvent& e) { return IsInput(e.Kind); }));
}

}  // namespace cl
