// A pass over the children of a panel on a shown form writes a child of
// exactly a library class at once where it can (all its bounds in one
// store, when none of its writes one by one would run any code or mark
// anything), and one bound at a time otherwise. Two panels on two shown
// forms run the same passes, one with children of the library's classes
// and one with classes derived from them, whose every write goes through
// SetBounds: after each pass, the arithmetic's errors included, the
// children's bounds, the records' bytes, the reference, what each form has
// to paint and what it presents must be the same on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "AlPanelFixture.h"

using namespace cl;

namespace altest {
namespace {

// A class derived from T that changes nothing: every write of it takes the
// long way.
template <class T>
class TDerived : public T {
 public:
  using T::T;
};

template <class T>
using TExact = T;

// A shown form with an aligning panel of 24 children: buttons, labels glued
// to the button before them, panels and bevels, in rows.
template <template <class> class Kind>
struct TScene {
  TForm* Form = nullptr;
  TAligningPanel* Panel = nullptr;
  TControl* Last = nullptr;

  TScene() {
    Form = new TForm(cl::Application);
    Form->SetBounds(0, 0, 1200, 900);
    Form->Show();
    Panel = new TAligningPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 600, 400);
    Panel->SetSizePanelsBevels(true);
    Panel->SetGlueLabels(true);
    for (int i = 0; i < 6; ++i) {
      const int top = 10 + 60 * i;
      auto* button = Add<Kind<TButton>>(10, top);
      Add<Kind<TLabel>>(90, top)->SetFocusControl(button);
      Add<Kind<TPanel>>(170, top);
      Last = Add<Kind<TBevel>>(370, top);
    }
    Panel->HandleNeeded();
    Panel->SetAligningActive(true);
    Panel->SetBounds(0, 0, 600, 400);
  }

  template <class T>
  T* Add(int left, int top) {
    T* c = new T(Panel);
    c->SetParent(Panel);
    c->SetCaption("Ab");
    c->SetBounds(left, top, 70, 40);
    return c;
  }

  // Resizes the panel and gives the name of what the pass raised, or "".
  std::string Resize(int width, int height) {
    try {
      Panel->SetBounds(0, 0, width, height);
    } catch (const std::exception& e) {
      return typeid(e).name();
    }
    return "";
  }
};

std::vector<TRect> Rects(const TForm& form) {
  return {form.InvalidRegion().begin(), form.InvalidRegion().end()};
}

class ShownPassTest : public ::testing::Test {
 protected:
  void SetUp() override { FScope = std::make_unique<TApplicationScope>(); }
  void TearDown() override { FScope.reset(); }

  // Runs a pass to `width` by `height` on both scenes and compares them;
  // gives what the pass raised ("" for nothing).
  std::string Pass(TScene<TExact>& exact, TScene<TDerived>& derived, int width, int height) {
    const std::string step = std::to_string(width) + "x" + std::to_string(height);
    const std::string raised = exact.Resize(width, height);
    EXPECT_EQ(raised, derived.Resize(width, height)) << step;
    const TAligningPanel& e = *exact.Panel;
    const TAligningPanel& d = *derived.Panel;
    EXPECT_EQ(e.ControlCount(), d.ControlCount());
    for (int i = 0; i < std::min(e.ControlCount(), d.ControlCount()); ++i) {
      EXPECT_EQ(BoundsOf(*e.Controls(i)), BoundsOf(*d.Controls(i))) << step << ", child " << i;
      EXPECT_EQ(e.Controls(i)->ClientOrigin(), d.Controls(i)->ClientOrigin()) << step;
    }
    EXPECT_EQ(e.GeometryCount(), d.GeometryCount()) << step;
    if (e.GeometryCount() == d.GeometryCount() && e.GeometryCount() > 0) {
      EXPECT_EQ(std::memcmp(e.Geometry(), d.Geometry(), sizeof(TChildGeometry) * e.GeometryCount()),
                0)
          << step << ": the records differ";
    }
    EXPECT_EQ(e.PrevWidth(), d.PrevWidth()) << step;
    EXPECT_EQ(e.PrevHeight(), d.PrevHeight()) << step;
    EXPECT_EQ(Rects(*exact.Form), Rects(*derived.Form)) << step;
    exact.Form->PaintPending();
    derived.Form->PaintPending();
    const TBitmap32& a = FBackend.Headless().Window(exact.Form->NativeWindow())->Frame;
    const TBitmap32& b = FBackend.Headless().Window(derived.Form->NativeWindow())->Frame;
    bool same = a.Width() == b.Width() && a.Height() == b.Height();
    for (int y = 0; y < a.Height() && same; ++y)
      for (int x = 0; x < a.Width() && same; ++x)
        same = a.Pixel(x, y) == b.Pixel(x, y);
    EXPECT_TRUE(same) << step << ": the forms present different pictures";
    return raised;
  }

 private:
  testsupport::THeadlessScope<> FBackend;
  std::unique_ptr<TApplicationScope> FScope;
};

TEST_F(ShownPassTest, ChildrenWrittenAtOnceEndAsChildrenWrittenOneByOne) {
  TScene<TExact> exact;
  TScene<TDerived> derived;
  // The library's children may be written at once, the derived ones never.
  for (int i = 0; i < exact.Panel->ControlCount(); ++i) {
    EXPECT_TRUE(exact.Panel->Controls(i)->MayWriteBoundsShort()) << i;
    EXPECT_FALSE(derived.Panel->Controls(i)->MayWriteBoundsShort()) << i;
  }
  for (auto [w, h] : {std::pair{800, 500}, {640, 480}, {1000, 700}, {300, 200}, {600, 400}})
    Pass(exact, derived, w, h);
  // A bevel so wide that its scaled width leaves 32 bits, captured afresh
  // (switching aligning off and on zeroes the records): its left is
  // written, then its width raises, on both.
  const auto widen = [](auto& scene, int width) {
    scene.Last->SetBounds(scene.Last->Left(), scene.Last->Top(), width, scene.Last->Height());
    scene.Panel->SetAligningActive(false);
    scene.Panel->SetAligningActive(true);
  };
  widen(exact, 1 << 30);
  widen(derived, 1 << 30);
  const int leftBefore = exact.Last->Left();
  EXPECT_EQ(Pass(exact, derived, 1600, 400), typeid(EInvalidOp).name());
  EXPECT_NE(exact.Last->Left(), leftBefore);
  widen(exact, 70);
  widen(derived, 70);
  for (auto [w, h] : {std::pair{700, 450}, {500, 300}})
    Pass(exact, derived, w, h);
  // A child that OnResize is set on, and a hidden one, take the long way.
  int resizes[2] = {0, 0};
  for (int side : {0, 1})
    (side == 0 ? exact.Panel : derived.Panel)
        ->Controls(5)
        ->SetOnResize(
            TNotifyEvent(nullptr, nullptr,
                         TNotifyEvent::TFunction([&resizes, side](TObject*) { ++resizes[side]; })));
  exact.Panel->Controls(9)->Hide();
  derived.Panel->Controls(9)->Hide();
  for (auto [w, h] : {std::pair{900, 650}, {450, 350}})
    Pass(exact, derived, w, h);
  EXPECT_EQ(resizes[0], resizes[1]);
  EXPECT_GT(resizes[0], 0);
}

}  // namespace
}  // namespace altest
