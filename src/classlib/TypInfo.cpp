/*
 * Looks up published properties and methods by name, reads and writes properties through their
 * type-erased accessors, and keeps the registry of classes. A class information copies its
 * parent's table of property pointers when it is constructed and adds its own, so the parent must
 * be complete first and must outlive it. Method and declared-property lookups walk the parent
 * chain instead. The access functions by name resolve the property with GetPropInfo and check its
 * kind before they call an accessor.
 */
#include "classlib/TypInfo.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "classlib/Component.h"

namespace cl {

// The position in Names is the ordinal, so the names must stand in the order of values that run
// from 0 without gaps.
int TEnumInfo::ValueOf(std::string_view name) const {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], name))
      return static_cast<int>(i);
  return -1;
}

bool TPropInfo::IsDefault(const TObject& instance) const {
  switch (Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration:
    case TTypeKind::Set:
      // Without a declared default an ordinal never counts as default, even when its value is 0.
      return Default.has_value() && GetOrd(instance) == *Default;
    case TTypeKind::String:
      return GetStr(instance).empty();
    case TTypeKind::Component:
      return GetComponent(instance) == nullptr;
    case TTypeKind::Method:
      // An event bound in code has no TMethodInfo, so it counts as default just as an unset one
      // does.
      return GetMethod(instance).second == nullptr;
    case TTypeKind::StringList:
      return GetStrList(instance).empty();
    case TTypeKind::Class:
      // A nested object has no single value to compare; its own properties each have their own
      // test.
      return false;
  }
  return false;
}

// FAllProps points into the FOwnProps of this class and its ancestors, so those vectors must not
// change after construction. With a parent that publishes A and B, a class that publishes B and C
// gets A, its own B, then C.
TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, TCreator creator,
                       std::vector<TPropInfo> ownProps, std::vector<TPropInfo> protectedProps,
                       std::vector<TMethodInfo> methods)
    : FName(std::move(name)),
      FParent(parent),
      FCreator(creator),
      FOwnProps(std::move(ownProps)),
      FProtectedProps(std::move(protectedProps)),
      FMethods(std::move(methods)) {
  if (FParent != nullptr)
    FAllProps = FParent->FAllProps;
  for (const TPropInfo& p : FOwnProps) {
    // A class may publish an inherited property again with another default or
    // stored test; it keeps the inherited place only when the class does not
    // list it itself, so the new declaration moves it to this class's part.
    auto same = [&](const TPropInfo* q) { return SameText(q->Name, p.Name); };
    FAllProps.erase(std::remove_if(FAllProps.begin(), FAllProps.end(), same), FAllProps.end());
    FAllProps.push_back(&p);
  }
}

// Compares addresses, not names, so each class must have a single TClassInfo. A class inherits
// from itself here.
bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
    if (c == &ancestor)
      return true;
  return false;
}

// Searches the published table only; a property turned into a protected one is found through
// FindDeclared.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TPropInfo* p : FAllProps)
    if (SameText(p->Name, name))
      return p;
  return nullptr;
}

// Goes from this class upwards, so the nearest declaration hides those of its ancestors; within
// one class a published property comes before a protected one.
const TPropInfo* TClassInfo::FindDeclared(std::string_view name) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->FParent) {
    for (const TPropInfo& p : c->FOwnProps)
      if (SameText(p.Name, name))
        return &p;
    for (const TPropInfo& p : c->FProtectedProps)
      if (SameText(p.Name, name))
        return &p;
  }
  return nullptr;
}

// The nearest class wins, so a method published again under the same name hides the ancestor's.
const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
    for (const TMethodInfo& m : c->FMethods)
      if (SameText(m.Name(), name))
        return &m;
  return nullptr;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  // The casts matter: tolower is undefined for a negative char other than EOF, which a byte of
  // UTF-8 text can be where char is signed.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

namespace {

// Orders names by the same folding as SameText, so two names that differ only in case share one
// place in the registry.
struct TCaseless {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) <
             std::tolower(static_cast<unsigned char>(y));
    });
  }
};

// Created on the first call, so classes can be registered during static initialisation whatever
// the order of the source files.
std::map<std::string, const TClassInfo*, TCaseless>& Registry() {
  static std::map<std::string, const TClassInfo*, TCaseless> registry;
  return registry;
}

}  // namespace

// The registry keeps the address of `info`, which must stay valid as long as lookups are made. A
// second class whose name differs only in case is refused too, since emplace finds the first
// entry.
void RegisterClass(const TClassInfo& info) {
  auto [it, inserted] = Registry().emplace(info.Name(), &info);
  if (!inserted && it->second != &info)
    throw EComponentError("A class named " + info.Name() + " is already registered");
}

const TClassInfo* FindClass(std::string_view name) {
  auto it = Registry().find(std::string(name));
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<const TClassInfo*> RegisteredClasses() {
  std::vector<const TClassInfo*> classes;
  classes.reserve(Registry().size());
  for (const auto& entry : Registry())
    classes.push_back(entry.second);
  return classes;
}

const TPropInfo& GetPropInfo(const TObject& instance, std::string_view name) {
  const TPropInfo* p = instance.ClassInfo().FindProperty(name);
  if (p == nullptr)
    throw EPropertyError(instance.ClassName() + " has no property " + std::string(name));
  return *p;
}

// Raises for a value the property cannot hold and returns quietly otherwise; it does not touch an
// instance.
void CheckOrdValue(const TPropInfo& prop, std::int64_t value) {
  if (!prop.IsOrdinal())
    throw EPropertyError("Property " + prop.Name + " is not of an ordinal type");
  if (prop.Kind == TTypeKind::Set) {
    std::size_t members = prop.Enum ? prop.Enum->Names.size() : 64;
    // With 3 members the masks 0 to 7 pass, while 8 >> 3 leaves 1 and raises. The unsigned cast
    // makes a negative value show up as high bits. At 64 members the test is skipped, because a
    // shift by the full width is undefined.
    if (members < 64 && (static_cast<std::uint64_t>(value) >> members) != 0)
      throw EPropertyError("Value out of range for property " + prop.Name);
    return;
  }
  if (value < prop.MinValue || value > prop.MaxValue)
    throw EPropertyError("Value " + IntToStr(value) + " out of range for property " + prop.Name);
}

std::int64_t GetOrdProp(const TObject& instance, std::string_view name) {
  const TPropInfo& p = GetPropInfo(instance, name);
  if (!p.IsOrdinal())
    throw EPropertyError("Property " + p.Name + " is not of an ordinal type");
  return p.GetOrd(instance);
}

void SetOrdProp(TObject& instance, std::string_view name, std::int64_t value) {
  const TPropInfo& p = GetPropInfo(instance, name);
  // Checked before the write, so a refused value leaves the instance as it was; the setter's
  // accessor would only cast it to the property's type.
  CheckOrdValue(p, value);
  p.SetOrd(instance, value);
}

std::string GetStrProp(const TObject& instance, std::string_view name) {
  const TPropInfo& p = GetPropInfo(instance, name);
  if (p.Kind != TTypeKind::String)
    throw EPropertyError("Property " + p.Name + " is not text");
  return p.GetStr(instance);
}

void SetStrProp(TObject& instance, std::string_view name, const std::string& value) {
  const TPropInfo& p = GetPropInfo(instance, name);
  if (p.Kind != TTypeKind::String)
    throw EPropertyError("Property " + p.Name + " is not text");
  p.SetStr(instance, value);
}

std::string GetEnumProp(const TObject& instance, std::string_view name) {
  const TPropInfo& p = GetPropInfo(instance, name);
  // Raises for a kind that is not ordinal; an Integer or a Set passes here and is refused below.
  std::int64_t v = GetOrdProp(instance, name);
  if (p.Kind == TTypeKind::Boolean)
    return v ? "True" : "False";
  if (p.Kind != TTypeKind::Enumeration)
    throw EPropertyError("Property " + p.Name + " is not an enumeration");
  // at() raises std::out_of_range if the property holds an ordinal that has no name.
  return p.Enum->Names.at(static_cast<std::size_t>(v));
}

void SetEnumProp(TObject& instance, std::string_view name, std::string_view valueName) {
  const TPropInfo& p = GetPropInfo(instance, name);
  int v = -1;
  if (p.Kind == TTypeKind::Boolean)
    v = SameText(valueName, "True") ? 1 : SameText(valueName, "False") ? 0 : -1;
  else if (p.Kind == TTypeKind::Enumeration)
    v = p.Enum->ValueOf(valueName);
  else
    throw EPropertyError("Property " + p.Name + " is not an enumeration");
  // -1 stands for a name that was not found. Any other result is 0, 1 or a position in Names, so
  // no range check follows.
  if (v < 0)
    throw EPropertyError("'" + std::string(valueName) + "' is not a value of " + p.TypeName);
  p.SetOrd(instance, v);
}

void SetMethodProp(TObject& instance, std::string_view name, TObject& data,
                   std::string_view methodName) {
  const TPropInfo& p = GetPropInfo(instance, name);
  if (p.Kind != TTypeKind::Method)
    throw EPropertyError("Property " + p.Name + " is not an event");
  // The method is looked up in the class of `data`, the object that handles the event, not in that
  // of `instance`. An unknown name raises and leaves the event as it was.
  const TMethodInfo* m = data.ClassInfo().FindMethod(methodName);
  if (m == nullptr)
    throw EPropertyError(data.ClassName() + " has no published method " + std::string(methodName));
  // The accessor made by TClassBuilder::Event compares signatures and raises if the method has
  // another shape. The closure it binds holds a plain pointer to `data` and does not keep it
  // alive.
  p.SetMethod(instance, &data, m);
}

}  // namespace cl
