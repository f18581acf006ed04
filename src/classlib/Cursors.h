// Pointer shapes: the library's cursor values (TCursor, as stored forms
// name them) and which of the backend's system shapes each one shows.
//
// A control's Cursor is the shape the pointer takes over it; crDefault
// takes its parent's, and a form's crDefault is the arrow. Screen's Cursor,
// when not crDefault, overrides every control (the hourglass during long
// work), and a drag in progress shows its own (DragManager.h).
#pragma once

#include "backend/Backend.h"
#include "classlib/Control.h"

namespace cl {

inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -5;
inline constexpr TCursor crSizeNS = -6;
inline constexpr TCursor crSizeNWSE = -7;
inline constexpr TCursor crSizeWE = -8;
inline constexpr TCursor crUpArrow = -9;
inline constexpr TCursor crSize = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// The system shape that `cursor` shows. The backends offer a dozen shapes;
// the cursors that have none of their own show the nearest one: the drag
// cursors, the up arrow, help and crNone the arrow (no backend offers a
// hidden pointer through this call), the split cursors the two-headed
// arrows of their direction, crNoDrop the "no" sign, crSQLWait the
// hourglass. A value no cursor has (a stored form may hold any 16-bit one)
// shows the arrow.
TCursorShape CursorShape(TCursor cursor);

// The cursor the pointer takes over `control`: its own, or, for crDefault,
// the nearest parent's that is not; crArrow when none has one.
TCursor EffectiveCursor(const TControl* control);

}  // namespace cl
