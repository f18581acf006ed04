// The property the panel exists for: however often and however far its
// window is resized, every child stays within half a pixel of its exact
// proportional place, and a window brought back to its starting size puts
// every child back exactly where it started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "AlPanelFixture.h"

using namespace cl;

namespace altest {
namespace {

constexpr int kMinWidth = 420;
constexpr int kMinHeight = 260;

class NoDriftTest : public PanelTest {};

// The main window's layout: a client-filling panel, switched on before its
// children exist, whose first size message comes when the window is made.
TEST_F(NoDriftTest, ManyRandomResizesEndingAtTheStartPutEveryChildBack) {
  TForm& form = Form();
  const TFrameExtents frame = THeadlessBackend::Frame;
  const int frameWidth = frame.Left + frame.Right;
  const int frameHeight = frame.Top + frame.Bottom;
  form.SetBounds(193, 109, 435, 300);

  auto* p = new TAligningPanel(&form);
  p->SetParent(&form);
  p->SetAlign(alClient);
  p->SetMinHeight(kMinHeight);
  p->SetMinWidth(kMinWidth);
  p->SetSizePanelsBevels(true);
  p->SetGlueLabels(true);
  p->SetAligningActive(true);
  auto* button = Add<TButton>(p, 100, 50);
  button->SetWidth(100);
  auto* bevel = Add<TBevel>(p, 10, 10);
  auto* inner = Add<TPanel>(p, 10, 110);
  auto* label = Add<TLabel>(p, 10, 90);
  label->SetCaption("Label");
  label->SetFocusControl(inner);
  form.HandleNeeded();

  ASSERT_TRUE(p->AligningActive());
  ASSERT_EQ(p->GeometryCount(), 4);
  const int startWidth = p->Width();
  const int startHeight = p->Height();
  ASSERT_EQ(startWidth, 427);
  ASSERT_EQ(startHeight, 273);
  const Bounds buttonStart = BoundsOf(*button);
  const Bounds bevelStart = BoundsOf(*bevel);
  const Bounds innerStart = BoundsOf(*inner);
  const Bounds labelStart = BoundsOf(*label);

  // Each coordinate at the exact proportion of the effective size to the
  // starting one; the panel may be off by the rounding of what it shows.
  auto expectNear = [](int actual, int start, int effective, int startEffective) {
    const double exact = static_cast<double>(start) * effective / startEffective;
    return std::fabs(actual - exact) <= 0.5 + 1e-6;
  };

  std::mt19937 rng(20240611);
  // Mostly above the minimum, some below it, a few 0 (the window shrunk
  // to its frame or less).
  auto clientSize = [&rng](int minimum) {
    const unsigned kind = rng() % 100;
    if (kind < 2)
      return 0;
    if (kind < 20)
      return 1 + static_cast<int>(rng() % static_cast<unsigned>(minimum - 1));
    return minimum + static_cast<int>(rng() % 2000u);
  };

  constexpr int kSteps = 100000;
  for (int step = 0; step < kSteps; ++step) {
    const int w = clientSize(kMinWidth);
    const int h = clientSize(kMinHeight);
    // A window smaller than its frame has an empty client area.
    form.SetBounds(form.Left(), form.Top(), w == 0 ? rng() % frameWidth : w + frameWidth,
                   h == 0 ? rng() % frameHeight : h + frameHeight);
    ASSERT_EQ(p->Width(), w);
    ASSERT_EQ(p->Height(), h);
    const int ew = w < kMinWidth ? kMinWidth : w;
    const int eh = h < kMinHeight ? kMinHeight : h;
    ASSERT_EQ(p->PrevWidth(), ew);
    ASSERT_EQ(p->PrevHeight(), eh);

    const bool inPlace = expectNear(button->Left(), buttonStart.Left, ew, startWidth) &&
                         expectNear(button->Top(), buttonStart.Top, eh, startHeight) &&
                         button->Width() == buttonStart.Width &&
                         button->Height() == buttonStart.Height &&
                         expectNear(bevel->Left(), bevelStart.Left, ew, startWidth) &&
                         expectNear(bevel->Width(), bevelStart.Width, ew, startWidth) &&
                         expectNear(bevel->Top(), bevelStart.Top, eh, startHeight) &&
                         expectNear(bevel->Height(), bevelStart.Height, eh, startHeight) &&
                         expectNear(inner->Left(), innerStart.Left, ew, startWidth) &&
                         expectNear(inner->Width(), innerStart.Width, ew, startWidth) &&
                         expectNear(inner->Top(), innerStart.Top, eh, startHeight) &&
                         expectNear(inner->Height(), innerStart.Height, eh, startHeight) &&
                         label->Left() == inner->Left() + (labelStart.Left - innerStart.Left) &&
                         label->Top() == inner->Top() + (labelStart.Top - innerStart.Top);
    ASSERT_TRUE(inPlace) << "step " << step << ", client " << w << "x" << h << ": button "
                         << BoundsOf(*button) << ", bevel " << BoundsOf(*bevel) << ", panel "
                         << BoundsOf(*inner) << ", label " << BoundsOf(*label);
  }

  form.SetBounds(form.Left(), form.Top(), 435, 300);
  EXPECT_EQ(p->Width(), startWidth);
  EXPECT_EQ(p->Height(), startHeight);
  EXPECT_EQ(BoundsOf(*button), buttonStart);
  EXPECT_EQ(BoundsOf(*bevel), bevelStart);
  EXPECT_EQ(BoundsOf(*inner), innerStart);
  EXPECT_EQ(BoundsOf(*label), labelStart);
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 4);
}

}  // namespace
}  // namespace altest
