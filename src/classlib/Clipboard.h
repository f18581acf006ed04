// TClipboard: the system clipboard as controls use it, over the backend's
// clipboard (Backend.h says what each platform offers and how long a read
// may wait).
//
// It holds no state of its own: every call goes to the library's backend,
// so that the text a control copies is the one other programs see, and a
// paste reads whatever program owns the clipboard now. Text is UTF-8. The
// edit controls read with Text() where they want to tell the user why a
// paste brought nothing (the owner did not answer, the text is too large);
// AsText gives just the text, empty for every such reason.
#pragma once

#include <string>
#include <string_view>

#include "backend/Backend.h"
#include "base/SysUtils.h"

namespace cl {

// Raised by a set that the clipboard refuses; Message() says why
// (ClipboardStatusMessage) and Status() which case it was.
class EClipboardError : public Exception {
 public:
  EClipboardError(TClipboardStatus status, const std::string& message)
      : Exception(message), FStatus(status) {}
  TClipboardStatus Status() const { return FStatus; }

 private:
  TClipboardStatus FStatus;
};

// The clipboard formats HasFormat knows: plain text is the only one.
inline constexpr int CF_TEXT = 1;

class TClipboard {
 public:
  // The CLIPBOARD's text; empty when it holds none or cannot be read.
  std::string AsText() const;
  // Puts `text` on the CLIPBOARD. Raises EClipboardError when the
  // clipboard refuses it (larger than ClipboardByteLimit, or the platform
  // would not give the program the clipboard); the clipboard is then as it
  // was.
  void SetAsText(std::string_view text) const;
  // The text of `which` with the reason when there is none.
  TClipboardText Text(TClipboardSelection which = TClipboardSelection::Clipboard) const;
  // As SetAsText, for either selection. Setting the PRIMARY selection
  // where the platform has none does nothing and raises nothing, as a
  // selection there is no more than a highlight.
  void SetText(TClipboardSelection which, std::string_view text) const;
  // Whether the CLIPBOARD holds something of `format` (CF_TEXT), asked
  // without transferring it where the platform can; false for every other
  // format.
  bool HasFormat(int format) const;
  // Whether the platform has the PRIMARY selection (X11 has; Wayland has
  // where the compositor offers it; others do not).
  bool HasPrimarySelection() const;
};

// The clipboard of the library's backend.
TClipboard& Clipboard();

}  // namespace cl
