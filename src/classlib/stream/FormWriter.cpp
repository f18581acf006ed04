/*
 * Turns a live component and what it owns into a binary form in two steps: a builder walks the
 * components and their properties into a TFormObject tree, then EmitBinaryForm makes the bytes.
 * The walk goes down from root through parent controls, then adds root's remaining components
 * directly under it. Below root only components that root owns are written, and references or
 * handlers that lead elsewhere are left out. The tree is complete before emission starts, so a
 * value that cannot be stored raises before any byte exists.
 */
#include "classlib/stream/FormWriter.h"

#include <string>

#include "classlib/Component.h"
#include "classlib/Control.h"
#include "classlib/WinControl.h"
#include "classlib/stream/FormTree.h"

namespace cl {

namespace {

using stream::TFormObject;
using stream::TFormProperty;
using stream::TFormValue;
using stream::TValueType;

TFormValue Ident(std::string name) {
  TFormValue v;
  v.Type = TValueType::Ident;
  v.Bytes = std::move(name);
  return v;
}

class TFormBuilder {
 public:
  explicit TFormBuilder(const TComponent& root) : FRoot(root) {}

  TFormObject Build() {
    TFormObject tree = Object(FRoot, 1);
    // The rest of root's components: those that are not placed under a
    // control of the stream.
    for (int i = 0; i < FRoot.ComponentCount(); ++i) {
      const TComponent* c = FRoot.Components(i);
      // A control placed under root or under a control root owns belongs to the parent walk in
      // Object; adding it here as well would store it twice.
      if (!PlacedUnderParent(*c))
        tree.Children.push_back(Object(*c, 2));
    }
    return tree;
  }

 private:
  static void CheckDepth(int depth) {
    // Depth 256 passes and 257 raises. Nested class properties count as levels too, although they
    // end up as flat dotted names, so objects that refer to each other in a circle end here as
    // well.
    if (depth > stream::MaxNesting)
      throw EInvalidOperation("Components nest deeper than a stored form allows");
  }

  // Whether a component owned by root goes under its parent control.
  bool PlacedUnderParent(const TComponent& c) const {
    auto* control = dynamic_cast<const TControl*>(&c);
    if (control == nullptr || control->Parent() == nullptr)
      return false;
    const TWinControl* parent = control->Parent();
    // A button owned by root but sitting on a panel with another owner yields false: the walk
    // skips that panel, so Build lists the button under root.
    return parent == &FRoot || parent->Owner() == &FRoot;
  }

  TFormObject Object(const TComponent& c, int depth) {
    CheckDepth(depth);
    TFormObject obj;
    obj.ClassName = c.ClassName();
    obj.Name = c.Name();
    Properties(obj, c, "", depth);
    if (auto* container = dynamic_cast<const TWinControl*>(&c)) {
      for (int i = 0; i < container->ControlCount(); ++i) {
        const TControl* child = container->Controls(i);
        // A child with another owner is skipped with everything below it.
        if (child->Owner() == &FRoot)
          obj.Children.push_back(Object(*child, depth + 1));
      }
    }
    return obj;
  }

  void Add(TFormObject& obj, std::string name, TFormValue value) {
    TFormProperty p;
    p.Name = std::move(name);
    p.Value = std::move(value);
    obj.Properties.push_back(std::move(p));
  }

  void Properties(TFormObject& obj, const TObject& instance, const std::string& prefix, int depth) {
    CheckDepth(depth);
    for (const TPropInfo* prop : instance.ClassInfo().Properties()) {
      if (!prop->IsStored(instance))
        continue;
      std::string name = prefix + prop->Name;
      if (prop->Kind == TTypeKind::Class) {
        // The nested object gets no entry of its own: its Size under Font becomes "Font.Size" in
        // the same list. A null object adds nothing.
        if (const TPersistent* nested = prop->GetObject(instance))
          Properties(obj, *nested, name + ".", depth + 1);
        continue;
      }
      if (prop->IsDefault(instance))
        continue;
      TFormValue v;
      switch (prop->Kind) {
        case TTypeKind::Integer: {
          std::int64_t value = prop->GetOrd(instance);
          std::string ident;
          if (prop->Idents != nullptr && prop->Idents->ToIdent(value, ident)) {
            v = Ident(ident);
          } else {
            v.Type = stream::IntegerTypeFor(value);
            v.Int = value;
          }
          break;
        }
        case TTypeKind::Boolean:
          v.Type = prop->GetOrd(instance) != 0 ? TValueType::True : TValueType::False;
          break;
        case TTypeKind::Enumeration: {
          std::int64_t value = prop->GetOrd(instance);
          if (value < 0 || static_cast<std::uint64_t>(value) >= prop->Enum->Names.size())
            throw EInvalidOperation("Property " + name + " holds " + IntToStr(value) +
                                    ", which is no value of " + prop->TypeName);
          v = Ident(prop->Enum->Names[static_cast<std::size_t>(value)]);
          break;
        }
        case TTypeKind::Set: {
          auto mask = static_cast<std::uint64_t>(prop->GetOrd(instance));
          v.Type = TValueType::Set;
          const std::vector<std::string>& names = prop->Enum->Names;
          // Bit n stands for names[n], so mask 5 gives names[0] and names[2]; an empty mask still
          // stores an empty set.
          for (std::size_t bit = 0; bit < 64; ++bit) {
            if ((mask & (std::uint64_t{1} << bit)) == 0)
              continue;
            if (bit >= names.size())
              throw EInvalidOperation("Property " + name + " holds a member that " +
                                      prop->TypeName + " does not name");
            v.Items.push_back(Ident(names[bit]));
          }
          break;
        }
        case TTypeKind::String:
          v.Bytes = prop->GetStr(instance);
          // 255 bytes still fit the one-byte length of String; 256 need LString.
          v.Type = v.Bytes.size() > 255 ? TValueType::LString : TValueType::String;
          break;
        case TTypeKind::Component: {
          const TComponent* target = prop->GetComponent(instance);
          // References are stored by name, so an unnamed target cannot be written. The continue
          // leaves the whole property out, as it applies to the loop and not the switch.
          if (target == nullptr || target->Name().empty())
            continue;
          if (target != &FRoot && target->Owner() != &FRoot)
            continue;
          v = Ident(target->Name());
          break;
        }
        case TTypeKind::Method: {
          auto [data, method] = prop->GetMethod(instance);
          // Only the name is stored, so it must lead back to this same method through root's
          // class. Testing data first keeps an event without a handler from reaching
          // method->Name().
          if (data != &FRoot || FRoot.ClassInfo().FindMethod(method->Name()) != method)
            continue;
          v = Ident(method->Name());
          break;
        }
        case TTypeKind::Class:
          break;
      }
      Add(obj, std::move(name), std::move(v));
    }
  }

  const TComponent& FRoot;
};

}  // namespace

std::vector<std::uint8_t> WriteComponent(const TComponent& root) {
  return stream::EmitBinaryForm(TFormBuilder(root).Build());
}

}  // namespace cl
