// Reading a binary stored form into an existing root component.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cl {

class TComponent;

// Reads the binary stream `data` into `root`.
//
// The whole stream is parsed first; a stream that is broken anywhere
// changes nothing. Then:
// - The root object's class name must be root's class (compared without
//   regard to case); its object name becomes root's Name.
// - Properties are applied in stream order. A dotted name ("Font.Color")
//   walks nested persistent objects. Integers of any width, identifiers for
//   integer types with named values (colours, cursors), identifiers for
//   enumerations, sets, True/False and every string kind are accepted where
//   they fit; a wide string becomes UTF-8, with U+FFFD for a lone surrogate.
// - Each child object is created by class name from the class registry with
//   root as its owner. When it is a control and the enclosing object is a
//   windowed control, it gets that parent before its properties are read
//   (so that Parent* properties see the parent). A control enclosed by
//   anything else (a control that cannot hold children, a menu, a menu
//   item, a timer) is an error, but for a root that is not a control: its
//   controls have no parent. Any other component is handed its enclosing
//   object through SetParentComponent (a menu item joins its menu there)
//   before its properties are read; what that raises is a read error, and
//   so is a component that did not become a part of an enclosing object
//   other than root (GetParentComponent names it), such as a timer inside
//   a panel or a menu. So every component read stands where WriteComponent
//   writes it again. A child with the "inherited" flag is not created but
//   found among root's components by name (one that this stream has read
//   already is an error); "inline" children are created like others; the
//   child position is not applied.
// - An event identifier binds the event to the published method of that
//   name of root's class, on root; root is then the closure's target
//   (Event.h), so that none of these events runs once root is being
//   destroyed, even one raised by a component that root's destruction
//   takes along (a nested form's OnDestroy). A component reference is
//   resolved after the whole stream was read, by name among root's
//   components and root itself; nil clears either.
//
// Loading state: root and every component read carry csLoading while the
// read runs. At the end the components read get Loaded() in stream order
// (parents before their children). Root does not: its caller (TForm's second
// construction phase) calls root.Loaded() itself once ReadComponent returns,
// so root is finished last; ReadComponent gives root back with the loading
// flag it came with.
//
// Errors: EReadError with what was wrong and "at offset N", the offset of
// the field at fault. An exception that a property's writer raises by the
// component's own rule keeps its class and its Message(); its Text() has
// the same place ("Setting P.GlueLabels: ... at offset N"). Every
// component created by the read is destroyed
// again and found ones lose their loading flag; properties of root (and of
// found components) that were applied before the fault keep their new
// values.
void ReadComponent(TComponent& root, const std::uint8_t* data, std::size_t size);

}  // namespace cl
