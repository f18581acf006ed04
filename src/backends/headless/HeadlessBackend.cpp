#include "backends/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "backend/Utf8Repair.h"
#include "base/SysUtils.h"

namespace cl {

THeadlessBackend::THeadlessBackend(int pixelsPerInch) : FPixelsPerInch(pixelsPerInch) {
  if (pixelsPerInch <= 0)
    throw EInvalidOperation("A screen's density must be positive");
}

TNativeWindow THeadlessBackend::CreateNativeWindow(const TNativeWindowDesc& desc) {
  TNativeWindow id = ++FNext;
  FWindows[id].Desc = desc;
  if (desc.Popup)
    FWindows[id].Extents = {};
  FTitleIndex[id] = FTitlesSeen.size();
  FTitlesSeen.push_back(desc.Title);
  return id;
}

void THeadlessBackend::DestroyNativeWindow(TNativeWindow window) {
  FWindows.erase(window);
}

void THeadlessBackend::ShowNativeWindow(TNativeWindow window, bool visible) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  if (visible && it->second.Visible)
    ++it->second.Raises;
  it->second.Visible = visible;
}

void THeadlessBackend::SetNativeModalFor(TNativeWindow window, TNativeWindow owner) {
  auto it = FWindows.find(window);
  if (it != FWindows.end())
    it->second.ModalFor = owner;
}

void THeadlessBackend::SetNativeBounds(TNativeWindow window, int left, int top, int clientWidth,
                                       int clientHeight) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  it->second.Desc.Left = left;
  it->second.Desc.Top = top;
  it->second.Desc.ClientWidth = clientWidth;
  it->second.Desc.ClientHeight = clientHeight;
}

void THeadlessBackend::SetNativeTitle(TNativeWindow window, const std::string& title) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  it->second.Desc.Title = title;
  FTitlesSeen[FTitleIndex[window]] = title;
}

void THeadlessBackend::SetNativeIcon(TNativeWindow window, const TIconImage& icon) {
  auto it = FWindows.find(window);
  if (it != FWindows.end())
    it->second.Icon = icon;
}

TFrameExtents THeadlessBackend::FrameExtents(TNativeWindow window) {
  auto it = FWindows.find(window);
  return it == FWindows.end() ? Frame : it->second.Extents;
}

bool THeadlessBackend::NextEvent(TBackendEvent& event, bool wait) {
  ReportKeptFault();
  if (FQueue.empty() && wait && OnIdle)
    OnIdle(*this);
  if (FQueue.empty())
    return false;
  event = std::move(FQueue.front());
  FQueue.pop_front();
  return true;
}

bool THeadlessBackend::WaitEvent(TBackendEvent& event, int timeoutMs) {
  if (NextEvent(event, true))
    return true;
  // Nobody will type while the program waits: the wait runs its course at
  // once, on the virtual clock.
  FTime += static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  return false;
}

TBitmap32 THeadlessBackend::NewFrame(int width, int height) {
  // Counted as the bitmap counts them: a negative side is no pixels.
  std::size_t pixels =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (pixels > FrameByteLimit / sizeof(std::uint32_t))
    throw std::bad_alloc();
  return TBackend::NewFrame(width, height);
}

void THeadlessBackend::Present(TNativeWindow window, const TBitmap32& frame, const TRect& dirty) {
  if (dirty.IsEmpty())
    PresentRects(window, frame, {});
  else
    PresentRects(window, frame, {&dirty, 1});
}

void THeadlessBackend::PresentRects(TNativeWindow window, const TBitmap32& frame,
                                    std::span<const TRect> dirty) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  // What the window shows is kept apart from the form's frame, as a screen
  // keeps it. At the same size only the dirty parts changed since the last
  // present (the contract says so), and only they are copied: a click that
  // repaints one button copies that button, not the whole client area, and
  // the kept picture is not allocated anew at every present. A new size
  // takes a copy of the whole, which has no spare room whatever room the
  // form keeps in its frame.
  TBitmap32& shown = it->second.Frame;
  const bool sameSize = shown.Width() == frame.Width() && shown.Height() == frame.Height();
  if (!sameSize)
    shown = frame;
  TRect bounds;
  it->second.DirtyRects.assign(dirty.begin(), dirty.end());
  for (const TRect& r : dirty) {
    bounds = UnionRect(bounds, r);
    const TRect part = IntersectRect(r, frame.BoundsRect());
    if (sameSize && !part.IsEmpty())
      shown.Draw(part.Left, part.Top, frame, part);
  }
  it->second.Dirty = bounds;
  ++it->second.Presents;
}

int THeadlessBackend::PixelHeight(const TFontDesc& font) {
  return std::max(1, font.Height < 0 ? -font.Height : font.Height - 2);
}

TTextMetric& THeadlessBackend::TextMetric(const TFontDesc& font) {
  const int advance = (PixelHeight(font) + 1) / 2;
  return FMetrics.try_emplace(advance, advance).first->second;
}

TSize THeadlessBackend::TextExtent(const TFontDesc& font, std::string_view text) {
  const int h = PixelHeight(font);
  int chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80)
      ++chars;  // count code points, not bytes
  return {chars * ((h + 1) / 2), h + 2};
}

void THeadlessBackend::SetNativeCursor(TNativeWindow window, TCursorShape shape) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  it->second.Cursor = shape;
  ++it->second.CursorRequests;
}

const THeadlessBackend::TWindowState* THeadlessBackend::Window(TNativeWindow window) const {
  auto it = FWindows.find(window);
  return it == FWindows.end() ? nullptr : &it->second;
}

void THeadlessBackend::ResizeWindow(TNativeWindow window, int clientWidth, int clientHeight) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Resized;
  e.Window = window;
  e.Width = clientWidth;
  e.Height = clientHeight;
  // The window itself changes at once, as a real one does under the user's
  // hand; the event tells the program afterwards.
  SetNativeBounds(window, Window(window) ? Window(window)->Desc.Left : 0,
                  Window(window) ? Window(window)->Desc.Top : 0, clientWidth, clientHeight);
  Post(e);
}

void THeadlessBackend::DragWindow(TNativeWindow window, int clientWidth, int clientHeight) {
  // As ResizeWindow, and the host hears of the size at once, as during a
  // drag that the platform's own loop runs.
  ResizeWindow(window, clientWidth, clientHeight);
  TBackendEvent e = FQueue.back();
  DeliverNow(e);
}

void THeadlessBackend::MoveWindow(TNativeWindow window, int left, int top) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Moved;
  e.Window = window;
  e.X = left;
  e.Y = top;
  // As with a resize, the window is where the user put it before the
  // program hears of it.
  if (const TWindowState* w = Window(window))
    SetNativeBounds(window, left, top, w->Desc.ClientWidth, w->Desc.ClientHeight);
  Post(e);
}

namespace {

TBackendEvent Event(TBackendEventKind kind, TNativeWindow window) {
  TBackendEvent e;
  e.Kind = kind;
  e.Window = window;
  return e;
}

TBackendEvent MouseEvent(TBackendEventKind kind, TNativeWindow window, int x, int y, int button) {
  TBackendEvent e = Event(kind, window);
  e.X = x;
  e.Y = y;
  e.Button = button;
  return e;
}

TBackendEvent KeyEvent(TBackendEventKind kind, TNativeWindow window, int key, std::uint32_t shift) {
  TBackendEvent e = Event(kind, window);
  e.Key = key;
  e.Shift = shift;
  return e;
}

}  // namespace

void THeadlessBackend::SetWindowFrame(TNativeWindow window, const TFrameExtents& frame) {
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  it->second.Extents = frame;
  // The client area keeps its size and the window its place; what changes
  // is the outer size, which the program learns from the reports.
  TBackendEvent resized = Event(TBackendEventKind::Resized, window);
  resized.Width = it->second.Desc.ClientWidth;
  resized.Height = it->second.Desc.ClientHeight;
  Post(resized);
  TBackendEvent moved = Event(TBackendEventKind::Moved, window);
  moved.X = it->second.Desc.Left;
  moved.Y = it->second.Desc.Top;
  Post(moved);
}

void THeadlessBackend::CloseWindow(TNativeWindow window) {
  Post(Event(TBackendEventKind::CloseRequested, window));
}

void THeadlessBackend::PressMouse(TNativeWindow window, int x, int y, int button) {
  TBackendEvent e = MouseEvent(TBackendEventKind::MouseDown, window, x, y, button);
  const bool second = FHasLastPress && FLastPress.Clicks == 1 && FLastPress.Window == window &&
                      FLastPress.Button == button &&
                      std::abs(FLastPress.X - x) <= DoubleClickDistance &&
                      std::abs(FLastPress.Y - y) <= DoubleClickDistance &&
                      FTime - FLastPressTime <= DoubleClickTime;
  e.Clicks = second ? 2 : 1;
  FLastPress = e;
  FLastPressTime = FTime;
  FHasLastPress = true;
  Post(e);
}

void THeadlessBackend::ReleaseMouse(TNativeWindow window, int x, int y, int button) {
  Post(MouseEvent(TBackendEventKind::MouseUp, window, x, y, button));
}

void THeadlessBackend::MoveMouse(TNativeWindow window, int x, int y) {
  Post(MouseEvent(TBackendEventKind::MouseMove, window, x, y, 0));
}

void THeadlessBackend::ClickMouse(TNativeWindow window, int x, int y) {
  PressMouse(window, x, y);
  ReleaseMouse(window, x, y);
}

void THeadlessBackend::TurnWheel(TNativeWindow window, int x, int y, int notches) {
  TBackendEvent e = Event(TBackendEventKind::MouseWheel, window);
  e.X = x;
  e.Y = y;
  e.Wheel = notches;
  Post(e);
}

void THeadlessBackend::DoubleClickMouse(TNativeWindow window, int x, int y) {
  // The first press starts a count of its own, whatever came before.
  FHasLastPress = false;
  ClickMouse(window, x, y);
  ClickMouse(window, x, y);
}

void THeadlessBackend::PressKey(TNativeWindow window, int key, std::uint32_t shift) {
  Post(KeyEvent(TBackendEventKind::KeyDown, window, key, shift));
}

void THeadlessBackend::ReleaseKey(TNativeWindow window, int key, std::uint32_t shift) {
  Post(KeyEvent(TBackendEventKind::KeyUp, window, key, shift));
}

void THeadlessBackend::TypeText(TNativeWindow window, const std::string& text) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Text;
  e.Window = window;
  e.Text = text;
  Post(e);
}

void THeadlessBackend::Compose(TNativeWindow window, const std::string& text, int cursor,
                               int selectionLength) {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Composition;
  e.Window = window;
  e.Text = text;
  e.X = cursor;
  e.Width = selectionLength;
  Post(e);
}

void THeadlessBackend::SetTextInput(TNativeWindow window, bool on, const TRect& caretRect) {
  TextInputCalls.push_back({window, on, caretRect});
  auto it = FWindows.find(window);
  if (it == FWindows.end())
    return;
  it->second.TextInput = on;
  it->second.TextInputRect = on ? caretRect : TRect{};
}

void THeadlessBackend::Quit() {
  TBackendEvent e;
  e.Kind = TBackendEventKind::Quit;
  Post(e);
}

TClipboardStatus THeadlessBackend::SetClipboardText(TClipboardSelection which,
                                                    std::string_view text) {
  if (text.size() > ClipboardByteLimit)
    return TClipboardStatus::TooLarge;
  Selection(which) = {TClipboardOwner::Program, RepairUtf8(text)};
  return TClipboardStatus::Ok;
}

TClipboardText THeadlessBackend::GetClipboardText(TClipboardSelection which) {
  const TSelection& s = Selection(which);
  switch (s.Owner) {
    case TClipboardOwner::None:
      return {TClipboardStatus::NoOwner, {}};
    case TClipboardOwner::Silent:
      // The whole wait goes by, and the owner keeps the selection.
      FTime += ClipboardAnswerMs;
      return {TClipboardStatus::TimedOut, {}};
    case TClipboardOwner::OtherNotText:
      return {TClipboardStatus::NotText, {}};
    case TClipboardOwner::Program:
    case TClipboardOwner::Other:
      break;
  }
  if (s.Bytes.size() > ClipboardByteLimit)
    return {TClipboardStatus::TooLarge, {}};
  if (s.Bytes.empty())
    return {TClipboardStatus::Empty, {}};
  return {TClipboardStatus::Ok, RepairUtf8(s.Bytes)};
}

bool THeadlessBackend::ClipboardHasText(TClipboardSelection which) {
  const TSelection& s = Selection(which);
  // Asked by the kinds offered, as on X11: no text is transferred, and an
  // owner that does not answer has none.
  if (s.Owner == TClipboardOwner::Silent)
    FTime += ClipboardAnswerMs;
  return (s.Owner == TClipboardOwner::Program || s.Owner == TClipboardOwner::Other) &&
         !s.Bytes.empty();
}

void THeadlessBackend::TakeClipboard(TClipboardSelection which, std::string bytes) {
  Selection(which) = {TClipboardOwner::Other, std::move(bytes)};
}

void THeadlessBackend::TakeClipboardSilently(TClipboardSelection which) {
  Selection(which) = {TClipboardOwner::Silent, {}};
}

void THeadlessBackend::TakeClipboardWithoutText(TClipboardSelection which) {
  Selection(which) = {TClipboardOwner::OtherNotText, {}};
}

void THeadlessBackend::DropClipboard(TClipboardSelection which) {
  Selection(which) = {};
}

THeadlessBackend::TClipboardOwner THeadlessBackend::ClipboardOwner(
    TClipboardSelection which) const {
  return Selection(which).Owner;
}

const std::string& THeadlessBackend::ClipboardBytes(TClipboardSelection which) const {
  return Selection(which).Bytes;
}

}  // namespace cl
