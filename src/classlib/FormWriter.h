// Writing a component and the components it owns as a binary stored form.
#pragma once

#include <cstdint>
#include <vector>

namespace cl {

class TComponent;

// Writes `root` as a binary stream that ReadComponent reads back.
//
// Each object gets its published properties in declaration order
// (ancestors' first), leaving out values equal to the property's default and
// properties whose stored test says no. A nested persistent (Font) writes
// its own stored properties as dotted names ("Font.Color"). Integers go in
// the smallest of int8, int16, int32 (int64 beyond); integer types with
// named values write the name (clBtnFace, crDrag); enumerations and sets
// write value names; text is always a short string up to 255 bytes and a
// long string beyond, never the UTF-8 or wide kinds, since the library keeps
// all text as UTF-8 bytes already. An event is written when it is bound to a
// published method of root, a reference when it names root or a named
// component that root owns; anything else cannot be resolved by the reader
// and is left out.
//
// Child objects: every component that root owns is written once. A control
// whose Parent is root or another control owned by root is written under
// that parent, in the order of the parent's Controls(i) (the window
// system's order: non-windowed children first); everything else - the
// components that are not controls, and controls without such a parent -
// follows root's own controls directly under root, in root's Components(i)
// order. Components owned by others are not written, even when they are
// children of a control that is. A part of a component that is not a
// control (a menu item: TComponent::GetParentComponent) is written under
// that component, after its controls, in GetChildComponents order, and
// is left out when that component is not written.
//
// Raises EInvalidOperation for what the stream cannot hold (a name longer
// than 255 bytes, an enumeration value with no name, more than 256 levels).
std::vector<std::uint8_t> WriteComponent(const TComponent& root);

}  // namespace cl
