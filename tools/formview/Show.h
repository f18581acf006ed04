// The show command: the form in a real window on the user's display,
// through the SDL backend, until the window is closed.
#pragma once

#include <string>

namespace formview {

// Whether this build can show windows (it found SDL2).
bool CanShow();

// Opens the form in a window and runs until it is closed; gives the exit
// code (0 once the window is closed). Raises EToolError for a form that
// does not load or a display that does not open.
int ShowCommand(const std::string& formPath);

}  // namespace formview
