#include "backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/ScreenDensity.h"
#include "backends/sdl/VideoStart.h"
#include "backends/sdl/X11Density.h"
#include "backends/sdl/X11Events.h"
#include "backends/sdl/X11Frame.h"
#include "backends/sdl/X11Modal.h"
#include "backends/sdl/X11ShmStore.h"
#include "base/Keys.h"
#include "base/SysUtils.h"
#include "base/Types.h"
#include "graphics/Bitmap.h"
#include "graphics/FontEngine.h"

namespace cl {

namespace {

// SDL's key codes to the library's virtual keys; 0 for keys the library
// has no code for, which are then not reported.
int VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z)
    return 'A' + (key - SDLK_a);  // letters are their capitals
  if (key >= SDLK_0 && key <= SDLK_9)
    return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return 0x70 + (key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_APPLICATION:
      return VK_APPS;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    default:
      return 0;
  }
}

// SDL's button numbers to the library's (TMouseButton); -1 for the others
// (the side buttons), which are not reported.
int MouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return mbLeft;
    case SDL_BUTTON_RIGHT:
      return mbRight;
    case SDL_BUTTON_MIDDLE:
      return mbMiddle;
    default:
      return -1;
  }
}

std::uint32_t ButtonFlag(int button) {
  TShiftState s;
  s.Include(button == mbRight    ? TShiftFlag::Right
            : button == mbMiddle ? TShiftFlag::Middle
                                 : TShiftFlag::Left);
  return static_cast<std::uint32_t>(s.Mask());
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The whole milliseconds a wait may still take before `deadline` (in
// NowNs's time), rounded up; 0 once it has passed.
int MsUntil(std::int64_t deadline) {
  const std::int64_t ns = deadline - NowNs();
  return ns <= 0 ? 0 : static_cast<int>((ns + 999999) / 1000000);
}

}  // namespace

TSdlBackend::TSdlBackend() {
  // Standard error is where the program reports its font and its faults,
  // and nobody may be reading it any more (the pipe it was started with
  // has closed): a write there must fail, not end the program. The same
  // holds for the X connection, whose loss the fatal-error handler reports.
  signal(SIGPIPE, SIG_IGN);
  // Which display serves is known from the environment before anything
  // starts (VideoStart.h); no display raises here.
  std::vector<TVideoDriver> order = VideoDriverOrder();
  // SDL's X11 driver opens an input method as it starts, and Xlib's own
  // then reads the locale's Compose table, which dead keys and compose
  // sequences need in a control that takes text (it costs some
  // milliseconds of the start; an empty table would turn a dead key into a
  // broken character). SDL also looks for an input method on the session
  // bus; without one, the D-Bus library would launch a bus of its own for
  // the display (a process, and possibly a daemon left behind, for
  // nothing), where an address of an unknown kind fails at once. A
  // session's real bus is used as before. It stays set for the program's
  // lifetime: only SDL's start reads it, the program starts no other
  // programs, and changing the environment back while the font engine's
  // worker below may be reading it would race with that thread.
  setenv("DBUS_SESSION_BUS_ADDRESS", "none:", 0);
  // Made now, the font engine reads fontconfig's configuration while SDL
  // opens the display (see TFontEngine::Default), so the first text does
  // not wait for both one after the other.
  TFontEngine::Default();
  // Hints are read when the video subsystem starts or a window is made, so
  // they go first. A desktop program keeps the screen saver and the
  // compositor working, and quits when it decides to, not when SDL sees its
  // last window close. (The framebuffer hint depends on the driver and is
  // set as it starts.)
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The backend captures the mouse itself while a button is held (see
  // NextEvent), once for all the events SDL's pump made. SDL's own capture
  // grabs and releases the pointer at every press and release inside the
  // pump, waiting for the server each time: a flood of clicks then comes
  // faster than the pump reads it, and piles up in Xlib's queue.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // A composition longer than SDL's event buffer comes whole rather than
  // cut (SDL_TEXTEDITING_EXT).
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  const TVideoDriver driver = StartVideo(order);
  // SDL starts with text input on for every window; it is on only while a
  // control that takes text has the focus (SetTextInput), so that an input
  // method cannot keep the keys of buttons and menus.
  SDL_StopTextInput();
  // SDL's Wayland driver makes a popup menu or a tooltip window an
  // xdg_popup without a parent the compositor accepts or a position it can
  // place (weston drops the program for it: "invalid arguments for
  // xdg_surface.get_popup"), and a toplevel window cannot be placed at
  // all; so on Wayland popups are drawn inside the window that had the
  // latest input (see the header).
  FDrawPopups = driver == TVideoDriver::Wayland;
  FPixelsPerInch = ScreenDensity(driver);
  // On X11 the selections are the backend's own (X11Clipboard.h says
  // why); the server times of the user's input, which it takes them with,
  // are read as Xlib reads the input (LastX11InputTime), so SDL's system
  // events stay off: each would cost a push through SDL's queue and the
  // filter for every event of the connection.
  FSdlClipboard = driver != TVideoDriver::X11;
  if (driver == TVideoDriver::X11)
    FClipboard = TX11Clipboard::Open();
  FWakeEvent = SDL_RegisterEvents(1);
  SDL_AddEventWatch(&TSdlBackend::EventWatch, this);
  FResizeProbe = std::getenv("ALIGN_RESIZE_PROBE") != nullptr;
}

TSdlBackend::~TSdlBackend() {
  {
    // A copy outlives the program in a clipboard manager, if one runs.
    if (FClipboard != nullptr)
      FClipboard->HandOver();
    FClipboard.reset();
    // On Wayland all of it may wait on the compositor.
    TWaylandCall call;
    SDL_DelEventWatch(&TSdlBackend::EventWatch, this);
    SDL_SetEventFilter(nullptr, nullptr);
    for (auto& [id, w] : FWindows) {
      w.Shm.reset();
      SDL_DestroyWindow(w.Sdl);
    }
    FWindows.clear();
    FDrawn.clear();
    FDrawnOrder.clear();
    for (auto& [shape, cursor] : FCursors)
      SDL_FreeCursor(cursor);
    FCursors.clear();
    // The loop's signal handlers go before SDL's, which SDL takes back as
    // it quits only while they are the current ones.
    FX11.Detach();
    FWayland.Detach();
    // Frames that outlive the backend let their shared memory go without
    // the display.
    *FDisplayOpen = false;
    StopVideo();
  }
  FWayland.StopWatch();
}

TSdlBackend::TWindow* TSdlBackend::Find(TNativeWindow window) {
  auto it = FWindows.find(window);
  return it == FWindows.end() ? nullptr : &it->second;
}

TNativeWindow TSdlBackend::CreateNativeWindow(const TNativeWindowDesc& desc) {
  if (desc.Popup && FDrawPopups)
    return CreateDrawn(desc);
  TWaylandCall call;
  // The form figured its client size against the frame FrameExtents(0)
  // reported; the outer size it means is that client size plus that
  // frame. The window manager names the real frame before the window is
  // mapped, and the client area is made as the outer size less it, so that
  // the form keeps the outer size its definition gives from the first
  // frame on. The window is made at the size asked first, since only a
  // window can be asked about; it is not mapped, so the change shows
  // nowhere.
  TFrameExtents expected = FNewFrame;
  // A popup is override-redirect on X11 (SDL does that for popup menus):
  // no window manager frames it, moves it or gives it the focus.
  const std::uint32_t flags = desc.Popup ? SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                               SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR |
                                               SDL_WINDOW_ALWAYS_ON_TOP
                                         : SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (desc.Popup)
    expected = {};
  SDL_Window* sdl =
      SDL_CreateWindow(desc.Title.c_str(), desc.Left, desc.Top, std::max(desc.ClientWidth, 1),
                       std::max(desc.ClientHeight, 1), flags);
  if (sdl == nullptr)
    throw Exception(std::string("Cannot create a window: ") + SDL_GetError());
  TFrameExtents frame = desc.Popup ? TFrameExtents{} : RequestX11FrameExtents(sdl, FrameAnswerMs);
  long long outerWidth = static_cast<long long>(desc.ClientWidth) + expected.Left + expected.Right;
  long long outerHeight =
      static_cast<long long>(desc.ClientHeight) + expected.Top + expected.Bottom;
  int clientWidth = static_cast<int>(std::max(outerWidth - frame.Left - frame.Right, 1LL));
  int clientHeight = static_cast<int>(std::max(outerHeight - frame.Top - frame.Bottom, 1LL));
  if (clientWidth != std::max(desc.ClientWidth, 1) ||
      clientHeight != std::max(desc.ClientHeight, 1))
    SDL_SetWindowSize(sdl, clientWidth, clientHeight);
  TNativeWindow id = SDL_GetWindowID(sdl);
  FWindows[id].Sdl = sdl;
  FWindows[id].Frame = frame;
  FWindows[id].Popup = desc.Popup;
  if (!desc.Popup)
    FNewFrame = frame;
  // On X11 the backend runs its own loop (X11Loop.h) and takes each event
  // out of SDL's queue as SDL makes it: SDL filters its whole queue once
  // for every size change, expose and move it queues, and a queue that a
  // storm of resizes fills (with the pointer's crossings and moves, which
  // nothing filters) would make each resize cost the length of the queue.
  // What SDL queued before (a Quit from its signal handler, say) is taken
  // now, as SDL's queue is not read from then on.
  if (!FX11.Attached() && FX11.Attach(sdl)) {
    FX11.WatchAlso(FClipboard != nullptr ? FClipboard->Connection() : -1);
    FX11Display = X11DisplayOf(sdl);
    BoundX11Input(FX11Display);
    *FDisplayOpen = FX11Display != nullptr;
    SDL_SetEventFilter(&TSdlBackend::KeepEvent, this);
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      Translate(e);
  }
  // On Wayland the backend waits in a loop of its own as well, which
  // watches the connection from now on (WaylandLoop.h).
  if (FDrawPopups && !FWayland.Attached()) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    FWayland.Attach(sdl, display == nullptr ? "" : display);
  }
  return id;
}

void TSdlBackend::DestroyNativeWindow(TNativeWindow window) {
  if (FindDrawn(window) != nullptr) {
    ShowDrawn(window, false);
    FDrawn.erase(window);
  } else {
    TWindow* w = Find(window);
    if (w == nullptr)
      return;
    TWaylandCall call;
    if (w->TextInput && SDL_GetKeyboardFocus() == w->Sdl)
      SDL_StopTextInput();
    w->Shm.reset();
    SDL_DestroyWindow(w->Sdl);
    FWindows.erase(window);
    // The popups shown in it are shown nowhere now.
    for (auto& [id, popup] : FDrawn)
      if (popup.Host == window) {
        popup.Host = 0;
        std::erase(FDrawnOrder, id);
      }
    if (FInputWindow == window)
      FInputWindow = 0;
  }
  if (FPointerIn == window)
    FPointerIn = 0;
  if (FPressTarget == window)
    FPressTarget = 0;
  FPending.EraseWindow(window);
  FMergedPending.erase(window);
}

void TSdlBackend::ShowNativeWindow(TNativeWindow window, bool visible) {
  if (FindDrawn(window) != nullptr) {
    ShowDrawn(window, visible);
    return;
  }
  TWindow* w = Find(window);
  if (w == nullptr)
    return;
  TWaylandCall call;
  if (visible) {
    SDL_ShowWindow(w->Sdl);
    // Raising asks for the focus too, which a popup never takes; mapping
    // puts it on top already.
    if (!w->Popup)
      SDL_RaiseWindow(w->Sdl);
  } else {
    SDL_HideWindow(w->Sdl);
  }
  CheckFrames();
}

void TSdlBackend::SetNativeBounds(TNativeWindow window, int left, int top, int clientWidth,
                                  int clientHeight) {
  if (TDrawnPopup* popup = FindDrawn(window)) {
    const TRect bounds = Bounds(left, top, std::max(clientWidth, 1), std::max(clientHeight, 1));
    if (bounds == popup->Bounds)
      return;
    popup->Bounds = bounds;
    // The host shows it at the new place; a new size is painted and
    // presented by the popup's form.
    if (popup->Host != 0 && popup->Painted)
      ExposeHost(popup->Host);
    return;
  }
  TWindow* w = Find(window);
  if (w == nullptr)
    return;
  TWaylandCall call;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->Sdl, &x, &y);
  SDL_GetWindowSize(w->Sdl, &width, &height);
  int wantX = left + w->Frame.Left;
  int wantY = top + w->Frame.Top;
  if (x != wantX || y != wantY)
    SDL_SetWindowPosition(w->Sdl, wantX, wantY);
  clientWidth = std::max(clientWidth, 1);
  clientHeight = std::max(clientHeight, 1);
  if (width != clientWidth || height != clientHeight)
    SDL_SetWindowSize(w->Sdl, clientWidth, clientHeight);
}

void TSdlBackend::SetNativeTitle(TNativeWindow window, const std::string& title) {
  if (TWindow* w = Find(window))
    SDL_SetWindowTitle(w->Sdl, title.c_str());
}

void TSdlBackend::SetNativeIcon(TNativeWindow window, const TIconImage& icon) {
  TWindow* w = Find(window);
  if (w == nullptr || icon.Width <= 0 || icon.Height <= 0 ||
      icon.Pixels.size() < static_cast<std::size_t>(icon.Width) * icon.Height)
    return;
  // SDL copies the pixels into the window's icon property, so the surface
  // may borrow them for the call.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.Pixels.data()), icon.Width,
                                         icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr)
    return;
  SDL_SetWindowIcon(w->Sdl, s);
  SDL_FreeSurface(s);
}

void TSdlBackend::SetNativeModalFor(TNativeWindow window, TNativeWindow owner) {
  TWindow* w = Find(window);
  if (w == nullptr || w->Popup)
    return;
  TWindow* o = owner != 0 ? Find(owner) : nullptr;
  if (o != nullptr && o->Popup)
    o = nullptr;
  TWaylandCall call;
  if (SetX11ModalFor(w->Sdl, o != nullptr ? o->Sdl : nullptr))
    return;
  if (o != nullptr)
    SDL_SetWindowModalFor(w->Sdl, o->Sdl);
}

TFrameExtents TSdlBackend::FrameExtents(TNativeWindow window) {
  if (FindDrawn(window) != nullptr)
    return {};
  TWindow* w = Find(window);
  return w == nullptr ? FNewFrame : w->Frame;
}

void TSdlBackend::CheckFrames() {
  for (auto& [id, w] : FWindows) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w.Sdl, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
    TFrameExtents f{left, top, right, bottom};
    if (f == w.Frame)
      continue;
    w.Frame = f;
    PostResized(id);
    PostMoved(id);
  }
}

namespace {

// Kinds of event that a pending one of the same window says all of: a
// size or a position is read when its event is delivered, and an expose
// asks for the whole window again.
bool Merges(const TBackendEvent& e) {
  return e.Window != 0 &&
         (e.Kind == TBackendEventKind::Resized || e.Kind == TBackendEventKind::Moved ||
          e.Kind == TBackendEventKind::Expose);
}

std::uint32_t KindBit(TBackendEventKind kind) {
  return std::uint32_t{1} << static_cast<unsigned>(kind);
}

}  // namespace

void TSdlBackend::Post(TBackendEvent event) {
  // While a size, position or expose of a window is pending, another adds
  // nothing: a burst of size changes is applied, laid out and painted
  // once, at the newest size. The pointer's moves between two other
  // events of its window are its newest position. Each check is constant
  // time, as a storm of events must not cost the square of its length.
  if (Merges(event)) {
    std::uint32_t& pending = FMergedPending[event.Window];
    if (pending & KindBit(event.Kind))
      return;
    pending |= KindBit(event.Kind);
  } else if (event.Kind == TBackendEventKind::MouseMove && !FPending.Empty() &&
             FPending.Back().Kind == TBackendEventKind::MouseMove &&
             FPending.Back().Window == event.Window) {
    FPending.Back() = std::move(event);
    return;
  }
  // Input beyond the queue's bound drops the oldest (PendingEvents.h).
  FPending.Push(std::move(event));
}

void TSdlBackend::PostResized(TNativeWindow window) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Resized;
  e.Window = window;
  Post(std::move(e));
}

void TSdlBackend::PostMoved(TNativeWindow window) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Moved;
  e.Window = window;
  Post(std::move(e));
}

std::uint32_t TSdlBackend::ShiftMask() const {
  SDL_Keymod mod = SDL_GetModState();
  TShiftState s = TShiftState::FromMask(FButtons);
  if (mod & KMOD_SHIFT)
    s.Include(TShiftFlag::Shift);
  if (mod & KMOD_CTRL)
    s.Include(TShiftFlag::Ctrl);
  if (mod & KMOD_ALT)
    s.Include(TShiftFlag::Alt);
  return static_cast<std::uint32_t>(s.Mask());
}

void TSdlBackend::TranslateWindowEvent(const SDL_Event& sdl) {
  TBackendEvent e;
  e.Window = sdl.window.windowID;
  if (Find(e.Window) == nullptr)
    return;
  switch (sdl.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Sizes and positions are filled in when the event is delivered.
      PostResized(e.Window);
      return;
    case SDL_WINDOWEVENT_MOVED:
      PostMoved(e.Window);
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      e.Kind = TBackendEventKind::Expose;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      e.Kind = TBackendEventKind::CloseRequested;
      break;
    case SDL_WINDOWEVENT_ENTER:
      // The pointer now shows the shape the window asked for.
      ShowCursorShape(Find(e.Window)->Cursor);
      FPointerIn = e.Window;
      return;
    case SDL_WINDOWEVENT_LEAVE:
      e.Kind = TBackendEventKind::MouseLeave;
      // It leaves the drawn popup it was over, which lies in this window.
      if (FDrawPopups && FindDrawn(FPointerIn) != nullptr)
        e.Window = FPointerIn;
      FPointerIn = 0;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      ApplyTextInput(*Find(e.Window));
      e.Kind = TBackendEventKind::FocusGained;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      e.Kind = TBackendEventKind::FocusLost;
      break;
    default:
      return;
  }
  Post(std::move(e));
}

void TSdlBackend::Translate(const SDL_Event& sdl) {
  TBackendEvent e;
  // Buttons were held before this event.
  const bool pressed = FButtons != 0;
  switch (sdl.type) {
    case SDL_QUIT:
      e.Kind = TBackendEventKind::Quit;
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(sdl);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = MouseButton(sdl.button.button);
      if (button < 0)
        return;
      bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
      if (down)
        FButtons |= ButtonFlag(button);
      else
        FButtons &= ~ButtonFlag(button);
      FCaptureChanged = true;
      e.Kind = down ? TBackendEventKind::MouseDown : TBackendEventKind::MouseUp;
      e.Window = sdl.button.windowID;
      e.X = sdl.button.x;
      e.Y = sdl.button.y;
      e.Button = button;
      e.Shift = ShiftMask();
      // SDL counts on past two (a triple click is 3); as on the classic
      // desktop, every other press is the second of a double click.
      e.Clicks = down && sdl.button.clicks >= 2 && sdl.button.clicks % 2 == 0 ? 2 : 1;
      if (e.Clicks == 2)
        e.Shift |= static_cast<std::uint32_t>(TShiftState().Include(TShiftFlag::Double).Mask());
      break;
    }
    case SDL_MOUSEMOTION:
      e.Kind = TBackendEventKind::MouseMove;
      e.Window = sdl.motion.windowID;
      e.X = sdl.motion.x;
      e.Y = sdl.motion.y;
      e.Shift = ShiftMask();
      break;
    case SDL_MOUSEWHEEL:
      if (sdl.wheel.y == 0)
        return;
      e.Kind = TBackendEventKind::MouseWheel;
      e.Window = sdl.wheel.windowID;
      e.Wheel = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      e.X = sdl.wheel.mouseX;
      e.Y = sdl.wheel.mouseY;
#else
      // Older SDL does not say where the pointer was: where it is now, in
      // the window that has it.
      SDL_GetMouseState(&e.X, &e.Y);
#endif
      e.Shift = ShiftMask();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.Kind = sdl.type == SDL_KEYDOWN ? TBackendEventKind::KeyDown : TBackendEventKind::KeyUp;
      e.Window = sdl.key.windowID;
      e.Key = VirtualKey(sdl.key.keysym.sym);
      if (e.Key == 0)
        return;
      e.Shift = ShiftMask();
      break;
    case SDL_TEXTINPUT:
      e.Kind = TBackendEventKind::Text;
      e.Window = sdl.text.windowID;
      e.Text = sdl.text.text;
      break;
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT: {
      // SDL counts the caret and the marked part in characters; the
      // contract in bytes.
      const bool ext = sdl.type == SDL_TEXTEDITING_EXT;
      e.Kind = TBackendEventKind::Composition;
      e.Window = ext ? sdl.editExt.windowID : sdl.edit.windowID;
      e.Text = ext ? (sdl.editExt.text != nullptr ? sdl.editExt.text : "") : sdl.edit.text;
      const int start = ext ? sdl.editExt.start : sdl.edit.start;
      const int length = ext ? sdl.editExt.length : sdl.edit.length;
      if (ext)
        SDL_free(sdl.editExt.text);
      e.X = Utf8CharsToBytes(e.Text, start);
      e.Width = length > 0 ? Utf8CharsToBytes(e.Text, start + length) - e.X : 0;
      break;
    }
    default:
      if (sdl.type == FWakeEvent) {
        // A wake-up carries no window: the application takes it as a
        // message for nobody and looks at its state again.
        e.Kind = TBackendEventKind::Expose;
        break;
      }
      return;
  }
  if (e.Window != 0 && Find(e.Window) == nullptr)
    return;
  if (e.Kind == TBackendEventKind::MouseDown || e.Kind == TBackendEventKind::MouseUp ||
      e.Kind == TBackendEventKind::MouseMove || e.Kind == TBackendEventKind::KeyDown ||
      e.Kind == TBackendEventKind::KeyUp)
    FInputWindow = e.Window;
  if (FDrawPopups &&
      (e.Kind == TBackendEventKind::MouseDown || e.Kind == TBackendEventKind::MouseUp ||
       e.Kind == TBackendEventKind::MouseMove || e.Kind == TBackendEventKind::MouseWheel))
    RoutePointer(e, pressed);
  Post(std::move(e));
}

int TSdlBackend::KeepEvent(void* self, SDL_Event* e) {
  auto* backend = static_cast<TSdlBackend*>(self);
  // A long composition's text is the program's to free once it has taken
  // the event from SDL's queue, so the event stays there, and Pump takes
  // it; the keyboard's events that come after it wait with it, so that a
  // commit or a key is not handled before the composition it follows.
  const bool keyboard = e->type == SDL_KEYDOWN || e->type == SDL_KEYUP ||
                        e->type == SDL_TEXTINPUT || e->type == SDL_TEXTEDITING;
  if (e->type == SDL_TEXTEDITING_EXT || (backend->FTextQueued && keyboard)) {
    backend->FTextQueued = true;
    return 1;
  }
  backend->Translate(*e);
  // SDL's pump reads on while the connection has input: each window event
  // (a ConfigureNotify makes one) is a moment to thin what has come since.
  if (e->type == SDL_WINDOWEVENT)
    ThinX11Events(backend->FX11Display);
  return 0;
}

void TSdlBackend::Pump() {
  ThinX11Events(FX11Display);
  SDL_PumpEvents();
  if (FTextQueued) {
    FTextQueued = false;
    SDL_Event sdl;
    while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      Translate(sdl);
  }
  // Last, so that nothing is left in the clipboard connection's queue when
  // the loop goes to sleep on it.
  if (FClipboard != nullptr)
    FClipboard->Serve();
}

bool TSdlBackend::Take(int timeoutMs) {
  if (FWayland.Attached())
    return TakeWayland(timeoutMs);
  const bool wait = timeoutMs != 0;
  FWaiting = true;
  if (FX11Display == nullptr) {
    SDL_Event sdl;
    int got = timeoutMs < 0    ? SDL_WaitEvent(&sdl)
              : timeoutMs == 0 ? SDL_PollEvent(&sdl)
                               : SDL_WaitEventTimeout(&sdl, timeoutMs);
    if (got != 0) {
      Translate(sdl);
      // What SDL has queued besides goes in too, so that a burst of
      // size changes meets in one pending event. Only what is queued
      // already: SDL is not pumped again, so events that keep coming
      // cannot hold delivery up.
      while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        Translate(sdl);
    }
    FWaiting = false;
    return got != 0;
  }
  // On X11 the event filter (KeepEvent) translates every event as SDL
  // makes it, so SDL's own queue stays empty.
  Pump();
  const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1000000;
  while (FPending.Empty() && wait) {
    int left = -1;
    if (timeoutMs > 0 && (left = MsUntil(deadline)) == 0)
      break;
    TX11Loop::TWakeReason reason = FX11.Wait(left);
    if (reason == TX11Loop::TWakeReason::Timeout)
      break;
    if (reason != TX11Loop::TWakeReason::Input) {
      SDL_Event sdl{};
      sdl.type = reason == TX11Loop::TWakeReason::Quit ? std::uint32_t{SDL_QUIT} : FWakeEvent;
      Translate(sdl);
      break;
    }
    Pump();
    // A new frame is announced by a property change, which SDL takes in
    // but reports as no event of its own: the input that woke the loop is
    // looked at for it.
    if (FPending.Empty())
      CheckFrames();
  }
  FWaiting = false;
  return !FPending.Empty();
}

void TSdlBackend::PumpWayland() {
  {
    TWaylandCall call;
    SDL_PumpEvents();
  }
  // A connection that failed in the pump ends the program before the
  // events SDL made of the failure, a Quit among them, are taken.
  FWayland.CheckConnection();
  SDL_Event sdl;
  while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    Translate(sdl);
}

bool TSdlBackend::TakeWayland(int timeoutMs) {
  const bool wait = timeoutMs != 0;
  FWaiting = true;
  PumpWayland();
  const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1000000;
  while (FPending.Empty() && wait) {
    int left = -1;
    if (timeoutMs > 0 && (left = MsUntil(deadline)) == 0)
      break;
    // SDL repeats a held key in its pump, as time passes.
    int keys = 0;
    const Uint8* state = SDL_GetKeyboardState(&keys);
    if (std::any_of(state, state + keys, [](Uint8 down) { return down != 0; }))
      left = left < 0 ? TWaylandLoop::RepeatStepMs : std::min(left, TWaylandLoop::RepeatStepMs);
    TWaylandLoop::TWakeReason reason = FWayland.Wait(left);
    if (reason == TWaylandLoop::TWakeReason::Quit || reason == TWaylandLoop::TWakeReason::Woken) {
      SDL_Event sdl{};
      sdl.type = reason == TWaylandLoop::TWakeReason::Quit ? std::uint32_t{SDL_QUIT} : FWakeEvent;
      Translate(sdl);
      break;
    }
    PumpWayland();
  }
  FWaiting = false;
  return !FPending.Empty();
}

bool TSdlBackend::NextEvent(TBackendEvent& event, bool wait) {
  while (FPending.Empty()) {
    bool got = Take(wait ? -1 : 0);
    // Out of SDL's pump now: what a live resize raised can be reported,
    // and its box can run a loop of its own.
    ReportKeptFault();
    // Captured while any button is held: the release comes back to this
    // window wherever the pointer is then. Set outside SDL's pump, which
    // updates its own account of the mouse while it reports a button, and
    // once for all the buttons the pump reported.
    if (FCaptureChanged) {
      FCaptureChanged = false;
      SDL_CaptureMouse(FButtons != 0 ? SDL_TRUE : SDL_FALSE);
    }
    CheckFrames();
    // A wait that fails has lost the display: no event can come any more.
    if (!got && FPending.Empty())
      return false;
  }
  FPending.Pop(event);
  if (Merges(event))
    FMergedPending[event.Window] &= ~KindBit(event.Kind);
  // A size or position is the window's own at delivery: events queued
  // during a drag, or before the program set a size itself, report what
  // the window has now rather than a size it has since left.
  if (TWindow* w = Find(event.Window)) {
    if (event.Kind == TBackendEventKind::Resized) {
      SDL_GetWindowSize(w->Sdl, &event.Width, &event.Height);
      if (FResizeProbe && w->ResizedAtNs == 0)
        w->ResizedAtNs = NowNs();
    } else if (event.Kind == TBackendEventKind::Moved) {
      SDL_GetWindowPosition(w->Sdl, &event.X, &event.Y);
      event.X -= w->Frame.Left;
      event.Y -= w->Frame.Top;
    }
  }
  return true;
}

bool TSdlBackend::WaitEvent(TBackendEvent& event, int timeoutMs) {
  if (FPending.Empty()) {
    Take(std::max(timeoutMs, 0));
    // As NextEvent does after each take, outside SDL's pump.
    ReportKeptFault();
    if (FCaptureChanged) {
      FCaptureChanged = false;
      SDL_CaptureMouse(FButtons != 0 ? SDL_TRUE : SDL_FALSE);
    }
    CheckFrames();
    if (FPending.Empty())
      return false;
  }
  // Something is pending: NextEvent hands it over without waiting.
  return NextEvent(event, false);
}

bool TSdlBackend::WatchDescriptors(std::span<const TWaitDescriptor> descriptors) {
  if (!FX11.Attached())
    return false;
  std::vector<std::pair<int, bool>> watched;
  for (const TWaitDescriptor& d : descriptors)
    watched.emplace_back(d.Fd, d.Write);
  FX11.WatchDescriptors(std::move(watched));
  return true;
}

void TSdlBackend::Wake() {
  if (FX11.Attached()) {
    TX11Loop::Wake();
    return;
  }
  if (FWayland.Attached()) {
    TWaylandLoop::Wake();
    return;
  }
  SDL_Event e{};
  e.type = FWakeEvent;
  SDL_PushEvent(&e);
}

int TSdlBackend::EventWatch(void* self, SDL_Event* e) {
  auto* backend = static_cast<TSdlBackend*>(self);
  // On X11 nothing holds the backend's own loop while a border is dragged,
  // and the watch would lay out and paint once for every ConfigureNotify,
  // however many are queued behind it: sizes go through the queue there.
  if (backend->FX11.Attached())
    return 0;
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
      backend->FWaiting && !backend->FInWatch && backend->Host() != nullptr)
    backend->LiveResize(e->window.windowID);
  return 0;
}

void TSdlBackend::LiveResize(TNativeWindow window) {
  TWindow* w = Find(window);
  if (w == nullptr)
    return;
  TBackendEvent e;
  e.Kind = TBackendEventKind::Resized;
  e.Window = window;
  SDL_GetWindowSize(w->Sdl, &e.Width, &e.Height);
  // This runs inside SDL's event pump, which no exception may cross and in
  // which no message box can run its loop: DeliverNow keeps a fault for
  // NextEvent to report once the pump has returned.
  FInWatch = true;
  DeliverNow(e);
  FInWatch = false;
}

TBitmap32 TSdlBackend::NewFrame(int width, int height) {
  // Frames are made seldom (a form keeps its frame while it is resized),
  // so shared memory is simply tried each time; when it cannot be had
  // (no such extension, a frame too large for the memory there is),
  // ordinary memory serves, and raises std::bad_alloc where none is left.
  if (FX11Display != nullptr && width > 0 && height > 0) {
    if (std::shared_ptr<TX11ShmStore> store =
            TX11ShmStore::Make(FX11Display, width, height, FDisplayOpen)) {
      const int rowPixels = store->RowPixels(), rows = store->Rows();
      return TBitmap32(width, height, rowPixels, rows, std::move(store));
    }
  }
  return TBackend::NewFrame(width, height);
}

void TSdlBackend::PresentRects(TNativeWindow window, const TBitmap32& frame,
                               std::span<const TRect> dirty) {
  if (FindDrawn(window) != nullptr) {
    TBackend::PresentRects(window, frame, dirty);
    return;
  }
  TWindow* w = Find(window);
  if (w == nullptr || frame.Empty())
    return;
  if (dirty.size() > 1 && w->Shm != nullptr && w->ShmShown) {
    w->ShmShown = false;
    if (w->Shm->Present(frame, dirty)) {
      w->ShmShown = true;
      ReportResizeProbe(*w, frame);
      return;
    }
    w->Shm.reset();
  }
  TRect bounds;
  for (const TRect& r : dirty)
    bounds = UnionRect(bounds, r);
  Present(window, frame, bounds);
}

namespace {

// Converts the part `from` of `frame` into `s` with its top-left at `to`;
// raises when the surface cannot be locked or the frame converted. The
// parts are inside both.
void ConvertInto(SDL_Surface* s, const TBitmap32& frame, const TRect& from, TPoint to) {
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
    throw Exception(std::string("Cannot lock the window's surface: ") + SDL_GetError());
  auto* dst = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(to.Y) * s->pitch +
              static_cast<std::ptrdiff_t>(to.X) * s->format->BytesPerPixel;
  int converted = SDL_ConvertPixels(from.Width(), from.Height(), SDL_PIXELFORMAT_ARGB8888,
                                    frame.Scanline(from.Top) + from.Left, frame.Stride(),
                                    s->format->format, dst, s->pitch);
  if (SDL_MUSTLOCK(s))
    SDL_UnlockSurface(s);
  if (converted != 0)
    throw Exception(std::string("Cannot convert the frame to the window's pixel format (") +
                    SDL_GetPixelFormatName(s->format->format) + "): " + SDL_GetError());
}

}  // namespace

void TSdlBackend::Present(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) {
  if (FindDrawn(window) != nullptr) {
    PresentDrawn(window, frame, dirty);
    return;
  }
  TWindow* w = Find(window);
  if (w == nullptr || frame.Empty())
    return;
  TWaylandCall call;
  if (FX11Display != nullptr && !w->ShmTried) {
    w->ShmTried = true;
    w->Shm = std::make_unique<TX11ShmImage>(w->Sdl, FDisplayOpen);
    if (!w->Shm->Usable())
      w->Shm.reset();
  }
  if (w->Shm != nullptr) {
    // The window counts as showing the image's picture only once a frame
    // went in whole; after a failure the next present sends all of it.
    TRect area = w->ShmShown ? dirty : frame.BoundsRect();
    w->ShmShown = false;
    if (w->Shm->Present(frame, area)) {
      w->ShmShown = true;
      ReportResizeProbe(*w, frame);
      return;
    }
    // No image large enough can be had: SDL's window surface takes over,
    // with the whole frame.
    w->Shm.reset();
  }
  // Each step that fails raises: the window would otherwise go on showing
  // an old picture (or none) while the program believes it is drawn.
  SDL_Surface* s = SDL_GetWindowSurface(w->Sdl);
  if (s == nullptr)
    throw Exception(std::string("Cannot get the window's surface: ") + SDL_GetError());
  // The surface counts as known only once a frame went into it whole, so
  // that after a failure the next present sends the whole frame again.
  bool fresh = s != w->Surface || s->w != w->SurfaceWidth || s->h != w->SurfaceHeight;
  w->Surface = nullptr;
  TRect area = IntersectRect(fresh ? frame.BoundsRect() : dirty, frame.BoundsRect());
  area = IntersectRect(area, Rect(0, 0, s->w, s->h));
  if (!area.IsEmpty()) {
    ConvertInto(s, frame, area, {area.Left, area.Top});
    // The popups drawn in the window lie over its own picture.
    DrawPopups(window, s, area, 0);
    SDL_Rect r{area.Left, area.Top, area.Width(), area.Height()};
    if (SDL_UpdateWindowSurfaceRects(w->Sdl, &r, 1) != 0)
      throw Exception(std::string("Cannot show the frame in the window: ") + SDL_GetError());
  }
  w->Surface = s;
  w->SurfaceWidth = s->w;
  w->SurfaceHeight = s->h;
  ReportResizeProbe(*w, frame);
}

void TSdlBackend::ReportResizeProbe(TWindow& w, const TBitmap32& frame) {
  if (w.ResizedAtNs == 0)
    return;
  std::fprintf(stderr, "resize_present_us %d %d %.0f\n", frame.Width(), frame.Height(),
               static_cast<double>(NowNs() - w.ResizedAtNs) / 1000.0);
  w.ResizedAtNs = 0;
}

TSize TSdlBackend::TextExtent(const TFontDesc& font, std::string_view text) {
  return TFontEngine::Default()
      .Face(font.Name, font.Height, font.Bold, font.Italic)
      .TextExtent(text);
}

TTextMetric& TSdlBackend::TextMetric(const TFontDesc& font) {
  return TFontEngine::Default().Face(font.Name, font.Height, font.Bold, font.Italic);
}

namespace {

SDL_SystemCursor SystemCursor(TCursorShape shape) {
  switch (shape) {
    case TCursorShape::Arrow:
      return SDL_SYSTEM_CURSOR_ARROW;
    case TCursorShape::IBeam:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case TCursorShape::Cross:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case TCursorShape::Hand:
      return SDL_SYSTEM_CURSOR_HAND;
    case TCursorShape::SizeWE:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case TCursorShape::SizeNS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case TCursorShape::SizeNWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case TCursorShape::SizeNESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case TCursorShape::SizeAll:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case TCursorShape::No:
      return SDL_SYSTEM_CURSOR_NO;
    case TCursorShape::Wait:
      return SDL_SYSTEM_CURSOR_WAIT;
    case TCursorShape::AppStarting:
      return SDL_SYSTEM_CURSOR_WAITARROW;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

void TSdlBackend::SetNativeCursor(TNativeWindow window, TCursorShape shape) {
  if (TDrawnPopup* popup = FindDrawn(window)) {
    popup->Cursor = shape;
    if (FPointerIn == window)
      ShowCursorShape(shape);
    return;
  }
  TWindow* w = Find(window);
  if (w == nullptr)
    return;
  w->Cursor = shape;
  // Where popups are drawn, the pointer may be over one in the window.
  if (FDrawPopups ? FPointerIn == window : SDL_GetMouseFocus() == w->Sdl)
    ShowCursorShape(shape);
}

void TSdlBackend::ShowCursorShape(TCursorShape shape) {
  SDL_Cursor*& cursor = FCursors[shape];
  if (cursor == nullptr)
    cursor = SDL_CreateSystemCursor(SystemCursor(shape));
  // A platform without the shape keeps the pointer it shows.
  if (cursor != nullptr && SDL_GetCursor() != cursor)
    SDL_SetCursor(cursor);
}

TSize TSdlBackend::ScreenSize() const {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
    return {1024, 768};
  return {mode.w, mode.h};
}

TRect TSdlBackend::PopupArea() {
  const TNativeWindow host = FDrawPopups ? PopupHost() : 0;
  if (host == 0)
    return TBackend::PopupArea();
  SDL_Window* sdl = Find(host)->Sdl;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &width, &height);
  return Bounds(x, y, width, height);
}

// --- Popups drawn inside their host ---------------------------------------------

TSdlBackend::TDrawnPopup* TSdlBackend::FindDrawn(TNativeWindow window) {
  auto it = FDrawn.find(window);
  return it == FDrawn.end() ? nullptr : &it->second;
}

TNativeWindow TSdlBackend::CreateDrawn(const TNativeWindowDesc& desc) {
  const TNativeWindow id = FNextDrawn++;
  FDrawn[id].Bounds =
      Bounds(desc.Left, desc.Top, std::max(desc.ClientWidth, 1), std::max(desc.ClientHeight, 1));
  return id;
}

TNativeWindow TSdlBackend::PopupHost() {
  if (Find(FInputWindow) != nullptr)
    return FInputWindow;
  if (SDL_Window* focus = SDL_GetKeyboardFocus())
    if (Find(SDL_GetWindowID(focus)) != nullptr)
      return SDL_GetWindowID(focus);
  return FWindows.empty() ? 0 : FWindows.begin()->first;
}

TRect TSdlBackend::DrawnRect(const TDrawnPopup& popup) {
  // SDL places a window by its client area, and the form's idea of where
  // that lies is what SDL was told and reported (Wayland tells nobody
  // where a window really is): the popup lies where the form put it
  // relative to that.
  int x = 0, y = 0;
  if (TWindow* host = Find(popup.Host))
    SDL_GetWindowPosition(host->Sdl, &x, &y);
  return OffsetRect(popup.Bounds, -x, -y);
}

void TSdlBackend::ExposeHost(TNativeWindow host) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Expose;
  e.Window = host;
  Post(std::move(e));
}

void TSdlBackend::ShowDrawn(TNativeWindow window, bool visible) {
  TDrawnPopup& popup = *FindDrawn(window);
  if (visible == (popup.Host != 0))
    return;
  if (visible) {
    popup.Host = PopupHost();
    if (popup.Host == 0)
      return;
    popup.Painted = false;
    FDrawnOrder.push_back(window);
    // As a window that is mapped: its form presents its picture whole.
    TBackendEvent e;
    e.Kind = TBackendEventKind::Expose;
    e.Window = window;
    Post(std::move(e));
    return;
  }
  const TNativeWindow host = popup.Host;
  popup.Host = 0;
  std::erase(FDrawnOrder, window);
  // What lay under it shows again; the pointer is over the host now.
  if (popup.Painted)
    ExposeHost(host);
  if (FPointerIn == window) {
    FPointerIn = host;
    ShowCursorShape(Find(host)->Cursor);
  }
  if (FPressTarget == window)
    FPressTarget = 0;
}

void TSdlBackend::PresentDrawn(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) {
  TDrawnPopup& popup = *FindDrawn(window);
  if (frame.Empty())
    return;
  // Popups are small: the whole frame is kept, for the host's presents.
  popup.Picture = frame;
  const bool whole = !popup.Painted;
  popup.Painted = true;
  TWindow* host = Find(popup.Host);
  if (host == nullptr)
    return;
  TWaylandCall call;
  SDL_Surface* s = SDL_GetWindowSurface(host->Sdl);
  if (s == nullptr)
    throw Exception(std::string("Cannot get the window's surface: ") + SDL_GetError());
  // A surface the host has not presented into whole yet holds nothing to
  // draw over: the host presents itself, with the popup.
  if (s != host->Surface || s->w != host->SurfaceWidth || s->h != host->SurfaceHeight) {
    ExposeHost(popup.Host);
    return;
  }
  const TRect at = DrawnRect(popup);
  TRect area = whole ? at : OffsetRect(IntersectRect(dirty, frame.BoundsRect()), at.Left, at.Top);
  area = IntersectRect(area, Rect(0, 0, s->w, s->h));
  if (area.IsEmpty())
    return;
  // It and the popups above it (a sub-menu overlaps its menu's edge).
  const auto it = std::find(FDrawnOrder.begin(), FDrawnOrder.end(), window);
  DrawPopups(popup.Host, s, area, static_cast<std::size_t>(it - FDrawnOrder.begin()));
  SDL_Rect r{area.Left, area.Top, area.Width(), area.Height()};
  if (SDL_UpdateWindowSurfaceRects(host->Sdl, &r, 1) != 0)
    throw Exception(std::string("Cannot show the frame in the window: ") + SDL_GetError());
}

void TSdlBackend::DrawPopups(TNativeWindow host, SDL_Surface* s, const TRect& area,
                             std::size_t from) {
  for (std::size_t i = from; i < FDrawnOrder.size(); ++i) {
    const TDrawnPopup& popup = FDrawn.at(FDrawnOrder[i]);
    if (popup.Host != host || !popup.Painted)
      continue;
    const TRect at = DrawnRect(popup);
    // A popup whose new size its form has not presented yet shows the
    // part of its last picture that the new size keeps.
    const TRect picture = OffsetRect(popup.Picture.BoundsRect(), at.Left, at.Top);
    const TRect part =
        IntersectRect(IntersectRect(IntersectRect(at, picture), area), Rect(0, 0, s->w, s->h));
    if (part.IsEmpty())
      continue;
    ConvertInto(s, popup.Picture, OffsetRect(part, -at.Left, -at.Top), {part.Left, part.Top});
  }
}

void TSdlBackend::RoutePointer(TBackendEvent& e, bool pressed) {
  const TNativeWindow host = e.Window;
  TNativeWindow target = host;
  if (pressed && FPressTarget != 0) {
    target = FPressTarget;
  } else {
    // The highest popup shown here under the pointer.
    for (auto it = FDrawnOrder.rbegin(); it != FDrawnOrder.rend(); ++it) {
      const TDrawnPopup& popup = FDrawn.at(*it);
      if (popup.Host == host && DrawnRect(popup).Contains(e.X, e.Y)) {
        target = *it;
        break;
      }
    }
  }
  if (e.Kind == TBackendEventKind::MouseDown && !pressed)
    FPressTarget = target;
  else if (e.Kind == TBackendEventKind::MouseUp && FButtons == 0)
    FPressTarget = 0;
  if (TDrawnPopup* popup = FindDrawn(target)) {
    const TRect at = DrawnRect(*popup);
    e.Window = target;
    e.X -= at.Left;
    e.Y -= at.Top;
  }
  // While buttons are held the pointer stays with the press, as a
  // captured pointer does.
  if (pressed || target == FPointerIn)
    return;
  if (FPointerIn != 0) {
    TBackendEvent leave;
    leave.Kind = TBackendEventKind::MouseLeave;
    leave.Window = FPointerIn;
    Post(std::move(leave));
  }
  FPointerIn = target;
  const TDrawnPopup* popup = FindDrawn(target);
  ShowCursorShape(popup != nullptr ? popup->Cursor : Find(target)->Cursor);
}

void TSdlBackend::SetTextInput(TNativeWindow window, bool on, const TRect& caretRect) {
  TWindow* w = Find(window);
  if (w == nullptr)
    return;
  w->TextInput = on;
  w->TextInputRect = caretRect;
  // The window with the keyboard focus decides; a window that asks before
  // any has the focus (just shown, the focus not yet reported) does too.
  SDL_Window* focus = SDL_GetKeyboardFocus();
  if (focus == nullptr || focus == w->Sdl)
    ApplyTextInput(*w);
}

void TSdlBackend::ApplyTextInput(const TWindow& w) {
  if (!w.TextInput) {
    if (SDL_IsTextInputActive())
      SDL_StopTextInput();
    return;
  }
  const TRect& r = w.TextInputRect;
  SDL_Rect rect{r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0)};
  SDL_SetTextInputRect(&rect);
  // Started again, SDL would drop the input method's composition.
  if (!SDL_IsTextInputActive())
    SDL_StartTextInput();
}

int TSdlBackend::PixelsPerInch() const {
  return FPixelsPerInch;
}

namespace {

// The density the setting `name` says in `text`. A text that names none is
// said to be wrong, in one line, and gives none, so that the next source
// serves rather than the program refusing to start.
std::optional<int> DensityOf(const char* name, const std::string& text) {
  std::optional<int> density = ParsePixelsPerInch(text);
  if (!density)
    std::fprintf(stderr, "%s=\"%s\" is not a density from %d to %d pixels per inch; ignored\n",
                 name, text.c_str(), MinScreenDensity, MaxScreenDensity);
  return density;
}

}  // namespace

int TSdlBackend::ScreenDensity(TVideoDriver driver) {
  // The environment comes first: it is how a user whose desktop sets
  // nothing says what the screen is, and how a test sets it.
  if (const char* text = std::getenv(DensityVariable))
    if (std::optional<int> density = DensityOf(DensityVariable, text))
      return *density;
  // On X11 the desktop's Xft.dpi (X11Density.h). On Wayland the compositor
  // scales a window whose buffer has scale 1 (as SDL's windows without
  // high-density support have) by the output's scale itself; a form
  // scaled here as well would come out twice as large, so a Wayland
  // screen counts as 96 unless the environment says otherwise.
  if (driver == TVideoDriver::X11)
    if (std::optional<std::string> text = X11ResourceDensity())
      if (std::optional<int> density = DensityOf("Xft.dpi", *text))
        return *density;
  return 96;
}

}  // namespace cl
