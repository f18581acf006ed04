// The headless backend of a test: a fresh one, installed for the life of a
// fixture (or of a block in a test), and the backend before it put back
// when that ends, also when the test leaves by an exception. Every suite
// that shows forms without a display includes this.
#pragma once

#include <memory>
#include <utility>

#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"

namespace testsupport {

// B is the headless backend or a test's variant of it (another density, a
// refused frame). The application object, and with it every form, must end
// before this scope does: declare or make it after.
template <class B = cl::THeadlessBackend>
class THeadlessScope {
 public:
  THeadlessScope() : THeadlessScope(std::make_unique<B>()) {}
  // A screen of that density, for a backend that takes one.
  explicit THeadlessScope(int pixelsPerInch) : THeadlessScope(std::make_unique<B>(pixelsPerInch)) {}

  // The backend installed, for injecting input and reading windows.
  B& Headless() const { return FBackend; }

 private:
  explicit THeadlessScope(std::unique_ptr<B> backend)
      : FBackend(*backend), FScope(std::move(backend)) {}

  B& FBackend;  // owned by the library while FScope lives
  cl::TBackendScope FScope;
};

}  // namespace testsupport
