// Events: closures that bind an object to one of its methods.
//
// An event that a stored form sets names a published method of the form's
// root object; the closure then remembers that method's description, so that
// a writer can store the name again. An event bound in code may hold any
// callable; such a closure has no name and is not written to a stored form.
#pragma once

#include <functional>
#include <utility>

namespace cl {

class TObject;
class TMethodInfo;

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
        }) {}
  // A closure that a stored form bound by name.
  TEvent(TObject* data, const TMethodInfo* method, TFunction function)
      : FData(data), FMethod(method), FFunction(std::move(function)) {}

  explicit operator bool() const { return static_cast<bool>(FFunction); }
  // Calls a copy: the handler may replace this very event while it runs,
  // which would otherwise destroy the closure under it.
  void operator()(Args... args) const {
    if (FFunction) {
      TFunction running = FFunction;
      running(std::forward<Args>(args)...);
    }
  }

  // The object the closure is bound to, or null.
  TObject* Data() const { return FData; }
  // The published method the closure was bound to by name, or null.
  const TMethodInfo* Method() const { return FMethod; }

 private:
  TObject* FData = nullptr;
  const TMethodInfo* FMethod = nullptr;
  TFunction FFunction;
};

using TNotifyEvent = TEvent<TObject*>;

}  // namespace cl
