// The SDL backend's clipboard. On X11 the backend owns the selections
// itself (X11Clipboard.h); elsewhere (Wayland) SDL's clipboard serves, and
// its primary selection, which SDL has from version 2.26 on and which
// works where the compositor offers the primary-selection protocol. SDL
// there takes text as C strings: a zero byte ends what is copied. What
// SDL does not tell, this cannot either: a get that finds no text says
// NoOwner or Empty, never TimedOut, NotText or why SDL failed, and text
// over ClipboardByteLimit is refused only after SDL has read it (none of
// it is handed over).
#include <SDL.h>

#include <string>

#include "backend/Utf8Repair.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/X11Events.h"

namespace cl {

bool TSdlBackend::HasClipboardSelection(TClipboardSelection) const {
  return true;
}

TClipboardStatus TSdlBackend::SetClipboardText(TClipboardSelection which, std::string_view text) {
  if (text.size() > ClipboardByteLimit)
    return TClipboardStatus::TooLarge;
  if (FClipboard != nullptr) {
    FClipboard->NoteInputTime(LastX11InputTime());
    return FClipboard->SetText(which, text);
  }
  if (!FSdlClipboard)
    return TClipboardStatus::Unavailable;
  const std::string repaired = RepairUtf8(text);
  const int failed = which == TClipboardSelection::Primary
                         ? SDL_SetPrimarySelectionText(repaired.c_str())
                         : SDL_SetClipboardText(repaired.c_str());
  return failed != 0 ? TClipboardStatus::Unavailable : TClipboardStatus::Ok;
}

TClipboardText TSdlBackend::GetClipboardText(TClipboardSelection which) {
  if (FClipboard != nullptr) {
    FClipboard->NoteInputTime(LastX11InputTime());
    return FClipboard->GetText(which);
  }
  if (!FSdlClipboard)
    return {TClipboardStatus::Unavailable, {}};
  const bool primary = which == TClipboardSelection::Primary;
  char* got = primary ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
  if (got == nullptr)
    return {TClipboardStatus::Unavailable, {}};
  std::string text = got;
  SDL_free(got);
  if (text.size() > ClipboardByteLimit)
    return {TClipboardStatus::TooLarge, {}};
  if (text.empty()) {
    const bool has = primary ? SDL_HasPrimarySelectionText() : SDL_HasClipboardText();
    return {has ? TClipboardStatus::Empty : TClipboardStatus::NoOwner, {}};
  }
  return {TClipboardStatus::Ok, RepairUtf8(text)};
}

bool TSdlBackend::ClipboardHasText(TClipboardSelection which) {
  if (FClipboard != nullptr) {
    FClipboard->NoteInputTime(LastX11InputTime());
    return FClipboard->HasText(which);
  }
  if (!FSdlClipboard)
    return false;
  return which == TClipboardSelection::Primary ? SDL_HasPrimarySelectionText() == SDL_TRUE
                                               : SDL_HasClipboardText() == SDL_TRUE;
}

}  // namespace cl
