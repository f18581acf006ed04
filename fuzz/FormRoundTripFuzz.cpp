// The writer against the reader: an input that ReadComponent accepts into
// a fresh TForm1 (FuzzForm.h) is written with WriteComponent and the
// written stream read into a second form. Both forms must hold the same
// tree: the same components in the same order, with the same classes,
// names, parents and published property values (nested objects, references
// and bound events included). Writing the second form must then give the
// very bytes of the first write. The writer may refuse what a stream cannot
// hold (EInvalidOperation); the reader must accept all that the writer
// wrote, but for the aligning panel's guard (see below). A failed check
// prints what differs before it stops the fuzzer.
//
// It shares its inputs, seeds and dictionary with formstream_fuzz:
//   formroundtrip_fuzz -dict=fuzz/FormStream.dict build-fuzz/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FuzzForm.h"
#include "alpanel/AlPanel.h"
#include "base/SysUtils.h"
#include "classlib/Component.h"
#include "classlib/Control.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/TypInfo.h"
#include "classlib/WinControl.h"
#include "formstream/TextForm.h"

namespace {

using namespace alpanel;
using namespace cl;

// The name by which the tree refers to a component: its Name, or its place
// among the root's components when it has none (a reference to an unnamed
// component cannot be stored, but its parent can be told apart).
std::string RefName(const TComponent* c, const TComponent& root) {
  if (c == nullptr)
    return "nil";
  if (c == &root)
    return "<root>";
  if (!c->Name().empty())
    return c->Name();
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (root.Components(i) == c)
      return "#" + std::to_string(i);
  return "<foreign>";
}

// Every published property of `object`, in declaration order, one per
// line, the nested objects' properties under their dotted names.
void DescribeProperties(const TObject& object, const TComponent& root, const std::string& prefix,
                        std::string& out) {
  for (const TPropInfo* prop : object.ClassInfo().Properties()) {
    out += prefix + prop->Name + "=";
    switch (prop->Kind) {
      case TTypeKind::Integer:
      case TTypeKind::Boolean:
      case TTypeKind::Enumeration:
      case TTypeKind::Set:
        out += std::to_string(prop->GetOrd(object)) + "\n";
        break;
      case TTypeKind::String:
        out += "'" + prop->GetStr(object) + "'\n";
        break;
      case TTypeKind::StringList:
        for (const std::string& s : prop->GetStrList(object))
          out += "'" + s + "' ";
        out += "\n";
        break;
      case TTypeKind::Class: {
        out += "\n";
        if (const TPersistent* nested = prop->GetObject(object))
          DescribeProperties(*nested, root, prefix + prop->Name + ".", out);
        break;
      }
      case TTypeKind::Component:
        out += RefName(prop->GetComponent(object), root) + "\n";
        break;
      case TTypeKind::Method: {
        auto [data, method] = prop->GetMethod(object);
        out += method == nullptr
                   ? std::string("nil")
                   : RefName(dynamic_cast<const TComponent*>(data), root) + "." + method->Name();
        out += "\n";
        break;
      }
    }
  }
}

// The whole tree: the root, each control under its parent in the
// parent's child order, then the components that no control of the tree
// holds, in the root's order. Each comes with its class, its name and, for
// a control, its parent and its place among the parent's children, for a
// part (a menu item) its whole, and its own parts in their order. Then
// the root's own order of its components: the writer keeps it, since the
// reader creates components in stream order.
std::string DescribeTree(const TComponent& root) {
  std::string out;
  std::set<const TComponent*> seen;
  std::function<void(const TComponent&)> describe = [&](const TComponent& c) {
    seen.insert(&c);
    out += "object " + RefName(&c, root) + ": " + c.ClassName() + "\n";
    const auto* control = dynamic_cast<const TControl*>(&c);
    if (control != nullptr)
      out += "parent " + RefName(control->Parent(), root) + "\n";
    if (const TComponent* whole = c.GetParentComponent())
      out += "part of " + RefName(whole, root) + "\n";
    std::vector<TComponent*> parts;
    c.GetChildComponents(parts);
    for (const TComponent* part : parts)
      out += "part " + RefName(part, root) + "\n";
    DescribeProperties(c, root, "  ", out);
    if (const auto* parent = dynamic_cast<const TWinControl*>(&c))
      for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* child = parent->Controls(i);
        if (child->Owner() == &root && seen.count(child) == 0)
          describe(*child);
      }
  };
  describe(root);
  for (int i = 0; i < root.ComponentCount(); ++i)
    if (seen.count(root.Components(i)) == 0)
      describe(*root.Components(i));
  out += "owned:";
  for (int i = 0; i < root.ComponentCount(); ++i)
    out += " " + RefName(root.Components(i), root);
  out += "\n";
  return out;
}

// Reads `stream` into a fresh form; null when the reader refuses it.
fuzzform::TForm1* Read(const std::vector<std::uint8_t>& stream) {
  auto* form = new fuzzform::TForm1(nullptr);
  try {
    ReadComponent(*form, stream.data(), stream.size());
  } catch (const Exception&) {
    Free(form);
    return nullptr;
  }
  return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzform::SetUpOnce();
  fuzzform::TForm1* first = Read(fuzzform::WithSignature(data, size));
  if (first == nullptr)
    return 0;
  std::vector<std::uint8_t> written;
  try {
    written = WriteComponent(*first);
  } catch (const EInvalidOperation&) {
    Free(first);
    return 0;
  }
  // The one refusal the writer's output may meet is the aligning panel's
  // own: the writer stores properties in declaration order, AligningActive
  // before the flags it guards, so an active panel with a guarded flag off
  // its default cannot be read back (its stream tests show that this is
  // the panel's behaviour). Such a form has no round trip to check.
  auto* second = new fuzzform::TForm1(nullptr);
  try {
    ReadComponent(*second, written.data(), written.size());
  } catch (const ECannotAssignToActive&) {
    Free(second);
    Free(first);
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "The reader refused what the writer wrote: %s\n%s", e.Message().c_str(),
                 ObjectBinaryToText(written.data(), written.size()).c_str());
    __builtin_trap();
  }
  const std::string before = DescribeTree(*first), after = DescribeTree(*second);
  if (before != after) {
    std::fprintf(stderr, "The tree read back differs.\nFirst:\n%s\nSecond:\n%s", before.c_str(),
                 after.c_str());
    __builtin_trap();
  }
  const std::vector<std::uint8_t> again = WriteComponent(*second);
  if (again != written) {
    std::fprintf(stderr, "The second write differs.\nFirst:\n%s\nSecond:\n%s",
                 ObjectBinaryToText(written.data(), written.size()).c_str(),
                 ObjectBinaryToText(again.data(), again.size()).c_str());
    __builtin_trap();
  }
  Free(first);
  Free(second);
  return 0;
}
