#include "classlib/Component.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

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

namespace {

// Lists shorter than this are searched by name; longer ones get an index.
constexpr std::size_t kNameIndexFrom = 32;

// A hash of a name that names equal under SameText share: FNV-1a over the
// lower-case letters, with no copy of the name.
std::size_t NameHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (char ch : name) {
    h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)));
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

}  // namespace

// The components an owner holds, in creation order. A component that
// leaves leaves a gap (null) where it stood, so that no removal shifts the
// list or searches it; the gaps go at the next indexed read, or once they
// are more than half the list. Removing the last one takes the gaps before
// it too, so that destruction last first never leaves any.
struct TComponent::TOwnedList {
  std::vector<TComponent*> Items;
  std::size_t Gaps = 0;
  // The named components by the hash of their name, made at the first
  // look-up by name once the list is long: a short list is searched and
  // costs no index. Only hashes are kept, not copies of the names; a
  // look-up compares the names of the few that share one. Once made,
  // insertion, removal and renaming keep it.
  std::unique_ptr<std::unordered_multimap<std::size_t, TComponent*>> Names;

  std::size_t Count() const { return Items.size() - Gaps; }

  void Compact() {
    if (Gaps == 0)
      return;
    std::size_t kept = 0;
    for (TComponent* c : Items) {
      if (c == nullptr)
        continue;
      c->FOwnerIndex = kept;
      Items[kept++] = c;
    }
    Items.resize(kept);
    Gaps = 0;
  }

  // The component called `name` (not empty), through the index; null for
  // none.
  TComponent* Lookup(std::string_view name) {
    if (Names == nullptr && Count() >= kNameIndexFrom) {
      Names = std::make_unique<std::unordered_multimap<std::size_t, TComponent*>>();
      Names->reserve(Count());
      for (TComponent* c : Items)
        if (c != nullptr && !c->FName.empty())
          Names->emplace(NameHash(c->FName), c);
    }
    if (Names == nullptr) {
      for (TComponent* c : Items)
        if (c != nullptr && SameText(c->FName, name))
          return c;
      return nullptr;
    }
    auto [first, last] = Names->equal_range(NameHash(name));
    for (auto it = first; it != last; ++it)
      if (SameText(it->second->FName, name))
        return it->second;
    return nullptr;
  }

  // Enters `c` under `name` in the index, if there is one.
  void Index(TComponent* c, const std::string& name) {
    if (Names != nullptr && !name.empty())
      Names->emplace(NameHash(name), c);
  }

  // Takes `c`, entered under `name`, out of the index, if there is one.
  void Unindex(TComponent* c, const std::string& name) {
    if (Names == nullptr || name.empty())
      return;
    auto [first, last] = Names->equal_range(NameHash(name));
    for (auto it = first; it != last; ++it) {
      if (it->second == c) {
        Names->erase(it);
        return;
      }
    }
  }
};

const TComponent* EventTargetOf(TObject* data) {
  return dynamic_cast<TComponent*>(data);
}

bool EventTargetDestroying(const TComponent* target) {
  return target->IsDestroying();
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
  // ours goes away. Each side of a free-notification pair lists the other;
  // both entries go before the watcher hears of it.
  while (!FFreeNotifies.empty()) {
    TComponent* watcher = FFreeNotifies.back().Other;
    Unlink(FFreeNotifies.size() - 1);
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
  // list as it goes, so nothing is destroyed twice; the last entry is never
  // a gap, so each removal is a pop.
  while (FOwned != nullptr && !FOwned->Items.empty()) {
    TComponent* c = FOwned->Items.back();
    Remove(c);
    Notification(c, TOperation::opRemove);
    Free(c);
  }
}

int TComponent::ComponentCount() const {
  return FOwned == nullptr ? 0 : static_cast<int>(FOwned->Count());
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  FOwned->Compact();
  return FOwned->Items[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (FOwner == nullptr)
    return -1;
  FOwner->FOwned->Compact();
  return static_cast<int>(FOwnerIndex);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || FOwned == nullptr)
    return nullptr;
  return FOwned->Lookup(name);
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
  if (FOwned == nullptr)
    FOwned = std::make_unique<TOwnedList>();
  component->FOwnerIndex = FOwned->Items.size();
  FOwned->Items.push_back(component);
  component->FOwner = this;
  FOwned->Index(component, component->FName);
}

void TComponent::Remove(TComponent* component) {
  TOwnedList& owned = *FOwned;
  owned.Unindex(component, component->FName);
  std::size_t index = component->FOwnerIndex;
  if (index + 1 == owned.Items.size()) {
    owned.Items.pop_back();
    while (!owned.Items.empty() && owned.Items.back() == nullptr) {
      owned.Items.pop_back();
      --owned.Gaps;
    }
  } else {
    owned.Items[index] = nullptr;
    if (++owned.Gaps > owned.Items.size() / 2)
      owned.Compact();
  }
  component->FOwner = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component != nullptr)
    RemoveFreeNotification(component);
}

std::ptrdiff_t TComponent::FindLink(const TComponent* other) const {
  for (std::size_t i = 0; i < FFreeNotifies.size(); ++i)
    if (FFreeNotifies[i].Other == other)
      return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void TComponent::DropLinkEntry(std::size_t index) {
  std::size_t last = FFreeNotifies.size() - 1;
  if (index != last) {
    FFreeNotifies[index] = FFreeNotifies[last];
    const TFreeLink& moved = FFreeNotifies[index];
    moved.Other->FFreeNotifies[moved.Back].Back = index;
  }
  FFreeNotifies.pop_back();
}

void TComponent::Unlink(std::size_t index) {
  TFreeLink link = FFreeNotifies[index];
  // The other side first: its entries never name this component twice, so
  // what moves there leaves entry `index` here where it is.
  link.Other->DropLinkEntry(link.Back);
  DropLinkEntry(index);
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this)
    return;
  bool linked = FFreeNotifies.size() <= component->FFreeNotifies.size()
                    ? FindLink(component) >= 0
                    : component->FindLink(this) >= 0;
  if (linked)
    return;
  FFreeNotifies.push_back({component, component->FFreeNotifies.size()});
  component->FFreeNotifies.push_back({this, FFreeNotifies.size() - 1});
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr || component == this)
    return;
  // Search the shorter side: a menu that thousands of controls watch is
  // found at once in each control's own short list.
  if (FFreeNotifies.size() <= component->FFreeNotifies.size()) {
    std::ptrdiff_t i = FindLink(component);
    if (i >= 0)
      Unlink(static_cast<std::size_t>(i));
  } else {
    std::ptrdiff_t j = component->FindLink(this);
    if (j >= 0)
      component->Unlink(static_cast<std::size_t>(j));
  }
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
  std::string old = std::move(FName);
  FName = name;
  Reindex(old, FName);
}

void TComponent::Reindex(const std::string& oldName, const std::string& newName) {
  if (FOwner == nullptr)
    return;
  FOwner->FOwned->Unindex(this, oldName);
  FOwner->FOwned->Index(this, newName);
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
