// The key events of the controls that take the keyboard (the edit, the
// check box, the radio button).
#pragma once

#include <string>

#include "base/Types.h"
#include "classlib/Event.h"

namespace cl {

class TObject;

// A key event: the handler may change the key, or set it to 0 to keep it
// from the control.
using TKeyEvent = TEvent<TObject*, int&, TShiftState>;
// Typed text (UTF-8) before the edit takes it: the handler may change it,
// or empty it to keep it out.
using TKeyPressEvent = TEvent<TObject*, std::string&>;

}  // namespace cl
