// TObject, the root of the class library: run-time class information,
// message dispatch by number, and the two-phase destruction that Free runs.
#pragma once

#include <string>

#include "base/Messages.h"

namespace cl {

class TClassInfo;

// Declares the run-time class information of a class. Put it first in the
// class body; define StaticClassInfo() in the class's source file with a
// TClassBuilder.
#define CL_CLASS(ClassName)                            \
 public:                                               \
  static const ::cl::TClassInfo& StaticClassInfo();    \
  const ::cl::TClassInfo& ClassInfo() const override { \
    return StaticClassInfo();                          \
  }                                                    \
                                                       \
 private:

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo& StaticClassInfo();
  // The class information of the object's own (most derived) class.
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  const std::string& ClassName() const;
  // True when the object's class is `info` or derives from it.
  bool InheritsFrom(const TClassInfo& info) const;

  // Delivers a message to the handler the object's class declares for its
  // number. A class that handles messages overrides Dispatch with a switch on
  // Msg and hands every other message to its base class's Dispatch; a handler
  // gets the inherited handling of the same message by calling the base
  // class's Dispatch itself.
  virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
  // What happens to a message that no class handles.
  virtual void DefaultHandler(TMessage&) {}

  // Runs while the object is still whole, just before its destructor: the
  // place for work that must reach derived classes (events, notifications).
  // Free calls it; so does every owner and parent that deletes an object.
  // A component is marked destroying here (TComponent::IsDestroying).
  virtual void BeforeDestruction() {}
};

// Destroys an object: BeforeDestruction, then delete. Ignores null.
void Free(TObject* object);

// Free, then clear the reference.
template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  Free(doomed);
}

}  // namespace cl
