/*
 * Describes the root class, answers class queries through the virtual ClassInfo, and destroys
 * objects in two steps.
 */
#include "classlib/Object.h"

#include "classlib/TypInfo.h"

namespace cl {

const TClassInfo& TObject::StaticClassInfo() {
  static const TClassInfo* info = TClassBuilder<TObject>("TObject", nullptr).Build();
  return *info;
}

const std::string& TObject::ClassName() const {
  return ClassInfo().Name();
}

bool TObject::InheritsFrom(const TClassInfo& info) const {
  return ClassInfo().InheritsFrom(info);
}

void Free(TObject* object) {
  if (object == nullptr)
    return;
  // Must come before delete: once destructors run, virtual calls no longer reach the derived
  // classes.
  object->BeforeDestruction();
  delete object;
}

}  // namespace cl
