#include "backend/BackendScope.h"

#include <utility>

namespace cl {

TBackendScope::TBackendScope(std::unique_ptr<TBackend> backend)
    : FPrevious(SetBackend(std::move(backend))) {}

TBackendScope::~TBackendScope() {
  // The backend that SetBackend hands back is the one this scope installed
  // (or whatever replaced it since); it goes here.
  SetBackend(std::move(FPrevious));
}

}  // namespace cl
