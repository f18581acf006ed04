// The density of a screen as people and desktops write it down: the value
// of the Xft.dpi resource a desktop sets on its X display, or of the
// environment variable that overrides what a display says.
//
// A real backend reports, through TBackend::PixelsPerInch, the environment
// variable's density when it is set to one, else the display's own, else
// 96. The headless backend reads neither: its density is the one it is made
// with, so that a test lays out the same in every environment.
#pragma once

#include <optional>
#include <string_view>

namespace cl {

// The environment variable that names the screen's density for a real
// display, for a desktop that sets none (or a wrong one) and for tests.
inline constexpr const char* DensityVariable = "ALIGN_DPI";

// The densities a screen may be given: from a quarter of the classic 96 to
// ten times it. A value outside is taken for a mistake, not obeyed.
inline constexpr int MinScreenDensity = 24;
inline constexpr int MaxScreenDensity = 960;

// The density `text` names: a decimal number of pixels per inch, whole or
// with a fraction ("192", "144.0", "120.5"), with blanks around it allowed,
// rounded to the nearest whole density (halves up). None for anything else,
// for an empty text, and for a density outside the range above.
std::optional<int> ParsePixelsPerInch(std::string_view text);

}  // namespace cl
