// replay --check on long random traces of every example and of the
// program's own form, the check's failure path with a difference injected,
// and the CSV a replay writes.
#include <algorithm>
#include <array>
#include <cmath>

#include "FormviewSupport.h"
#include "demo/TestUnit.h"
#include "formview/FormLoader.h"
#include "formview/RenderBackend.h"
#include "formview/Replay.h"

using namespace formview;
using namespace formviewtest;

namespace {

struct TTraceCase {
  const char* Form;
  // Whether every repeat must come back exactly. A form whose positions
  // land on half pixels at some sizes can come back one pixel off there:
  // the panel keeps each position as a 6-byte value rounded at every pass,
  // and a value that lies on a half rounds up or down by its last bits.
  bool Exact;
};

void PrintTo(const TTraceCase& c, std::ostream* os) {
  *os << c.Form;
}

class LongTraceTest : public ::testing::TestWithParam<TTraceCase> {};

TEST_P(LongTraceTest, TenThousandRandomStepsComeBackWithinAPixel) {
  const TPreparedForm form = LoadFormFile(SourceDir + "/" + GetParam().Form);
  cl::TSize design;
  {
    TFormSession session(form, std::make_unique<TRenderBackend>());
    design = session.DesignSize();
  }
  const std::vector<cl::TSize> trace = RandomTrace(design, 10000, 1);
  const TReplayResult survey = Replay(form, trace, nullptr, true, {}, true);
  EXPECT_EQ(survey.Steps, 10000);
  // About every other step draws an earlier size again.
  EXPECT_GT(survey.Repeats, 4000);
  // Never a drift that grows: a repeat is off by one pixel at most.
  EXPECT_LE(survey.LargestDeviation, 1);
  std::printf("%s: %d of %d repeats differ, by at most %d pixel\n", GetParam().Form,
              survey.DifferingRepeats, survey.Repeats, survey.LargestDeviation);
  // The plain check stops at the first difference, which a survey saw too.
  const TReplayResult check = Replay(form, trace, nullptr, true);
  EXPECT_EQ(check.Passed, survey.DifferingRepeats == 0) << check.Difference;
  if (GetParam().Exact) {
    EXPECT_TRUE(check.Passed) << check.Difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, LongTraceTest,
                         ::testing::Values(TTraceCase{"src/demo/TestUnit.dfm", true},
                                           TTraceCase{"examples/forms/address-dialog.dfm", false},
                                           TTraceCase{"examples/forms/bevel-grid.dfm", false},
                                           TTraceCase{"examples/forms/toolbar.dfm", false}),
                         [](const auto& info) {
                           std::string name = info.param.Form;
                           name = name.substr(name.rfind('/') + 1);
                           return name.substr(0, name.find('.')) == "address-dialog"
                                      ? std::string("AddressDialog")
                                  : name.substr(0, name.find('.')) == "bevel-grid"
                                      ? std::string("BevelGrid")
                                      : name.substr(0, name.find('.'));
                         });

// What the repeats that come back off are: in the bevel grid every bevel is
// moved and sized straight from its design bounds by the effective size
// over the design size (400x300, held at the MinWidth and MinHeight of 200
// by 150 below them). At every step of a long trace each bound is that
// exact value rounded, and only a value that lies exactly on a half pixel
// comes out on either side of it.
TEST(LongTraceTest, TheGridsBoundsAreTheExactValuesRoundedEitherWayOnlyOnAHalf) {
  const TPreparedForm form = LoadFormFile(SourceDir + "/examples/forms/bevel-grid.dfm");
  const std::vector<cl::TSize> trace = RandomTrace({400, 300}, 10000, 1);
  std::vector<std::array<int, 4>> design;
  int halves = 0, roundedDown = 0, wrong = 0;
  std::string firstWrong;
  Replay(form, trace, nullptr, false, [&](int step, cl::TForm& f) {
    cl::TWinControl& grid = *dynamic_cast<cl::TWinControl*>(f.Controls(0));
    if (step == 0) {
      for (int i = 0; i < grid.ControlCount(); ++i) {
        const cl::TControl& c = *grid.Controls(i);
        design.push_back({c.Left(), c.Top(), c.Width(), c.Height()});
      }
      return;
    }
    const cl::TSize size = trace[static_cast<std::size_t>(step - 1)];
    const long long w = std::max(size.cx, 200), h = std::max(size.cy, 150);
    for (int i = 0; i < grid.ControlCount(); ++i) {
      const cl::TControl& c = *grid.Controls(i);
      const int got[4] = {c.Left(), c.Top(), c.Width(), c.Height()};
      for (int k = 0; k < 4; ++k) {
        // The exact value is num / den; it lies on a half when 2 num / den
        // is an odd integer.
        const long long num = design[static_cast<std::size_t>(i)][k] * (k % 2 ? h : w);
        const long long den = k % 2 ? 300 : 400;
        const bool onHalf = (2 * num) % den == 0 && (2 * num / den) % 2 != 0;
        const long long below = num / den;  // num is never negative here
        if (onHalf) {
          ++halves;
          if (got[k] == below || got[k] == below + 1) {
            roundedDown += got[k] == below ? 1 : 0;
            continue;
          }
        } else if (got[k] == (2 * num + den) / (2 * den)) {
          continue;
        }
        if (wrong++ == 0)
          firstWrong = "step " + std::to_string(step) + ", child " + std::to_string(i) +
                       ", bound " + std::to_string(k) + ": " + std::to_string(got[k]) +
                       " for exactly " + std::to_string(num) + "/" + std::to_string(den);
      }
    }
  });
  EXPECT_EQ(wrong, 0) << firstWrong;
  // Halves do come up, and both ways.
  EXPECT_GT(halves, 0);
  EXPECT_GT(roundedDown, 0);
  EXPECT_LT(roundedDown, halves);
  std::printf("bevel grid: %d bounds on a half pixel, %d of them rounded down\n", halves,
              roundedDown);
}

// The settings dialog on its aligning panel, at one and a half and twice
// its design size (460x345) and below its MinWidth and MinHeight (448 by
// 311, where the layout stops shrinking): each child of the panel starts
// at its design place scaled by the effective size over the design size
// (within half a pixel, as a value on a half rounds either way), the group
// boxes, the radio group, the edits and the buttons keep their size, the
// rule (a bevel) grows with the panel, and the folder label keeps its
// offset from the edit it names.
TEST(ReplayTest, TheSettingsDialogMovesInProportionAndKeepsItsLabelGlued) {
  const TPreparedForm form = LoadFormFile(SourceDir + "/examples/forms/settings-dialog.dfm");
  const std::vector<cl::TSize> trace = {{690, 518}, {920, 690}, {300, 200}, {460, 345}};
  std::vector<std::array<int, 4>> design;
  int checked = 0;
  Replay(form, trace, nullptr, false, [&](int step, cl::TForm& f) {
    auto& panel = *dynamic_cast<cl::TWinControl*>(f.FindComponent("Aligner"));
    if (step == 0) {
      for (int i = 0; i < panel.ControlCount(); ++i) {
        const cl::TControl& c = *panel.Controls(i);
        design.push_back({c.Left(), c.Top(), c.Width(), c.Height()});
      }
      return;
    }
    const cl::TSize size = trace[static_cast<std::size_t>(step - 1)];
    const double sx = std::max(size.cx, 448) / 460.0, sy = std::max(size.cy, 311) / 345.0;
    for (int i = 0; i < panel.ControlCount(); ++i) {
      const cl::TControl& c = *panel.Controls(i);
      const std::array<int, 4>& d = design[static_cast<std::size_t>(i)];
      SCOPED_TRACE(c.Name() + " at " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
      if (c.Name() == "FolderLabel") {
        const cl::TControl& edit = *dynamic_cast<cl::TControl*>(f.FindComponent("FolderEdit"));
        EXPECT_EQ(edit.Left() - c.Left(), 92);
        EXPECT_EQ(edit.Top() - c.Top(), -4);
      } else {
        EXPECT_LE(std::abs(c.Left() - d[0] * sx), 0.5);
        EXPECT_LE(std::abs(c.Top() - d[1] * sy), 0.5);
      }
      if (c.Name() == "Rule") {
        EXPECT_LE(std::abs(c.Width() - d[2] * sx), 0.5);
        EXPECT_LE(std::abs(c.Height() - d[3] * sy), 0.5);
      } else {
        EXPECT_EQ(c.Width(), d[2]);
        EXPECT_EQ(c.Height(), d[3]);
      }
      ++checked;
    }
    // The labels in the Profile box are the box's children, which the
    // panel moves whole: they stay where they are in it.
    const auto& label = *dynamic_cast<cl::TControl*>(f.FindComponent("EmailLabel"));
    EXPECT_EQ(label.Left(), 12);
    EXPECT_EQ(label.Top(), 50);
  });
  // Every child of the panel at every step: the group boxes, the label,
  // the edit, the rule and the two buttons.
  EXPECT_EQ(checked, 4 * 9);
}

TEST(ReplayCheckTest, AnInjectedDifferenceIsFoundAndTold) {
  const TPreparedForm form = LoadFormFile(SourceDir + "/src/demo/TestUnit.dfm");
  // Step 3 repeats step 1; the bevel is nudged a pixel there, after the
  // re-layout, as a panel that drifted would leave it.
  const std::vector<cl::TSize> trace = {{640, 480}, {500, 300}, {640, 480}, {700, 400}};
  const TReplayResult result = Replay(form, trace, nullptr, true, [](int step, cl::TForm&) {
    if (step == 3)
      Form1->Bevel()->SetLeft(Form1->Bevel()->Left() + 1);
  });
  EXPECT_FALSE(result.Passed);
  EXPECT_EQ(result.Difference,
            "step 3 (640x480) differs from step 1: 0.0 (TBevel) was at 15,18 75x88 and is at "
            "16,18 75x88");
  // Without the nudge the same trace passes, its one repeat checked.
  const TReplayResult clean = Replay(form, trace, nullptr, true);
  EXPECT_TRUE(clean.Passed);
  EXPECT_EQ(clean.Repeats, 1);
}

TEST(ReplayCliTest, ABinaryStreamReplaysAsTheTextItWasMadeFrom) {
  TScratch scratch;
  const std::string trace = scratch.Write("trace.txt", "854 546\n300 200\n");
  const TRun text = RunTool({"replay", SourceDir + "/src/demo/TestUnit.dfm", trace}, scratch);
  const TRun binary = RunTool({"replay", TESTUNIT_BIN, trace}, scratch);
  ASSERT_EQ(text.Status, 0) << text.Err;
  ASSERT_EQ(binary.Status, 0) << binary.Err;
  EXPECT_EQ(binary.Out, text.Out);
  EXPECT_EQ(std::count(text.Out.begin(), text.Out.end(), '\n'), 1 + 3 * 5);
}

TEST(ReplayCliTest, TheCsvHasAHeaderAndARowForEveryControlAtEveryStep) {
  TScratch scratch;
  const std::string trace = scratch.Write("trace.txt", "# sizes\n854 546\n\n427 273\n");
  const TRun run = RunTool(
      {"replay", SourceDir + "/src/demo/TestUnit.dfm", trace, "--out", scratch / "b.csv"}, scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string csv = Slurp(scratch / "b.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "step,width,height,control,class,left,top,width,height");
  // The form's unnamed children go by their paths of indices.
  EXPECT_NE(csv.find("\n1,854,546,0.0,TBevel,20,20,100,100\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n2,427,273,0.3,TPanel,10,110,185,41\n"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 5);

  const TRun check = RunTool(
      {"replay", SourceDir + "/src/demo/TestUnit.dfm", "--random", "500", "--seed", "7", "--check"},
      scratch);
  EXPECT_EQ(check.Status, 0) << check.Err;
  EXPECT_EQ(check.Out.substr(0, check.Out.find(',')), "500 steps");

  // The bevel grid's cells land on half pixels at many sizes: a long check
  // finds a repeat a pixel off, tells it and ends with 1.
  const TRun grid = RunTool({"replay", SourceDir + "/examples/forms/bevel-grid.dfm", "--random",
                             "10000", "--seed", "1", "--check"},
                            scratch);
  EXPECT_EQ(grid.Status, 1) << grid.Err;
  EXPECT_EQ(grid.Out.rfind("step ", 0), 0u) << grid.Out;
  EXPECT_NE(grid.Out.find(" differs from step "), std::string::npos) << grid.Out;
  EXPECT_NE(grid.Out.find(" (TBevel) was at "), std::string::npos) << grid.Out;
}

}  // namespace
