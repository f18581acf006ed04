// The proportional re-layout: what one size message does to the children,
// the records and the reference size, axis by axis, with the minimum, the
// glue of labels, nested panels, frames, zero sizes and failures.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "AlPanelFixture.h"

using namespace cl;

namespace altest {
namespace {

// The four children of the main window's panel, in the panel's child order.
struct DemoChildren {
  TBevel* Bevel;
  TLabel* Label;
  TButton* Button;
  TPanel* Panel;
};

// The layout before and after the panel grows from 400 by 250 to 800 by 500.
const Bounds kBevelBefore{10, 10, 50, 50}, kBevelGrown{20, 20, 100, 100};
const Bounds kLabelBefore{10, 90, 65, 17}, kLabelGrown{20, 200, 65, 17};
const Bounds kButtonBefore{100, 50, 100, 25}, kButtonGrown{200, 100, 100, 25};
const Bounds kPanelBefore{10, 110, 185, 41}, kPanelGrown{20, 220, 370, 82};

class ReLayoutTest : public PanelTest {
 protected:
  DemoChildren AddDemoChildren(TAligningPanel* p) {
    DemoChildren c;
    c.Bevel = Add<TBevel>(p, 10, 10);
    c.Label = Add<TLabel>(p, 10, 90);
    c.Button = Add<TButton>(p, 100, 50);
    c.Button->SetWidth(100);
    c.Panel = Add<TPanel>(p, 10, 110);
    c.Label->SetFocusControl(c.Panel);
    return c;
  }

  // A 400 by 250 panel with the four children and the given flags, primed:
  // reference 400 by 250, records zero.
  TAligningPanel* DemoPanel(bool sizePanelsBevels = true, bool glueLabels = true,
                            bool moveHorizontaly = true, bool moveVerticaly = true) {
    auto* p = NewPanel(400, 250);
    FChildren = AddDemoChildren(p);
    p->SetSizePanelsBevels(sizePanelsBevels);
    p->SetGlueLabels(glueLabels);
    p->SetMoveHorizontaly(moveHorizontaly);
    p->SetMoveVerticaly(moveVerticaly);
    Prime(*p);
    return p;
  }

  void ExpectLayout(const Bounds& bevel, const Bounds& label, const Bounds& button,
                    const Bounds& panel) {
    EXPECT_EQ(BoundsOf(*FChildren.Bevel), bevel);
    EXPECT_EQ(BoundsOf(*FChildren.Label), label);
    EXPECT_EQ(BoundsOf(*FChildren.Button), button);
    EXPECT_EQ(BoundsOf(*FChildren.Panel), panel);
  }
  void ExpectLayoutBefore() {
    ExpectLayout(kBevelBefore, kLabelBefore, kButtonBefore, kPanelBefore);
  }
  void ExpectLayoutGrown() { ExpectLayout(kBevelGrown, kLabelGrown, kButtonGrown, kPanelGrown); }

  static void ExpectRecord(const TChildGeometry& r, double left, double top, double width,
                           double height) {
    EXPECT_EQ(ValueOf(r.Left), left);
    EXPECT_EQ(ValueOf(r.Top), top);
    EXPECT_EQ(ValueOf(r.Width), width);
    EXPECT_EQ(ValueOf(r.Height), height);
  }

  DemoChildren FChildren{};
};

// --- When nothing happens ----------------------------------------------------------

TEST_F(ReLayoutTest, AnInactivePanelOrOneWithBothMoveFlagsOffMovesNothing) {
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "active, both move flags off" : "inactive");
    auto* p = NewPanel(400, 250);
    FChildren = AddDemoChildren(p);
    p->SetSizePanelsBevels(true);
    p->SetGlueLabels(true);
    if (active) {
      p->SetMoveHorizontaly(false);
      p->SetMoveVerticaly(false);
    }
    p->HandleNeeded();
    p->SetAligningActive(active);
    Resize(*p, 800, 500);
    SendSize(*p);
    ExpectLayoutBefore();
    EXPECT_TRUE(p->FirstSize());
    EXPECT_EQ(p->PrevWidth(), 185);
    EXPECT_EQ(p->PrevHeight(), 41);
    EXPECT_EQ(p->GeometryCount(), active ? 4 : 0);
    if (active) {
      EXPECT_TRUE(AllRecordsZero(*p));
    }
    Free(p);
  }
}

TEST_F(ReLayoutTest, APanelWithoutChildrenOnlyTakesItsFirstSize) {
  auto* p = NewPanel(400, 250);
  p->HandleNeeded();
  p->SetAligningActive(true);
  Resize(*p, 800, 500);
  EXPECT_FALSE(p->FirstSize());
  EXPECT_EQ(p->PrevWidth(), 800);  // read after the bounds changed, before the inherited handling
  EXPECT_EQ(p->PrevHeight(), 500);
  Resize(*p, 300, 100);
  EXPECT_EQ(p->PrevWidth(), 800);
  EXPECT_EQ(p->PrevHeight(), 500);
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  EXPECT_TRUE(p->AligningActive());
}

// --- Growth, the minimum and the way back ---------------------------------------

TEST_F(ReLayoutTest, GrowthScalesPositionsPanelsAndBevelsAndGluesTheLabel) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  ExpectLayoutGrown();
  ASSERT_EQ(p->GeometryCount(), 4);
  ExpectRecord(Record(*p, 0), 20, 20, 100, 100);
  // The label was moved to 20,180 by the scaling pass, then glued at its
  // offsets 0 and 20 from the panel; a button's size is not recorded.
  ExpectRecord(Record(*p, 1), 20, 180, 0, 20);
  ExpectRecord(Record(*p, 2), 200, 100, 0, 0);
  ExpectRecord(Record(*p, 3), 20, 220, 370, 82);
  EXPECT_EQ(p->PrevWidth(), 800);
  EXPECT_EQ(p->PrevHeight(), 500);
}

TEST_F(ReLayoutTest, BelowTheMinimumTheLayoutStopsShrinking) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  p->SetMinWidth(400);
  p->SetMinHeight(250);

  Resize(*p, 300, 200);  // effective 400 by 250: factors 0.5
  ExpectLayoutBefore();
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);

  Resize(*p, 250, 150);  // factors exactly 1
  ExpectLayoutBefore();
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);

  Resize(*p, 800, 500);
  ExpectLayoutGrown();
  EXPECT_EQ(p->PrevWidth(), 800);
  EXPECT_EQ(p->PrevHeight(), 500);
}

TEST_F(ReLayoutTest, TheMinimumAppliesToEachAxisByItself) {
  auto* p = DemoPanel();
  p->SetMinWidth(400);
  Resize(*p, 200, 500);  // width clamped at 400: factor 1; height factor 2
  EXPECT_EQ(BoundsOf(*FChildren.Bevel), (Bounds{10, 20, 50, 100}));
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 500);
}

struct DriftStep {
  int Width;
  double Stored;
  int Left;
};
struct DriftCase {
  const char* Name;
  int Left;
  std::vector<DriftStep> Steps;
  friend void PrintTo(const DriftCase& c, std::ostream* os) { *os << c.Name; }
};

class DriftTest : public ReLayoutTest, public ::testing::WithParamInterface<DriftCase> {};

// The stored value carries the fraction that the control cannot show, and
// the control gets that value rounded half to even.
TEST_P(DriftTest, StoresTheUnroundedValueAndShowsItRounded) {
  auto* p = NewPanel(400, 250);
  auto* b = Add<TButton>(p, GetParam().Left, 50);
  Prime(*p);
  for (const DriftStep& s : GetParam().Steps) {
    SCOPED_TRACE(s.Width);
    Resize(*p, s.Width, 250);
    EXPECT_EQ(ValueOf(Record(*p, 0).Left), s.Stored);
    EXPECT_EQ(b->Left(), s.Left);
    EXPECT_EQ(b->Top(), 50);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriftTest,
    ::testing::Values(DriftCase{"NoDrift", 3, {{100, 0.75, 1}, {400, 3, 3}}},
                      DriftCase{"TieRoundsDownToEven", 15, {{600, 22.5, 22}}},
                      DriftCase{"TieRoundsUpToEven", 13, {{600, 19.5, 20}}},
                      // 50 times the stored 108/400 is just below 13.5 before
                      // it is stored, exactly 13.5 after: the stored value
                      // decides, and it rounds to the even 14.
                      DriftCase{"TieOfTheStoredValue", 50, {{108, 13.5, 14}}},
                      // 0.5 shows as 0 but is not zero, so it is not taken
                      // again from the control: the way back gives 2.
                      DriftCase{"HalfIsNotUncaptured", 2, {{100, 0.5, 0}, {400, 2, 2}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReLayoutTest, AFirstSizeMessageBelowTheMinimumScalesFromTheActualSize) {
  auto* p = NewPanel(300, 200);
  auto* b = Add<TBevel>(p, 30, 20);
  p->SetMinWidth(400);
  p->SetMinHeight(250);
  p->HandleNeeded();
  p->SetAligningActive(true);
  SendSize(*p);  // reference 300 by 200, effective 400 by 250
  EXPECT_FALSE(p->FirstSize());
  EXPECT_EQ(b->Left(), 40);
  EXPECT_EQ(b->Top(), 25);
  EXPECT_EQ(ValueOf(Record(*p, 0).Top), 25);
  EXPECT_NEAR(ValueOf(Record(*p, 0).Left), 40, 1e-9);
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);
}

// --- Capture -------------------------------------------------------------------------

TEST_F(ReLayoutTest, AChildMovedByOtherCodeIsCapturedOnlyWhereItsFieldIsZero) {
  auto* p = NewPanel(400, 250);
  auto* atZero = Add<TButton>(p, 0, 10);
  auto* stored = Add<TButton>(p, 20, 60);
  Prime(*p);
  SendSize(*p);  // factor 1: captures 0 (which stays "not captured") and 20
  atZero->SetLeft(50);
  stored->SetLeft(50);
  Resize(*p, 800, 250);
  EXPECT_EQ(atZero->Left(), 100);  // captured at 50
  EXPECT_EQ(stored->Left(), 40);   // put back at 20 times 2
  EXPECT_EQ(ValueOf(Record(*p, 0).Left), 100);
  EXPECT_EQ(ValueOf(Record(*p, 1).Left), 40);
}

struct CountChange {
  const char* Name;
  std::function<void(TAligningPanel&, DemoChildren&)> Change;
  int Count;
  friend void PrintTo(const CountChange& c, std::ostream* os) { *os << c.Name; }
};

class CountChangeTest : public ReLayoutTest, public ::testing::WithParamInterface<CountChange> {};

// The records follow the child order, so after a change of the count they
// describe other children: all are remade and every child is captured
// where it stands, including one that other code moved meanwhile.
TEST_P(CountChangeTest, RemakesAllRecordsAndCapturesEveryChildWhereItStands) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  FChildren.Bevel->SetLeft(30);  // stored 20
  GetParam().Change(*p, FChildren);
  ASSERT_TRUE(p->AligningActive());
  Resize(*p, 1600, 1000);
  EXPECT_EQ(p->GeometryCount(), GetParam().Count);
  EXPECT_EQ(BoundsOf(*FChildren.Bevel), (Bounds{60, 40, 200, 200}));
  EXPECT_EQ(BoundsOf(*FChildren.Panel), (Bounds{40, 440, 740, 164}));
  // Its offsets were measured again: 20 above the panel, level with it.
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{40, 420, 65, 17}));
  if (FChildren.Button != nullptr) {
    EXPECT_EQ(BoundsOf(*FChildren.Button), (Bounds{400, 200, 100, 25}));
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, CountChangeTest,
                         ::testing::Values(
                             // A non-windowed child sends no parent-notify message, so the panel
                             // stays on and the size message finds five children.
                             CountChange{"BevelAdded",
                                         [](TAligningPanel& p, DemoChildren&) {
                                           auto* b = new TBevel(&p);
                                           b->SetParent(&p);
                                           b->SetBounds(7, 9, 50, 50);
                                         },
                                         5},
                             // A child window says it goes while it is still listed, with the
                             // count still equal, so the panel stays on here as well.
                             CountChange{"ButtonDestroyed",
                                         [](TAligningPanel&, DemoChildren& c) {
                                           Free(c.Button);
                                           c.Button = nullptr;
                                         },
                                         3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReLayoutTest, TheAddedBevelIsScaledFromWhereItStands) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  auto* added = Add<TBevel>(p, 7, 9);
  Resize(*p, 1600, 1000);
  EXPECT_EQ(BoundsOf(*added), (Bounds{14, 18, 100, 100}));
  EXPECT_EQ(p->GeometryCount(), 5);
}

// --- Axes, flags and kinds of children -------------------------------------------

struct AxisCase {
  const char* Name;
  bool MoveHorizontaly, MoveVerticaly;
  Bounds Bevel, Button, Panel;
  friend void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.Name; }
};

class AxisTest : public ReLayoutTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(AxisTest, AMoveFlagOffLeavesThatAxisAloneEvenForPanelsAndBevels) {
  const AxisCase& c = GetParam();
  auto* p = DemoPanel(true, false, c.MoveHorizontaly, c.MoveVerticaly);
  Resize(*p, 800, 500);
  EXPECT_EQ(BoundsOf(*FChildren.Bevel), c.Bevel);
  EXPECT_EQ(BoundsOf(*FChildren.Button), c.Button);
  EXPECT_EQ(BoundsOf(*FChildren.Panel), c.Panel);
  for (int i = 0; i < 4; ++i) {
    const TChildGeometry& r = Record(*p, i);
    if (!c.MoveHorizontaly) {
      EXPECT_TRUE(r.Left.Bytes[0] == 0 && r.Width.Bytes[0] == 0) << "record " << i;
    }
    if (!c.MoveVerticaly) {
      EXPECT_TRUE(r.Top.Bytes[0] == 0 && r.Height.Bytes[0] == 0) << "record " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, AxisTest,
                         ::testing::Values(AxisCase{"VerticalOnly",
                                                    false,
                                                    true,
                                                    {10, 20, 50, 100},
                                                    {100, 100, 100, 25},
                                                    {10, 220, 185, 82}},
                                           AxisCase{"HorizontalOnly",
                                                    true,
                                                    false,
                                                    {20, 10, 100, 50},
                                                    {200, 50, 100, 25},
                                                    {20, 110, 370, 41}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReLayoutTest, WithoutSizePanelsBevelsEveryChildKeepsItsSize) {
  auto* p = DemoPanel(false, true);
  Resize(*p, 800, 500);
  ExpectLayout({20, 20, 50, 50}, {20, 200, 65, 17}, kButtonGrown, {20, 220, 185, 41});
}

TEST_F(ReLayoutTest, TheGluePassPlacesTheLabelEvenWithMoveVerticalyOff) {
  auto* p = DemoPanel(false, true, true, false);
  Resize(*p, 800, 500);  // measures the offsets 0 and 20
  FChildren.Panel->SetTop(150);
  Resize(*p, 400, 500);
  EXPECT_EQ(BoundsOf(*FChildren.Panel), (Bounds{10, 150, 185, 41}));
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{10, 130, 65, 17}));
}

// An offset of 0 is "not captured" and is measured again at every pass,
// from wherever the label then stands; a nonzero one is kept.
TEST_F(ReLayoutTest, ALevelLabelHasItsOffsetMeasuredAgainAtEveryPass) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  FChildren.Label->SetBounds(35, 0, 65, 17);
  Resize(*p, 400, 250);
  EXPECT_EQ(ValueOf(Record(*p, 1).Width), -15);  // the panel's 20 less the label's 35
  EXPECT_EQ(ValueOf(Record(*p, 1).Height), 20);
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{25, 90, 65, 17}));
  Resize(*p, 800, 500);
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{35, 200, 65, 17}));
}

TEST_F(ReLayoutTest, ALabelNamingAControlOutsideThePanelKeepsItsPlainOffsets) {
  auto* p = NewPanel(400, 250);
  auto* outside = Add<TButton>(&Form(), 600, 300);
  auto* label = Add<TLabel>(p, 10, 90);
  label->SetFocusControl(outside);
  p->SetGlueLabels(true);
  Prime(*p);
  Resize(*p, 800, 500);
  // Each value is relative to its own parent; the difference is taken as is.
  EXPECT_EQ(ValueOf(Record(*p, 0).Width), 590);
  EXPECT_EQ(ValueOf(Record(*p, 0).Height), 210);
  EXPECT_EQ(BoundsOf(*label), (Bounds{10, 90, 65, 17}));
  outside->SetBounds(700, 350, 75, 25);
  Resize(*p, 400, 250);
  EXPECT_EQ(BoundsOf(*label), (Bounds{110, 140, 65, 17}));
}

// Offsets need 33 bits for controls far apart; they are kept exactly, and
// only the conversion of an offset beyond 32 bits for the glue pass fails.
TEST_F(ReLayoutTest, GlueOffsetsBeyondThirtyTwoBitsAreStoredExactly) {
  auto* p = NewPanel(400, 250);
  auto* outside = Add<TButton>(&Form(), 2000000000, 10);
  auto* label = Add<TLabel>(p, -2000000000, -2000000000);
  outside->SetTop(2000000000);
  label->SetFocusControl(outside);
  p->SetGlueLabels(true);
  p->HandleNeeded();
  p->SetAligningActive(true);
  EXPECT_THROW(SendSize(*p), EInvalidOp);
  EXPECT_EQ(ValueOf(Record(*p, 0).Width), 4000000000.0);
  EXPECT_EQ(ValueOf(Record(*p, 0).Height), 4000000000.0);
  EXPECT_EQ(label->Left(), -2000000000);
}

// A child aligning panel counts as a panel: each write of its width and of
// its height is a size message to it, and it re-lays out its own children
// inside its parent's pass, one axis at a time.
TEST_F(ReLayoutTest, ANestedAligningPanelReLaysOutItsChildrenInsideTheOuterPass) {
  auto* outer = NewPanel(400, 250);
  outer->SetSizePanelsBevels(true);
  auto* inner = new TAligningPanel(outer);
  inner->SetParent(outer);
  inner->SetBounds(10, 110, 185, 41);
  inner->SetSizePanelsBevels(true);
  auto* grandButton = Add<TButton>(inner, 100, 8);
  auto* grandBevel = Add<TBevel>(inner, 5, 5);
  grandBevel->SetBounds(5, 5, 20, 20);
  Prime(*outer);
  Prime(*inner);
  ASSERT_EQ(inner->PrevWidth(), 185);

  Resize(*outer, 800, 500);
  EXPECT_EQ(BoundsOf(*inner), (Bounds{20, 220, 370, 82}));
  EXPECT_EQ(BoundsOf(*grandButton), (Bounds{200, 16, 75, 25}));
  EXPECT_EQ(BoundsOf(*grandBevel), (Bounds{10, 10, 40, 40}));
  EXPECT_EQ(inner->PrevWidth(), 370);
  EXPECT_EQ(inner->PrevHeight(), 82);
}

// The minimum is compared with the client size the message carries, the
// effective size is otherwise the outer size.
TEST_F(ReLayoutTest, AFramedPanelComparesItsClientWidthWithTheMinimum) {
  auto* p = NewPanel(400, 250);
  p->SetBorderStyle(bsSingle);
  p->SetCtl3D(false);
  auto* b = Add<TButton>(p, 400, 10);
  Prime(*p);
  ASSERT_EQ(p->PrevWidth(), 400);
  p->SetMinWidth(400);
  Resize(*p, 401, 250);
  ASSERT_EQ(p->ClientWidth(), 399);
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(b->Left(), 400);
  Resize(*p, 403, 250);  // client 401: the outer 403 counts
  EXPECT_EQ(p->PrevWidth(), 403);
  EXPECT_EQ(b->Left(), 403);
}

TEST_F(ReLayoutTest, ReactivationScalesFromTheLastCompletePassBeforeIt) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  p->SetAligningActive(false);
  Resize(*p, 1000, 600);
  ExpectLayoutGrown();
  FChildren.Button->SetLeft(300);
  p->SetAligningActive(true);
  Resize(*p, 1200, 750);  // factors 1200/800 and 750/500
  ExpectLayout({30, 30, 150, 150}, {30, 310, 65, 17}, {450, 150, 100, 25}, {30, 330, 555, 123});
  EXPECT_EQ(p->PrevWidth(), 1200);
  EXPECT_EQ(p->PrevHeight(), 750);
}

// --- Handlers that run inside the pass ------------------------------------------------

// Each write to a child can run that child's handlers before it returns. A
// child's OnResize that adds a child window to the panel switches the panel
// off (its records are released) while the pass is still at that child; the
// pass stops there instead of writing into records that no longer exist.
TEST_F(ReLayoutTest, AHandlerThatSwitchesThePanelOffInsideThePassEndsThePass) {
  auto* p = DemoPanel();
  TButton* added = nullptr;
  FChildren.Panel->SetOnResize(TNotifyEvent(nullptr, nullptr, [&](TObject*) {
    if (added == nullptr)
      added = Add<TButton>(p, 300, 200);
  }));
  Resize(*p, 800, 500);
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  // Everything before the inner panel's Width was done; nothing after it.
  EXPECT_EQ(BoundsOf(*FChildren.Bevel), kBevelGrown);
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{20, 180, 65, 17}));  // never glued
  EXPECT_EQ(BoundsOf(*FChildren.Button), kButtonGrown);
  EXPECT_EQ(BoundsOf(*FChildren.Panel), (Bounds{20, 110, 370, 41}));
  EXPECT_EQ(BoundsOf(*added), (Bounds{300, 200, 75, 25}));
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);
}

// Switching the panel off and on again inside the pass makes new records,
// all zero, which the memory manager may well put where the old ones were:
// the pass ends all the same, wherever the new records lie.
TEST_F(ReLayoutTest, AHandlerThatSwitchesThePanelOffAndOnAgainInsideThePassEndsThePass) {
  auto* p = DemoPanel();
  bool switched = false;
  FChildren.Panel->SetOnResize(TNotifyEvent(nullptr, nullptr, [&](TObject*) {
    if (std::exchange(switched, true))
      return;
    // Blocks of the records' size, freed before the records are, fill the
    // memory manager's cache for that size, so that the records' block is
    // the one handed out again.
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i)
      blocks.push_back(cl::AllocMemZeroed(4 * sizeof(TChildGeometry)));
    for (void* block : blocks)
      cl::FreeMem(block);
    p->SetAligningActive(false);
    p->SetAligningActive(true);
  }));
  Resize(*p, 800, 500);
  ASSERT_TRUE(switched);
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 4);
  EXPECT_TRUE(AllRecordsZero(*p));
  EXPECT_EQ(BoundsOf(*FChildren.Bevel), kBevelGrown);
  EXPECT_EQ(BoundsOf(*FChildren.Label), (Bounds{20, 180, 65, 17}));  // never glued
  EXPECT_EQ(BoundsOf(*FChildren.Button), kButtonGrown);
  EXPECT_EQ(BoundsOf(*FChildren.Panel), (Bounds{20, 110, 370, 41}));
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);
}

// A label that runs a hook after each change of its bounds, as a handler of
// its own would.
class THookedLabel : public TLabel {
 public:
  using TLabel::TLabel;
  std::function<void()> OnBoundsChanged;

 protected:
  void BoundsChanged(const TRect& old) override {
    TLabel::BoundsChanged(old);
    if (OnBoundsChanged)
      OnBoundsChanged();
  }
};

// The glue pass's writes run handlers too. A child added while the first
// glued label is being moved sideways (a non-windowed one: no message, so
// the panel stays on and keeps its records) leaves records for other
// children: the pass ends at that write, the second glued label is not
// glued, and the reference stays that of the last complete pass.
TEST_F(ReLayoutTest, AHandlerThatChangesTheChildrenInsideTheGluePassEndsThePass) {
  auto* p = NewPanel(400, 250);
  auto* button = Add<TButton>(p, 100, 50);
  auto* inner = Add<TPanel>(p, 10, 110);
  // 5 pixels right of the panel: scaled to 30, glued back to 25.
  auto* first = Add<THookedLabel>(p, 15, 90);
  first->SetFocusControl(inner);
  auto* second = Add<TLabel>(p, 100, 30);
  second->SetFocusControl(button);
  p->SetGlueLabels(true);
  Prime(*p);
  TBevel* added = nullptr;
  first->OnBoundsChanged = [&] {
    if (first->Left() == 25 && added == nullptr)
      added = Add<TBevel>(p, 300, 200);
  };
  Resize(*p, 800, 500);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 4);
  EXPECT_EQ(p->ControlCount(), 5);
  EXPECT_EQ(BoundsOf(*button), (Bounds{200, 100, 75, 25}));
  EXPECT_EQ(BoundsOf(*inner), (Bounds{20, 220, 185, 41}));
  EXPECT_EQ(BoundsOf(*first), (Bounds{25, 200, 65, 17}));   // glued: the write that ended it
  EXPECT_EQ(BoundsOf(*second), (Bounds{200, 60, 65, 17}));  // scaled, never glued
  EXPECT_EQ(BoundsOf(*added), (Bounds{300, 200, 50, 50}));
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(p->PrevHeight(), 250);
}

// --- Zero sizes ------------------------------------------------------------------------

struct ZeroCase {
  const char* Name;
  int Width, Height;
  friend void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.Name; }
};

class ZeroSizeTest : public ReLayoutTest, public ::testing::WithParamInterface<ZeroCase> {};

// Scaling by 0 would make every stored value of the axis "not captured";
// the axis is left alone instead and keeps its reference.
TEST_P(ZeroSizeTest, AZeroSizeLeavesThatAxisAloneAndLosesNothing) {
  auto* p = DemoPanel();
  Resize(*p, 800, 500);
  Resize(*p, GetParam().Width, GetParam().Height);
  ExpectLayoutGrown();
  EXPECT_EQ(p->PrevWidth(), 800);
  EXPECT_EQ(p->PrevHeight(), 500);
  Resize(*p, 800, 500);
  ExpectLayoutGrown();
  Resize(*p, 400, 250);
  ExpectLayoutBefore();
}

INSTANTIATE_TEST_SUITE_P(Axes, ZeroSizeTest,
                         ::testing::Values(ZeroCase{"Width", 0, 500}, ZeroCase{"Height", 800, 0},
                                           ZeroCase{"Both", 0, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReLayoutTest, AZeroReferenceIsReplacedByTheNextNonzeroSize) {
  auto* p = NewPanel(0, 250);
  auto* b = Add<TButton>(p, 10, 20);
  p->HandleNeeded();
  p->SetAligningActive(true);
  Resize(*p, 0, 500);  // first size: reference 0 by 500; only the height scales
  EXPECT_EQ(p->PrevWidth(), 0);
  EXPECT_EQ(p->PrevHeight(), 500);
  EXPECT_EQ(Record(*p, 0).Left.Bytes[0], 0) << "nothing of the width axis is captured";
  p->SetAligningActive(false);
  p->SetAligningActive(true);
  Resize(*p, 0, 250);
  EXPECT_EQ(BoundsOf(*b), (Bounds{10, 10, 75, 25}));
  Resize(*p, 400, 250);
  EXPECT_EQ(p->PrevWidth(), 400);
  EXPECT_EQ(b->Left(), 10);
  EXPECT_EQ(Record(*p, 0).Left.Bytes[0], 0);
  Resize(*p, 800, 250);
  EXPECT_EQ(b->Left(), 20);
}

// --- Failures -------------------------------------------------------------------------

// Children added without a message (non-windowed ones) push the count past
// what the records can hold; the size message that has to remake them fails
// before it moves anything, and so does every later one, until there are
// few enough children again.
TEST_F(ReLayoutTest, TooManyChildrenAtASizeMessageMoveNothingAndLeaveNoRecords) {
  auto* p = NewPanel(400, 250);
  auto* first = Add<TBevel>(p, 10, 10);
  p->SetSizePanelsBevels(true);
  p->HandleNeeded();
  p->SetAligningActive(true);
  ASSERT_EQ(p->GeometryCount(), 1);
  for (int i = 0; i < TAligningPanel::MaxGeometryCount; ++i)
    Add<TBevel>(p, 10, 10);
  try {
    Resize(*p, 800, 500);
    ADD_FAILURE() << "no exception";
  } catch (const ETooManyControls& e) {
    EXPECT_EQ(e.Message(), "Too many controls to handle");
  }
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  EXPECT_FALSE(p->FirstSize());
  EXPECT_EQ(p->PrevWidth(), 800);  // as the first-size step left it
  EXPECT_EQ(p->PrevHeight(), 500);
  EXPECT_EQ(BoundsOf(*first), (Bounds{10, 10, 50, 50}));
  EXPECT_EQ(BoundsOf(*p->Controls(2730)), (Bounds{10, 10, 50, 50}));

  EXPECT_THROW(SendSize(*p), ETooManyControls);
  EXPECT_EQ(p->GeometryCount(), 0);

  Free(p->Controls(2730));
  Resize(*p, 1600, 1000);
  EXPECT_EQ(p->GeometryCount(), 2730);
  EXPECT_EQ(BoundsOf(*first), (Bounds{20, 20, 100, 100}));
  EXPECT_EQ(BoundsOf(*p->Controls(2729)), (Bounds{20, 20, 100, 100}));
}

// The pass keeps what it learnt of each child's class from one pass to the
// next; a child replaced between two passes by one of another class, at the
// same place in the child order and with as many children as before (the
// records stay), is scaled as its own class: a label that took a bevel's
// place moves and keeps its size, and is glued; a bevel that took a
// label's place is sized.
TEST_F(ReLayoutTest, AChildReplacedBetweenPassesByOneOfAnotherClassIsScaledAsItsClass) {
  auto* p = NewPanel(400, 250);
  p->SetSizePanelsBevels(true);
  p->SetGlueLabels(true);
  auto* button = Add<TButton>(p, 200, 100);
  Add<TBevel>(p, 10, 10);
  TControl* last = Add<TBevel>(p, 100, 10);
  Prime(*p);
  Resize(*p, 800, 500);
  Free(last);
  auto* label = Add<TLabel>(p, 100, 10);
  label->SetFocusControl(button);
  ASSERT_EQ(p->ControlCount(), 3);
  ASSERT_EQ(p->Controls(1), label);
  const int width = label->Width(), height = label->Height();
  Resize(*p, 400, 250);
  EXPECT_EQ(label->Width(), width);
  EXPECT_EQ(label->Height(), height);
  // Glued, at the offsets its record holds: the bevel's size, since the
  // records follow the child order and a field not zero counts as taken.
  EXPECT_EQ(button->Left() - label->Left(), ValueOf(Record(*p, 1).Width));
  EXPECT_EQ(button->Top() - label->Top(), ValueOf(Record(*p, 1).Height));
  EXPECT_NE(button->Left() - label->Left(), 0);
  Free(label);
  TControl* bevel = Add<TBevel>(p, 100, 10);
  ASSERT_EQ(p->Controls(1), bevel);
  Resize(*p, 800, 500);
  EXPECT_NE(bevel->Width(), 50);
  EXPECT_NE(bevel->Height(), 50);
}

// The same within a pass: a handler that replaces a child with one of
// another class, leaving as many children, makes the rest of the pass ask
// each child's class again.
TEST_F(ReLayoutTest, AChildReplacedDuringAPassByOneOfAnotherClassIsScaledAsItsClass) {
  auto* p = NewPanel(400, 250);
  p->SetSizePanelsBevels(true);
  p->SetGlueLabels(true);
  auto* button = Add<TButton>(p, 200, 100);
  auto* first = Add<TBevel>(p, 10, 10);
  TControl* label = Add<TLabel>(p, 100, 10);
  static_cast<TLabel*>(label)->SetFocusControl(button);
  Prime(*p);
  TControl* replacement = nullptr;
  first->SetOnResize(
      cl::TNotifyEvent(nullptr, nullptr, cl::TNotifyEvent::TFunction([&](cl::TObject*) {
                         if (replacement != nullptr)
                           return;
                         Free(label);
                         replacement = Add<TBevel>(p, 100, 10);
                       })));
  Resize(*p, 800, 500);
  ASSERT_NE(replacement, nullptr);
  ASSERT_EQ(p->Controls(1), replacement);
  // Sized as a bevel, from its own size (the record at its place was not
  // captured yet): doubled, where a label would have kept it.
  EXPECT_EQ(replacement->Width(), 100);
  EXPECT_EQ(replacement->Height(), 100);
}

// A handler that moves a child from one child list to the other, leaving
// as many children, makes the rest of the pass read the lists as they are
// now: a label freed and a button made in its place leave one windowless
// child fewer and one windowed child more, and every child is scaled once,
// the new button (last in the child order) included.
TEST_F(ReLayoutTest, AHandlerThatMovesAChildBetweenTheChildListsLeavesEveryChildScaledOnce) {
  auto* p = NewPanel(400, 250);
  p->SetSizePanelsBevels(true);
  auto* first = Add<TBevel>(p, 10, 10);
  TControl* label = Add<TLabel>(p, 30, 10);
  std::vector<TControl*> stay{Add<TBevel>(p, 50, 10), Add<TBevel>(p, 70, 10),
                              Add<TButton>(p, 10, 100), Add<TButton>(p, 10, 130),
                              Add<TButton>(p, 10, 160)};
  Prime(*p);
  TControl* made = nullptr;
  first->SetOnResize(
      cl::TNotifyEvent(nullptr, nullptr, cl::TNotifyEvent::TFunction([&](cl::TObject*) {
                         if (made != nullptr)
                           return;
                         Free(label);
                         made = Add<TButton>(p, 150, 190);
                       })));
  std::vector<Bounds> before;
  for (TControl* c : stay)
    before.push_back(BoundsOf(*c));
  Resize(*p, 800, 500);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(p->ControlCount(), 7);
  ASSERT_EQ(p->Controls(6), made);
  EXPECT_EQ(made->Left(), 300);
  EXPECT_EQ(made->Top(), 380);
  for (std::size_t k = 0; k < stay.size(); ++k) {
    EXPECT_EQ(stay[k]->Left(), 2 * before[k].Left) << "child " << k;
    EXPECT_EQ(stay[k]->Top(), 2 * before[k].Top) << "child " << k;
  }
}

// The arithmetic's errors leave the handler as they arise: what was stored
// before stays, the children before the failing one have moved, those
// after have not, and the reference is not updated.
TEST_F(ReLayoutTest, AProductBeyondThirtyTwoBitsFailsAfterItWasStored) {
  auto* p = NewPanel(400, 250);
  auto* before = Add<TBevel>(p, 10, 10);
  auto* huge = Add<TBevel>(p, 1 << 30, 10);
  auto* after = Add<TButton>(p, 100, 50);
  Prime(*p);
  EXPECT_THROW(Resize(*p, 1600, 250), EInvalidOp);
  EXPECT_EQ(before->Left(), 40);
  EXPECT_EQ(huge->Left(), 1 << 30);
  EXPECT_EQ(ValueOf(Record(*p, 1).Left), std::ldexp(1.0, 32));
  EXPECT_EQ(Record(*p, 1).Top.Bytes[0], 0);
  EXPECT_EQ(after->Left(), 100);
  EXPECT_EQ(Record(*p, 2).Left.Bytes[0], 0);
  EXPECT_EQ(p->PrevWidth(), 400);
}

// The pass hands a child any 32-bit coordinate that its stored value rounds
// to. Near the top of the range the control's rectangle (Left plus Width),
// which the shown child's invalidation computes, must reach the edge of the
// range instead of wrapping round to a right edge left of the left one.
TEST_F(ReLayoutTest, AChildWrittenNearTheTopOfTheIntRangeCanBeShown) {
  auto* p = NewPanel(400, 250);
  auto* b = Add<TBevel>(p, 1073741800, 10);
  Form().Show();
  Prime(*p);
  Resize(*p, 800, 250);
  EXPECT_EQ(b->Left(), 2147483600);
  const TRect r = b->BoundsRect();
  EXPECT_EQ(r.Left, 2147483600);
  EXPECT_EQ(r.Right, INT_MAX);
  EXPECT_EQ(r.Top, 10);
  EXPECT_EQ(r.Bottom, 60);
}

// Since a failed pass leaves the reference, every repeated message
// multiplies the stored value again, until storing itself overflows; the
// value before that stays.
TEST_F(ReLayoutTest, RepeatedFailedPassesEndInAnOverflowThatStoresNothing) {
  auto* p = NewPanel(400, 250);
  Add<TBevel>(p, 1 << 30, 10);
  Prime(*p);
  EXPECT_THROW(Resize(*p, 1600, 250), EInvalidOp);
  int invalid = 1;
  for (;;) {
    try {
      SendSize(*p);
      FAIL() << "a pass succeeded";
    } catch (const EInvalidOp&) {
      ++invalid;
      ASSERT_EQ(ValueOf(Record(*p, 0).Left), std::ldexp(1.0, 30 + 2 * invalid));
    } catch (const EOverflow&) {
      break;
    }
  }
  EXPECT_EQ(invalid, 48);
  EXPECT_EQ(ValueOf(Record(*p, 0).Left), std::ldexp(1.0, 126));
}

}  // namespace
}  // namespace altest
