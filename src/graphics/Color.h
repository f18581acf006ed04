// Colours as the class library stores them, and their conversion to the
// pixels of a TBitmap32.
//
// A TColor is either a plain colour, 0x00BBGGRR (red in the low byte, as
// stored forms keep it), or a system colour, 0xFF000000 | index, whose RGB
// comes from the palette below at paint time. clNone and clDefault are
// markers, not colours: clNone means "paint nothing", clDefault means "the
// control's own default" and is resolved by the control before it paints.
#pragma once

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

// The pixel value (0xAARRGGBB) of a colour. Plain and system colours come out
// opaque (alpha 0xFF); a system index outside the palette gives opaque black.
// clNone and clDefault give 0 (alpha 0), which the canvas treats as "draw
// nothing", so an unresolved marker never paints a wrong colour. Of any other
// value only the low 24 bits count, as for a plain colour.
std::uint32_t ColorToRGB(TColor color);

// The stored-form name of a colour ("clBtnFace", "clRed", ...). Returns false,
// leaving `ident` untouched, for a value that has no name; the writer then
// stores the number.
bool ColorToIdent(TColor color, std::string& ident);

// The colour of a stored-form name. The match is exact (the names are
// case-sensitive as written above); returns false, leaving `color` untouched,
// for an unknown name.
bool IdentToColor(std::string_view ident, TColor& color);

}  // namespace cl
