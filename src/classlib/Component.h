// TComponent: the owner chain, names, tags and free notification.
//
// A component made with an owner is destroyed by that owner; destroying a
// component (with Free, or by its owner) removes it from its owner's list and
// tells every component that asked for free notification, so that no
// reference to a destroyed component is left behind. The news of an
// insertion or a removal goes to the owner and to those watchers only, never
// to the owner's other components: a component that keeps a reference to
// another one asks for free notification. So building and destroying n
// components costs time in proportion to n.
#pragma once

#include <cstdint>
#include <memory>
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
  // Marks the component destroying (IsDestroying). A class that overrides
  // it to do last work of its own on a whole object (a form's OnDestroy)
  // does that work first and then calls this, so that the mark comes after
  // the component's own last handlers and before any destructor.
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const;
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
  // A value for the program's own use, kept and stored; the library never
  // reads it, as on the classic desktop.
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t tag) { FTag = tag; }

  TComponentState ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState.Contains(TComponentStateFlag::Loading); }
  // True once the component's destruction has begun: TComponent's
  // BeforeDestruction sets it (for a form, right after OnDestroy), and
  // Free, the owner and the parent all run that before any destructor, so
  // that the mark is there while the most derived class is still whole. A
  // component deleted without Free (plainly, or one that lived on the
  // stack) skips that step and is marked only when the library's own
  // destructors start, after its own class's destructor. No event whose
  // handler is a method of a destroying component runs (Event.h), so that
  // nothing calls into a class that is already gone.
  bool IsDestroying() const { return FComponentState.Contains(TComponentStateFlag::Destroying); }

  // Asks to be told (through Notification with opRemove) when `component`
  // is destroyed. The request is mutual, so either side may go first.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Called once a stored form has been read and all references resolved.
  virtual void Loaded();

  // Stored forms: a component that is part of another one that is not a
  // control (a menu item of its menu) is written under that one, and read
  // back into it. GetParentComponent names it (null: none; controls are
  // placed by their Parent instead), GetChildComponents lists such parts in
  // their order, and the reader hands each part the object it was read
  // under (SetParentComponent; a class that cannot stand there raises, and
  // the default ignores it, so that the reader refuses such a component
  // under anything but its root).
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void GetChildComponents(std::vector<TComponent*>& children) const { (void)children; }
  virtual void SetParentComponent(TComponent* parent) { (void)parent; }
  void SetLoading(bool loading);

 protected:
  // Told of components inserted into or removed from this component's owner
  // list, and of the destruction of components it asked to watch; nothing
  // else reaches it. Overrides must call the inherited Notification.
  virtual void Notification(TComponent* component, TOperation operation);
  // Marks the component as being destroyed; idempotent.
  void Destroying();
  void DestroyComponents();

 private:
  // One side of a free-notification pair: the other component, and the
  // place in the other's list of the entry that names this one, so that
  // either side takes both entries out without a search.
  struct TFreeLink {
    TComponent* Other;
    std::size_t Back;
  };
  // The owned components and what finds them; made for the first one.
  struct TOwnedList;

  void Insert(TComponent* component);
  void Remove(TComponent* component);
  // The place of `other` in this component's free-notification list, or -1.
  // Linear in this list; callers search the shorter side of a pair.
  std::ptrdiff_t FindLink(const TComponent* other) const;
  // Takes entry `index` of the free-notification list and its mirror on the
  // other side out of both lists.
  void Unlink(std::size_t index);
  // Takes entry `index` out of this list alone, moving the last entry into
  // its place and telling that entry's mirror where it now stands.
  void DropLinkEntry(std::size_t index);
  // Renames this component in its owner's name index, if the owner has one.
  void Reindex(const std::string& oldName, const std::string& newName);

  // What every message and every bounds change reads comes first, so that it
  // shares a cache line with the object's start.
  TComponentState FComponentState;
  TComponent* FOwner = nullptr;
  std::intptr_t FTag = 0;
  // This component's place in its owner's list, which may hold the gaps of
  // components that left since the list was last compacted.
  std::size_t FOwnerIndex = 0;
  std::unique_ptr<TOwnedList> FOwned;
  std::vector<TFreeLink> FFreeNotifies;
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
