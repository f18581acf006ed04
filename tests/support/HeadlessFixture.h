// The fixture of the class library's tests: a fresh headless backend and a
// fresh application object for every test, so that no window, form or
// injected event of one test is seen by the next.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "backend/Backend.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "support/HeadlessScope.h"

namespace cltest {

// An event bound in code to any callable, as a test sets handlers.
template <class E, class F>
E On(F function) {
  return E(nullptr, nullptr, typename E::TFunction(std::move(function)));
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { FScope = std::make_unique<cl::TApplicationScope>(); }

  // The application goes first: its forms still talk to the backend while
  // they are destroyed. The backend goes with the fixture.
  void TearDown() override { FScope.reset(); }

  cl::THeadlessBackend& Headless() { return FBackend.Headless(); }

 private:
  testsupport::THeadlessScope<> FBackend;
  std::unique_ptr<cl::TApplicationScope> FScope;
};

}  // namespace cltest
