// The SDL2 backend: every top-level form is a real window on the user's
// display, input comes from the window system, and frames are copied into
// the window's software surface.
//
// Presenting goes without OpenGL on X11: the framebuffer hint is switched
// off before any window exists, because the accelerated path costs tens of
// megabytes and re-creates the native window on first use. SDL's Wayland
// driver has no other path, so there the hint is on (VideoStart.h). On X11
// frames are made in memory shared with the server (NewFrame), which a
// form keeps across resizes, and only the dirty rectangle is sent, with no
// copy (X11ShmImage.h). Elsewhere, and on an X server whose pixels are not the frame's
// own, a frame is converted into SDL's window surface (which SDL
// re-creates after every resize, and which then gets the whole frame) and
// only the dirty rectangle is sent to the display.
//
// Sizes and positions: SDL places a window by its client area, the class
// library by its outer bounds. Before a new window is mapped the backend
// asks the window manager for its frame (X11Frame.h) and makes the client
// area as the outer size less that frame; without a window manager, or
// when it does not answer within half a second, the frame is zero.
// FrameExtents of no window is the frame a new window is expected to get:
// the last one a window manager named, zero before the first. When a
// window's frame changes later, the backend reports the window's real
// client size and position again, so that the form's outer bounds stay its
// client area plus its frame.
//
// Resizing: a size change the program asks for takes effect in the model at
// once and the window follows; its confirmation, like every Resized event,
// carries the window's size at the time it is delivered, so a stale event
// left over from a drag never sets the form back. While a size change of a
// window is pending, later ones join it, so that however fast the window
// is resized, only the newest size is applied, laid out and painted, and
// each size applied reaches the form's size messages at once. On X11, SDL
// itself would fall behind a storm of resizes (it waits for the server on
// each one), so the display's queue is thinned before SDL reads it
// (X11Events.h), and SDL's events are translated as SDL makes them rather
// than queued. On platforms whose window system runs its own loop while
// the user drags a border (and so keeps SDL_WaitEvent from returning), an
// event watch hands each size change straight away to the host the
// program installed (BackendHost.h), which lays the form out and paints
// it; the queued event is then no change. A fault of that delivery is
// reported through the host once SDL's pump has returned. The watch acts
// only while NextEvent waits, never inside the program's own handlers,
// never without a host, and never on X11, where nothing holds the
// backend's loop.
//
// Presenting that fails (no window surface can be made, the frame cannot
// be converted to it or shown) raises cl::Exception, so that the fault is
// reported rather than an old picture left on the screen.
//
// Pointer shapes: SDL's system cursors, made on first use and kept until
// the backend ends. SDL shows one cursor for all its windows, so each
// window keeps the shape asked for it, which is put up when the pointer
// enters the window, or at once when the pointer is over it already.
//
// Double clicks are SDL's count of clicks (the platform's time and
// distance): an even count is a double click, an odd one a first press.
//
// Text input: SDL has one text input for all windows, which it starts on
// by itself; the backend stops it as SDL starts and keeps each window's
// state as the form asks (SetTextInput), which SDL takes on whenever that
// window gains the keyboard focus. On X11, Xlib's input method makes dead
// keys and compose sequences into their characters from the locale's
// Compose table (or the user's own, XCOMPOSEFILE). While text input is off
// a dead key still makes no key event, and the key after it comes as a
// plain key, with no text. An input method on the session bus (IBus,
// which SDL speaks to over D-Bus) sends its compositions, which come as
// Composition events, a long one whole (SDL_TEXTEDITING_EXT).
//
// Mouse: while a button is held the mouse is captured, so the release goes
// to the window that saw the press even outside it, and a button clicks
// only when released over itself. The backend captures it itself, once for
// all the events of a pump; SDL's own capture at every press is off.
//
// Input that comes faster than the program handles it is bounded: the
// events waiting for NextEvent are a TPendingEvents (PendingEvents.h),
// which holds at most about a thousand input events and drops the oldest
// beyond that, a whole click or keystroke at a time, and never anything
// but input. On X11, Xlib's own queue is bounded the same way as it reads
// (X11Events.h), so that a flood of clicks costs neither memory nor the
// time to work through it, and a resize or a close behind it is answered
// at once.
//
// Popups (TNativeWindowDesc::Popup): on X11 windows of their own, which
// SDL makes override-redirect. On Wayland they are drawn inside the window
// that had the latest input, their host, which PopupArea then names: a
// Wayland window has no position a client may set, so a toplevel popup
// would go wherever the compositor puts it, and the popup-menu and tooltip
// windows of SDL's Wayland driver (SDL 2.26) are xdg_popups whose parent
// and positioner weston refuses ("invalid arguments for
// xdg_surface.get_popup"), dropping the program. A drawn popup is a window
// to the class library all the same (its own id, events in its own client
// coordinates, its own cursor shape); the backend keeps its last frame and
// puts it over the host's picture wherever the host presents, takes the
// pointer's events over it for it (while a button is held, the window
// that saw the press keeps them), and tells the window the pointer leaves
// for it, as a pointer crossing into another window would. Where a popup
// hides or moves, the host presents its picture again (an Expose). What a
// popup is shown in is fixed while it shows; it cannot reach past the
// host's edges, and the library keeps it inside them.
//
// Waiting: on X11 and on Wayland the backend sleeps on the display
// connection itself (X11Loop.h and WaylandLoop.h say why); before its
// first window is made, in SDL_WaitEvent. Either way nothing runs while
// nothing happens, save while a key is held on Wayland, whose repeats SDL
// makes as time passes.
//
// Quitting: SIGINT, SIGTERM and SIGHUP are delivered as Quit; closing the
// last window does not quit by itself (the form decides). Which display
// serves, and what happens when it is lost, VideoStart.h says; on Wayland
// a signal also ends the program when SDL waits for a compositor that
// does not answer (WaylandLoop.h).
//
// Density: the screen's pixels per inch are found once, as SDL starts:
// ALIGN_DPI when it names a density, else on X11 the desktop's Xft.dpi
// resource, else 96 (ScreenDensity is the rule; Wayland's own scale is the
// compositor's to apply, see there).
//
// Text is measured with the font engine the canvas draws with, so a label
// sizes itself to the pixels it paints.
//
// The backend owns its SDL windows and shuts SDL down when destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include <vector>

#include "backend/Backend.h"
#include "backend/PendingEvents.h"
#include "backends/sdl/VideoStart.h"
#include "backends/sdl/WaylandLoop.h"
#include "backends/sdl/X11Clipboard.h"
#include "backends/sdl/X11Loop.h"
#include "backends/sdl/X11ShmImage.h"
#include "graphics/Bitmap.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
union SDL_Event;
struct _XDisplay;

namespace cl {

class TSdlBackend : public TBackend {
 public:
  // Starts SDL's video subsystem on a real display (VideoStart.h); raises
  // cl::Exception, with a one-line message naming the display, when there
  // is none to open.
  TSdlBackend();
  ~TSdlBackend() override;
  TSdlBackend(const TSdlBackend&) = delete;
  TSdlBackend& operator=(const TSdlBackend&) = delete;

  const char* Name() const override { return "sdl"; }
  TNativeWindow CreateNativeWindow(const TNativeWindowDesc& desc) override;
  void DestroyNativeWindow(TNativeWindow window) override;
  void ShowNativeWindow(TNativeWindow window, bool visible) override;
  void SetNativeBounds(TNativeWindow window, int left, int top, int clientWidth,
                       int clientHeight) override;
  void SetNativeTitle(TNativeWindow window, const std::string& title) override;
  void SetNativeIcon(TNativeWindow window, const TIconImage& icon) override;
  // On X11 both WM_TRANSIENT_FOR and _NET_WM_STATE_MODAL, set and cleared
  // (X11Modal.h); elsewhere SDL_SetWindowModalFor, which on Wayland makes
  // the owner the dialog's parent and cannot be taken back (a call for no
  // owner does nothing there). A popup is no dialog and owns none.
  void SetNativeModalFor(TNativeWindow window, TNativeWindow owner) override;
  TFrameExtents FrameExtents(TNativeWindow window) override;
  bool NextEvent(TBackendEvent& event, bool wait) override;
  bool WaitEvent(TBackendEvent& event, int timeoutMs) override;
  void Wake() override;
  // On X11 the backend's own wait watches them (TX11Loop); elsewhere it
  // answers false.
  bool WatchDescriptors(std::span<const TWaitDescriptor> descriptors) override;
  // On X11, a frame in memory shared with the server (X11ShmStore.h),
  // which Present puts into the window without a copy; elsewhere, and when
  // that memory cannot be had, the default's.
  TBitmap32 NewFrame(int width, int height) override;
  void Present(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) override;
  // Through the shared-memory image, each part put apart and waited for
  // once; through SDL's window surface, their bounding rectangle.
  void PresentRects(TNativeWindow window, const TBitmap32& frame,
                    std::span<const TRect> dirty) override;
  TSize TextExtent(const TFontDesc& font, std::string_view text) override;
  // The face TextExtent measures with is its own metric.
  TTextMetric& TextMetric(const TFontDesc& font) override;
  void SetNativeCursor(TNativeWindow window, TCursorShape shape) override;
  TSize ScreenSize() const override;
  // Where popups are drawn inside a window (Wayland), that window's client
  // area; elsewhere the screen.
  TRect PopupArea() override;
  // The density found when the backend started (ScreenDensity), the same
  // for the program's whole run, as forms are scaled to it once.
  int PixelsPerInch() const override;
  // The clipboard (SdlClipboard.cpp): on X11 the backend's own selections
  // (X11Clipboard.h), elsewhere SDL's clipboard and primary selection.
  bool HasClipboardSelection(TClipboardSelection which) const override;
  TClipboardStatus SetClipboardText(TClipboardSelection which, std::string_view text) override;
  TClipboardText GetClipboardText(TClipboardSelection which) override;
  bool ClipboardHasText(TClipboardSelection which) override;
  void SetTextInput(TNativeWindow window, bool on, const TRect& caretRect) override;

 private:
  struct TWindow {
    SDL_Window* Sdl = nullptr;
    TFrameExtents Frame;
    // A popup (TNativeWindowDesc::Popup): no frame, never raised with the
    // focus.
    bool Popup = false;
    // On X11, the image frames are presented through (X11ShmImage.h);
    // null before the first present and where SDL's window surface serves
    // instead (ShmTried then tells it was tried).
    std::unique_ptr<TX11ShmImage> Shm;
    bool ShmTried = false;
    // The window shows a whole frame of the image's, so that a present
    // sends only the dirty part.
    bool ShmShown = false;
    // When the Resized event that the next present answers was delivered,
    // for the resize probe (see FResizeProbe); 0 for none.
    std::int64_t ResizedAtNs = 0;
    // The surface the last frame went into; a different one (SDL made a
    // new one after a resize) gets the whole frame, not just the dirty part.
    SDL_Surface* Surface = nullptr;
    int SurfaceWidth = 0;
    int SurfaceHeight = 0;
    TCursorShape Cursor = TCursorShape::Arrow;
    // Text input as the form asked for it (SetTextInput); SDL has one for
    // all windows, which follows the window with the keyboard focus.
    bool TextInput = false;
    TRect TextInputRect;
  };

  // A popup drawn inside another window, its host (see "Popups" above).
  struct TDrawnPopup {
    // Its client area on the screen, where the form put it.
    TRect Bounds;
    // The window it shows in while it is shown; 0 while it is hidden.
    TNativeWindow Host = 0;
    // The last frame presented to it, which goes into the host whenever
    // the host presents the part under it.
    TBitmap32 Picture;
    // A frame was presented since it was shown: an older one is not
    // drawn.
    bool Painted = false;
    TCursorShape Cursor = TCursorShape::Arrow;
  };

  // The screen's density on `driver`: the one ALIGN_DPI names (see
  // ScreenDensity.h), else on X11 the desktop's Xft.dpi, else 96. A value
  // of either that names no density is reported in one line on standard
  // error and passed over.
  static int ScreenDensity(TVideoDriver driver);
  TWindow* Find(TNativeWindow window);
  // Translates what SDL has for the program into FPending, sleeping for it
  // up to timeoutMs milliseconds (-1: until it comes; 0: not at all). False
  // when nothing came: none was there in that time, or the display is lost.
  bool Take(int timeoutMs);
  // Has SDL read the X11 display's input, thinned first (X11Events.h).
  void Pump();
  // SDL's event filter on X11: translates the event at once and keeps it
  // out of SDL's queue.
  static int KeepEvent(void* self, SDL_Event* e);
  // Turns one SDL event into the backend events it means (none, one or two).
  void Translate(const SDL_Event& e);
  void TranslateWindowEvent(const SDL_Event& e);
  // Reports windows whose frame the window manager has changed.
  void CheckFrames();
  // Queues an event for NextEvent, merged into a pending one of the same
  // kind and window where that one says it all (sizes, positions, exposes).
  void Post(TBackendEvent event);
  void PostResized(TNativeWindow window);
  void PostMoved(TNativeWindow window);
  std::uint32_t ShiftMask() const;
  static int EventWatch(void* self, SDL_Event* e);
  // Hands the window's new size to the host from inside SDL's pump.
  void LiveResize(TNativeWindow window);
  // Writes the resize probe's line for a present of `frame` to `w` that
  // answers a Resized event, if one is waiting for it.
  void ReportResizeProbe(TWindow& w, const TBitmap32& frame);
  // Puts up the system cursor of `shape` for all of SDL's windows.
  void ShowCursorShape(TCursorShape shape);
  // Take on Wayland, once the loop is attached (WaylandLoop.h): sleeps in
  // the loop between pumps, and says Quit for a signal.
  bool TakeWayland(int timeoutMs);
  // Has SDL read the connection, ends the program when the connection has
  // failed (WaylandLoop::CheckConnection), and translates SDL's queue.
  void PumpWayland();

  // --- Popups drawn inside their host -----------------------------------------
  // The drawn popup `window`, or null for any other window.
  TDrawnPopup* FindDrawn(TNativeWindow window);
  // A hidden drawn popup at the desc's place, under an id of its own.
  TNativeWindow CreateDrawn(const TNativeWindowDesc& desc);
  // Shown, the popup goes into the host PopupHost names (or nowhere when
  // there is none) and is asked for its picture (an Expose); hidden, it
  // leaves its host, which presents itself again.
  void ShowDrawn(TNativeWindow window, bool visible);
  // Keeps `frame` as the popup's picture and puts its `dirty` part (all of
  // it on the first present since it was shown) into the host; a host
  // whose surface holds nothing yet presents itself instead.
  void PresentDrawn(TNativeWindow window, const TBitmap32& frame, const TRect& dirty);
  // The window a popup shown now goes into: the one of the latest input,
  // else the one with the keyboard, else any; 0 when there is none.
  TNativeWindow PopupHost();
  // Where `popup` lies in its host's client area.
  TRect DrawnRect(const TDrawnPopup& popup);
  // Draws into `s` (the surface of `host`) the part inside `area` of each
  // painted popup shown in `host`, from the `from`th of FDrawnOrder up.
  void DrawPopups(TNativeWindow host, SDL_Surface* s, const TRect& area, std::size_t from);
  // Hands a pointer event on the host `e.Window` to the drawn popup it
  // falls on, in that popup's client coordinates; `pressed` tells that
  // buttons were held before the event, which then goes where the press
  // went. The window the pointer is over changes with it: the one it left
  // is told (MouseLeave), and its cursor shape shows.
  void RoutePointer(TBackendEvent& e, bool pressed);
  // The host presents itself again whole (an Expose), with the popups
  // shown in it over it.
  void ExposeHost(TNativeWindow host);

  // How long a new window waits for the window manager to name its frame.
  static constexpr int FrameAnswerMs = 500;

  int FPixelsPerInch = 96;
  TX11Loop FX11;
  std::map<TNativeWindow, TWindow> FWindows;
  // The frame a new window is expected to get (FrameExtents of window 0).
  TFrameExtents FNewFrame;
  TPendingEvents FPending;
  // For each window, the kinds of merged event (bits by TBackendEventKind)
  // that FPending holds.
  std::map<TNativeWindow, std::uint32_t> FMergedPending;
  std::uint32_t FWakeEvent = 0;
  std::uint32_t FButtons = 0;  // mouse buttons held, as TShiftFlag bits
  bool FWaiting = false;
  // Puts SDL's one text input in the state `w` asked for.
  static void ApplyTextInput(const TWindow& w);
  // Set while a long composition (SDL_TEXTEDITING_EXT, whose text the
  // program frees) waits in SDL's queue: the keyboard's events after it in
  // the same pump wait there too, to keep their order (see KeepEvent).
  bool FTextQueued = false;
  // A button was pressed or released since the mouse capture was set.
  bool FCaptureChanged = false;
  // SDL's connection to the X server; null on other drivers.
  _XDisplay* FX11Display = nullptr;
  bool FInWatch = false;
  // ALIGN_RESIZE_PROBE is set: each present that follows a Resized event
  // writes one line to standard error, "resize_present_us W H US", the
  // microseconds from the event's delivery to the end of the present.
  bool FResizeProbe = false;
  // Whether SDL's display connection is open, for the shared memory that
  // frames and images hold (X11ShmStore.h), which may outlive the backend.
  std::shared_ptr<bool> FDisplayOpen = std::make_shared<bool>(false);
  // On X11, the selections' own connection; null elsewhere, and on an X
  // server that refused it (the clipboard is then unavailable: SDL's is
  // never used on X11).
  std::unique_ptr<TX11Clipboard> FClipboard;
  bool FSdlClipboard = false;
  // SDL's system cursors, by shape, made on first use.
  std::map<TCursorShape, SDL_Cursor*> FCursors;
  // On Wayland: the loop (WaylandLoop.h), and the popups, which are drawn
  // inside their host.
  TWaylandLoop FWayland;
  bool FDrawPopups = false;
  std::map<TNativeWindow, TDrawnPopup> FDrawn;
  // The shown ones, the lowest first.
  std::vector<TNativeWindow> FDrawnOrder;
  // Drawn popups are numbered apart from SDL's windows.
  TNativeWindow FNextDrawn = 0x40000000;
  // The window (one of SDL's) of the latest pointer or key input.
  TNativeWindow FInputWindow = 0;
  // The window the pointer is over, a drawn popup or one of SDL's; 0 when
  // it is over none.
  TNativeWindow FPointerIn = 0;
  // Where the press of the buttons now held went.
  TNativeWindow FPressTarget = 0;
};

}  // namespace cl
