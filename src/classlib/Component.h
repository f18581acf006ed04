// TComponent: the owner chain, names, tags and free notification.
//
// A component made with an owner is destroyed by that owner; destroying a
// component (with Free, or by its owner) removes it from its owner's list and
// tells every component that asked for free notification, so that no
// reference to a destroyed component is left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/Persistent.h"
#include "classlib/TypInfo.h"

namespace cl {

enum class TOperation { opInsert, opRemove };

enum class TComponentStateFlag { Loading, Reading, Writing, Destroying, Designing };
using TComponentState = TSet<TComponentStateFlag>;

class TComponent : public TPersistent {
  CL_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at `index`, 0-based; EListError out of range.
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component called `name`, or null (case-insensitive).
  TComponent* FindComponent(std::string_view name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  const std::string& Name() const { return FName; }
  // Raises EComponentError when the name is not an identifier or another
  // component of the same owner already has it. An empty name is allowed.
  virtual void SetName(const std::string& name);
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t tag) { FTag = tag; }

  TComponentState ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState.Contains(TComponentStateFlag::Loading); }
  bool IsDestroying() const { return FComponentState.Contains(TComponentStateFlag::Destroying); }

  // Asks to be told (through Notification with opRemove) when `component`
  // is destroyed. The request is mutual, so either side may go first.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Called once a stored form has been read and all references resolved.
  virtual void Loaded();
  void SetLoading(bool loading);

 protected:
  // Told of components inserted into or removed from this component's owner
  // list, and of the destruction of components it asked to watch. Overrides
  // must call the inherited Notification.
  virtual void Notification(TComponent* component, TOperation operation);
  // Marks the component as being destroyed; idempotent.
  void Destroying();
  void DestroyComponents();

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  // What every message and every bounds change reads comes first, so that it
  // shares a cache line with the object's start.
  TComponentState FComponentState;
  TComponent* FOwner = nullptr;
  std::intptr_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::string FName;
};

template <class C>
template <class G, class S>
TClassBuilder<C>& TClassBuilder<C>::Component(std::string name, G getter, S setter,
                                              const TClassInfo& refClass) {
  TPropInfo p;
  p.Name = std::move(name);
  p.Kind = TTypeKind::Component;
  p.RefClass = &refClass;
  p.TypeName = refClass.Name();
  p.GetComponent = [getter](const TObject& o) -> TComponent* {
    return (static_cast<const C&>(o).*getter)();
  };
  p.SetComponent = [setter, &refClass](TObject& o, TComponent* value) {
    using Target = std::decay_t<std::invoke_result_t<G, const C&>>;
    if (value != nullptr && !value->InheritsFrom(refClass))
      throw EPropertyError("A " + value->ClassName() + " cannot be a " + refClass.Name());
    (static_cast<C&>(o).*setter)(static_cast<Target>(value));
  };
  return Add(std::move(p));
}

}  // namespace cl
