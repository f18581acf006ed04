// The backend scope: the backend it installs is the library's while it
// lives, and the one before comes back, and the installed one is destroyed,
// when it ends, also by an exception.
#include "backend/BackendScope.h"

#include <gtest/gtest.h>

#include <memory>

#include "backends/headless/HeadlessBackend.h"
#include "base/SysUtils.h"

namespace {

// A headless backend that says when it is destroyed.
class TWatchedBackend : public cl::THeadlessBackend {
 public:
  explicit TWatchedBackend(bool& destroyed) : FDestroyed(destroyed) { FDestroyed = false; }
  ~TWatchedBackend() override { FDestroyed = true; }

 private:
  bool& FDestroyed;
};

TEST(BackendScopeTest, ScopesNestAndEachPutsBackTheBackendItFound) {
  bool outerDestroyed = false, innerDestroyed = false;
  auto outer = std::make_unique<TWatchedBackend>(outerDestroyed);
  cl::TBackend* outerBackend = outer.get();
  {
    cl::TBackendScope outerScope(std::move(outer));
    EXPECT_EQ(&cl::Backend(), outerBackend);
    auto inner = std::make_unique<TWatchedBackend>(innerDestroyed);
    cl::TBackend* innerBackend = inner.get();
    {
      cl::TBackendScope innerScope(std::move(inner));
      EXPECT_EQ(&cl::Backend(), innerBackend);
    }
    EXPECT_TRUE(innerDestroyed);
    EXPECT_FALSE(outerDestroyed);
    EXPECT_EQ(&cl::Backend(), outerBackend);
  }
  EXPECT_TRUE(outerDestroyed);
}

TEST(BackendScopeTest, AnExceptionThatLeavesTheScopePutsThePreviousBackendBack) {
  cl::TBackendScope outerScope(std::make_unique<cl::THeadlessBackend>());
  cl::TBackend* previous = &cl::Backend();
  bool destroyed = false;
  try {
    cl::TBackendScope scope(std::make_unique<TWatchedBackend>(destroyed));
    EXPECT_NE(&cl::Backend(), previous);
    throw cl::Exception("test body failed");
  } catch (const cl::Exception&) {
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(&cl::Backend(), previous);
}

}  // namespace
