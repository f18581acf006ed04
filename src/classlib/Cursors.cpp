/*
 * Two stateless lookups: one climbs the parent chain to settle which cursor value applies, the
 * other maps a value to a system shape.
 */
#include "classlib/Cursors.h"

#include "classlib/WinControl.h"

namespace cl {

TCursorShape CursorShape(TCursor cursor) {
  switch (cursor) {
    case crCross:
      return TCursorShape::Cross;
    case crIBeam:
      return TCursorShape::IBeam;
    case crSizeNESW:
      return TCursorShape::SizeNESW;
    case crSizeNS:
    case crVSplit:
      return TCursorShape::SizeNS;
    case crSizeNWSE:
      return TCursorShape::SizeNWSE;
    case crSizeWE:
    case crHSplit:
      return TCursorShape::SizeWE;
    case crSize:
    case crSizeAll:
      return TCursorShape::SizeAll;
    case crHourGlass:
    case crSQLWait:
      return TCursorShape::Wait;
    case crNo:
    case crNoDrop:
      return TCursorShape::No;
    case crAppStart:
      return TCursorShape::AppStarting;
    case crHandPoint:
      return TCursorShape::Hand;
    // crDefault lands here too, so a parent's cursor shows only if EffectiveCursor resolved the
    // value first.
    default:
      return TCursorShape::Arrow;
  }
}

TCursor EffectiveCursor(const TControl* control) {
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c->Cursor() != crDefault)
      return c->Cursor();
  // Also reached for a null control; the result is thus never crDefault.
  return crArrow;
}

}  // namespace cl
