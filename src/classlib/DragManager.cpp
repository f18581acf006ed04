#include "classlib/DragManager.h"

#include <cstdlib>

#include "base/Keys.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"

namespace cl {

// The one drag of the application, armed or in progress.
class TDragManager {
 public:
  static TDragManager& Instance() {
    static TDragManager manager;
    return manager;
  }

  void Begin(TControl& source, bool immediate, int threshold);
  void End(bool drop);
  bool Dragging(const TControl& source) const { return FSource == &source && FDragging; }
  bool Mouse(TForm& form, const TBackendEvent& event);
  bool Key(TForm& form, int key);
  bool Cursor(const TForm& form, TCursor& cursor) const;
  void Removed(const TControl* control);

 private:
  void Start();
  // The pointer is at `p` (form client coordinates): finds the target
  // there and asks it.
  void Move(TPoint p);
  // Asks `target` whether it accepts the source at `p`.
  bool Over(TControl& target, TPoint p, TDragState state);
  void Clear();
  TObject* SourceObject() const { return FDragObject != nullptr ? FDragObject : FSource; }
  static TPoint Local(const TControl& c, TPoint p);
  // Whether `c` is `control` or lies inside it.
  static bool Inside(const TControl* c, const TControl* control) {
    for (; c != nullptr; c = c->Parent())
      if (c == control)
        return true;
    return false;
  }

  TControl* FSource = nullptr;  // armed or dragging while set
  TForm* FForm = nullptr;
  bool FDragging = false;
  TPoint FStart;  // where it was armed, form client coordinates
  int FThreshold = 0;
  TObject* FDragObject = nullptr;  // what OnStartDrag set, or null
  TControl* FTarget = nullptr;
  bool FAccepted = false;
  TPoint FPos;  // where the pointer is
  // While End runs the last handlers: what they may destroy, cleared when
  // they do.
  TControl* FEndSource = nullptr;
  TControl* FEndTarget = nullptr;
  TForm* FEndForm = nullptr;
};

TPoint TDragManager::Local(const TControl& c, TPoint p) {
  if (c.Parent() == nullptr)
    return p;
  const TPoint origin = c.Parent()->ClientOrigin();
  return {p.X - origin.X - c.Left(), p.Y - origin.Y - c.Top()};
}

void TDragManager::Begin(TControl& source, bool immediate, int threshold) {
  // One drag at a time: a drag in progress goes on.
  if (FDragging)
    return;
  TForm* form = source.ParentForm();
  if (form == nullptr || form->NativeWindow() == 0)
    return;
  FSource = &source;
  FForm = form;
  FStart = form->PointerPos();
  FPos = FStart;
  FThreshold = threshold >= 0 ? threshold : Backend().DragThreshold();
  if (immediate)
    Start();
}

void TDragManager::Start() {
  FDragging = true;
  FDragObject = nullptr;
  TControl* source = FSource;
  // The press that began it is the drag's now: the source forgets it, and
  // the form routes the mouse to nobody else until the drag ends.
  source->CancelMode();
  FForm->ReleaseCapture();
  source->DoStartDrag(FDragObject);
  if (FSource != source)
    return;  // the handler destroyed the source, or ended the drag
  Move(FPos);
}

bool TDragManager::Over(TControl& target, TPoint p, TDragState state) {
  const TPoint local = Local(target, p);
  bool accept = false;
  target.DoDragOver(SourceObject(), local.X, local.Y, state, accept);
  return accept;
}

void TDragManager::Move(TPoint p) {
  FPos = p;
  // Outside the form's client area (the mouse is held by the window while
  // the button is down) nothing is under the pointer.
  TControl* target = nullptr;
  if (FForm->ClientRect().Contains(p.X, p.Y)) {
    target = FForm->ControlAtPos(p);
    if (target == nullptr)
      target = FForm;
  }
  TDragState state = dsDragMove;
  if (target != FTarget) {
    if (TControl* old = FTarget) {
      FTarget = nullptr;
      Over(*old, p, dsDragLeave);
      if (FSource == nullptr)
        return;
    }
    FTarget = target;
    state = dsDragEnter;
  }
  if (target == nullptr) {
    FAccepted = false;
    FForm->UpdateCursor();
    return;
  }
  const bool accept = Over(*target, p, state);
  if (FSource == nullptr)
    return;
  // A handler may have destroyed the target meanwhile (Removed cleared it).
  FAccepted = FTarget == target && accept;
  FForm->UpdateCursor();
}

void TDragManager::End(bool drop) {
  if (FSource == nullptr)
    return;
  if (!FDragging) {
    Clear();
    return;
  }
  TControl* target = FTarget;
  TObject* object = SourceObject();
  const TPoint at = FPos;
  const bool dropped = drop && target != nullptr && FAccepted;
  // The drag is over before the last handlers run, so that one that starts
  // a new drag finds none in progress. What they may destroy is watched
  // meanwhile (Removed clears it).
  FEndSource = FSource;
  FEndTarget = target;
  FEndForm = FForm;
  Clear();
  if (target != nullptr) {
    const TPoint local = Local(*target, at);
    if (dropped) {
      target->DoDragDrop(object, local.X, local.Y);
    } else {
      bool ignored = false;
      target->DoDragOver(object, local.X, local.Y, dsDragLeave, ignored);
    }
  }
  if (FEndSource != nullptr) {
    TControl* source = FEndSource;
    if (dropped && FEndTarget != nullptr) {
      const TPoint local = Local(*FEndTarget, at);
      source->DoEndDrag(FEndTarget, local.X, local.Y);
    } else {
      source->DoEndDrag(nullptr, 0, 0);
    }
  }
  TForm* form = FEndForm;
  FEndSource = nullptr;
  FEndTarget = nullptr;
  FEndForm = nullptr;
  if (form != nullptr)
    form->UpdateCursor();
}

void TDragManager::Clear() {
  FSource = nullptr;
  FForm = nullptr;
  FDragging = false;
  FDragObject = nullptr;
  FTarget = nullptr;
  FAccepted = false;
}

bool TDragManager::Mouse(TForm& form, const TBackendEvent& event) {
  if (FSource == nullptr || FForm != &form)
    return false;
  const TPoint p{event.X, event.Y};
  if (!FDragging) {
    // Armed: a move past the threshold with the button held starts the
    // drag; a release before it is a click, and the drag is off. The
    // button is held while the press's control holds the mouse.
    if (event.Kind == TBackendEventKind::MouseUp || form.MouseCapture() != FSource) {
      Clear();
      return false;
    }
    if (event.Kind != TBackendEventKind::MouseMove ||
        (std::abs(p.X - FStart.X) <= FThreshold && std::abs(p.Y - FStart.Y) <= FThreshold))
      return false;
    FPos = p;
    Start();
    return true;
  }
  if (event.Kind == TBackendEventKind::MouseMove)
    Move(p);
  else if (event.Kind == TBackendEventKind::MouseUp && event.Button == mbLeft) {
    // The drop is where the button comes up, which the last move may not
    // have reached.
    if (p != FPos)
      Move(p);
    End(true);
  }
  // Other buttons do nothing while the drag lasts.
  return true;
}

bool TDragManager::Key(TForm& form, int key) {
  if (!FDragging || FForm != &form || key != VK_ESCAPE)
    return false;
  End(false);
  return true;
}

bool TDragManager::Cursor(const TForm& form, TCursor& cursor) const {
  if (!FDragging || FForm != &form)
    return false;
  cursor = FAccepted ? FSource->DragCursor() : crNo;
  return true;
}

void TDragManager::Removed(const TControl* control) {
  if (Inside(FSource, control) || FForm == control) {
    // The source goes: the drag ends with it, with nobody left to tell.
    Clear();
  } else if (Inside(FTarget, control)) {
    FTarget = nullptr;
    FAccepted = false;
  }
  if (Inside(FEndSource, control))
    FEndSource = nullptr;
  if (Inside(FEndTarget, control))
    FEndTarget = nullptr;
  if (FEndForm == control)
    FEndForm = nullptr;
}

void BeginDragFrom(TControl& source, bool immediate, int threshold) {
  TDragManager::Instance().Begin(source, immediate, threshold);
}

void EndDragFrom(TControl& source, bool drop) {
  if (TDragManager::Instance().Dragging(source))
    TDragManager::Instance().End(drop);
}

bool IsDragging(const TControl& source) {
  return TDragManager::Instance().Dragging(source);
}

bool DragMouseEvent(TForm& form, const TBackendEvent& event) {
  return TDragManager::Instance().Mouse(form, event);
}

bool DragKeyDown(TForm& form, int key) {
  return TDragManager::Instance().Key(form, key);
}

bool DragCursorOver(const TForm& form, TCursor& cursor) {
  return TDragManager::Instance().Cursor(form, cursor);
}

void DragControlRemoved(const TControl* control) {
  TDragManager::Instance().Removed(control);
}

}  // namespace cl
