#include "classlib/FormWriter.h"

#include <string>
#include <vector>

#include "classlib/Component.h"
#include "classlib/Control.h"
#include "classlib/WinControl.h"
#include "formstream/BinaryWriter.h"
#include "formstream/FormTree.h"

namespace cl {

namespace {

using stream::TFormValue;
using stream::TValueType;

TFormValue Ident(std::string_view name) {
  TFormValue v;
  v.Type = TValueType::Ident;
  v.Bytes = name;
  return v;
}

// Writes the stream straight from the components, in stream order.
class TFormBuilder {
 public:
  explicit TFormBuilder(const TComponent& root) : FRoot(root) {}

  std::vector<std::uint8_t> Build() {
    Object(FRoot, 1, true);
    return FOut.Take();
  }

 private:
  static void CheckDepth(int depth) {
    if (depth > stream::MaxNesting)
      throw EInvalidOperation("Components nest deeper than a stored form allows");
  }

  // Whether a component owned by root goes under its parent control.
  bool PlacedUnderParent(const TComponent& c) const {
    // A part goes under its whole, or nowhere when the whole is not
    // written: standing under root it could not be read back.
    if (c.GetParentComponent() != nullptr)
      return true;
    auto* control = dynamic_cast<const TControl*>(&c);
    if (control == nullptr || control->Parent() == nullptr)
      return false;
    const TWinControl* parent = control->Parent();
    return parent == &FRoot || parent->Owner() == &FRoot;
  }

  void Object(const TComponent& c, int depth, bool isRoot) {
    CheckDepth(depth);
    FOut.Object(0, TFormValue(), c.ClassName(), c.Name());
    Properties(c, "", depth);
    FOut.End();
    if (auto* container = dynamic_cast<const TWinControl*>(&c)) {
      for (int i = 0; i < container->ControlCount(); ++i) {
        const TControl* child = container->Controls(i);
        if (child->Owner() == &FRoot)
          Object(*child, depth + 1, false);
      }
    }
    // Parts that are not controls (a menu's items), under what they are
    // part of.
    std::vector<TComponent*> parts;
    c.GetChildComponents(parts);
    for (const TComponent* part : parts)
      if (part->Owner() == &FRoot)
        Object(*part, depth + 1, false);
    // The rest of root's components: those that are not placed under a
    // control of the stream.
    if (isRoot) {
      for (int i = 0; i < FRoot.ComponentCount(); ++i) {
        const TComponent* owned = FRoot.Components(i);
        if (!PlacedUnderParent(*owned))
          Object(*owned, 2, false);
      }
    }
    FOut.End();
  }

  void Properties(const TObject& instance, const std::string& prefix, int depth) {
    CheckDepth(depth);
    for (const TPropInfo* prop : instance.ClassInfo().Properties()) {
      if (!prop->IsStored(instance))
        continue;
      std::string name = prefix + prop->Name;
      if (prop->Kind == TTypeKind::Class) {
        if (const TPersistent* nested = prop->GetObject(instance))
          Properties(*nested, name + ".", depth + 1);
        continue;
      }
      if (prop->IsDefault(instance))
        continue;
      if (prop->Kind == TTypeKind::StringList) {
        StringList(name, prop->GetStrList(instance));
        continue;
      }
      TFormValue v;
      // What v.Bytes views: an identifier or a string; a set's member names.
      std::string text;
      std::vector<std::string_view> members;
      switch (prop->Kind) {
        case TTypeKind::Integer: {
          std::int64_t value = prop->GetOrd(instance);
          if (prop->Idents != nullptr && prop->Idents->ToIdent(value, text)) {
            v = Ident(text);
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
          for (std::size_t bit = 0; bit < 64; ++bit) {
            if ((mask & (std::uint64_t{1} << bit)) == 0)
              continue;
            if (bit >= names.size())
              throw EInvalidOperation("Property " + name + " holds a member that " +
                                      prop->TypeName + " does not name");
            members.push_back(names[bit]);
          }
          break;
        }
        case TTypeKind::String:
          text = prop->GetStr(instance);
          v.Bytes = text;
          v.Type = text.size() > 255 ? TValueType::LString : TValueType::String;
          break;
        case TTypeKind::Component: {
          const TComponent* target = prop->GetComponent(instance);
          if (target == nullptr || target->Name().empty())
            continue;
          if (target != &FRoot && target->Owner() != &FRoot)
            continue;
          text = target->Name();
          v = Ident(text);
          break;
        }
        case TTypeKind::Method: {
          auto [data, method] = prop->GetMethod(instance);
          if (data != &FRoot || FRoot.ClassInfo().FindMethod(method->Name()) != method)
            continue;
          text = method->Name();
          v = Ident(text);
          break;
        }
        case TTypeKind::Class:
        case TTypeKind::StringList:
          break;
      }
      FOut.PropertyName(name);
      FOut.Value(v);
      if (v.Type == TValueType::Set) {
        for (std::string_view member : members)
          FOut.SetMember(member);
        FOut.End();
      }
    }
  }

  // A list value of strings, each in the smallest string kind that holds it.
  void StringList(const std::string& name, const std::vector<std::string>& strings) {
    FOut.PropertyName(name);
    TFormValue list;
    list.Type = TValueType::List;
    FOut.Value(list);
    for (const std::string& s : strings) {
      TFormValue v;
      v.Bytes = s;
      v.Type = s.size() > 255 ? TValueType::LString : TValueType::String;
      FOut.Value(v);
    }
    FOut.End();
  }

  const TComponent& FRoot;
  stream::TBinaryWriter FOut;
};

}  // namespace

std::vector<std::uint8_t> WriteComponent(const TComponent& root) {
  return TFormBuilder(root).Build();
}

}  // namespace cl
