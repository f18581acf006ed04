#include "classlib/FormReader.h"

#include <exception>

#include <string>
#include <vector>

#include "classlib/Component.h"
#include "classlib/Control.h"
#include "classlib/ScopeExit.h"
#include "classlib/WinControl.h"
#include "formstream/FormCursor.h"
#include "formstream/FormTree.h"
#include "formstream/TextSyntax.h"

namespace cl {

namespace {

using stream::AtOffset;
using stream::TFormCursor;
using stream::TFormObject;
using stream::TFormProperty;
using stream::TFormValue;
using stream::TValueType;

// Gives the noun phrase that ends WrongKind's message, as in "needs an integer, not a string", so
// each result must read well after "not". Null leaves the switch and gets the last return.
const char* DescribeType(TValueType type) {
  switch (type) {
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64:
      return "an integer";
    case TValueType::Extended:
    case TValueType::Single:
    case TValueType::Double:
    case TValueType::Date:
    case TValueType::Currency:
      return "a real number";
    case TValueType::String:
    case TValueType::LString:
    case TValueType::Utf8String:
    case TValueType::WString:
      return "a string";
    case TValueType::Ident:
      return "an identifier";
    case TValueType::False:
    case TValueType::True:
      return "a Boolean";
    case TValueType::Nil:
      return "nil";
    case TValueType::Binary:
      return "binary data";
    case TValueType::Set:
      return "a set";
    case TValueType::List:
      return "a list";
    case TValueType::Collection:
      return "a collection";
    case TValueType::Null:
      break;
  }
  return "an empty value";
}

// Takes UTF-16 as raw bytes, low byte first, and joins surrogate pairs before encoding. An odd
// byte at the end is ignored, because the division by 2 drops it.
std::string WideToUtf8(std::string_view units) {
  std::string out;
  std::size_t count = units.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    return static_cast<unsigned char>(units[2 * k]) |
           (static_cast<char32_t>(static_cast<unsigned char>(units[2 * k + 1])) << 8);
  };
  for (std::size_t i = 0; i < count; ++i) {
    char32_t cp = unit(i);
    // The test of `i + 1 < count` must come before the reads of the next unit, or a high surrogate
    // at the end would read past the data.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      // Each surrogate carries ten bits. For the bytes 3D D8 00 DE the units are D83D and DE00,
      // giving 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment skips the low half,
      // which would otherwise be taken for a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so the replacement character
      // stands in for it.
      cp = 0xFFFD;
    }
    stream::AppendUtf8(out, cp);
  }
  return out;
}

// A component reference waiting for the end of the stream.
struct TFixup {
  // Instance may be an object inside a component, reached through a dotted name, so it is a
  // TObject. Both pointers are borrowed and have to stay valid until ResolveFixups has run.
  TObject* Instance;
  const TPropInfo* Property;
  std::string Target;
  std::string Where;  // "Button1.PopupMenu", for the message
  std::size_t Offset;
};

// What a property's own writer raised. The stream was read correctly; the
// component refused the value by its own rule (a panel that refuses
// configuration while it is active, say), so its exception goes on to the
// caller in its own class and with its own message instead of becoming a
// read error, located as a read error would be.
struct TWriterFailure {
  std::exception_ptr Original;
};

// Wraps the library exception of a property writer so that At can tell it from an error of the
// reader itself. It has to be called inside a step of At, which unwraps it; elsewhere the
// TWriterFailure would reach the caller. Exceptions of other types pass through both untouched.
template <class F>
void Write(F write) {
  try {
    write();
  } catch (const Exception&) {
    throw TWriterFailure{std::current_exception()};
  }
}

class TFormApplier {
 public:
  // Meant for one Run: the lists are not emptied after a successful read, so ReadComponent makes a
  // new applier each time.
  explicit TFormApplier(TComponent& root) : FRoot(root) {}

  // Reads a stream that ValidateBinaryForm accepted.
  void Run(const std::uint8_t* data, std::size_t size) {
    bool wasLoading = FRoot.IsLoading();
    FRoot.SetLoading(true);
    // The state goes back after Undo on the error path, which takes the
    // partly read components away while the root still counts as loading.
    TScopeExit loaded([this, wasLoading] { FRoot.SetLoading(wasLoading); });
    try {
      // The order is fixed: the signature precedes the root object in the stream, references need
      // all components to exist, and Loaded should see those references already set.
      TFormCursor in(data, size);
      in.Signature();
      Root(in);
      ResolveFixups();
      FinishLoading();
    } catch (...) {
      Undo();
      throw;
    }
  }

 private:
  // Runs `step`, turning the library's errors into read errors that say
  // where in the stream they arose; a writer's own exception gets the same
  // place and keeps its class.
  template <class F>
  void At(std::size_t offset, const std::string& context, F step) {
    try {
      step();
    } catch (const TWriterFailure& failure) {
      try {
        std::rethrow_exception(failure.Original);
      } catch (Exception& e) {
        e.Locate(context, AtOffset(offset));
        throw;
      }
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      throw EReadError(context + ": " + e.Message() + AtOffset(offset));
    }
  }

  [[noreturn]] static void Fail(const std::string& what, std::size_t offset) {
    throw EReadError(what + AtOffset(offset));
  }

  // An unnamed component is described by its class, so that a message never starts with an empty
  // name.
  static std::string Describe(const TComponent& c) {
    return c.Name().empty() ? "an unnamed " + c.ClassName() : c.Name();
  }

  void Root(TFormCursor& in) {
    // The root is depth 1 and its children depth 2. The root is never created here: the stream's
    // class must match the object the caller passed in.
    TFormObject tree = in.Object(1);
    std::string className(tree.ClassName);
    if (!SameText(className, FRoot.ClassName()))
      Fail("Stream holds a " + className + " where a " + FRoot.ClassName() + " was expected",
           tree.Where);
    At(tree.Where, "Naming the root", [&] { FRoot.SetName(std::string(tree.Name)); });
    Body(in, FRoot, 1);
  }

  // The properties and children of the object whose head was just read, at
  // `depth`.
  void Body(TFormCursor& in, TComponent& component, int depth) {
    // Properties and children are two lists in a row, each ended when More gives false. The first
    // loop must run to its end before the second starts, since the cursor only knows its position.
    while (in.More())
      Property(in, component, depth);
    while (in.More())
      Child(in, component, depth + 1);
  }

  void Child(TFormCursor& in, TComponent& enclosing, int depth) {
    TFormObject tree = in.Object(depth);
    // As strings: the messages join them, and SetName takes one.
    std::string className(tree.ClassName);
    std::string name(tree.Name);
    TComponent* c = nullptr;
    if ((tree.Flags & stream::FlagInherited) != 0) {
      c = FRoot.FindComponent(name);
      if (c == nullptr)
        Fail("Inherited component " + name + " not found", tree.Where);
      if (!SameText(c->ClassName(), className))
        Fail("Inherited component " + name + " is a " + c->ClassName() + ", not a " + className,
             tree.Where);
      // Read before in this stream, or being read (an object inside
      // itself): what a second place added to it would be written back in
      // its first place, in another order.
      if (c->IsLoading())
        Fail("Inherited component " + name + " was read already", tree.Where);
      FFound.push_back(c);
    } else {
      const TClassInfo* info = FindClass(className);
      if (info == nullptr)
        Fail("Unknown class " + className, tree.Where);
      if (info->Creator() == nullptr)
        Fail("Class " + className + " cannot be created by name", tree.Where);
      At(tree.Where, "Creating a " + className, [&] { c = info->Creator()(&FRoot); });
      FCreated.push_back(c);
      At(tree.Where, "Naming a " + className, [&] { c->SetName(name); });
    }
    c->SetLoading(true);
    FLoaded.push_back({c, tree.Where});
    if (auto* control = dynamic_cast<TControl*>(c)) {
      if (auto* parent = dynamic_cast<TWinControl*>(&enclosing))
        At(tree.Where, "Placing " + Describe(*c), [&] { control->SetParent(parent); });
      else if (&enclosing != &FRoot || dynamic_cast<TControl*>(&enclosing) != nullptr)
        Fail(Describe(enclosing) + " cannot hold the control " + Describe(*c), tree.Where);
    } else {
      At(tree.Where, "Placing " + Describe(*c), [&] { c->SetParentComponent(&enclosing); });
      // A component that did not become a part of what encloses it would
      // stand nowhere, and be written back under the root.
      if (&enclosing != &FRoot && c->GetParentComponent() != &enclosing)
        Fail(Describe(enclosing) + " cannot hold " + Describe(*c), tree.Where);
    }
    Body(in, *c, depth);
  }

  // Finds the object and the property that a dotted name stands for.
  std::pair<TObject*, const TPropInfo*> Resolve(TComponent& component, const TFormProperty& p) {
    // Walks the name one part at a time. For "Font.Color" the first turn finds Font on the
    // component, checks that it is an object and steps into it; the second finds Color there and
    // returns the font with that property. The returned object is therefore the one to write to,
    // not always the component.
    TObject* target = &component;
    std::string_view rest = p.Name;
    std::string name(p.Name);
    for (;;) {
      std::size_t dot = rest.find('.');
      // Without a dot, `dot` is npos and substr gives the whole remainder, which is then the last
      // part.
      std::string_view part = rest.substr(0, dot);
      const TPropInfo* prop = target->ClassInfo().FindProperty(part);
      if (prop == nullptr)
        Fail("Unknown property " + name + " of " + Describe(component) + " (" +
                 target->ClassName() + " has no " + std::string(part) + ")",
             p.Where);
      if (dot == std::string_view::npos)
        return {target, prop};
      if (prop->Kind != TTypeKind::Class)
        Fail("Property " + std::string(part) + " of " + Describe(component) + " is not an object",
             p.Where);
      TPersistent* next = prop->GetObject(*target);
      if (next == nullptr)
        Fail("Property " + std::string(part) + " of " + Describe(component) + " is not set",
             p.Where);
      target = next;
      rest = rest.substr(dot + 1);
    }
  }

  // The property at the cursor, of the object or item at `depth`.
  void Property(TFormCursor& in, TComponent& component, int depth) {
    TFormProperty p = in.PropertyName();
    std::pair<TObject*, const TPropInfo*> found = Resolve(component, p);
    std::string where = Describe(component) + "." + std::string(p.Name);
    TFormValue value = in.Value(depth + 1);
    if (found.second->Kind == TTypeKind::StringList) {
      StringList(in, *found.first, *found.second, value, where, depth + 1);
      return;
    }
    At(value.Where, "Setting " + where, [&] { Apply(*found.first, *found.second, value, where); });
    // No property takes a list or a collection, so Apply refuses them; the
    // skip keeps the cursor in step should one ever take them.
    in.Skip(value, depth + 1);
  }

  // A list of strings: its elements follow `v` in the cursor, at `depth`.
  // The whole list is read before the property is set, so that a bad
  // element leaves the property as it was.
  void StringList(TFormCursor& in, TObject& target, const TPropInfo& prop, const TFormValue& v,
                  const std::string& where, int depth) {
    if (v.Type != TValueType::List)
      WrongKind(where, "a list of strings", v);
    std::vector<std::string> strings;
    while (in.More()) {
      TFormValue item = in.Value(depth + 1);
      if (item.Type == TValueType::String || item.Type == TValueType::LString ||
          item.Type == TValueType::Utf8String)
        strings.emplace_back(item.Bytes);
      else if (item.Type == TValueType::WString)
        strings.push_back(WideToUtf8(item.Bytes));
      else
        Fail("Property " + where + " holds " + DescribeType(item.Type) +
                 " where a string was expected",
             item.Where);
    }
    At(v.Where, "Setting " + where, [&] { Write([&] { prop.SetStrList(target, strings); }); });
  }

  [[noreturn]] static void WrongKind(const std::string& where, const char* needed,
                                     const TFormValue& v) {
    Fail("Property " + where + " needs " + needed + ", not " + DescribeType(v.Type), v.Where);
  }

  void Apply(TObject& target, const TPropInfo& prop, const TFormValue& v,
             const std::string& where) {
    switch (prop.Kind) {
      case TTypeKind::Integer: {
        std::int64_t value = 0;
        if (stream::IsIntegerType(v.Type)) {
          value = v.Int;
        } else if (v.Type == TValueType::Ident && prop.Idents != nullptr) {
          if (!prop.Idents->FromIdent(v.Bytes, value))
            Fail("'" + std::string(v.Bytes) + "' is not a value of " + prop.TypeName + " for " +
                     where,
                 v.Where);
        } else {
          WrongKind(where, "an integer", v);
        }
        CheckOrdValue(prop, value);
        Write([&] { prop.SetOrd(target, value); });
        break;
      }
      case TTypeKind::Boolean:
        if (v.Type != TValueType::True && v.Type != TValueType::False)
          WrongKind(where, "True or False", v);
        Write([&] { prop.SetOrd(target, v.Type == TValueType::True ? 1 : 0); });
        break;
      case TTypeKind::Enumeration: {
        if (v.Type != TValueType::Ident)
          WrongKind(where, "an identifier", v);
        int ordinal = prop.Enum->ValueOf(v.Bytes);
        if (ordinal < 0)
          Fail(
              "'" + std::string(v.Bytes) + "' is not a value of " + prop.TypeName + " for " + where,
              v.Where);
        Write([&] { prop.SetOrd(target, ordinal); });
        break;
      }
      case TTypeKind::Set: {
        if (v.Type != TValueType::Set)
          WrongKind(where, "a set", v);
        std::uint64_t mask = 0;
        stream::ForEachSetMember(v, [&](std::string_view member, std::size_t at) {
          int ordinal = prop.Enum->ValueOf(member);
          if (ordinal < 0 || ordinal >= 64)
            Fail("'" + std::string(member) + "' is not a member of " + prop.Enum->TypeName +
                     " for " + where,
                 at);
          mask |= std::uint64_t{1} << ordinal;
        });
        CheckOrdValue(prop, static_cast<std::int64_t>(mask));
        Write([&] { prop.SetOrd(target, static_cast<std::int64_t>(mask)); });
        break;
      }
      case TTypeKind::String:
        if (v.Type == TValueType::String || v.Type == TValueType::LString ||
            v.Type == TValueType::Utf8String)
          Write([&] { prop.SetStr(target, std::string(v.Bytes)); });
        else if (v.Type == TValueType::WString)
          Write([&] { prop.SetStr(target, WideToUtf8(v.Bytes)); });
        else
          WrongKind(where, "a string", v);
        break;
      case TTypeKind::Class:
        Fail("Property " + where + " is an object; its own properties are set by dotted names",
             v.Where);
      case TTypeKind::StringList:
        // Read by StringList, which takes the list's elements as well.
        WrongKind(where, "a list of strings", v);
      case TTypeKind::Component:
        if (v.Type == TValueType::Nil)
          Write([&] { prop.SetComponent(target, nullptr); });
        else if (v.Type == TValueType::Ident)
          FFixups.push_back({&target, &prop, std::string(v.Bytes), where, v.Where});
        else
          WrongKind(where, "a component name", v);
        break;
      case TTypeKind::Method:
        if (v.Type == TValueType::Nil) {
          prop.SetMethod(target, nullptr, nullptr);
        } else if (v.Type == TValueType::Ident) {
          std::string name(v.Bytes);
          const TMethodInfo* method = FRoot.ClassInfo().FindMethod(name);
          if (method == nullptr)
            Fail(FRoot.ClassName() + " has no published method " + name + " for " + where, v.Where);
          prop.SetMethod(target, &FRoot, method);
        } else {
          WrongKind(where, "a method name", v);
        }
        break;
    }
  }

  void ResolveFixups() {
    for (const TFixup& f : FFixups) {
      TComponent* target = nullptr;
      // The root is compared by name first, since a reference may point to the root itself. The
      // test for an empty name keeps an unnamed root from matching.
      if (!FRoot.Name().empty() && SameText(f.Target, FRoot.Name()))
        target = &FRoot;
      else
        target = FRoot.FindComponent(f.Target);
      if (target == nullptr)
        Fail("Unresolved reference " + f.Target + " in " + f.Where, f.Offset);
      // The class is checked before the write, because the setter receives a plain TComponent. A
      // property without a RefClass takes any component.
      if (f.Property->RefClass != nullptr && !target->InheritsFrom(*f.Property->RefClass))
        Fail(f.Target + " is a " + target->ClassName() + ", not a " + f.Property->RefClass->Name() +
                 ", for " + f.Where,
             f.Offset);
      At(f.Offset, "Setting " + f.Where,
         [&] { Write([&] { f.Property->SetComponent(*f.Instance, target); }); });
    }
  }

  // Goes in stream order, so an enclosing component is finished before those it encloses. The root
  // is not in FLoaded, so its Loaded is not called here.
  void FinishLoading() {
    for (const auto& loaded : FLoaded) {
      TComponent* c = loaded.first;
      At(loaded.second, "Finishing " + Describe(*c), [c] { c->Loaded(); });
    }
  }

  // Destroys what the read created, last first, so that children go before
  // the parents that would otherwise destroy them a second time.
  void Undo() {
    // Takes back the loading state that Child set, before anything is freed. Property values
    // already written to found components or to the root are not restored.
    for (TComponent* c : FFound)
      c->SetLoading(false);
    // Each pointer leaves the list before its component is freed, so the list never holds a
    // destroyed one.
    while (!FCreated.empty()) {
      TComponent* c = FCreated.back();
      FCreated.pop_back();
      Free(c);
    }
  }

  TComponent& FRoot;
  // In order of creation, with a parent before its children; Undo depends on this when it works
  // from the back.
  std::vector<TComponent*> FCreated;
  std::vector<TComponent*> FFound;
  // Every component read, with the offset of its object, in stream order.
  std::vector<std::pair<TComponent*, std::size_t>> FLoaded;
  std::vector<TFixup> FFixups;
};

}  // namespace

// Validation comes first and covers the whole stream, so data it rejects raises before the root
// has been touched.
void ReadComponent(TComponent& root, const std::uint8_t* data, std::size_t size) {
  stream::ValidateBinaryForm(data, size);
  TFormApplier(root).Run(data, size);
}

}  // namespace cl
