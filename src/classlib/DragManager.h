// Drag and drop inside the application, as classic desktop controls do it.
//
// A drag starts from a control: with DragMode dmAutomatic when the left
// button goes down on it and the pointer then moves past the backend's drag
// threshold with the button held, or from code with TControl::BeginDrag
// (for dmManual, from an OnMouseDown handler, say). A press released before
// the threshold is an ordinary click. Once the drag starts:
//  - the source's OnStartDrag runs; its drag object, when the handler sets
//    one, is the Source the targets are given (it must outlive the drag),
//    and otherwise the source control itself is;
//  - the press no longer counts as one (a button springs back and clicks
//    nothing), and the pointer's moves and the release belong to the drag;
//  - the control under the pointer (the form itself where no control is)
//    hears OnDragOver with dsDragEnter, then dsDragMove at each move, and
//    dsDragLeave when the pointer goes to another control; Accept starts
//    true when it has a handler, false when it has none, and the handler's
//    answer decides the pointer's shape: the source's DragCursor when it
//    accepts, crNo when it refuses;
//  - the release over a control that accepted raises its OnDragDrop, and
//    then the source's OnEndDrag with that control as Target; a release
//    anywhere else, Escape, or EndDrag(false) ends it with dsDragLeave for
//    the control under the pointer and OnEndDrag with no Target (and X, Y
//    0). OnEndDrag always comes once for each OnStartDrag.
// Coordinates are each control's own client coordinates. A drag stays on
// the form it started on. A source destroyed during the drag ends it with
// no further events; a target destroyed is no target any more.
//
// One drag at a time, for the whole application; the functions below are
// what the form and the controls call, from the one thread.
#pragma once

#include "backend/Backend.h"
#include "classlib/Control.h"

namespace cl {

class TForm;

// Arms or starts a drag from `source`; see TControl::BeginDrag.
void BeginDragFrom(TControl& source, bool immediate, int threshold);
// Ends the drag from `source`, dropping or cancelling; see TControl::EndDrag.
void EndDragFrom(TControl& source, bool drop);
// Whether a drag from `source` has started (not merely armed).
bool IsDragging(const TControl& source);

// For the form: hands it a mouse event of `form` first; true when the drag
// took it, and the form is to route it no further.
bool DragMouseEvent(TForm& form, const TBackendEvent& event);
// For the form: a key pressed on `form`; true when the drag took it
// (Escape during a drag cancels it).
bool DragKeyDown(TForm& form, int key);
// For the form: the pointer shape a drag in progress over `form` shows,
// into `cursor`; false when none is in progress there.
bool DragCursorOver(const TForm& form, TCursor& cursor);
// For the form: `control` (and whatever is inside it) is leaving.
void DragControlRemoved(const TControl* control);

}  // namespace cl
