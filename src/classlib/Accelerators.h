// Accelerator characters: "&x" in a caption marks x as the key that
// reaches the control (Alt+x, or x alone where the focused control takes
// no characters), and shows it underlined; "&&" shows one "&".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Types.h"

namespace cl {

class TForm;

// A caption as shown: its text without the marks, and where in that text
// the accelerator character is (a byte offset, npos for none). The first
// "&x" counts; later ones only lose their mark. A "&" at the end is
// dropped, as it marks nothing.
struct TAccelText {
  std::string Text;
  std::size_t Accel = std::string::npos;
};
TAccelText ParseAccelText(std::string_view caption);

// The accelerator of `caption` as a lower-case ASCII letter or digit, or 0
// for none (or for one that no key of the keyboard names, such as "&é").
char AccelChar(std::string_view caption);

// Hands a key press to the form's accelerators, as the classic desktop's
// dialog manager does: a letter or digit `key` (its virtual key code) with
// Alt and without Ctrl, or without either while `focusTakesChars` is false,
// clicks the first showing, enabled button whose caption marks it, or
// focuses the control of the first such label (with ShowAccelChar on) that
// names one that can take the focus; controls are searched in the order
// they are painted, parents before their children. Returns whether a
// control took the key.
bool HandleAccelerator(TForm& form, int key, TShiftState shift, bool focusTakesChars);

}  // namespace cl
