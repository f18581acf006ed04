// Window messages: the record that message handlers receive, the numbers the
// library sends, and the helpers that pack two 16-bit values into a parameter.
#pragma once

#include <cstdint>

namespace cl {

// One message as delivered to a control's Dispatch. A handler may set Result.
struct TMessage {
  std::uint32_t Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
// The second press of a double click of the left button, in place of its
// WM_LBUTTONDOWN.
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
// The wheel turned: WParam holds the shift state's mask, LParam the
// notches (positive away from the user); Result 1 when the control took it.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_PARENTNOTIFY = 0x0210;

// Size types carried in WParam of WM_SIZE.
inline constexpr std::uintptr_t SIZE_RESTORED = 0;

// Messages of the library itself, above the range of window messages.
inline constexpr std::uint32_t CM_BASE = 0xB000;
inline constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 1;
inline constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 2;
inline constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 3;
inline constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 4;
inline constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 5;
inline constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 6;
inline constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 7;
// Sent by a form to every windowed control on it after its focus moved
// (TForm::SetActiveControl); LParam is the newly focused control (a
// TWinControl*, or 0 for none). A default button repaints on it.
inline constexpr std::uint32_t CM_FOCUSCHANGED = CM_BASE + 8;

constexpr std::intptr_t MakeLParam(std::uint32_t low, std::uint32_t high) {
  return static_cast<std::intptr_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr std::uint16_t LoWord(std::uintptr_t value) {
  return static_cast<std::uint16_t>(value);
}
constexpr std::uint16_t HiWord(std::uintptr_t value) {
  return static_cast<std::uint16_t>(value >> 16);
}

}  // namespace cl
