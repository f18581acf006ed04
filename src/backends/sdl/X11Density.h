// The density an X desktop gives its screen: the Xft.dpi resource of the
// display's resource database (RESOURCE_MANAGER, which xrdb and the
// desktops' settings daemons write), the one setting that toolkits on X
// all follow for high-density screens. The physical size an X server
// reports is not used: Xvfb and many drivers derive it from 96 whatever
// the screen is.
#pragma once

#include <optional>
#include <string>

namespace cl {

// The Xft.dpi of the display DISPLAY names, as written (ParsePixelsPerInch
// reads it), through a connection of its own that is closed again; none
// when the display does not open, or has no resources or no Xft.dpi.
std::optional<std::string> X11ResourceDensity();

}  // namespace cl
