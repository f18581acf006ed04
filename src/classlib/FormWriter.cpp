#include "classlib/FormWriter.h"

#include <initializer_list>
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

// The value only views `name`, so the caller's text must live until FOut.Value has written it.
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
    Object(FRoot, 1);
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
    // Must agree with the owner test in Object's loop over controls, or a component is written
    // twice or not at all. A button owned by root on a panel owned by something else gives false
    // here, as that panel is not written, and so lands directly under root.
    return parent == &FRoot || parent->Owner() == &FRoot;
  }

  // Appends to `out` the components of `lists` (all owned by root), each
  // list kept in its own order, interleaved by root's order of its
  // components: at each step the head that root made first. The reader
  // creates components in the order written, so root gets its order back,
  // and appends each control to its parent's list of its kind, which so
  // comes back as it was even where code moved a control between parents
  // and that list and root's order disagree.
  static void Interleave(std::initializer_list<const std::vector<const TComponent*>*> lists,
                         std::vector<const TComponent*>& out) {
    std::vector<std::size_t> next(lists.size(), 0);
    for (;;) {
      const TComponent* first = nullptr;
      std::size_t from = 0, k = 0;
      for (const std::vector<const TComponent*>* list : lists) {
        if (next[k] < list->size()) {
          const TComponent* head = (*list)[next[k]];
          if (first == nullptr || head->ComponentIndex() < first->ComponentIndex()) {
            first = head;
            from = k;
          }
        }
        ++k;
      }
      if (first == nullptr)
        return;
      ++next[from];
      out.push_back(first);
    }
  }

  // What is written under `c`, in stream order: the controls it holds and,
  // for root, the components that stand under no control of the stream
  // (see Interleave), then its parts.
  std::vector<const TComponent*> Children(const TComponent& c) const {
    std::vector<const TComponent*> graphic, windowed, loose, out;
    if (auto* container = dynamic_cast<const TWinControl*>(&c)) {
      for (const TControl* child : container->GraphicControls())
        if (child->Owner() == &FRoot)
          graphic.push_back(child);
      for (const TControl* child : container->WinControls())
        if (child->Owner() == &FRoot)
          windowed.push_back(child);
    }
    if (&c == &FRoot)
      for (int i = 0; i < FRoot.ComponentCount(); ++i) {
        const TComponent* owned = FRoot.Components(i);
        if (!PlacedUnderParent(*owned))
          loose.push_back(owned);
      }
    Interleave({&graphic, &windowed, &loose}, out);
    std::vector<TComponent*> parts;
    c.GetChildComponents(parts);
    for (const TComponent* part : parts)
      if (part->Owner() == &FRoot)
        out.push_back(part);
    return out;
  }

  void Object(const TComponent& c, int depth) {
    CheckDepth(depth);
    FOut.Object(0, TFormValue(), c.ClassName(), c.Name());
    Properties(c, "", depth);
    FOut.End();
    for (const TComponent* child : Children(c))
      Object(*child, depth + 1);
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
