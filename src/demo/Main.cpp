// The program entry: no arguments, one window, exit code 0.
#include "backend/Accessibility.h"
#include "classlib/Application.h"
#include "demo/TestUnit.h"
#ifdef ALIGN_HAVE_ATSPI
#include "a11y/atspi/AtspiBridge.h"
#endif

int main() {
#ifdef ALIGN_HAVE_ATSPI
  // Screen readers see the window through AT-SPI where the desktop has an
  // accessibility bus; the bridge is made only where a session bus is.
  cl::SetAccessibilityBridge(cl::CreateAtspiBridge());
#endif
  {
    cl::TApplicationScope application;
    RegisterTestUnitClasses();
    cl::Application->Initialize();
    cl::Application->CreateForm(Form1);
    cl::Application->Run();
  }
  cl::SetAccessibilityBridge(nullptr);
  return 0;
}
