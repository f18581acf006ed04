// WriteBounds' short way, which a library button, panel, label or bevel
// takes when its form already has both areas of a write to paint, and
// WriteBoundsAtOnce, which stores several values in one step where each
// write of them would take that way, must leave everything as SetBounds and
// its hooks would: the bounds, the
// client origins, the form's region, OnResize, and what is presented. Two
// scenes go through the same steps, one with a control of exactly the
// library's class and one with a class derived from it, whose writes all go
// through SetBounds; after each step, with the tree, the parents, the forms
// and the frames changed under the control (what the short way keeps of
// its place must follow), the two must agree in everything, and what each
// form presents must be a whole new paint of it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "support/HeadlessFixture.h"

namespace {

// A class derived from T that changes nothing but counts its SetBounds:
// every write of it takes the long way.
template <class T>
class TDerived : public T {
 public:
  using T::T;
  void SetBounds(int left, int top, int width, int height) override {
    ++SetBoundsCalls;
    T::SetBounds(left, top, width, height);
  }
  int SetBoundsCalls = 0;
};

// A shown form with two panels side by side and the control in the first,
// and a second form with a panel of its own.
template <class C>
struct TScene {
  cl::TForm* Form = nullptr;
  cl::TForm* Other = nullptr;
  cl::TPanel* A = nullptr;
  cl::TPanel* B = nullptr;
  cl::TPanel* There = nullptr;
  C* Control = nullptr;
  int Resizes = 0;
  int Writes = 0;
  int ShortWrites = 0;
  int AtOnce = 0;

  static cl::TForm* MakeForm(int left) {
    auto* form = new cl::TForm(cl::Application);
    form->SetBounds(left, 0, 420, 300);
    form->SetColor(0x00C0C0C0);
    form->Show();
    return form;
  }
  static cl::TPanel* MakePanel(cl::TForm* form, int left) {
    auto* panel = new cl::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(left, 20, 170, 170);
    panel->SetColor(0x0000FF00);
    return panel;
  }

  TScene() {
    Form = MakeForm(0);
    Other = MakeForm(500);
    A = MakePanel(Form, 10);
    B = MakePanel(Form, 220);
    There = MakePanel(Other, 40);
    Control = new C(Form);
    Control->SetParent(A);
    Control->SetCaption("Ab");
    Control->SetBounds(20, 30, 60, 40);
  }

  // One bound at a time, as a re-layout writes them: small moves and
  // changes of size that stay near where the control was (the form mostly
  // has them to paint already), and a jump far off and back (it has not).
  void WriteSteps() {
    const int steps[][4] = {{3, 2, 0, 0},  {0, 0, 4, 1},   {-1, 0, -2, 0}, {0, -3, 0, -2},
                            {90, 0, 0, 0}, {-90, 0, 0, 0}, {0, 0, 0, 0},   {2, 2, 2, 2}};
    for (const auto& s : steps) {
      Write(Control->Left() + s[0], Control->Top(), Control->Width(), Control->Height());
      Write(Control->Left(), Control->Top() + s[1], Control->Width(), Control->Height());
      Write(Control->Left(), Control->Top(), Control->Width() + s[2], Control->Height());
      Write(Control->Left(), Control->Top(), Control->Width(), Control->Height() + s[3]);
    }
  }
  // Changes of all four: at once where the control can take them so,
  // otherwise one by one, left, width, top, height, as a re-layout writes.
  void WriteAtOnceSteps() {
    const int steps[][4] = {
        {5, 3, 2, 1}, {-5, -3, -2, -1}, {0, 0, 6, 0}, {100, 0, -6, 0}, {-100, 0, 0, 0}};
    for (const auto& s : steps) {
      const int left = Control->Left() + s[0], top = Control->Top() + s[1];
      const int width = Control->Width() + s[2], height = Control->Height() + s[3];
      if (Control->WriteBoundsAtOnce(left, top, width, height)) {
        ++AtOnce;
        continue;
      }
      Write(left, Control->Top(), Control->Width(), Control->Height());
      Write(Control->Left(), Control->Top(), width, Control->Height());
      Write(Control->Left(), top, Control->Width(), Control->Height());
      Write(Control->Left(), Control->Top(), Control->Width(), height);
    }
  }
  // With nothing marked but the parent's own area, a move to the right
  // that shrinks the control by as much, so that both ends lie inside the
  // parent and the control, once moved and not yet shrunk, sticks out of
  // it: written one by one, that middle step marks beyond the parent.
  void ShrinkingMove() {
    Control->SetBounds(10, 10, 60, 40);
    Form->PaintPending();
    Other->PaintPending();
    Control->Parent()->Invalidate();
    const int right = Control->Parent()->ClientWidth();
    if (Control->WriteBoundsAtOnce(right - 30, 10, 20, 40)) {
      ++AtOnce;
      return;
    }
    Write(right - 30, 10, 60, 40);
    Write(right - 30, 10, 20, 40);
  }
  void Write(int left, int top, int width, int height) {
    ++Writes;
    if (!Control->WriteBounds(left, top, width, height))
      ++ShortWrites;
  }
};

bool SamePixels(const cl::TBitmap32& a, const cl::TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return false;
  return true;
}

std::vector<cl::TRect> Rects(const cl::TForm& form) {
  return {form.InvalidRegion().begin(), form.InvalidRegion().end()};
}

template <class T>
class BoundsWriteTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Exact = std::make_unique<TScene<T>>();
    Derived = std::make_unique<TScene<TDerived<T>>>();
    const auto count = [](int& n) {
      return cltest::On<cl::TNotifyEvent>([&n](cl::TObject*) { ++n; });
    };
    OnResize = [this, count] {
      Exact->Control->SetOnResize(count(Exact->Resizes));
      Derived->Control->SetOnResize(count(Derived->Resizes));
    };
    Compare("set-up");
  }

  // Runs `change` on both scenes, then the writes, and compares them.
  template <class F>
  void Step(const std::string& name, F change) {
    change(*Exact);
    change(*Derived);
    Compare(name + ", changed");
    Exact->WriteSteps();
    Derived->WriteSteps();
    Compare(name + ", written");
    Exact->WriteAtOnceSteps();
    Derived->WriteAtOnceSteps();
    Compare(name + ", written at once");
  }

  void Compare(const std::string& step) {
    const T& e = *Exact->Control;
    const T& d = *Derived->Control;
    EXPECT_EQ(e.BoundsRect(), d.BoundsRect()) << step;
    EXPECT_EQ(e.ClientOrigin(), d.ClientOrigin()) << step;
    EXPECT_EQ(Exact->Resizes, Derived->Resizes) << step;
    EXPECT_EQ(Rects(*Exact->Form), Rects(*Derived->Form)) << step;
    EXPECT_EQ(Rects(*Exact->Other), Rects(*Derived->Other)) << step;
    using TPair = std::pair<cl::TForm*, cl::TForm*>;
    for (const TPair& forms :
         {TPair{Exact->Form, Derived->Form}, TPair{Exact->Other, Derived->Other}}) {
      const cl::TBitmap32 exact = Presented(*forms.first);
      const cl::TBitmap32 derived = Presented(*forms.second);
      cl::TBitmap32 whole;
      forms.first->PaintTo(whole);
      EXPECT_TRUE(SamePixels(exact, whole)) << step << ": a stale pixel on the form";
      EXPECT_TRUE(SamePixels(exact, derived)) << step << ": the scenes differ";
    }
  }

  // Paints what the form has pending and gives what it presented.
  cl::TBitmap32 Presented(cl::TForm& form) {
    form.PaintPending();
    return this->Headless().Window(form.NativeWindow())->Frame;
  }

  std::unique_ptr<TScene<T>> Exact;
  std::unique_ptr<TScene<TDerived<T>>> Derived;
  std::function<void()> OnResize;
};

using Classes = ::testing::Types<cl::TButton, cl::TPanel, cl::TLabel, cl::TBevel>;
TYPED_TEST_SUITE(BoundsWriteTest, Classes);

TYPED_TEST(BoundsWriteTest, TheShortWayLeavesWhatSetBoundsLeaves) {
  auto& exact = *this->Exact;
  auto& derived = *this->Derived;
  this->Step("in place", [](auto&) {});
  this->Step("new parent", [](auto& s) { s.Control->SetParent(s.B); });
  this->Step("parent moved", [](auto& s) { s.B->SetBounds(s.B->Left() - 11, 25, 180, 170); });
  this->Step("parent's border", [](auto& s) { s.B->SetBorderWidth(4); });
  this->Step("parent hidden", [](auto& s) { s.B->Hide(); });
  this->Step("parent shown", [](auto& s) { s.B->Show(); });
  this->Step("control hidden and shown", [](auto& s) {
    s.Control->Hide();
    s.Control->WriteBounds(s.Control->Left() + 5, s.Control->Top(), s.Control->Width(),
                           s.Control->Height());
    s.Control->Show();
  });
  this->Step("other form", [](auto& s) { s.Control->SetParent(s.There); });
  this->Step("form's frame", [this](auto& s) {
    this->Headless().SetWindowFrame(s.Other->NativeWindow(), {1, 30, 2, 3});
    cl::Application->ProcessMessages();
  });
  this->Step("aligned", [](auto& s) { s.Control->SetAlign(cl::alLeft); });
  this->Step("no longer aligned", [](auto& s) { s.Control->SetAlign(cl::alNone); });
  this->Step("back on the first form", [](auto& s) { s.Control->SetParent(s.A); });
  this->Step("a move to the right that shrinks", [](auto& s) { s.ShrinkingMove(); });
  this->OnResize();
  this->Step("OnResize set", [](auto&) {});
  this->Step("parent gone", [](auto& s) { s.Control->SetParent(nullptr); });
  this->Step("parent again", [](auto& s) { s.Control->SetParent(s.A); });
  if constexpr (std::is_base_of_v<cl::TWinControl, TypeParam>) {
    this->Step("without its window", [](auto& s) { s.Control->DestroyHandle(); });
    this->Step("with its window again", [](auto& s) { s.Control->HandleNeeded(); });
  }
  // The short way was taken (and is what this test checks), and never for
  // a derived class, whose every write reached its SetBounds.
  EXPECT_GT(exact.ShortWrites, 0);
  EXPECT_EQ(derived.ShortWrites, 0);
  EXPECT_GT(exact.AtOnce, 0);
  EXPECT_EQ(derived.AtOnce, 0);
  EXPECT_GE(derived.Control->SetBoundsCalls, derived.Writes);
  EXPECT_GT(exact.Resizes, 0);
}

}  // namespace
