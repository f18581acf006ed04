// The contract between the class library and a windowing backend.
//
// Only top-level forms are native windows; everything inside them is the
// class library's own (its window records, its painting). A backend creates
// and manages native windows, reports what the user does to them as events,
// presents frames of pixels the library painted, and measures text. What
// cannot wait for the program to ask for the next event goes up through the
// host the program installs (BackendHost.h).
//
// All calls come from the one thread that runs the message loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace cl {

class TBitmap32;
class TBackendHost;
class TTextMetric;

// Identifies a native window; 0 is none.
using TNativeWindow = std::uint32_t;

// What the window manager adds around a window's client area, in pixels.
struct TFrameExtents {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TFrameExtents&, const TFrameExtents&) = default;
};

struct TNativeWindowDesc {
  // Outer position on the screen, and the size of the client area.
  int Left = 0;
  int Top = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  std::string Title;
  // A popup (a menu, a hint): no window-manager frame, never given the
  // focus, kept above the other windows, and shown without activating.
  // Its FrameExtents are all zero. Where the platform cannot place one, the
  // backend may draw it inside the window that had the latest input (see
  // PopupArea); it is then a window to the library all the same.
  bool Popup = false;
};

// The face a text is measured or drawn in.
struct TFontDesc {
  std::string Name;
  int Height = -11;  // negative: character height in pixels; positive: cell height
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

enum class TBackendEventKind {
  Resized,         // the client area now has Width x Height
  Moved,           // the window's outer top-left is now X, Y
  CloseRequested,  // the user asked to close the window
  MouseDown,       // Button pressed at X, Y (client coordinates)
  MouseUp,         // Button released at X, Y
  MouseMove,       // pointer at X, Y
  MouseLeave,      // pointer left the window
  MouseWheel,      // the wheel turned Wheel notches with the pointer at X, Y
  KeyDown,         // Key pressed (virtual key code), Shift state
  KeyUp,           // Key released
  Text,            // Text typed (UTF-8)
  // An input method's composition (pre-edit) changed: Text is all of it
  // (UTF-8), X the caret's place in it and Width the length of the part the
  // input method marks (its current clause), both in bytes of Text, on
  // character boundaries and within it. An empty Text ends the composition,
  // cancelled or committed; a commit then comes as a Text event. Only a
  // window whose text input is on gets them (SetTextInput).
  Composition,
  Expose,       // the window's pixels were lost and must be presented again
  FocusGained,  // the window became the active one
  FocusLost,    // another window became the active one
  Quit,         // the session asks the program to end (signal, logout)
};

struct TBackendEvent {
  TBackendEventKind Kind = TBackendEventKind::Expose;
  TNativeWindow Window = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int Button = 0;           // 0 left, 1 right, 2 middle (TMouseButton)
  int Key = 0;              // virtual key code (VK_*), see Keys.h
  std::uint32_t Shift = 0;  // TShiftState mask
  std::string Text;
  // On a MouseWheel: the notches the wheel turned, positive away from the
  // user (which scrolls towards the top), negative towards the user.
  int Wheel = 0;
  // On a MouseDown: 2 when the platform counts the press as the second of a
  // double click (within its double-click time and distance of the press
  // before), 1 otherwise; a third press in a row counts as a first again.
  int Clicks = 1;
};

// The pointer shapes a backend offers, each mapped to the platform's own
// system cursor.
enum class TCursorShape {
  Arrow,
  IBeam,
  Cross,
  Hand,
  SizeWE,
  SizeNS,
  SizeNWSE,
  SizeNESW,
  SizeAll,
  No,
  Wait,
  AppStarting
};

// An image of the icon, 0xAARRGGBB pixels row by row.
struct TIconImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Which of the platform's selections a clipboard call means. X11 has two:
// the CLIPBOARD, which Copy fills and Paste reads, and the PRIMARY
// selection, which holds the text selected last and which the middle
// button pastes. A platform with a single clipboard maps Clipboard to it and
// Primary to nothing: a get of Primary gives no text (Unavailable) and a set
// does nothing.
enum class TClipboardSelection { Clipboard, Primary };

// What a clipboard call came to: Ok, or why it gave (or set) no text.
enum class TClipboardStatus {
  Ok,           // the text was set, or came whole
  Empty,        // the selection's owner holds text, and it is empty
  NoOwner,      // no program holds the selection
  TimedOut,     // its owner did not answer within ClipboardAnswerMs
  TooLarge,     // more than ClipboardByteLimit bytes: refused whole
  NotText,      // its owner offers nothing that reads as text
  Unavailable,  // no such selection here, or the platform refused the call
};

// A descriptor that a backend's wait wakes on besides its own input (an
// accessibility bridge's bus connection): while it is readable, or
// writable where Write asks for that, a waiting NextEvent or WaitEvent
// returns as after Wake.
struct TWaitDescriptor {
  int Fd = -1;
  bool Write = false;
  friend bool operator==(const TWaitDescriptor&, const TWaitDescriptor&) = default;
};

// The result of a get: UTF-8 text, which is empty unless Status is Ok.
struct TClipboardText {
  TClipboardStatus Status = TClipboardStatus::NoOwner;
  std::string Text;
};

// A sentence for `status` that a program can show a user as it stands
// ("The clipboard's owner did not answer within 2 seconds.").
std::string ClipboardStatusMessage(TClipboardStatus status);

// The most bytes of text one clipboard transfer carries, either way. A
// larger text is refused whole (TooLarge): a set leaves the clipboard as it
// was, and a get delivers none of it, however much had come already.
inline constexpr std::size_t ClipboardByteLimit = std::size_t{64} << 20;
// How long a get waits for the selection's owner to answer; a transfer in
// parts waits as long for each part. After that the get gives TimedOut and
// the owner keeps the selection and its text.
inline constexpr int ClipboardAnswerMs = 2000;

class TBackend {
 public:
  virtual ~TBackend() = default;

  // A short name for messages ("headless", "sdl").
  virtual const char* Name() const = 0;

  // Creates a hidden native window. Never returns 0; raises cl::Exception
  // when the platform refuses. The desc's client size is figured against
  // FrameExtents(0); when the window's own frame turns out different, the
  // outer size (client size plus frame) is what is kept, and the client
  // area is the outer size less the window's FrameExtents.
  virtual TNativeWindow CreateNativeWindow(const TNativeWindowDesc& desc) = 0;
  // Destroys a window; unknown ids are ignored.
  virtual void DestroyNativeWindow(TNativeWindow window) = 0;
  // Maps the window (and raises it above the others) or hides it; the
  // window keeps its size, position and contents either way. Unknown ids
  // are ignored. When the window manager frames a mapped window otherwise
  // than FrameExtents said, the window's client size and position are
  // reported again as Resized and Moved events.
  virtual void ShowNativeWindow(TNativeWindow window, bool visible) = 0;
  // Moves the window's outer top-left to left, top and gives its client area
  // the size clientWidth x clientHeight. The backend reports no event for a
  // change that it was asked to make; a later confirmation of the same size,
  // if the platform sends one, is delivered as an ordinary Resized event and
  // is then no change.
  virtual void SetNativeBounds(TNativeWindow window, int left, int top, int clientWidth,
                               int clientHeight) = 0;
  // The title exactly as given, blanks included.
  virtual void SetNativeTitle(TNativeWindow window, const std::string& title) = 0;
  // The icon the window system shows for the window; `icon` is copied.
  // Unknown ids are ignored, and so, on a real display, is an icon of no
  // pixels or one whose pixels do not fill its width by its height.
  virtual void SetNativeIcon(TNativeWindow window, const TIconImage& icon) = 0;
  // Makes `window` a modal dialog of `owner` (0: of no window any more):
  // the window manager keeps it above its owner, may centre it there and
  // may pass the owner's focus on to it (on X11 WM_TRANSIENT_FOR and
  // _NET_WM_STATE_MODAL). Called while the window is hidden, before it is
  // shown modally and after it was hidden again. Unknown ids are ignored,
  // and a platform that has no such relation ignores the call; the class
  // library keeps input from the other windows itself either way. The
  // default does nothing.
  virtual void SetNativeModalFor(TNativeWindow /*window*/, TNativeWindow /*owner*/) {}
  // The frame around the client area; all zero where nothing draws one.
  // For window 0 (or one that does not exist), the frame a new window is
  // expected to get.
  virtual TFrameExtents FrameExtents(TNativeWindow window) = 0;

  // Takes the next event. With `wait` false it returns false at once when
  // none is pending; with `wait` true it sleeps until one arrives, and
  // returns false only when no event can ever come again (a headless backend
  // whose input has run out), which ends the loop that waits. A fault kept
  // from an event delivered through the host (DeliverNow) is reported
  // through the host before this returns. Input that waits too long in
  // numbers may be dropped, oldest first and never leaving a button or key
  // down (PendingEvents.h has a real backend's rule); nothing else is.
  virtual bool NextEvent(TBackendEvent& event, bool wait) = 0;
  // Wakes a NextEvent that is waiting (from a signal handler too).
  virtual void Wake() = 0;
  // Makes the waits wake on `descriptors` as well (replacing those given
  // before; none: only the backend's own) and answers true; a backend that
  // cannot watch descriptors answers false, the default, and changes
  // nothing: the caller then watches them itself and calls Wake. The
  // descriptors stay the caller's, who reads them before the next wait (a
  // readable one ends every wait at once) and gives an empty list before
  // closing them.
  virtual bool WatchDescriptors(std::span<const TWaitDescriptor> descriptors) {
    (void)descriptors;
    return false;
  }
  // As NextEvent with `wait` true, but waits at most timeoutMs
  // milliseconds (0: not at all): false when none came in that time. The
  // application's loop waits this way while a timer is due. The default
  // polls NextEvent and sleeps between polls; a backend that can sleep on
  // its input with a limit overrides it.
  virtual bool WaitEvent(TBackendEvent& event, int timeoutMs);
  // Milliseconds on a monotonic clock, for timers and pauses (a hint's).
  // Only differences mean anything. The default reads the system's steady
  // clock.
  virtual std::uint64_t TickCount();

  // Makes a frame of width x height pixels (every pixel opaque black) that
  // a window's client area is painted into before it is presented; a form
  // asks for more than its client area, to keep the frame while it is
  // resized, and sizes it down (TBitmap32::SetSize) to the client area, so
  // a frame presented may have a stride larger than its width. Raises
  // std::bad_alloc when the memory for it cannot be had, as under an
  // address-space cap; the form then reports that and goes back to a size it
  // can paint. The default allocates an ordinary bitmap; a backend overrides
  // it to keep frames in memory of its own, or to refuse them.
  virtual TBitmap32 NewFrame(int width, int height);

  // Shows `frame` (the whole client area) in the window; `dirty` is the part
  // that changed since the last present (all of it after the window lost
  // its pixels, as an Expose tells), empty when only the size changed
  // and the new size exposed nothing (the part of the old picture that the
  // new size keeps, at the top-left, is still right). Raises cl::Exception when the
  // frame cannot be shown, rather than leave an old picture in place.
  virtual void Present(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) = 0;
  // As Present, with the part that changed given as rectangles, which may
  // overlap (none when only the size changed and it exposed nothing): a
  // backend that can put several parts into the window in one go sends
  // only those. The default presents their bounding rectangle.
  virtual void PresentRects(TNativeWindow window, const TBitmap32& frame,
                            std::span<const TRect> dirty);

  // Shows `shape` as the pointer while it is over `window`'s client area,
  // from now until the next call for that window. Unknown ids are ignored.
  // A new window shows the arrow.
  virtual void SetNativeCursor(TNativeWindow window, TCursorShape shape) = 0;
  // Text input: while it is on for a window that has the keyboard focus,
  // typed characters come as Text events (dead keys and compose sequences
  // as the characters they make) and an input method's composition as
  // Composition events, and the input method may keep keys for itself;
  // while it is off, keys are keys alone. It starts off for every window.
  // `caretRect`, in the window's client coordinates, is where the text
  // goes, which the input method's candidate window keeps clear of; a call
  // with `on` again and another rectangle moves it there. A backend whose
  // platform has one text input for all windows keeps each window's
  // and applies that of the window with the keyboard focus. Turning it off
  // drops an input method's composition. The default does nothing (a
  // platform without input methods).
  virtual void SetTextInput(TNativeWindow /*window*/, bool /*on*/, const TRect& /*caretRect*/) {}

  // How far, in pixels along either axis, the pointer must move with a
  // button held before the move counts as a drag rather than a shaky click.
  virtual int DragThreshold() const { return 4; }

  // The extent of a single line of text in the given face.
  virtual TSize TextExtent(const TFontDesc& font, std::string_view text) = 0;
  // The metric TextExtent measures the face with, a character at a time
  // (TextMetric.h): its Width of a text is TextExtent's width of it. What
  // measures many parts of one long text (the word wrap) takes it, so that
  // the text is stepped through once, not measured again part by part. The
  // backend owns it; it stays valid as long as the backend.
  virtual TTextMetric& TextMetric(const TFontDesc& font) = 0;

  // The size in pixels of the screen new windows appear on (the primary
  // one), for centring a window; a backend that cannot tell gives a
  // plausible size rather than raise.
  virtual TSize ScreenSize() const = 0;
  // The part of the screen, in screen coordinates, that a popup (a menu, a
  // hint) shown now may cover; menus and hints are placed inside it. The
  // default is the whole screen: (0, 0) to ScreenSize. A backend that
  // cannot place a popup window of its own, and draws popups inside the
  // window that had the latest input instead, gives that window's client
  // area.
  virtual TRect PopupArea();
  // The screen's density in pixels per inch, which forms designed at
  // another scale themselves to and font sizes in points are converted by:
  // 96 unless the backend knows the screen's own for certain
  // (ScreenDensity.h says where a real display's comes from). The same
  // for the backend's whole life, as forms are scaled to it once.
  virtual int PixelsPerInch() const = 0;

  // --- The clipboard --------------------------------------------------------
  // What other programs see of the program's copies and what a paste reads
  // of theirs. Text is UTF-8 both ways: a set offers `text` with each byte
  // sequence that is not UTF-8 replaced by U+FFFD (RepairUtf8 in
  // Utf8Repair.h), and a get hands over another program's text repaired
  // the same way, so that what comes out is always valid UTF-8. A get waits
  // for the owner at most ClipboardAnswerMs (a part of a long transfer as
  // long again), and while it waits the program's own events are not
  // delivered: they stay queued for the loop, and no handler runs inside a
  // get. The defaults keep one clipboard inside the program, which no other
  // program sees: a backend on a platform with a clipboard overrides them.

  // Whether the platform has `which`: the default has the Clipboard only.
  virtual bool HasClipboardSelection(TClipboardSelection which) const;
  // Makes the program the owner of `which`, offering `text` to every
  // program that asks, until another program takes the selection (or the
  // program ends: a backend that can hand its CLIPBOARD to a clipboard
  // manager then does). Ok when it took the selection; TooLarge for more
  // than ClipboardByteLimit bytes and Unavailable when the platform has no
  // such selection or refused it, and in both cases the selection is left
  // as it was.
  virtual TClipboardStatus SetClipboardText(TClipboardSelection which, std::string_view text);
  // The text `which` holds now, from whichever program owns it (the
  // program's own copy without a round trip), or an empty text with the
  // reason there is none.
  virtual TClipboardText GetClipboardText(TClipboardSelection which);
  // Whether a get of `which` would find text, asked without transferring
  // it where the platform can (an owner that does not answer counts as
  // none). The default gets the text.
  virtual bool ClipboardHasText(TClipboardSelection which);

  // The host that events go up to at once (BackendHost.h); null while none
  // is installed, and then the backend delivers everything through
  // NextEvent.
  TBackendHost* Host() const { return FHost; }
  // Installs `host` (null: none), which the backend does not own and uses
  // until another is installed. SetBackendHost does this for the library's
  // backend; a test that drives a backend of its own may call it directly.
  // A fault kept for the previous host goes to the new one.
  void SetHost(TBackendHost* host) { FHost = host; }

 protected:
  // For a backend inside a platform's loop that holds NextEvent (a border
  // being dragged): hands `event` to the host now. A fault it raises is
  // kept for ReportKeptFault, with the event's window, since it may not
  // cross the platform's loop; while one is kept, later ones are dropped,
  // as they are most often the same fault at each step of the same drag.
  // Returns false, having done nothing, when no host is installed: the
  // event then goes through the queue alone.
  bool DeliverNow(const TBackendEvent& event);
  // Reports the fault DeliverNow kept, if any, through the host; a backend
  // calls this from NextEvent, outside the platform's loop. Raises the fault
  // itself when the host has been uninstalled since, as nobody else can
  // report it.
  void ReportKeptFault();

 private:
  TBackendHost* FHost = nullptr;
  // The default clipboard's text (the program's own), and whether it was set.
  std::string FClipboardText;
  bool FClipboardSet = false;
  std::exception_ptr FKeptFault;
  TNativeWindow FKeptFaultWindow = 0;
};

// The byte offset in UTF-8 `text` of the character `chars` characters (code
// points) in, as platforms count a composition's caret: 0 for a count
// below 1, the text's length for one past its end.
int Utf8CharsToBytes(std::string_view text, int chars);

// The backend the library uses; created on first use by CreatePlatformBackend.
TBackend& Backend();
// Installs a backend (tests install a headless one of their own) and returns
// the previous one. Install before creating forms; the forms of one backend
// do not move to another.
std::unique_ptr<TBackend> SetBackend(std::unique_ptr<TBackend> backend);
// Installs `host` (null: none) on the library's backend, if it exists, and
// on every backend that SetBackend installs or Backend() creates later; a
// backend that SetBackend hands back has its host uninstalled. The
// application installs itself for its lifetime.
void SetBackendHost(TBackendHost* host);
// The host SetBackendHost installed last; null for none.
TBackendHost* BackendHost();
// Made by the backend library linked into the program (chosen at build time).
std::unique_ptr<TBackend> CreatePlatformBackend();

}  // namespace cl
