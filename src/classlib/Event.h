// Events: closures that bind an object to one of its methods.
//
// An event that a stored form sets names a published method of the form's
// root object; the closure then remembers that method's description, so that
// a writer can store the name again. An event bound in code may hold any
// callable; such a closure has no name and is not written to a stored form.
//
// The target of a closure is the component whose method it calls: the
// object it was bound to, when that is a component (the root of a stored
// form, or the object of TEvent(object, &Class::Method)). Raising an event
// whose target is being destroyed (TComponent::IsDestroying) does nothing:
// by then the target's own class may be gone already, as when a form that
// a stored form nests in another one is destroyed from its owner's base
// class destructor, and its OnDestroy names a method of that owner. A
// component counts as destroying from its BeforeDestruction on, which Free,
// every owner and every parent run before any destructor (TComponent.h
// tells when exactly); an event whose target is alive runs once, as ever,
// whatever state its sender is in. A closure bound to a callable alone, or
// to an object that is not a component, has no target and always runs.
// Nothing here keeps a target alive: a closure must not outlive the
// component it calls, which the owner chain sees to for a form's handlers.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace cl {

class TObject;
class TComponent;
class TMethodInfo;

// The component that a closure bound to `data` calls: `data` itself when it
// is a component, else null (also for null).
const TComponent* EventTargetOf(TObject* data);
// True when `target` (not null) is being destroyed. Out of line, since the
// component's declaration comes after this header's.
bool EventTargetDestroying(const TComponent* target);

template <class... Args>
class TEvent {
 public:
  using TFunction = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  // Binds `method` of `object`: TNotifyEvent(this, &TForm1::Button1Click).
  template <class C, class M>
  TEvent(C* object, void (M::*method)(Args...))
      : FData(object), FFunction([object, method](Args... args) {
          (object->*method)(std::forward<Args>(args)...);
        }) {
    if constexpr (std::is_base_of_v<TComponent, C>)
      FTarget = object;
  }
  // A closure that a stored form bound by name; its target is `data` when
  // that is a component.
  TEvent(TObject* data, const TMethodInfo* method, TFunction function)
      : FData(data),
        FTarget(EventTargetOf(data)),
        FMethod(method),
        FFunction(std::move(function)) {}

  explicit operator bool() const { return static_cast<bool>(FFunction); }
  // Calls the closure, unless its target is being destroyed (above). Calls
  // a copy: the handler may replace this very event while it runs, which
  // would otherwise destroy the closure under it.
  void operator()(Args... args) const {
    if (!FFunction || (FTarget != nullptr && EventTargetDestroying(FTarget)))
      return;
    TFunction running = FFunction;
    running(std::forward<Args>(args)...);
  }

  // The object the closure is bound to, or null.
  TObject* Data() const { return FData; }
  // The published method the closure was bound to by name, or null.
  const TMethodInfo* Method() const { return FMethod; }

 private:
  TObject* FData = nullptr;
  const TComponent* FTarget = nullptr;
  const TMethodInfo* FMethod = nullptr;
  TFunction FFunction;
};

using TNotifyEvent = TEvent<TObject*>;

}  // namespace cl
