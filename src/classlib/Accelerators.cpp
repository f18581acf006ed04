#include "classlib/Accelerators.h"

#include <algorithm>

#include "classlib/Form.h"

namespace cl {

// Turns the "&" marks in captions into keyboard shortcuts. A key press is first reduced to one
// lower-case letter or digit, then a recursive walk from the form compares it with the accelerator
// of each button and label it reaches. Captions are parsed afresh at every comparison, so a
// changed caption takes effect at once and no state is kept.
TAccelText ParseAccelText(std::string_view caption) {
  TAccelText out;
  out.Text.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      // The text up to the next mark goes over in one piece.
      const std::size_t mark = std::min(caption.find('&', i), caption.size());
      out.Text.append(caption.substr(i, mark - i));
      // The loop's own increment then lands on the mark; mark is at least i + 1 here, so this
      // cannot wrap.
      i = mark - 1;
      continue;
    }
    if (i + 1 >= caption.size())
      break;
    if (caption[i + 1] == '&') {
      out.Text += '&';
      ++i;
      continue;
    }
    // The marked character is appended next, at this offset: "a&&b&c" gives "a&bc" with Accel 3.
    if (out.Accel == std::string::npos)
      out.Accel = out.Text.size();
  }
  return out;
}

char AccelChar(std::string_view caption) {
  const TAccelText parsed = ParseAccelText(caption);
  if (parsed.Accel == std::string::npos)
    return 0;
  const char c = parsed.Text[parsed.Accel];
  if (c >= 'A' && c <= 'Z')
    return static_cast<char>(c - 'A' + 'a');
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return c;
  return 0;
}

namespace {

// The character a letter or digit key types, lower case; 0 for other keys.
char KeyChar(int key) {
  if (key >= 'A' && key <= 'Z')
    return static_cast<char>(key - 'A' + 'a');
  if (key >= '0' && key <= '9')
    return static_cast<char>(key);
  return 0;
}

// The first control under `parent` that takes accelerator `c`, depth first
// in painting order; it is then handled.
bool Dispatch(TWinControl& parent, char c) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (!control->Visible() || !control->Enabled())
      continue;
    if (control->DialogChar(c))
      return true;
    if (control->IsWindowed() && Dispatch(*static_cast<TWinControl*>(control), c))
      return true;
  }
  return false;
}

}  // namespace

bool HandleAccelerator(TForm& form, int key, TShiftState shift, bool focusTakesChars) {
  const char c = KeyChar(key);
  if (c == 0 || shift.Contains(TShiftFlag::Ctrl))
    return false;
  if (!shift.Contains(TShiftFlag::Alt) && focusTakesChars)
    return false;
  return Dispatch(form, c);
}

}  // namespace cl
