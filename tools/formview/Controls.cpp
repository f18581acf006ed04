/*
 * Flattens a form's control tree into a list with parent indices, and resizes a form through the
 * headless backend.
 */
#include "formview/Controls.h"

#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"

using namespace cl;

namespace formview {

namespace {

void Collect(const TWinControl& parent, int parentIndex, const std::string& path,
             std::vector<TNamedControl>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    // The index path is passed down even when the control has a name, so an unnamed child of a
    // named first control is still "0.2".
    const std::string own = path.empty() ? std::to_string(i) : path + "." + std::to_string(i);
    // Taken before the push, this is the control's own slot, which its children record as their
    // parent.
    const int index = static_cast<int>(out.size());
    out.push_back({c, c->Name().empty() ? own : c->Name(), parentIndex});
    if (auto* w = dynamic_cast<TWinControl*>(c))
      Collect(*w, index, own, out);
  }
}

}  // namespace

std::vector<TNamedControl> ListControls(const TForm& form) {
  std::vector<TNamedControl> out;
  Collect(form, -1, "", out);
  return out;
}

void ResizeClient(TForm& form, int width, int height) {
  // The reference cast throws std::bad_cast under a backend of another kind.
  auto& headless = dynamic_cast<THeadlessBackend&>(Backend());
  headless.ResizeWindow(form.NativeWindow(), width, height);
  Application->ProcessMessages();
}

}  // namespace formview
