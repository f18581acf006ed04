#include "classlib/Component.h"

#include <algorithm>
#include <cctype>

namespace cl {

const TClassInfo& TComponent::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClassInfo())
          .String("Name", &TComponent::Name, &TComponent::SetName)
          .NotStored()  // the object header of a stored form carries the name
          .Integer("Tag", &TComponent::Tag, &TComponent::SetTag, 0)
          .Build();
  return *info;
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr)
    owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  Destroying();
}

TComponent::~TComponent() {
  Destroying();
  // Tell the watchers first: they drop their references before anything of
  // ours goes away. Each side of a free-notification pair lists the other.
  while (!FFreeNotifies.empty()) {
    TComponent* watcher = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = watcher->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    watcher->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (FOwner != nullptr)
    FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
  FComponentState.Include(TComponentStateFlag::Destroying);
}

void TComponent::DestroyComponents() {
  // Last first, the reverse of creation. Each one removes itself from the
  // list as it goes, so nothing is destroyed twice.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    Remove(c);
    Notification(c, TOperation::opRemove);
    Free(c);
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (FOwner == nullptr)
    return -1;
  auto& list = FOwner->FComponents;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty())
    return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, name))
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner == this)
    return;
  if (!component->FName.empty() && FindComponent(component->FName) != nullptr)
    throw EComponentError("A component named " + component->FName + " already exists");
  if (component->FOwner != nullptr)
    component->FOwner->RemoveComponent(component);
  Insert(component);
  try {
    Notification(component, TOperation::opInsert);
  } catch (...) {
    // A component whose insertion was refused must not stay listed: its
    // constructor is failing, and nothing may refer to it afterwards.
    Remove(component);
    throw;
  }
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->FOwner != this)
    return;
  Notification(component, TOperation::opRemove);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component),
                    FComponents.end());
  component->FOwner = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component != nullptr)
    RemoveFreeNotification(component);
  // An owner passes the news on to everything it owns, so a component learns
  // of the removal of a sibling it refers to without asking.
  for (std::size_t i = 0; i < FComponents.size(); ++i)
    if (FComponents[i] != component)
      FComponents[i]->Notification(component, operation);
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this)
    return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
    FFreeNotifies.push_back(component);
  auto& theirs = component->FFreeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
    theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                      FFreeNotifies.end());
  auto& theirs = component->FFreeNotifies;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

static bool IsIdentifier(const std::string& s) {
  if (s.empty())
    return false;
  auto first = static_cast<unsigned char>(s[0]);
  if (!(std::isalpha(first) || first == '_'))
    return false;
  return std::all_of(s.begin(), s.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return std::isalnum(c) || c == '_';
  });
}

void TComponent::SetName(const std::string& name) {
  if (name == FName)
    return;
  if (!name.empty() && !IsIdentifier(name))
    throw EComponentError("'" + name + "' is not a valid component name");
  if (FOwner != nullptr && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    if (other != nullptr && other != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  FName = name;
}

void TComponent::Loaded() {
  FComponentState.Exclude(TComponentStateFlag::Loading);
}

void TComponent::SetLoading(bool loading) {
  if (loading)
    FComponentState.Include(TComponentStateFlag::Loading);
  else
    FComponentState.Exclude(TComponentStateFlag::Loading);
}

}  // namespace cl
