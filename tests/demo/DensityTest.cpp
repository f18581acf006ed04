// The program on denser screens: at 144 and 192 pixels per inch the window
// from the stored definition and the layout that FormCreate builds are the
// 96-dpi ones scaled by the rule ScaleCoordinate states, the caption and the
// button's Tag follow, the re-layout scales from the scaled design, and the
// edges are drawn EdgeWidth pixels wide.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "DemoFixture.h"
#include "classlib/Icon.h"
#include "graphics/Bitmap.h"

namespace demotest {
namespace {

struct TDensityCase {
  int PixelsPerInch;
  const char* Form;  // the window's outer bounds
  int ClientWidth;   // less the headless frame (8 across, 27 down)
  int ClientHeight;
  int MinWidth;  // the panel's minimum, scaled with it
  int MinHeight;
  // The four children. Each edge is the 96-dpi one scaled and rounded
  // (halves up): the bevel's 10..60 become 15..90 at 1.5 and 20..120 at 2;
  // the button's 50..75 down become 75..112.5, so 75..113, 38 high; the
  // inner panel's 10..195 across become 15..292.5, so 15..293, 278 wide.
  // The label is placed the same way and sized by its text in the scaled
  // font (the headless metric: (h + 1) / 2 a character, h + 2 a line).
  const char* Layout;
  const char* ButtonCaption;
};

void PrintTo(const TDensityCase& c, std::ostream* os) {
  *os << c.PixelsPerInch << " dpi";
}

const TDensityCase Cases[] = {
    {96, "193,109 435x300", 427, 273, 420, 260,
     "bevel 10,10 50x50 | label 10,90 30x13 | button 100,50 100x25 | panel 10,110 185x41",
     "left=100,top=50"},
    {144, "290,164 652x450", 644, 423, 630, 390,
     "bevel 15,15 75x75 | label 15,135 45x19 | button 150,75 150x38 | panel 15,165 278x62",
     "left=150,top=75"},
    {192, "386,218 870x600", 862, 573, 840, 520,
     "bevel 20,20 100x100 | label 20,180 55x24 | button 200,100 200x50 | panel 20,220 370x82",
     "left=200,top=100"},
};

class DensityTest : public ::testing::TestWithParam<TDensityCase> {
 protected:
  void SetUp() override {
    FScope = std::make_unique<cl::TApplicationScope>();
    RegisterTestUnitClasses();
    cl::Application->CreateForm(Form1);
  }
  void TearDown() override {
    FScope.reset();
    Form1 = nullptr;
  }

  cl::THeadlessBackend& Headless() { return FBackend.Headless(); }
  const cl::THeadlessBackend::TWindowState& Window() {
    return *Headless().Window(Form1->NativeWindow());
  }
  void ResizeClient(int width, int height) {
    Headless().ResizeWindow(Form1->NativeWindow(), width, height);
    cl::Application->ProcessMessages();
  }

  testsupport::THeadlessScope<> FBackend{GetParam().PixelsPerInch};
  std::unique_ptr<cl::TApplicationScope> FScope;
};

INSTANTIATE_TEST_SUITE_P(Densities, DensityTest, ::testing::ValuesIn(Cases));

TEST_P(DensityTest, TheWindowAndTheLayoutAreTheDesignScaledByTheRule) {
  const TDensityCase& c = GetParam();
  ASSERT_NE(Form1->AligningPanel(), nullptr);
  TAligningPanel& panel = *Form1->AligningPanel();
  EXPECT_EQ(Form1->PixelsPerInch(), c.PixelsPerInch);
  EXPECT_EQ(BoundsText(*Form1), c.Form);
  EXPECT_EQ(BoundsText(panel),
            "0,0 " + std::to_string(c.ClientWidth) + "x" + std::to_string(c.ClientHeight));
  EXPECT_EQ(panel.MinWidth(), c.MinWidth);
  EXPECT_EQ(panel.MinHeight(), c.MinHeight);
  EXPECT_EQ(LayoutOf(*Form1), c.Layout);
  // The Tag holds the window's width from the definition as it was scaled;
  // the caption says where the button stands, and the title the panel's
  // size.
  EXPECT_EQ(Form1->Button()->Tag(), Form1->Width());
  EXPECT_EQ(Form1->Button()->Caption(), c.ButtonCaption);
  EXPECT_EQ(Window().Desc.ClientWidth, c.ClientWidth);
  EXPECT_EQ(Window().Desc.ClientHeight, c.ClientHeight);
  EXPECT_EQ(Window().Desc.Title, PanelCaption(c.ClientWidth, c.ClientHeight));
  // The first size message captured the scaled children at factor 1, with
  // the scaled size as the reference, and the label 20 scaled pixels above
  // the inner panel.
  EXPECT_TRUE(panel.AligningActive());
  EXPECT_EQ(panel.PrevWidth(), c.ClientWidth);
  EXPECT_EQ(panel.PrevHeight(), c.ClientHeight);
  ASSERT_EQ(panel.GeometryCount(), 4);
  EXPECT_EQ(FieldText(panel.Geometry()[1].Height),
            std::to_string(cl::ScaleCoordinate(110, c.PixelsPerInch, 96) -
                           cl::ScaleCoordinate(90, c.PixelsPerInch, 96)));
}

// Where the re-layout puts a design value v of the scaled layout: v times
// the effective size (clamped at the minimum) over the reference, rounded.
int Relaid(int v, int size, int minimum, int reference) {
  const double effective = size < minimum ? minimum : size;
  return static_cast<int>(std::nearbyint(v * effective / reference));
}

TEST_P(DensityTest, AResizeFollowsTheProportionalRuleFromTheScaledDesign) {
  const TDensityCase& c = GetParam();
  cl::TControl& bevel = *Form1->Bevel();
  cl::TControl& button = *Form1->Button();
  cl::TControl& inner = *Form1->Panel();
  const cl::TRect bevel0 = bevel.BoundsRect(), button0 = button.BoundsRect(),
                  inner0 = inner.BoundsRect(), label0 = Form1->Label()->BoundsRect();
  // Twice the size, then below the minimum in both directions, then back.
  for (const std::pair<int, int>& size : {std::pair{2 * c.ClientWidth, 2 * c.ClientHeight},
                                          std::pair{c.MinWidth / 2, c.MinHeight - 7}}) {
    const int w = size.first, h = size.second;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ResizeClient(w, h);
    auto x = [&](int v) { return Relaid(v, w, c.MinWidth, c.ClientWidth); };
    auto y = [&](int v) { return Relaid(v, h, c.MinHeight, c.ClientHeight); };
    EXPECT_EQ(Window().Desc.Title, PanelCaption(w, h));
    EXPECT_EQ(bevel.BoundsRect(),
              cl::Bounds(x(bevel0.Left), y(bevel0.Top), x(bevel0.Width()), y(bevel0.Height())));
    EXPECT_EQ(button.BoundsRect(),
              cl::Bounds(x(button0.Left), y(button0.Top), button0.Width(), button0.Height()));
    EXPECT_EQ(inner.BoundsRect(),
              cl::Bounds(x(inner0.Left), y(inner0.Top), x(inner0.Width()), y(inner0.Height())));
    // The glued label keeps its scaled distance from the inner panel.
    EXPECT_EQ(Form1->Label()->Left(), inner.Left());
    EXPECT_EQ(inner.Top() - Form1->Label()->Top(), inner0.Top - label0.Top);
  }
  ResizeClient(c.ClientWidth, c.ClientHeight);
  EXPECT_EQ(LayoutOf(*Form1), c.Layout);
}

TEST_P(DensityTest, TheButtonRestoresTheScaledWidth) {
  const TDensityCase& c = GetParam();
  ResizeClient(c.ClientWidth + 300, c.ClientHeight + 50);
  const cl::TControl& b = *Form1->Button();
  const cl::TPoint origin = b.ClientOrigin();
  Headless().ClickMouse(Form1->NativeWindow(), origin.X + b.Width() / 2, origin.Y + b.Height() / 2);
  cl::Application->ProcessMessages();
  EXPECT_EQ(Form1->Width(), c.ClientWidth + 8);
  EXPECT_EQ(Form1->Width(), Form1->Button()->Tag());
  EXPECT_EQ(Window().Desc.ClientWidth, c.ClientWidth);
  EXPECT_EQ(Window().Desc.ClientHeight, c.ClientHeight + 50);
  EXPECT_EQ(Window().Desc.Title, PanelCaption(c.ClientWidth, c.ClientHeight + 50));
}

std::uint32_t Rgb(const cl::TBitmap32& b, int x, int y) {
  return b.Pixel(x, y) & 0xFFFFFFu;
}

TEST_P(DensityTest, EdgesAreEdgeWidthPixelsAndTheTextAndIconAreAtTheDensity) {
  const TDensityCase& c = GetParam();
  Form1->Show();
  cl::Application->ProcessMessages();
  ASSERT_TRUE(Form1->Button()->Focused());
  const int e = c.PixelsPerInch == 96 ? 1 : 2;
  EXPECT_EQ(Form1->Button()->EdgeWidth(), e);
  cl::TBitmap32 shot(Form1->ClientWidth(), Form1->ClientHeight());
  Form1->PaintTo(shot);
  constexpr std::uint32_t Face = 0xC0C0C0, Shadow = 0x808080, Highlight = 0xFFFFFF, Dark = 0x000000,
                          Light = 0xDFDFDF, Inverted = Face ^ 0xFFFFFF;
  // Each ring: every pixel of the first e along the diagonal from a corner
  // has the ring's colour, and the one after it the next colour.
  auto ExpectRings = [&](const char* what, cl::TRect r,
                         std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> rings,
                         std::uint32_t inside) {
    SCOPED_TRACE(what);
    int depth = 0;
    for (const auto& [topLeft, bottomRight] : rings) {
      for (int i = 0; i < e; ++i, ++depth) {
        EXPECT_EQ(Rgb(shot, r.Left + depth, r.Top + depth), topLeft) << "ring pixel " << depth;
        EXPECT_EQ(Rgb(shot, r.Left + depth, (r.Top + r.Bottom) / 2), topLeft) << depth;
        EXPECT_EQ(Rgb(shot, r.Right - 1 - depth, r.Bottom - 1 - depth), bottomRight) << depth;
        EXPECT_EQ(Rgb(shot, (r.Left + r.Right) / 2, r.Bottom - 1 - depth), bottomRight) << depth;
      }
    }
    EXPECT_EQ(Rgb(shot, r.Left + depth, (r.Top + r.Bottom) / 2), inside) << "inside";
    EXPECT_EQ(Rgb(shot, r.Left - 1, (r.Top + r.Bottom) / 2), Face) << "outside";
  };
  ExpectRings("bevel", Form1->Bevel()->BoundsRect(), {{Shadow, Highlight}}, Face);
  ExpectRings("inner panel", Form1->Panel()->BoundsRect(), {{Highlight, Shadow}}, Face);
  const cl::TRect b = Form1->Button()->BoundsRect();
  ExpectRings("button", b, {{Dark, Dark}, {Highlight, Dark}, {Light, Shadow}}, Face);
  // The focus rectangle: a band of e dotted rings, 5 edges inside.
  for (int i = 0; i < e; ++i)
    EXPECT_EQ(Rgb(shot, b.Left + 5 * e + i, b.Top + 5 * e + i), Inverted) << "focus ring " << i;
  EXPECT_EQ(Rgb(shot, b.Left + 6 * e, b.Top + 6 * e), Face) << "inside the focus rectangle";
  EXPECT_EQ(Rgb(shot, b.Left + 5 * e - 1, b.Top + 5 * e - 1), Face) << "outside it";

  // The label's text is drawn at the scaled height: capitals some two
  // thirds of the character height, which grows with the density.
  const cl::TRect l = Form1->Label()->BoundsRect();
  int top = l.Bottom, bottom = l.Top;
  for (int y = l.Top; y < l.Bottom; ++y)
    for (int x = l.Left; x < l.Right; ++x)
      if (Rgb(shot, x, y) < 0x606060) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  const int h = -Form1->Font()->Height();
  EXPECT_EQ(h, cl::ScaleCoordinate(11, c.PixelsPerInch, 96));
  EXPECT_GE(bottom - top, h / 2) << "ink " << top << ".." << bottom;
  EXPECT_LE(bottom - top, h);

  // The window's icon is the program's, each pixel an e by e block.
  const cl::TIconImage& icon = cl::Application->Icon();
  const cl::TIconImage& shown = Window().Icon;
  ASSERT_EQ(shown.Width, icon.Width * e);
  ASSERT_EQ(shown.Height, icon.Height * e);
  for (int y = 0; y < shown.Height; ++y)
    for (int x = 0; x < shown.Width; ++x)
      ASSERT_EQ(shown.Pixels[y * shown.Width + x], icon.Pixels[(y / e) * icon.Width + x / e])
          << x << "," << y;
}

}  // namespace
}  // namespace demotest
