// Scaling to the screen's density: the rounding rule, the densities a
// screen may be given, and stored forms read on screens of 96, 144 and 192
// pixels per inch (a row of touching bevels, fonts, labels, write-back).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/ScreenDensity.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormWriter.h"
#include "classlib/Resources.h"
#include "controls/Bevel.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessScope.h"

namespace {

TEST(ScaleCoordinateTest, RoundsTheScaledValueWithHalvesUpForEitherSign) {
  struct TCase {
    long long X;
    int M, D, Want;
  };
  const TCase cases[] = {
      {10, 192, 96, 20},
      {435, 192, 96, 870},
      {435, 144, 96, 653},
      {35, 144, 96, 53},
      {25, 144, 96, 38},
      {-1, 144, 96, -1},
      {-3, 144, 96, -4},
      {-35, 144, 96, -52},
      {0, 144, 96, 0},
      {545, 120, 96, 681},
      {870, 96, 192, 435},
      {3, 96, 192, 2},
      {-3, 96, 192, -1},
      {1LL << 31, 2, 1, INT32_MAX},
      {-(1LL << 31), 2, 1, INT32_MIN},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(cl::ScaleCoordinate(c.X, c.M, c.D), c.Want) << c.X << " * " << c.M << " / " << c.D;
  // Font heights scale as magnitudes, keep their sign and never reach 0.
  EXPECT_EQ(cl::ScaleFontHeight(-11, 144, 96), -17);
  EXPECT_EQ(cl::ScaleFontHeight(-11, 192, 96), -22);
  EXPECT_EQ(cl::ScaleFontHeight(13, 144, 96), 20);
  EXPECT_EQ(cl::ScaleFontHeight(-1, 24, 96), -1);
}

TEST(ScreenDensityTest, ReadsWholeAndFractionalDensitiesAndRefusesTheRest) {
  EXPECT_EQ(cl::ParsePixelsPerInch("192"), 192);
  EXPECT_EQ(cl::ParsePixelsPerInch(" 144.0\n"), 144);
  EXPECT_EQ(cl::ParsePixelsPerInch("120.5"), 121);
  EXPECT_EQ(cl::ParsePixelsPerInch("120.49"), 120);
  EXPECT_EQ(cl::ParsePixelsPerInch("24"), 24);
  EXPECT_EQ(cl::ParsePixelsPerInch("960"), 960);
  for (const char* bad : {"", " ", "abc", "192dpi", "-96", "1e2", "23", "961", "960.5", ".",
                          "99999999999999999999", "96,0", "+96"})
    EXPECT_EQ(cl::ParsePixelsPerInch(bad), std::nullopt) << "'" << bad << "'";
}

// Two rows of four touching bevels, one of even width and one of odd
// width, a bordered panel with a line aligned at its top, a label sized by
// its text, and the form's own font.
const char* const RowText =
    "object RowForm: TRowForm\n"
    "  Left = 193\n  Top = 109\n  Width = 435\n  Height = 300\n"
    "  Font.Height = -11\n  PixelsPerInch = 96\n  TextHeight = 13\n"
    "  object Even1: TBevel\n    Left = 10\n    Top = 10\n    Width = 50\n    Height = 50\n  end\n"
    "  object Even2: TBevel\n    Left = 60\n    Top = 10\n    Width = 50\n    Height = 50\n  end\n"
    "  object Even3: TBevel\n    Left = 110\n    Top = 10\n    Width = 50\n    Height = 50\n  end\n"
    "  object Even4: TBevel\n    Left = 160\n    Top = 10\n    Width = 50\n    Height = 50\n  end\n"
    "  object Odd1: TBevel\n    Left = 10\n    Top = 70\n    Width = 25\n    Height = 25\n  end\n"
    "  object Odd2: TBevel\n    Left = 35\n    Top = 70\n    Width = 25\n    Height = 25\n  end\n"
    "  object Odd3: TBevel\n    Left = 60\n    Top = 70\n    Width = 25\n    Height = 25\n  end\n"
    "  object Odd4: TBevel\n    Left = 85\n    Top = 70\n    Width = 25\n    Height = 25\n  end\n"
    "  object Label1: TLabel\n    Left = 10\n    Top = 150\n    Caption = 'Label'\n  end\n"
    "  object Panel1: TPanel\n    Left = 10\n    Top = 100\n    Width = 185\n    Height = 41\n"
    "    ParentFont = False\n    Font.Height = -13\n"
    "    object Strip: TBevel\n      Align = alTop\n      Height = 11\n    end\n"
    "  end\n"
    "end\n";

class TRowForm : public cl::TForm {
  CL_CLASS(TRowForm)
 public:
  explicit TRowForm(cl::TComponent* owner) : TForm(owner) {}
};

const cl::TClassInfo& TRowForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TRowForm>("TRowForm", &cl::TForm::StaticClassInfo()).Build();
  return *info;
}

// The same form, told not to scale.
class TFixedRowForm : public cl::TForm {
  CL_CLASS(TFixedRowForm)
 public:
  explicit TFixedRowForm(cl::TComponent* owner) : TForm(owner) {}
};

const cl::TClassInfo& TFixedRowForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TFixedRowForm>("TFixedRowForm", &cl::TForm::StaticClassInfo()).Build();
  return *info;
}

// The same form again, read from what a scaled one wrote.
class TRereadForm : public cl::TForm {
  CL_CLASS(TRereadForm)
 public:
  explicit TRereadForm(cl::TComponent* owner) : TForm(owner) {}
};

const cl::TClassInfo& TRereadForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TRereadForm>("TRereadForm", &cl::TForm::StaticClassInfo()).Build();
  return *info;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
    text.replace(at, from.size(), to);
  return text;
}

void Register(const char* resource, const std::string& text) {
  // Resources keep a pointer to their bytes, which live for the program.
  static std::vector<std::unique_ptr<std::vector<std::uint8_t>>> kept;
  kept.push_back(std::make_unique<std::vector<std::uint8_t>>(cl::ObjectTextToBinary(text)));
  cl::RegisterResource(
      {cl::TResourceType::RCData, resource, kept.back()->data(), kept.back()->size()});
}

std::string BoundsOf(const cl::TControl& c) {
  return std::to_string(c.Left()) + "," + std::to_string(c.Top()) + " " +
         std::to_string(c.Width()) + "x" + std::to_string(c.Height());
}

class ScalingTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    cl::RegisterStandardClasses();
    cl::RegisterClass(TRowForm::StaticClassInfo());
    cl::RegisterClass(TFixedRowForm::StaticClassInfo());
    cl::RegisterClass(TRereadForm::StaticClassInfo());
    static const bool registered = [] {
      Register("TROWFORM", RowText);
      Register("TFIXEDROWFORM",
               Replaced(Replaced(RowText, "TRowForm", "TFixedRowForm"), "PixelsPerInch = 96",
                        "PixelsPerInch = 96\n  Scaled = False"));
      return true;
    }();
    ASSERT_TRUE(registered);
  }

  template <class F>
  F* Make() {
    auto* form = new F(cl::Application);
    form->AfterConstruction();
    return form;
  }

  template <class C = cl::TControl>
  static C& Find(cl::TForm& form, const char* name) {
    auto* c = dynamic_cast<C*>(form.FindComponent(name));
    if (c == nullptr)
      throw std::logic_error(std::string("no ") + name);
    return *c;
  }

  testsupport::THeadlessScope<> FBackend{GetParam()};
  cl::TApplicationScope FScope;
};

INSTANTIATE_TEST_SUITE_P(Densities, ScalingTest, ::testing::Values(96, 144, 192));

TEST_P(ScalingTest, TouchingBevelsStillTouchAndEqualSizesStayEqualWhereTheyScaleWhole) {
  const int ppi = GetParam();
  TRowForm* form = Make<TRowForm>();
  EXPECT_EQ(form->PixelsPerInch(), ppi);
  EXPECT_EQ(form->DesignPixelsPerInch(), 96);
  for (const char* row : {"Even", "Odd"}) {
    SCOPED_TRACE(row);
    std::vector<cl::TControl*> bevels;
    for (int i = 1; i <= 4; ++i)
      bevels.push_back(&Find(*form, (row + std::to_string(i)).c_str()));
    const int designWidth = std::string(row) == "Even" ? 50 : 25;
    for (std::size_t i = 0; i + 1 < bevels.size(); ++i)
      EXPECT_EQ(bevels[i]->Left() + bevels[i]->Width(), bevels[i + 1]->Left())
          << "bevel " << i + 1 << " no longer touches the next";
    const bool whole = designWidth * ppi % 96 == 0;
    for (cl::TControl* b : bevels) {
      // Where the size scales to whole pixels it is that exactly, for every
      // bevel of the row; where it does not (25 at 1.5 is 37.5), each is the
      // exact size rounded one way or the other.
      if (whole) {
        EXPECT_EQ(b->Width(), designWidth * ppi / 96);
        EXPECT_EQ(b->Height(), designWidth * ppi / 96);
      } else {
        EXPECT_TRUE(b->Width() == designWidth * ppi / 96 ||
                    b->Width() == designWidth * ppi / 96 + 1)
            << b->Width();
      }
    }
    EXPECT_EQ(bevels[0]->Left(), 10 * ppi / 96);
  }
}

TEST_P(ScalingTest, TheFormItsFontsAndItsControlsScaleOnceByScreenOverDefinition) {
  const int ppi = GetParam();
  TRowForm* form = Make<TRowForm>();
  struct TWant {
    const char* Form;
    int FontHeight;
    int TextHeight;
    const char* Label;
    const char* Panel;
    int PanelFontHeight;
    const char* Strip;
  };
  // The label's size is its text's in the scaled font: the headless metric
  // gives (h + 1) / 2 a character and h + 2 a line for a font h high.
  const TWant want =
      ppi == 96
          ? TWant{"193,109 435x300", -11, 13, "10,150 30x13", "10,100 185x41", -13, "1,1 183x11"}
      : ppi == 144
          ? TWant{"290,164 652x450", -17, 20, "15,225 45x19", "15,150 278x62", -20, "2,2 274x17"}
          : TWant{"386,218 870x600", -22, 26, "20,300 55x24", "20,200 370x82", -26, "2,2 366x22"};
  EXPECT_EQ(BoundsOf(*form), want.Form);
  EXPECT_EQ(form->Font()->Height(), want.FontHeight);
  EXPECT_EQ(form->TextHeight(), want.TextHeight);
  EXPECT_EQ(BoundsOf(Find(*form, "Label1")), want.Label);
  EXPECT_EQ(BoundsOf(Find(*form, "Panel1")), want.Panel);
  EXPECT_EQ(Find(*form, "Panel1").Font()->Height(), want.PanelFontHeight);
  // The line aligned at the panel's top keeps its scaled height and spans
  // the client area inside the panel's bevel, which is EdgeWidth deep.
  EXPECT_EQ(BoundsOf(Find(*form, "Strip")), want.Strip);
  EXPECT_EQ(Find(*form, "Strip").EdgeWidth(), ppi == 96 ? 1 : 2);
}

TEST_P(ScalingTest, ScaledOffChangesNothingAndKeepsTheStoredDensity) {
  TFixedRowForm* form = Make<TFixedRowForm>();
  EXPECT_EQ(form->PixelsPerInch(), 96);
  EXPECT_EQ(BoundsOf(*form), "193,109 435x300");
  EXPECT_EQ(BoundsOf(Find(*form, "Odd2")), "35,70 25x25");
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(Find(*form, "Odd2").EdgeWidth(), 1);
}

TEST_P(ScalingTest, AScaledFormWritesTheDensityItNowHasAndReadsBackUnchanged) {
  const int ppi = GetParam();
  TRowForm* form = Make<TRowForm>();
  const std::vector<std::uint8_t> written = cl::WriteComponent(*form);
  const std::string text = cl::ObjectBinaryToText(written.data(), written.size());
  EXPECT_NE(text.find("PixelsPerInch = " + std::to_string(ppi) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Width = " + std::to_string(form->Width()) + "\n"), std::string::npos);

  // Read again on the same screen, the bounds are those written: nothing
  // scales twice. (Once: the reader finds the first resource of a name.)
  if (ppi != 192)
    return;
  Register("TREREADFORM", Replaced(text, "RowForm", "RereadForm"));
  TRereadForm* again = Make<TRereadForm>();
  EXPECT_EQ(again->PixelsPerInch(), 192);
  EXPECT_EQ(BoundsOf(*again), BoundsOf(*form));
  for (const char* name : {"Even3", "Odd3", "Label1", "Panel1", "Strip"})
    EXPECT_EQ(BoundsOf(Find(*again, name)), BoundsOf(Find(*form, name))) << name;
}

// A density set in code: the frames a panel draws at it widen, and what the
// panel holds and where it lies on the form follow at once.
TEST(DensityChangeTest, APanelsFrameAndItsAlignedChildFollowTheFormsDensity) {
  testsupport::THeadlessScope<> backend;
  cl::TApplicationScope scope;
  auto* form = new cl::TForm(cl::Application);
  auto* outer = new cl::TPanel(form);
  outer->SetParent(form);
  outer->SetBounds(10, 10, 100, 50);
  outer->SetBorderStyle(cl::bsSingle);
  auto* inner = new cl::TPanel(outer);
  inner->SetParent(outer);
  inner->SetAlign(cl::alClient);
  // A 3-D border of two lines and a raised bevel of one, each EdgeWidth.
  EXPECT_EQ(BoundsOf(*inner), "1,1 94x44");
  EXPECT_EQ(inner->ClientOrigin(), (cl::TPoint{13, 13}));
  form->SetPixelsPerInch(192);
  EXPECT_EQ(BoundsOf(*outer), "10,10 100x50");
  EXPECT_EQ(BoundsOf(*inner), "2,2 88x38");
  EXPECT_EQ(inner->ClientOrigin(), (cl::TPoint{16, 16}));
  EXPECT_EQ(form->ControlAtPos({14, 14}), outer);
  EXPECT_EQ(form->ControlAtPos({16, 16}), inner);
}

}  // namespace
