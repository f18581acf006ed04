// The AT-SPI 2 bridge: the program's accessibility model (the contract's
// TAccessibleModel) served over D-Bus to the desktop's assistive
// technology (Orca, pyatspi, accerciser), with libdbus and nothing else.
//
// At its first turn the bridge asks the session bus for the accessibility
// bus (org.a11y.Bus GetAddress), connects to it and embeds the program in
// the registry's desktop (org.a11y.atspi.Socket Embed). Every call it makes
// is asynchronous and has a deadline of its own, so that a bus or a
// registry that never answers keeps nothing waiting: the program starts and
// runs as without a bridge, and a registry (or accessibility bus) that
// appears later is joined then, as is one that comes back after it went.
//
// From then on every node of the model is an object on the accessibility
// bus with the interfaces it has (Accessible, Component, Action, Text,
// EditableText, Application for the root, and the Cache), answered from
// the model as it is at that turn. A client may instead connect to the
// program's own server (GetApplicationBusAddress, in the user's runtime
// folder) and ask there, a hop shorter. Changes are sent as events only while
// a client of the registry listens for them, once a turn: the bridge
// compares each node with what it was at the last turn and sends one event
// for each change (one bounds-changed per node however often it moved).
#pragma once

#include <memory>
#include <string>

#include "backend/Accessibility.h"

namespace cl {

// The bridge for this process's environment: null when NO_AT_BRIDGE is 1
// or when there is no session bus (DBUS_SESSION_BUS_ADDRESS unset or
// empty), so that then nothing of it is made or run.
std::unique_ptr<TAccessibilityBridge> CreateAtspiBridge();

// A bridge that asks the session bus at `sessionAddress` (a D-Bus address)
// for the accessibility bus, whatever the environment says.
std::unique_ptr<TAccessibilityBridge> CreateAtspiBridge(const std::string& sessionAddress);

}  // namespace cl
