#include "backends/sdl/X11Density.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <string>

namespace cl {

std::optional<std::string> X11ResourceDensity() {
  // SDL's own connection exists only inside its video driver, and forms
  // ask for the density before any window could lend it; one short
  // connection of this module's own reads the root window's property.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return std::nullopt;
  std::optional<std::string> density;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        density = std::string(value.addr);
      XrmDestroyDatabase(db);
    }
  }
  XCloseDisplay(display);
  return density;
}

}  // namespace cl
