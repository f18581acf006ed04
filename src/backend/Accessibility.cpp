/*
 * Keeps the installed accessibility bridge in one function-local static that owns it; installing
 * another moves the former one out to the caller, who then owns it.
 */
#include "backend/Accessibility.h"

#include <utility>

namespace cl {

namespace {
std::unique_ptr<TAccessibilityBridge>& InstalledBridge() {
  static std::unique_ptr<TAccessibilityBridge> bridge;
  return bridge;
}
}  // namespace

TAccessibilityBridge* AccessibilityBridge() {
  return InstalledBridge().get();
}

std::unique_ptr<TAccessibilityBridge> SetAccessibilityBridge(
    std::unique_ptr<TAccessibilityBridge> bridge) {
  return std::exchange(InstalledBridge(), std::move(bridge));
}

}  // namespace cl
