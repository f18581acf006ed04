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
// that parent; everything else - the components that are not controls, and
// controls without such a parent - is written directly under root. A part of
// a component that is not a control (a menu item: GetParentComponent) is
// written under that component, after its controls, in GetChildComponents
// order, and is left out when that component is not written. Components
// owned by others are not written, even when they are children of a control
// that is.
//
// Order: the children of one object are written in root's order of its
// components (Components(i), the order of creation). The reader creates
// components in stream order and gives each control to its parent as it is
// created, so a written form reads back with root's order and every
// parent's list of controls as they were, whenever root's order is one that
// a stream can hold: each component after the one it is written under, and
// the components written under one object together, as after any read
// into a root that owned nothing. (Code that made a panel, a second panel
// and then a child of the first gets the child back before the second
// panel.) A parent's list holds its
// non-windowed children first, then its windowed ones, each kind in the
// order it was given that parent; where code moved a control between
// parents so that this order and root's disagree, the parent's wins for
// each kind, and root's order only interleaves the kinds (and, under root,
// the components that stand under no control). So a parent's list always
// reads back as it was. The window system's order itself (non-windowed
// first) is not the stream's: it would turn a panel made before a bevel
// into one made after it.
//
// Raises EInvalidOperation for what the stream cannot hold (a name longer
// than 255 bytes, an enumeration value with no name, more than 256 levels).
std::vector<std::uint8_t> WriteComponent(const TComponent& root);

}  // namespace cl
