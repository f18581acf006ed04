// TBackendScope: a backend installed for the length of a scope.
//
// Tests, benchmarks and tools that run the library on a backend of their
// own install it with SetBackend and must put the one before back when they
// end, on every path out, or the next user of the library finds a backend
// that is gone with the windows of another run. The scope does both: it
// owns the backend it installed and destroys it when it puts the previous
// one back.
#pragma once

#include <memory>

#include "backend/Backend.h"

namespace cl {

class TBackendScope {
 public:
  // Installs `backend` as the library's backend (null leaves none, so that
  // the next use makes the platform's) and keeps the one it replaces.
  explicit TBackendScope(std::unique_ptr<TBackend> backend);
  // Puts the kept backend back, and destroys the one installed, also when
  // the scope is left by an exception. Scopes nest: each puts back what it
  // found. Forms made on the installed backend must be gone by then (an
  // application scope made inside this one ends first).
  ~TBackendScope();

  TBackendScope(const TBackendScope&) = delete;
  TBackendScope& operator=(const TBackendScope&) = delete;

 private:
  std::unique_ptr<TBackend> FPrevious;
};

}  // namespace cl
