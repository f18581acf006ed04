// minsize: the smallest sound size of a hand-made form whose two bevels
// meet at a known width, what fails a pixel below it, and the JSON report;
// the examples' sizes, and their accelerators, each marked once.
#include <map>

#include "FormviewSupport.h"
#include "classlib/Accelerators.h"
#include "classlib/TypInfo.h"
#include "controls/ButtonControl.h"
#include "formview/FormLoader.h"
#include "formview/MinSize.h"
#include "formview/RenderBackend.h"

using namespace formview;
using namespace formviewtest;

namespace {

// Two bevels 100 wide that move but keep their size: Left stays at 0, and
// Right's left edge, 160 at the design width of 400, is 0.4 times the width.
// It rounds to 100, Left's right edge, from 99.5 on: at 249 (99.6) the two
// touch and at 248 (99.2) they overlap. Across 249 to 250 nothing else is
// close to a limit: Right's right edge is 0.4w + 100, well inside.
constexpr const char* TwoBevels =
    "object Two: TTwoBevels\n"
    "  Width = 408\n"
    "  Height = 227\n"
    "  object Aligner: TAligningPanel\n"
    "    Align = alClient\n"
    "    AligningActive = True\n"
    "    object Left: TBevel\n"
    "      Left = 0\n"
    "      Top = 10\n"
    "      Width = 100\n"
    "      Height = 50\n"
    "    end\n"
    "    object Right: TBevel\n"
    "      Left = 160\n"
    "      Top = 10\n"
    "      Width = 100\n"
    "      Height = 50\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST(MinSizeTest, TwoBevelsThatTouchAtAKnownWidthGiveExactlyThatWidth) {
  TFormSession session(PrepareForm("two.dfm", TwoBevels), std::make_unique<TRenderBackend>());
  ASSERT_EQ(session.DesignSize(), (cl::TSize{400, 200}));
  const TMinSizeResult r = FindMinSize(session);
  ASSERT_TRUE(r.DesignSound);
  EXPECT_EQ(r.Size.cx, 249);
  EXPECT_EQ(r.NarrowerProblems, std::vector<std::string>{"Left and Right overlap"});
  // Downwards the tops move in proportion and the heights stay, so that
  // the bevels leave the panel's client area first.
  EXPECT_FALSE(r.LowerProblems.empty());
  for (const std::string& p : r.LowerProblems)
    EXPECT_NE(p.find("leaves the client area of Aligner"), std::string::npos) << p;

  EXPECT_EQ(MinSizeText(r).substr(0, MinSizeText(r).find('\n')),
            std::to_string(r.Size.cx) + " " + std::to_string(r.Size.cy));
}

TEST(MinSizeTest, CaptionsThatDoNotFitAndTheJsonReport) {
  TScratch scratch;
  const std::string form = scratch.Write("button.dfm",
                                         "object F: TForm\n"
                                         "  Width = 208\n"
                                         "  Height = 127\n"
                                         "  object B: TButton\n"
                                         "    Left = 10\n"
                                         "    Top = 10\n"
                                         "    Width = 20\n"
                                         "    Height = 25\n"
                                         "    Caption = 'A caption far too long'\n"
                                         "  end\n"
                                         "end\n");
  const TRun run = RunTool({"minsize", form, "--json"}, scratch);
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out.substr(0, run.Out.find('[')),
            "{\"design\": {\"width\": 200, \"height\": 100}, \"sound\": false, \"problems\": ");
  EXPECT_NE(run.Out.find("\"the caption of B needs "), std::string::npos) << run.Out;
}

// A check box and a radio button in a group box, each caption with room
// to spare.
constexpr const char* Choices =
    "object F: TForm\n"
    "  Width = 408\n"
    "  Height = 227\n"
    "  object C: TCheckBox\n"
    "    Left = 10\n"
    "    Top = 10\n"
    "    Width = 150\n"
    "    Caption = '&Check box'\n"
    "  end\n"
    "  object G: TGroupBox\n"
    "    Left = 180\n"
    "    Top = 10\n"
    "    object R: TRadioButton\n"
    "      Left = 8\n"
    "      Top = 20\n"
    "      Width = 150\n"
    "      Caption = 'Radio button'\n"
    "    end\n"
    "  end\n"
    "end\n";

// The caption must fit beside the mark, not merely in the control's width:
// one wide enough for its text alone is reported, one with room for the
// mark, its gap and the focus rectangle is not.
TEST(MinSizeTest, ACheckBoxsOrRadioButtonsCaptionMustFitBesideItsMark) {
  TFormSession session(PrepareForm("choices.dfm", Choices), std::make_unique<TRenderBackend>());
  const cl::TSize design = session.DesignSize();
  EXPECT_EQ(LayoutProblems(session, design), std::vector<std::string>{});
  for (const char* name : {"C", "R"}) {
    SCOPED_TRACE(name);
    auto* c = dynamic_cast<cl::TButtonControl*>(session.Form().FindComponent(name));
    ASSERT_NE(c, nullptr);
    const cl::TSize text = c->CaptionExtent();
    ASSERT_GT(text.cx, 0);
    c->SetWidth(text.cx + 2);
    const std::vector<std::string> problems = LayoutProblems(session, design);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(std::string("the caption of ") + name + " needs " +
                                    std::to_string(text.cx) + "x" + std::to_string(text.cy),
                                0),
              0u)
        << problems[0];
    c->SetWidth(c->Width() + text.cx - c->CaptionArea().Width());
    EXPECT_EQ(LayoutProblems(session, design), std::vector<std::string>{});
    c->SetWidth(c->Width() - 1);
    EXPECT_EQ(LayoutProblems(session, design).size(), 1u);
    c->SetWidth(150);
  }
}

TEST(MinSizeTest, TheExamplesHaveASoundSizeBelowTheirDesign) {
  TScratch scratch;
  for (const char* example :
       {"address-dialog", "bevel-grid", "toolbar", "preferences", "settings-dialog"}) {
    SCOPED_TRACE(example);
    const TRun run =
        RunTool({"minsize", SourceDir + "/examples/forms/" + example + ".dfm"}, scratch);
    EXPECT_EQ(run.Status, 0) << run.Err;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(run.Out.c_str(), "%d %d", &w, &h), 2) << run.Out;
    EXPECT_GT(w, 1);
    EXPECT_GT(h, 1);
    EXPECT_NE(run.Out.find("(one pixel narrower):\n  "), std::string::npos) << run.Out;
    // The figure the README gives.
    if (std::string(example) == "address-dialog") {
      EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "428 183");
    }
    if (std::string(example) == "preferences") {
      EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "415 229");
    }
    if (std::string(example) == "settings-dialog") {
      EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "448 299");
    }
  }
}

// An accelerator that two captions of one form mark reaches only the first
// of them, so the other cannot be reached from the keyboard that way: in
// each example every caption's accelerator is its own.
TEST(MinSizeTest, NoTwoCaptionsOfAnExampleMarkOneAccelerator) {
  for (const char* example :
       {"address-dialog", "bevel-grid", "toolbar", "preferences", "settings-dialog"}) {
    SCOPED_TRACE(example);
    TFormSession session(LoadFormFile(SourceDir + "/examples/forms/" + example + ".dfm"),
                         std::make_unique<TRenderBackend>());
    std::map<char, std::string> owners;
    const cl::TForm& form = session.Form();
    for (int i = 0; i < form.ComponentCount(); ++i) {
      const cl::TComponent& c = *form.Components(i);
      if (c.ClassInfo().FindProperty("Caption") == nullptr)
        continue;
      const char key = cl::AccelChar(cl::GetStrProp(c, "Caption"));
      if (key == 0)
        continue;
      const auto [owner, fresh] = owners.emplace(key, c.Name());
      EXPECT_TRUE(fresh) << c.Name() << " and " << owner->second << " both mark " << key;
    }
  }
}

}  // namespace
