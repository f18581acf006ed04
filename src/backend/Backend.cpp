/*
 * Supplies what TBackend does where a platform overrides nothing, and keeps the library's current
 * backend and its host. The two are stored apart, so either can be installed first; Backend,
 * SetBackend and SetBackendHost each bring the current backend's host pointer into line with the
 * stored one. A fault raised by the host during a direct delivery takes two steps: DeliverNow
 * catches and stores it, and ReportKeptFault later hands it on from outside the platform's loop.
 */
#include "backend/Backend.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "backend/BackendHost.h"
#include "backend/Utf8Repair.h"
#include "graphics/Bitmap.h"

namespace cl {

namespace {
// A function-local static is built on first use, so this works even when called from another
// file's static initialiser. The reference lets callers replace the owner.
std::unique_ptr<TBackend>& Current() {
  static std::unique_ptr<TBackend> current;
  return current;
}

TBackendHost*& CurrentHost() {
  static TBackendHost* host = nullptr;
  return host;
}
}  // namespace

TRect TBackend::PopupArea() {
  const TSize screen = ScreenSize();
  return {0, 0, screen.cx, screen.cy};
}

TBitmap32 TBackend::NewFrame(int width, int height) {
  return TBitmap32(width, height);
}

bool TBackend::WaitEvent(TBackendEvent& event, int timeoutMs) {
  // Polls in short sleeps: a backend that can sleep on its own input with a
  // limit does better, and overrides this.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The deadline is tested only after a miss, so a timeout of 0 still takes an event that is
  // already pending.
  while (!NextEvent(event, false)) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return false;
    // The sleep is cut to the time left: with 3 ms to go it asks for 3, not 5.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(5)));
  }
  return true;
}

std::uint64_t TBackend::TickCount() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void TBackend::PresentRects(TNativeWindow window, const TBitmap32& frame,
                            std::span<const TRect> dirty) {
  TRect bounds;
  for (const TRect& r : dirty)
    bounds = UnionRect(bounds, r);
  Present(window, frame, bounds);
}

std::string ClipboardStatusMessage(TClipboardStatus status) {
  switch (status) {
    case TClipboardStatus::Ok:
      return "The clipboard holds the text.";
    case TClipboardStatus::Empty:
      return "The clipboard is empty.";
    case TClipboardStatus::NoOwner:
      return "Nothing is on the clipboard.";
    case TClipboardStatus::TimedOut:
      return "The program that holds the clipboard did not answer within " +
             std::to_string(ClipboardAnswerMs / 1000) + " seconds.";
    case TClipboardStatus::TooLarge:
      return "The text is larger than the clipboard's limit of " +
             std::to_string(ClipboardByteLimit >> 20) + " MiB.";
    case TClipboardStatus::NotText:
      return "The clipboard holds no text.";
    // Leaves the switch for the sentence below it, which also serves a value outside the
    // enumeration.
    case TClipboardStatus::Unavailable:
      break;
  }
  return "The clipboard cannot be used.";
}

bool TBackend::HasClipboardSelection(TClipboardSelection which) const {
  return which == TClipboardSelection::Clipboard;
}

TClipboardStatus TBackend::SetClipboardText(TClipboardSelection which, std::string_view text) {
  if (!HasClipboardSelection(which))
    return TClipboardStatus::Unavailable;
  if (text.size() > ClipboardByteLimit)
    return TClipboardStatus::TooLarge;
  FClipboardText = RepairUtf8(text);
  FClipboardSet = true;
  return TClipboardStatus::Ok;
}

TClipboardText TBackend::GetClipboardText(TClipboardSelection which) {
  if (!HasClipboardSelection(which))
    return {TClipboardStatus::Unavailable, {}};
  // The flag tells a clipboard never set (NoOwner) from one set to an empty text (Empty), which
  // the string alone could not.
  if (!FClipboardSet)
    return {TClipboardStatus::NoOwner, {}};
  if (FClipboardText.empty())
    return {TClipboardStatus::Empty, {}};
  return {TClipboardStatus::Ok, FClipboardText};
}

bool TBackend::ClipboardHasText(TClipboardSelection which) {
  // The call is virtual, so a backend that overrides only GetClipboardText gets a matching answer
  // here; an empty text counts as none.
  return GetClipboardText(which).Status == TClipboardStatus::Ok;
}

bool TBackend::DeliverNow(const TBackendEvent& event) {
  if (FHost == nullptr)
    return false;
  try {
    FHost->DeliverEvent(event);
  } catch (...) {
    if (!FKeptFault) {
      FKeptFault = std::current_exception();
      FKeptFaultWindow = event.Window;
    }
  }
  // True even when the handler raised: the host has had the event, and the fault waits in
  // FKeptFault.
  return true;
}

void TBackend::ReportKeptFault() {
  if (!FKeptFault)
    return;
  // Taken first: the report runs a modal loop, whose NextEvent comes back
  // here and must not find the same fault again.
  std::exception_ptr fault = std::exchange(FKeptFault, nullptr);
  TNativeWindow window = std::exchange(FKeptFaultWindow, 0);
  if (FHost == nullptr)
    std::rethrow_exception(fault);
  FHost->ReportFault(fault, window);
}

// Steps over whole characters and stops at the end of the text. With a one-byte character followed
// by a three-byte one, a count of 1 gives 1, and counts of 2 or more give 4.
int Utf8CharsToBytes(std::string_view text, int chars) {
  std::size_t pos = 0;
  for (int i = 0; i < chars && pos < text.size(); ++i) {
    // A character is its first byte and the continuation bytes after it.
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
      ++pos;
  }
  return static_cast<int>(pos);
}

TBackend& Backend() {
  auto& current = Current();
  if (!current) {
    current = CreatePlatformBackend();
    current->SetHost(CurrentHost());
  }
  return *current;
}

std::unique_ptr<TBackend> SetBackend(std::unique_ptr<TBackend> backend) {
  if (backend)
    backend->SetHost(CurrentHost());
  // After the swap `backend` holds the former one, or null if there was none; its host is cleared
  // so that it delivers nothing more there. Installing null leaves the slot empty, and the next
  // Backend() call creates the platform's.
  std::swap(Current(), backend);
  if (backend)
    backend->SetHost(nullptr);
  return backend;
}

void SetBackendHost(TBackendHost* host) {
  CurrentHost() = host;
  // Asks Current() rather than Backend(), so installing a host does not create a backend; one
  // created later picks the host up from CurrentHost().
  if (Current())
    Current()->SetHost(host);
}

TBackendHost* BackendHost() {
  return CurrentHost();
}

}  // namespace cl
