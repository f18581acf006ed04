// The controls of a form as the tool's reports name them: every control
// below the form, depth first in child order, each with its name, or where
// it has none its path of child indices from the form ("0.2": the third
// child of the form's first child).
#pragma once

#include <string>
#include <vector>

#include "classlib/Form.h"

namespace formview {

struct TNamedControl {
  cl::TControl* Control = nullptr;
  std::string Name;
  int Parent = -1;  // index of the parent in the list; -1 for the form
};

// The list is taken once; it stays valid while no control comes or goes.
std::vector<TNamedControl> ListControls(const cl::TForm& form);

// Resizes the form's client area through the backend's size event, as a
// user's drag does, and handles the messages that follow (painting what a
// shown form needs).
void ResizeClient(cl::TForm& form, int width, int height);

}  // namespace formview
