// Making one X11 window a modal dialog of another, as the window manager
// understands it.
//
// ICCCM's WM_TRANSIENT_FOR names the window a dialog belongs to, which the
// window manager keeps it above (and openbox, for one, centres it on);
// EWMH's _NET_WM_STATE_MODAL says that it is modal for that window, so
// that a window manager that honours it passes the owner's focus on to
// the dialog. Both are set by the client on a window that is not mapped,
// which the window manager reads when the window is mapped. SDL 2.26's
// SDL_SetWindowModalFor sets the first alone and cannot take it back, so
// the backend sets and clears both itself on X11.
#pragma once

struct SDL_Window;

namespace cl {

// Makes `window`, a window of SDL's X11 driver that is not mapped, a modal
// dialog of `owner`, or of no window for null (both properties removed).
// Returns false, having done nothing, for a window of another driver.
bool SetX11ModalFor(SDL_Window* window, SDL_Window* owner);

}  // namespace cl
