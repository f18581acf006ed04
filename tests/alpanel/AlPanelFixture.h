// The fixture of the aligning panel's tests: a fresh headless backend and
// application object for every test, one form that owns and shows the
// panels under test, and helpers that put children in place and read the
// panel's records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "alpanel/AlPanel.h"
#include "backend/Backend.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "support/HeadlessScope.h"

namespace altest {

using namespace alpanel;

// The value of a stored number, worked out from its six bytes alone so that
// the check does not lean on the conversions under test.
inline double ValueOf(const Float48& x) {
  if (x.Bytes[0] == 0)
    return 0.0;
  std::uint64_t fraction = x.Bytes[5] & 0x7Fu;
  for (int i = 4; i >= 1; --i)
    fraction = (fraction << 8) | x.Bytes[i];
  const double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39),
                                      static_cast<int>(x.Bytes[0]) - 129);
  return (x.Bytes[5] & 0x80u) ? -magnitude : magnitude;
}

struct Bounds {
  int Left, Top, Width, Height;
  friend bool operator==(const Bounds&, const Bounds&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height;
  }
};

inline Bounds BoundsOf(const cl::TControl& c) {
  return {c.Left(), c.Top(), c.Width(), c.Height()};
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FScope = std::make_unique<cl::TApplicationScope>();
    FForm = new cl::TForm(cl::Application);
    FForm->SetBounds(0, 0, 1200, 900);
  }

  // The application goes first: it destroys the form, and with it every
  // panel, while the backend is still there; that goes with the fixture.
  void TearDown() override { FScope.reset(); }

  cl::TForm& Form() { return *FForm; }

  // A panel of the given size on the form, not yet shown: children added
  // before HandleNeeded() send no parent-notify message.
  TAligningPanel* NewPanel(int width, int height, cl::TWinControl* parent = nullptr) {
    auto* p = new TAligningPanel(FForm);
    p->SetParent(parent ? parent : FForm);
    p->SetBounds(0, 0, width, height);
    return p;
  }

  // A child of class T owned and shown by `parent`, at (left, top) with the
  // size its class gives it.
  template <class T>
  T* Add(cl::TWinControl* parent, int left, int top) {
    T* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(left, top, c->Width(), c->Height());
    return c;
  }

  // Brings a panel to "first size taken, reference = its size, records all
  // zero": the first handled size message captures the reference (and the
  // children, at factor 1, which moves nothing), and switching aligning off
  // and on again zeroes the records while the reference stays. Flags must be
  // set before, as they cannot change while the panel is active.
  static void Prime(TAligningPanel& p) {
    p.HandleNeeded();
    p.SetAligningActive(true);
    SendSize(p);
    p.SetAligningActive(false);
    p.SetAligningActive(true);
  }

  // A size message carrying the panel's current client size, as the window
  // system sends after a change of size.
  static void SendSize(TAligningPanel& p) {
    p.Perform(cl::WM_SIZE, cl::SIZE_RESTORED,
              cl::MakeLParam(static_cast<std::uint32_t>(p.ClientWidth()),
                             static_cast<std::uint32_t>(p.ClientHeight())));
  }

  static void Resize(cl::TControl& c, int width, int height) {
    c.SetBounds(c.Left(), c.Top(), width, height);
  }

  static const TChildGeometry& Record(const TAligningPanel& p, int index) {
    EXPECT_LT(index, p.GeometryCount());
    return p.Geometry()[index];
  }

  static bool AllRecordsZero(const TAligningPanel& p) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p.Geometry());
    for (std::size_t i = 0; i < static_cast<std::size_t>(p.GeometryCount()) * 24; ++i)
      if (bytes[i] != 0)
        return false;
    return true;
  }

 private:
  testsupport::THeadlessScope<> FBackend;
  std::unique_ptr<cl::TApplicationScope> FScope;
  cl::TForm* FForm = nullptr;
};

}  // namespace altest
