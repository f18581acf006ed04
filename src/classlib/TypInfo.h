// Run-time type information: published properties and methods per class,
// and the registry of classes by name.
//
// Each class that publishes anything defines StaticClassInfo() with a
// TClassBuilder, listing its own properties in declaration order; the class
// information then holds the ancestors' properties first, followed by these.
// Stored-form readers and writers, and code that works by name, go through
// these tables only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "base/SysUtils.h"
#include "base/Types.h"
#include "classlib/Event.h"
#include "classlib/Object.h"

namespace cl {

class TPersistent;
class TComponent;

enum class TTypeKind {
  Integer,      // a signed integer, possibly with identifiers for some values
  Boolean,      // False or True
  Enumeration,  // one of the named values of an enumeration
  Set,          // a set of members of an enumeration
  String,       // text
  Class,        // a nested persistent object owned by the property's object
  Component,    // a reference to another component
  Method,       // an event
  StringList    // a list of strings (TStrings' Strings), stored as a list value
};

// The value names of an enumeration, by ordinal.
struct TEnumInfo {
  std::string TypeName;
  std::vector<std::string> Names;

  // The ordinal of `name`, or -1.
  int ValueOf(std::string_view name) const;
};

// Identifiers for some values of an integer type (colours, cursors).
struct TIdentMap {
  std::string TypeName;
  std::function<bool(std::int64_t, std::string&)> ToIdent;
  std::function<bool(std::string_view, std::int64_t&)> FromIdent;
};

// A published method of a class: its name and a binder that makes a closure
// of it for one instance. The signature is the std::function type of the
// closure, so that an event accepts only methods of its own shape.
class TMethodInfo {
 public:
  TMethodInfo(std::string name, std::type_index signature, std::function<std::any(TObject&)> bind)
      : FName(std::move(name)), FSignature(signature), FBind(std::move(bind)) {}
  const std::string& Name() const { return FName; }
  std::type_index Signature() const { return FSignature; }
  // A std::function of the method's signature, bound to `instance`.
  std::any Bind(TObject& instance) const { return FBind(instance); }

 private:
  std::string FName;
  std::type_index FSignature;
  std::function<std::any(TObject&)> FBind;
};

// One published property. Accessors are type-erased by kind: ordinal kinds
// (Integer, Boolean, Enumeration, Set as a bit mask) through GetOrd/SetOrd,
// strings through GetStr/SetStr, lists of strings through
// GetStrList/SetStrList, nested objects through GetObject,
// references through GetComponent/SetComponent, events through
// GetMethod/SetMethod.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::Integer;
  std::string TypeName;
  const TEnumInfo* Enum = nullptr;       // Enumeration, and the members of a Set
  const TIdentMap* Idents = nullptr;     // Integer values with names
  const TClassInfo* RefClass = nullptr;  // Class and Component: the class required
  std::optional<std::int64_t> Default;   // ordinal kinds only; none = always stored
  std::int64_t MinValue = INT32_MIN;     // Integer range accepted by SetOrd by name
  std::int64_t MaxValue = INT32_MAX;
  std::type_index Signature = typeid(void);    // Method: the closure's std::function type
  std::function<bool(const TObject&)> Stored;  // null = stored
  // The stored test in words, for references of the classes: empty without
  // a test, "never" for NotStored, else the condition StoredIf was given
  // ("ParentColor is False").
  std::string StoredWhen;

  std::function<std::int64_t(const TObject&)> GetOrd;
  std::function<void(TObject&, std::int64_t)> SetOrd;
  std::function<std::string(const TObject&)> GetStr;
  std::function<void(TObject&, const std::string&)> SetStr;
  std::function<std::vector<std::string>(const TObject&)> GetStrList;
  std::function<void(TObject&, const std::vector<std::string>&)> SetStrList;
  std::function<TPersistent*(const TObject&)> GetObject;
  std::function<TComponent*(const TObject&)> GetComponent;
  std::function<void(TObject&, TComponent*)> SetComponent;
  // Events: the bound object and method (null when unset or bound in code).
  std::function<std::pair<TObject*, const TMethodInfo*>(const TObject&)> GetMethod;
  // Binds the event to `method` of `data`, or clears it when method is null.
  std::function<void(TObject&, TObject* data, const TMethodInfo* method)> SetMethod;

  bool IsOrdinal() const {
    return Kind == TTypeKind::Integer || Kind == TTypeKind::Boolean ||
           Kind == TTypeKind::Enumeration || Kind == TTypeKind::Set;
  }
  bool IsStored(const TObject& instance) const { return !Stored || Stored(instance); }
  // True when the value equals the declared default, so a writer leaves it out.
  bool IsDefault(const TObject& instance) const;
};

class TClassInfo {
 public:
  using TCreator = TComponent* (*)(TComponent* owner);

  TClassInfo(std::string name, const TClassInfo* parent, TCreator creator,
             std::vector<TPropInfo> ownProps, std::vector<TPropInfo> protectedProps,
             std::vector<TMethodInfo> methods);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const std::string& Name() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  // True for this class and every class derived from it.
  bool InheritsFrom(const TClassInfo& ancestor) const;
  // Creates an instance with an owner; null for classes that cannot be
  // created by name (abstract classes, non-components).
  TCreator Creator() const { return FCreator; }

  // Every published property, ancestors' first, in declaration order.
  const std::vector<const TPropInfo*>& Properties() const { return FAllProps; }
  // The property called `name` (case-insensitive, as names in stored forms
  // are), or null.
  const TPropInfo* FindProperty(std::string_view name) const;
  // Published methods of this class and its ancestors, by name, or null.
  const TMethodInfo* FindMethod(std::string_view name) const;
  // A property that this class or an ancestor declares, published or not:
  // what a descendant publishes again with TClassBuilder::Publish.
  const TPropInfo* FindDeclared(std::string_view name) const;

 private:
  std::string FName;
  const TClassInfo* FParent;
  TCreator FCreator;
  std::vector<TPropInfo> FOwnProps;
  std::vector<TPropInfo> FProtectedProps;
  std::vector<TMethodInfo> FMethods;
  std::vector<const TPropInfo*> FAllProps;
};

// Names compare without regard to ASCII case, as in stored forms.
bool SameText(std::string_view a, std::string_view b);

// The class registry. Readers create child objects of stored forms by class
// name through it. RegisterClass accepts a class twice (the second call does
// nothing) but refuses a different class of the same name.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);
// Every registered class, in the order of their names without regard to
// ASCII case: what a reference of the classes lists.
std::vector<const TClassInfo*> RegisteredClasses();
// Registers the classes of the class library itself: the base classes of
// components and controls, forms, menus and timers. The standard controls'
// RegisterStandardClasses (controls/StandardControls.h) registers these
// with the controls.
void RegisterLibraryClasses();

// Property access by name, for code and tests. Each raises EPropertyError for
// a name the class does not publish or a value of the wrong kind; ordinal
// writes outside the property's range raise it as well.
const TPropInfo& GetPropInfo(const TObject& instance, std::string_view name);
std::int64_t GetOrdProp(const TObject& instance, std::string_view name);
void SetOrdProp(TObject& instance, std::string_view name, std::int64_t value);
std::string GetStrProp(const TObject& instance, std::string_view name);
void SetStrProp(TObject& instance, std::string_view name, const std::string& value);
// Enumerations and Booleans by value name ("alClient", "True").
std::string GetEnumProp(const TObject& instance, std::string_view name);
void SetEnumProp(TObject& instance, std::string_view name, std::string_view valueName);
// Binds an event to the published method `methodName` of `data`.
void SetMethodProp(TObject& instance, std::string_view name, TObject& data,
                   std::string_view methodName);

// Checks an ordinal value against the property's type and range.
void CheckOrdValue(const TPropInfo& prop, std::int64_t value);

// Builds a class's information. C is the class; the getters and setters are
// its member functions. Each Add* call appends one published property in
// declaration order.
template <class C>
class TClassBuilder {
 public:
  TClassBuilder(std::string name, const TClassInfo* parent)
      : FName(std::move(name)), FParent(parent) {
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>) {
      FCreator = [](TComponent* owner) -> TComponent* { return new C(owner); };
    }
  }

  // Classes that cannot be created by name (their constructor needs more).
  TClassBuilder& NoCreator() {
    FCreator = nullptr;
    return *this;
  }

  template <class G, class S>
  TClassBuilder& Integer(std::string name, G getter, S setter, std::optional<std::int64_t> def,
                         std::int64_t minValue = INT32_MIN, std::int64_t maxValue = INT32_MAX,
                         const TIdentMap* idents = nullptr) {
    TPropInfo p = Ordinal(std::move(name), TTypeKind::Integer, getter, setter, def);
    p.MinValue = minValue;
    p.MaxValue = maxValue;
    p.Idents = idents;
    p.TypeName = idents ? idents->TypeName : "Integer";
    return Add(std::move(p));
  }

  template <class G, class S>
  TClassBuilder& Boolean(std::string name, G getter, S setter, std::optional<bool> def) {
    std::optional<std::int64_t> d;
    if (def)
      d = *def ? 1 : 0;
    TPropInfo p = Ordinal(std::move(name), TTypeKind::Boolean, getter, setter, d);
    p.MinValue = 0;
    p.MaxValue = 1;
    p.TypeName = "Boolean";
    return Add(std::move(p));
  }

  template <class G, class S, class E>
  TClassBuilder& Enumeration(std::string name, G getter, S setter, const TEnumInfo& info,
                             std::optional<E> def) {
    std::optional<std::int64_t> d;
    if (def)
      d = static_cast<std::int64_t>(*def);
    TPropInfo p = Ordinal(std::move(name), TTypeKind::Enumeration, getter, setter, d);
    p.Enum = &info;
    p.MinValue = 0;
    p.MaxValue = static_cast<std::int64_t>(info.Names.size()) - 1;
    p.TypeName = info.TypeName;
    return Add(std::move(p));
  }

  // A set property; the getter returns TSet<E>.
  template <class G, class S>
  TClassBuilder& Set(std::string name, G getter, S setter, const TEnumInfo& members,
                     std::optional<std::uint64_t> defMask) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::Set;
    p.Enum = &members;
    p.TypeName = "set of " + members.TypeName;
    if (defMask)
      p.Default = static_cast<std::int64_t>(*defMask);
    p.MinValue = 0;
    p.MaxValue = INT64_MAX;
    p.GetOrd = [getter](const TObject& o) {
      return static_cast<std::int64_t>((static_cast<const C&>(o).*getter)().Mask());
    };
    p.SetOrd = [setter](TObject& o, std::int64_t v) {
      using SetType = std::decay_t<std::invoke_result_t<G, const C&>>;
      (static_cast<C&>(o).*setter)(SetType::FromMask(static_cast<std::uint64_t>(v)));
    };
    return Add(std::move(p));
  }

  template <class G, class S>
  TClassBuilder& String(std::string name, G getter, S setter) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::String;
    p.TypeName = "string";
    p.GetStr = [getter](const TObject& o) {
      return std::string((static_cast<const C&>(o).*getter)());
    };
    p.SetStr = [setter](TObject& o, const std::string& v) { (static_cast<C&>(o).*setter)(v); };
    return Add(std::move(p));
  }

  // A list of strings, stored as a list of string values; an empty list is
  // the default and is not stored.
  template <class G, class S>
  TClassBuilder& StringList(std::string name, G getter, S setter) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::StringList;
    p.TypeName = "string list";
    p.GetStrList = [getter](const TObject& o) { return (static_cast<const C&>(o).*getter)(); };
    p.SetStrList = [setter](TObject& o, const std::vector<std::string>& v) {
      (static_cast<C&>(o).*setter)(v);
    };
    return Add(std::move(p));
  }

  // A nested persistent object (such as Font), read and written through its
  // own published properties.
  template <class G>
  TClassBuilder& Object(std::string name, G getter, const TClassInfo& objectClass) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::Class;
    p.RefClass = &objectClass;
    p.TypeName = objectClass.Name();
    p.GetObject = [getter](const TObject& o) -> TPersistent* {
      return (static_cast<const C&>(o).*getter)();
    };
    return Add(std::move(p));
  }

  // A reference to another component of class `refClass` or a descendant.
  template <class G, class S>
  TClassBuilder& Component(std::string name, G getter, S setter, const TClassInfo& refClass);

  // An event of type TNotifyEvent; the getter returns the TEvent, the
  // setter takes one. Events of any other type name their type with the
  // overload below, since types of the same shape (TDragDropEvent,
  // TEndDragEvent) are one C++ type and cannot be told apart.
  template <class G, class S>
  TClassBuilder& Event(std::string name, G getter, S setter) {
    static_assert(std::is_same_v<std::decay_t<std::invoke_result_t<G, const C&>>, TNotifyEvent>,
                  "an event of another type than TNotifyEvent names its type: "
                  "Event(name, \"TMouseEvent\", getter, setter)");
    return Event(std::move(name), "TNotifyEvent", getter, setter);
  }

  // An event whose type is called `typeName` (the alias its getter
  // returns), as the reference of the classes shows it.
  template <class G, class S>
  TClassBuilder& Event(std::string name, std::string typeName, G getter, S setter) {
    using EventType = std::decay_t<std::invoke_result_t<G, const C&>>;
    using Function = typename EventType::TFunction;
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::Method;
    p.TypeName = std::move(typeName);
    p.Signature = typeid(Function);
    p.GetMethod = [getter](const TObject& o) -> std::pair<TObject*, const TMethodInfo*> {
      const EventType& e = (static_cast<const C&>(o).*getter)();
      return {e.Data(), e.Method()};
    };
    p.SetMethod = [setter](TObject& o, TObject* data, const TMethodInfo* method) {
      if (method == nullptr || data == nullptr) {
        (static_cast<C&>(o).*setter)(EventType());
        return;
      }
      if (method->Signature() != typeid(Function))
        throw EPropertyError("Method " + method->Name() + " does not fit the event");
      (static_cast<C&>(o).*
       setter)(EventType(data, method, std::any_cast<Function>(method->Bind(*data))));
    };
    return Add(std::move(p));
  }

  // Sets the stored test of the property added last; `when` says in words
  // when the test stores it ("ParentColor is False"), for the reference of
  // the classes.
  TClassBuilder& StoredIf(bool (C::*test)() const, std::string when) {
    FProps.back().Stored = [test](const TObject& o) { return (static_cast<const C&>(o).*test)(); };
    FProps.back().StoredWhen = std::move(when);
    return *this;
  }
  TClassBuilder& NotStored() {
    FProps.back().Stored = [](const TObject&) { return false; };
    FProps.back().StoredWhen = "never";
    return *this;
  }
  // Sets the default of the property added last; nullopt means none.
  TClassBuilder& DefaultIs(std::optional<std::int64_t> def) {
    FProps.back().Default = def;
    return *this;
  }
  // Turns the property added last into a declared but unpublished one, which
  // descendants may publish.
  TClassBuilder& Protect() {
    FProtected.push_back(std::move(FProps.back()));
    FProps.pop_back();
    return *this;
  }
  // Publishes a property that an ancestor declares, keeping its accessors,
  // default and stored test.
  TClassBuilder& Publish(std::string_view name) {
    const TPropInfo* p = FParent ? FParent->FindDeclared(name) : nullptr;
    if (p == nullptr)
      throw EPropertyError("No inherited property " + std::string(name));
    FProps.push_back(*p);
    return *this;
  }

  // A published method, bindable by name to events of the same shape.
  template <class M, class... Args>
  TClassBuilder& Method(std::string name, void (M::*method)(Args...)) {
    using Function = std::function<void(Args...)>;
    FMethods.emplace_back(std::move(name), typeid(Function), [method](TObject& o) -> std::any {
      C* self = static_cast<C*>(&o);
      return Function([self, method](Args... args) { (self->*method)(args...); });
    });
    return *this;
  }

  const TClassInfo* Build() {
    return new TClassInfo(std::move(FName), FParent, FCreator, std::move(FProps),
                          std::move(FProtected), std::move(FMethods));
  }

 private:
  template <class G, class S>
  static TPropInfo Ordinal(std::string name, TTypeKind kind, G getter, S setter,
                           std::optional<std::int64_t> def) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.Default = def;
    p.GetOrd = [getter](const TObject& o) {
      return static_cast<std::int64_t>((static_cast<const C&>(o).*getter)());
    };
    p.SetOrd = [setter](TObject& o, std::int64_t v) {
      using Value = std::decay_t<std::invoke_result_t<G, const C&>>;
      (static_cast<C&>(o).*setter)(static_cast<Value>(v));
    };
    return p;
  }

  TClassBuilder& Add(TPropInfo p) {
    FProps.push_back(std::move(p));
    return *this;
  }

  std::string FName;
  const TClassInfo* FParent;
  TClassInfo::TCreator FCreator = nullptr;
  std::vector<TPropInfo> FProps;
  std::vector<TPropInfo> FProtected;
  std::vector<TMethodInfo> FMethods;
};

}  // namespace cl
