// Identifier tables for integer-valued property types that stored forms
// write by name: colours ("clBtnFace") and cursors ("crDrag").
#pragma once

#include "classlib/TypInfo.h"

namespace cl {

extern const TIdentMap ColorIdents;
extern const TIdentMap CursorIdents;

}  // namespace cl
