/*
 * Copies between objects by asking the source to write itself into the destination; the AssignTo
 * here refuses, raising an error that names both classes.
 */
#include "classlib/Persistent.h"

#include "classlib/TypInfo.h"

namespace cl {

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TPersistent>("TPersistent", &TObject::StaticClassInfo()).Build();
  return *info;
}

void TPersistent::Assign(const TPersistent& source) {
  source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EInvalidOperation("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

}  // namespace cl
