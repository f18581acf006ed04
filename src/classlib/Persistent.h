// TPersistent: an object whose published properties can be stored and
// assigned from another object of a compatible class.
#pragma once

#include "classlib/Object.h"

namespace cl {

class TPersistent : public TObject {
  CL_CLASS(TPersistent)
 public:
  // Copies the content of `source`. The default asks source.AssignTo and
  // raises EConvertError-like EInvalidOperation when neither side knows how.
  virtual void Assign(const TPersistent& source);

 protected:
  virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace cl
