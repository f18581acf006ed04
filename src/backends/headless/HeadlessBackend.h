// The headless backend: native windows as records in memory, input injected
// by the program (tests, tools), frames kept as images.
//
// It is a complete backend, not a stand-in: forms run on it exactly as on a
// display. Its metrics are fixed so that every run lays out the same:
//  - the frame around a window's client area is 4 pixels on the left, right
//    and bottom and 23 at the top (a 19-pixel caption bar over a 4-pixel
//    border), unless a test gives a window another (SetWindowFrame);
//  - the screen is 1280 by 1024, at 96 pixels per inch unless the backend is
//    made with another density (a test of a denser screen);
//  - popup windows (TNativeWindowDesc::Popup) have no frame at all, and
//    the area they may cover (PopupArea) is the screen unless a test sets
//    another;
//  - the clock (TickCount) is virtual: it stands still until a test moves
//    it on (AdvanceTime), or a timed wait (WaitEvent) that finds no input
//    after the idle handler has run lets the whole wait go by at once;
//  - text is measured with a fixed metric: each character (UTF-8 code
//    point) is (h + 1) / 2 pixels wide and a line is h + 2 pixels high,
//    where h is the font's character height in pixels (-Height for a
//    negative Height, Height - 2 for a positive one, at least 1).
//  - a press is the second of a double click when it follows a press of the
//    same button in the same window, not itself a second one, within
//    DoubleClickDistance pixels along either axis and DoubleClickTime
//    milliseconds of the virtual clock (a test that wants other counts
//    injects Clicks itself);
//  - the drag threshold is 4 pixels.
// NextEvent takes injected events in order. When none is left, a waiting
// NextEvent first calls the idle handler, which may inject more (a test
// driving a modal form does that), and returns false when it adds none: a
// headless program whose input has run out has nothing left to wait for.
// DragWindow plays a platform whose own loop holds the program's while a
// border is dragged: the size goes up through the host at once, and a
// fault of it is reported through the host at the next NextEvent.
// The clipboard has both selections, CLIPBOARD and PRIMARY, as on X11, kept
// in memory; a test plays the other programs on the display with
// TakeClipboard and its kin (an owner that sends text that is not UTF-8,
// one that never answers, one that offers no text), and reads what they
// would read of the program's copies with ClipboardBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Backend.h"
#include "graphics/Bitmap.h"
#include "graphics/TextMetric.h"

namespace cl {

class THeadlessBackend : public TBackend {
 public:
  static constexpr TFrameExtents Frame{4, 23, 4, 4};

  // A screen of `pixelsPerInch` (raises EInvalidOperation unless positive).
  explicit THeadlessBackend(int pixelsPerInch = 96);

  struct TWindowState {
    TNativeWindowDesc Desc;  // current position, client size and title
    bool Visible = false;
    TIconImage Icon;
    // The picture the window shows: the last frame presented, of which a
    // present at the same size takes only the dirty part (see Present).
    TBitmap32 Frame;
    TRect Dirty;  // the part of it that the last present said changed
    // The same as the rectangles the present gave (one for Present, the
    // bounding box of which is Dirty).
    std::vector<TRect> DirtyRects;
    int Presents = 0;
    TFrameExtents Extents = THeadlessBackend::Frame;  // what FrameExtents reports
    TCursorShape Cursor = TCursorShape::Arrow;        // the shape SetNativeCursor asked for last
    int CursorRequests = 0;                           // how many times it was asked
    bool TextInput = false;                           // as SetTextInput left it
    TRect TextInputRect;                              // its caret rectangle while on
    TNativeWindow ModalFor = 0;                       // as SetNativeModalFor left it
    int Raises = 0;  // how many times ShowNativeWindow showed it while it was showing
  };

  // One call of SetTextInput, as it came.
  struct TTextInputCall {
    TNativeWindow Window = 0;
    bool On = false;
    TRect Rect;
    friend bool operator==(const TTextInputCall&, const TTextInputCall&) = default;
  };

  // How far apart, in pixels along either axis, two presses may be and still
  // make a double click.
  static constexpr int DoubleClickDistance = 4;
  // How long after a press, in milliseconds of the clock, the next press may
  // come and still make a double click: the usual desktop default.
  static constexpr std::uint64_t DoubleClickTime = 500;

  const char* Name() const override { return "headless"; }
  TNativeWindow CreateNativeWindow(const TNativeWindowDesc& desc) override;
  void DestroyNativeWindow(TNativeWindow window) override;
  void ShowNativeWindow(TNativeWindow window, bool visible) override;
  void SetNativeBounds(TNativeWindow window, int left, int top, int clientWidth,
                       int clientHeight) override;
  void SetNativeTitle(TNativeWindow window, const std::string& title) override;
  void SetNativeIcon(TNativeWindow window, const TIconImage& icon) override;
  TFrameExtents FrameExtents(TNativeWindow window) override;
  void SetNativeModalFor(TNativeWindow window, TNativeWindow owner) override;
  bool NextEvent(TBackendEvent& event, bool wait) override;
  void Wake() override {}
  bool WaitEvent(TBackendEvent& event, int timeoutMs) override;
  std::uint64_t TickCount() override { return FTime; }
  TBitmap32 NewFrame(int width, int height) override;
  void Present(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) override;
  void PresentRects(TNativeWindow window, const TBitmap32& frame,
                    std::span<const TRect> dirty) override;
  TSize TextExtent(const TFontDesc& font, std::string_view text) override;
  TTextMetric& TextMetric(const TFontDesc& font) override;
  void SetNativeCursor(TNativeWindow window, TCursorShape shape) override;
  TSize ScreenSize() const override { return {1280, 1024}; }
  TRect PopupArea() override { return PopupAreaRect; }
  bool HasClipboardSelection(TClipboardSelection) const override { return true; }
  TClipboardStatus SetClipboardText(TClipboardSelection which, std::string_view text) override;
  // As a real backend's, with an owner that never answers taking
  // ClipboardAnswerMs of the virtual clock, which passes at once.
  TClipboardText GetClipboardText(TClipboardSelection which) override;
  bool ClipboardHasText(TClipboardSelection which) override;
  int PixelsPerInch() const override { return FPixelsPerInch; }
  // Records the call (TextInputCalls) and the window's state; the input
  // injected below is queued whatever the state, as the events a platform
  // queued before text input went off still arrive.
  void SetTextInput(TNativeWindow window, bool on, const TRect& caretRect) override;

  // --- What a user would do -------------------------------------------------
  // Each call queues one event, as the user's action would.
  void ResizeWindow(TNativeWindow window, int clientWidth, int clientHeight);
  // One step of a border dragged to clientWidth x clientHeight on a
  // platform whose loop holds NextEvent meanwhile: the window takes the
  // size, the host (when one is installed) handles it now, and the
  // Resized event is queued as well, as such a platform also queues it.
  void DragWindow(TNativeWindow window, int clientWidth, int clientHeight);
  void MoveWindow(TNativeWindow window, int left, int top);
  // The window manager draws another frame around the window (a theme
  // changed, the window was docked): FrameExtents reports `frame` for it
  // from now on, and the change is told as a real backend tells it, with a
  // Resized event of the client size it keeps and a Moved event of its
  // position, queued in that order. Unknown windows are ignored.
  void SetWindowFrame(TNativeWindow window, const TFrameExtents& frame);
  void CloseWindow(TNativeWindow window);
  // A press; its Clicks is 2 when it makes a double click with the press
  // before (see above).
  void PressMouse(TNativeWindow window, int x, int y, int button = 0);
  void ReleaseMouse(TNativeWindow window, int x, int y, int button = 0);
  void MoveMouse(TNativeWindow window, int x, int y);
  // A press and release at one point.
  void ClickMouse(TNativeWindow window, int x, int y);
  // Two clicks at one point, the second press a double click.
  void DoubleClickMouse(TNativeWindow window, int x, int y);
  // The wheel turned `notches` (positive away from the user) with the
  // pointer at x, y of the window.
  void TurnWheel(TNativeWindow window, int x, int y, int notches);
  void PressKey(TNativeWindow window, int key, std::uint32_t shift = 0);
  void ReleaseKey(TNativeWindow window, int key, std::uint32_t shift = 0);
  // Characters typed or committed by an input method: a Text event.
  void TypeText(TNativeWindow window, const std::string& text);
  // An input method's composition: `cursor` and `selectionLength` in bytes
  // of `text`, as the Composition event carries them; an empty text ends it.
  void Compose(TNativeWindow window, const std::string& text, int cursor = 0,
               int selectionLength = 0);
  void Quit();
  // Moves the virtual clock on by `ms` milliseconds, as if the user had
  // waited that long; timers that fall due fire at the application's next
  // look at them (ProcessMessages, HandleMessage).
  void AdvanceTime(std::uint64_t ms) { FTime += ms; }
  void Post(const TBackendEvent& event) { FQueue.push_back(event); }
  bool HasPendingEvents() const { return !FQueue.empty(); }

  // What PopupArea gives: the whole screen, unless a test sets another (a
  // window's client area, as a backend that draws popups inside the window
  // that had the latest input gives).
  TRect PopupAreaRect{0, 0, 1280, 1024};

  // Frames of more bytes than this cannot be had: NewFrame raises
  // std::bad_alloc for them, as a machine under an address-space cap does.
  // There is no limit unless a test sets one.
  std::size_t FrameByteLimit = SIZE_MAX;

  // Called when a waiting NextEvent finds the queue empty; see above.
  std::function<void(THeadlessBackend&)> OnIdle;

  // --- Other programs on the display -----------------------------------------
  // Who holds a selection: nobody, the program (its last set), or another
  // program that offers text, never answers, or offers no text.
  enum class TClipboardOwner { None, Program, Other, Silent, OtherNotText };
  // Another program takes `which` and offers `bytes` as its text, as it
  // would send them: not necessarily UTF-8 (a get repairs them), and a get
  // of more than ClipboardByteLimit bytes gives TooLarge.
  void TakeClipboard(TClipboardSelection which, std::string bytes);
  // Another program takes `which` and then never answers a request.
  void TakeClipboardSilently(TClipboardSelection which);
  // Another program takes `which` and offers no text (an image, say).
  void TakeClipboardWithoutText(TClipboardSelection which);
  // The owner of `which` ends and nobody takes the selection over.
  void DropClipboard(TClipboardSelection which);
  TClipboardOwner ClipboardOwner(TClipboardSelection which) const;
  // The bytes `which` offers: what another program reading it would get.
  const std::string& ClipboardBytes(TClipboardSelection which) const;

  // --- What a user would see ------------------------------------------------
  // The state of a window, or null for an unknown (or destroyed) one.
  const TWindowState* Window(TNativeWindow window) const;
  // Every SetTextInput call, in order (a test may clear it).
  std::vector<TTextInputCall> TextInputCalls;
  // Every window ever created, in order, with the title it had last.
  const std::vector<std::string>& TitlesSeen() const { return FTitlesSeen; }
  int WindowCount() const { return static_cast<int>(FWindows.size()); }

 private:
  // The fixed metric of one character width: every byte that starts a
  // UTF-8 character (is not a continuation byte) is one character.
  class TFixedMetric final : public TTextMetric {
   public:
    explicit TFixedMetric(int advance) : FAdvance(advance) {}
    int Step(std::string_view text, std::size_t& pos, TCarry&) override {
      return (static_cast<unsigned char>(text[pos++]) & 0xC0) == 0x80 ? 0 : FAdvance;
    }

   private:
    int FAdvance;
  };
  // The character height in pixels of `font` under the fixed metric.
  static int PixelHeight(const TFontDesc& font);

  int FPixelsPerInch;
  // The metrics handed out, by character width; a map, so that each stays
  // where it is as others are added.
  std::map<int, TFixedMetric> FMetrics;
  TNativeWindow FNext = 0;
  // Starts well away from 0, so that a time stored as "never" (0) is never
  // mistaken for now.
  std::uint64_t FTime = 1000000;
  std::map<TNativeWindow, TWindowState> FWindows;
  std::deque<TBackendEvent> FQueue;
  std::vector<std::string> FTitlesSeen;
  std::map<TNativeWindow, std::size_t> FTitleIndex;
  struct TSelection {
    TClipboardOwner Owner = TClipboardOwner::None;
    std::string Bytes;
  };
  TSelection& Selection(TClipboardSelection which) {
    return FSelections[which == TClipboardSelection::Primary ? 1 : 0];
  }
  const TSelection& Selection(TClipboardSelection which) const {
    return FSelections[which == TClipboardSelection::Primary ? 1 : 0];
  }
  TSelection FSelections[2];
  // The last press injected, for telling a double click.
  TBackendEvent FLastPress;
  std::uint64_t FLastPressTime = 0;
  bool FHasLastPress = false;
};

}  // namespace cl
