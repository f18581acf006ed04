/*
 * Hands clipboard reads, writes and queries to the backend and turns a refused write into an
 * exception; the plain-text calls go through the same two methods as the calls that name a
 * selection.
 */
#include "classlib/Clipboard.h"

namespace cl {

std::string TClipboard::AsText() const {
  return Text(TClipboardSelection::Clipboard).Text;
}

void TClipboard::SetAsText(std::string_view text) const {
  SetText(TClipboardSelection::Clipboard, text);
}

TClipboardText TClipboard::Text(TClipboardSelection which) const {
  return Backend().GetClipboardText(which);
}

void TClipboard::SetText(TClipboardSelection which, std::string_view text) const {
  // Only PRIMARY is asked about beforehand; a CLIPBOARD write goes straight on, and its status
  // decides.
  if (which == TClipboardSelection::Primary && !Backend().HasClipboardSelection(which))
    return;
  TClipboardStatus status = Backend().SetClipboardText(which, text);
  if (status != TClipboardStatus::Ok)
    throw EClipboardError(status, ClipboardStatusMessage(status));
}

bool TClipboard::HasFormat(int format) const {
  // The format is tested first, so another format costs no backend call.
  return format == CF_TEXT && Backend().ClipboardHasText(TClipboardSelection::Clipboard);
}

bool TClipboard::HasPrimarySelection() const {
  return Backend().HasClipboardSelection(TClipboardSelection::Primary);
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace cl
