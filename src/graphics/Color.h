// Colours as the class library stores them, and their conversion to the
// pixels of a TBitmap32.
//
// A TColor is either a plain colour, 0x00BBGGRR (red in the low byte, as
// stored forms keep it), or a system colour, 0xFF000000 | index, whose RGB
// comes from the palette below at paint time. clNone and clDefault are
// markers, not colours: clNone means "paint nothing", clDefault means "the
// control's own default" and is resolved by the control before it paints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cl {

using TColor = std::int32_t;

// The high byte that marks a system colour.
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

// The number of system colours the palette knows (indices 0 .. count-1).
inline constexpr int SystemColorCount = 25;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// Builds a plain colour from its channels.
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// The classic grey desktop scheme, as 0xRRGGBB, by system colour index. It
// is fixed rather than read from the host so that every backend and every
// test sees the same pixels.
inline constexpr std::array<std::uint32_t, SystemColorCount> SystemPalette = {
    0xC0C0C0,  // clScrollBar
    0x008080,  // clBackground
    0x000080,  // clActiveCaption
    0x808080,  // clInactiveCaption
    0xC0C0C0,  // clMenu
    0xFFFFFF,  // clWindow
    0x000000,  // clWindowFrame
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0xFFFFFF,  // clCaptionText
    0xC0C0C0,  // clActiveBorder
    0xC0C0C0,  // clInactiveBorder
    0x808080,  // clAppWorkSpace
    0x000080,  // clHighlight
    0xFFFFFF,  // clHighlightText
    0xC0C0C0,  // clBtnFace
    0x808080,  // clBtnShadow
    0x808080,  // clGrayText
    0x000000,  // clBtnText
    0xC0C0C0,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight
    0x000000,  // cl3DDkShadow
    0xDFDFDF,  // cl3DLight
    0x000000,  // clInfoText
    0xFFFFE1,  // clInfoBk
};

// The pixel value (0xAARRGGBB) of a colour. Plain and system colours come out
// opaque (alpha 0xFF); a system index outside the palette gives opaque black.
// clNone and clDefault give 0 (alpha 0), which the canvas treats as "draw
// nothing", so an unresolved marker never paints a wrong colour. Of any other
// value only the low 24 bits count, as for a plain colour.
//
// Every fill and every line converts its colour, several times for each
// control painted, so the conversion is inline rather than a call.
constexpr std::uint32_t ColorToRGB(TColor color) {
  if (color == clNone || color == clDefault) {
    return 0;
  }
  std::uint32_t rgb;
  const auto bits = static_cast<std::uint32_t>(color);
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    const std::uint32_t index = bits & 0x00FFFFFFu;
    rgb = index < SystemPalette.size() ? SystemPalette[index] : 0;
  } else {
    // Stored order is BGR; the bitmap wants RGB.
    rgb = ((bits & 0xFFu) << 16) | (bits & 0xFF00u) | ((bits >> 16) & 0xFFu);
  }
  return 0xFF000000u | rgb;
}

// The stored-form name of a colour ("clBtnFace", "clRed", ...). Returns false,
// leaving `ident` untouched, for a value that has no name; the writer then
// stores the number.
bool ColorToIdent(TColor color, std::string& ident);

// The colour of a stored-form name. The match is exact (the names are
// case-sensitive as written above); returns false, leaving `color` untouched,
// for an unknown name.
bool IdentToColor(std::string_view ident, TColor& color);

}  // namespace cl
