// The main window as pixels, without a display: Form1 painted into a bitmap
// at its start size, after growing and after shrinking below the layout's
// minimum, checked where the layout rules put each control. The images are
// kept in the build directory for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "demo/TestUnit.h"
#include "graphics/Bitmap.h"
#include "graphics/PngWriter.h"
#include "support/HeadlessScope.h"

using namespace cl;

namespace {

constexpr std::uint32_t Face = 0xC0C0C0;
constexpr std::uint32_t Shadow = 0x808080;
constexpr std::uint32_t Highlight = 0xFFFFFF;
constexpr std::uint32_t DarkShadow = 0x000000;
constexpr std::uint32_t Light = 0xDFDFDF;

// The client size the headless frame leaves of the stored 435 x 300 window.
constexpr int StartWidth = 435 - 8;
constexpr int StartHeight = 300 - 27;

// Where the layout puts a child: its start value times the effective size
// over the start size, the effective size being clamped at the minimum.
int Scaled(int start, int size, int minimum, int reference) {
  double effective = size < minimum ? minimum : size;
  return static_cast<int>(std::nearbyint(start * effective / reference));
}

struct TExpected {
  TRect Bevel, Button, Panel;
  TPoint Label;
};

TExpected Layout(int width, int height) {
  auto x = [&](int v) { return Scaled(v, width, 420, StartWidth); };
  auto y = [&](int v) { return Scaled(v, height, 260, StartHeight); };
  TExpected e;
  e.Bevel = Bounds(x(10), y(10), x(50), y(50));
  e.Button = Bounds(x(100), y(50), 100, 25);
  e.Panel = Bounds(x(10), y(110), x(185), y(41));
  // Glued: level with the panel's left edge, 20 pixels above it.
  e.Label = {e.Panel.Left, e.Panel.Top - 20};
  return e;
}

std::uint32_t Rgb(const TBitmap32& b, int x, int y) {
  return b.Pixel(x, y) & 0xFFFFFFu;
}

bool Dark(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

// The dark pixels inside `r`: how many, and the middle of their extent.
struct TInk {
  int Count = 0;
  TRect Extent{1 << 20, 1 << 20, -1, -1};
  double MidX() const { return (Extent.Left + Extent.Right) / 2.0; }
  double MidY() const { return (Extent.Top + Extent.Bottom) / 2.0; }
};

TInk InkIn(const TBitmap32& b, const TRect& r) {
  TInk ink;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (Dark(Rgb(b, x, y))) {
        ++ink.Count;
        ink.Extent.Left = std::min(ink.Extent.Left, x);
        ink.Extent.Top = std::min(ink.Extent.Top, y);
        ink.Extent.Right = std::max(ink.Extent.Right, x + 1);
        ink.Extent.Bottom = std::max(ink.Extent.Bottom, y + 1);
      }
  return ink;
}

// A one-pixel edge: `topLeft` along the top and left lines of `r`,
// `bottomRight` along the bottom and right ones, `outsideLeft` and
// `outsideRight` just beyond the left and right sides.
void ExpectEdge(const TBitmap32& b, const TRect& r, std::uint32_t topLeft,
                std::uint32_t bottomRight, std::uint32_t outsideLeft, std::uint32_t outsideRight,
                const char* what) {
  SCOPED_TRACE(what);
  int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(Rgb(b, r.Left, r.Top), topLeft);
  EXPECT_EQ(Rgb(b, midX, r.Top), topLeft);
  EXPECT_EQ(Rgb(b, r.Left, midY), topLeft);
  EXPECT_EQ(Rgb(b, r.Right - 1, midY), bottomRight);
  EXPECT_EQ(Rgb(b, midX, r.Bottom - 1), bottomRight);
  EXPECT_EQ(Rgb(b, r.Right - 1, r.Bottom - 1), bottomRight);
  EXPECT_EQ(Rgb(b, r.Left - 1, midY), outsideLeft);
  EXPECT_EQ(Rgb(b, r.Right, midY), outsideRight);
}

class DemoPixelTest : public ::testing::TestWithParam<TSize> {
 protected:
  void SetUp() override {
    FScope = std::make_unique<TApplicationScope>();
    RegisterTestUnitClasses();
    Application->CreateForm(Form1);
    Form1->Show();
    Application->ProcessMessages();
  }

  // The program ends first; the backend goes with the fixture.
  void TearDown() override { FScope.reset(); }

  testsupport::THeadlessScope<> FBackend;
  std::unique_ptr<TApplicationScope> FScope;
};

TEST_P(DemoPixelTest, EveryControlIsPaintedWhereTheLayoutPutsIt) {
  const TSize size = GetParam();
  ASSERT_EQ(Form1->ClientWidth(), StartWidth);
  ASSERT_EQ(Form1->ClientHeight(), StartHeight);
  if (size.cx != StartWidth || size.cy != StartHeight) {
    FBackend.Headless().ResizeWindow(Form1->NativeWindow(), size.cx, size.cy);
    Application->ProcessMessages();
  }
  ASSERT_EQ(Form1->ClientWidth(), size.cx);
  ASSERT_EQ(Form1->ClientHeight(), size.cy);

  TBitmap32 b;
  Form1->PaintTo(b);
  ASSERT_EQ(b.Width(), size.cx);
  ASSERT_EQ(b.Height(), size.cy);
  std::string name = "demo-" + std::to_string(size.cx) + "x" + std::to_string(size.cy) + ".png";
  SavePng(b, std::string(E2E_OUTPUT_DIR) + "/" + name);

  // The aligning panel fills the client area with a raised edge, whatever
  // the size, below the minimum too.
  EXPECT_EQ(Rgb(b, 0, 0), Highlight);
  EXPECT_EQ(Rgb(b, size.cx / 2, 0), Highlight);
  EXPECT_EQ(Rgb(b, 0, size.cy / 2), Highlight);
  EXPECT_EQ(Rgb(b, size.cx - 1, size.cy / 2), Shadow);
  EXPECT_EQ(Rgb(b, size.cx / 2, size.cy - 1), Shadow);
  EXPECT_EQ(Rgb(b, size.cx - 1, size.cy - 1), Shadow);

  TExpected e = Layout(size.cx, size.cy);
  ExpectEdge(b, e.Bevel, Shadow, Highlight, Face, Face, "bevel: lowered box");
  EXPECT_EQ(Rgb(b, (e.Bevel.Left + e.Bevel.Right) / 2, (e.Bevel.Top + e.Bevel.Bottom) / 2), Face)
      << "a bevel paints no background";
  ExpectEdge(b, e.Panel, Highlight, Shadow, Face, Face, "inner panel: raised edge");
  EXPECT_EQ(InkIn(b, InflateRect(e.Panel, -1, -1)).Count, 0) << "the inner panel has no caption";

  // The button, the only control that takes the focus, has it from the
  // start: a dark outline around its 3D edge (white and black outside,
  // light and grey inside), and a dotted focus rectangle two pixels inside
  // that edge.
  ASSERT_TRUE(Form1->Button()->Focused());
  ExpectEdge(b, e.Button, DarkShadow, DarkShadow, Face, Face, "button: focus outline");
  ExpectEdge(b, InflateRect(e.Button, -1, -1), Highlight, DarkShadow, DarkShadow, DarkShadow,
             "button: outer edge");
  ExpectEdge(b, InflateRect(e.Button, -2, -2), Light, Shadow, Highlight, DarkShadow,
             "button: inner edge");
  TRect focus = InflateRect(e.Button, -5, -5);
  for (int y : {focus.Top, focus.Bottom - 1}) {
    SCOPED_TRACE("focus rectangle, row " + std::to_string(y - e.Button.Top));
    TInk dots = InkIn(b, Rect(focus.Left, y, focus.Right, y + 1));
    // Every other pixel of the line, not a solid line.
    EXPECT_GE(dots.Count, focus.Width() / 2 - 1);
    EXPECT_LE(dots.Count, focus.Width() / 2 + 1);
  }
  EXPECT_EQ(InkIn(b, Rect(focus.Left - 2, focus.Top - 2, focus.Right + 2, focus.Top)).Count, 0)
      << "nothing dark between the edge and the focus rectangle";
  TInk caption = InkIn(b, InflateRect(focus, -1, -1));
  EXPECT_GT(caption.Count, 40) << "left=100,top=50 is written on the button";
  EXPECT_NEAR(caption.MidX(), (e.Button.Left + e.Button.Right) / 2.0, 3);
  EXPECT_NEAR(caption.MidY(), (e.Button.Top + e.Button.Bottom) / 2.0, 3);

  // The label's text lies in the label's bounds, which start where the
  // glue puts them (the size is the label's own, fitted to its text);
  // nothing dark lies between it and the inner panel.
  TRect label = Bounds(e.Label.X, e.Label.Y, Form1->Label()->Width(), Form1->Label()->Height());
  TInk text = InkIn(b, label);
  EXPECT_GT(text.Count, 15) << "Label is written";
  EXPECT_LE(text.Extent.Left - label.Left, 3);
  EXPECT_EQ(InkIn(b, Rect(label.Left, label.Bottom, label.Right, e.Panel.Top)).Count, 0);
  EXPECT_EQ(InkIn(b, Rect(label.Left - 6, label.Top, label.Left, label.Bottom)).Count, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoPixelTest,
                         ::testing::Values(TSize{StartWidth, StartHeight}, TSize{854, 546},
                                           TSize{640, 300}, TSize{400, 250}),
                         [](const auto& info) {
                           return std::to_string(info.param.cx) + "x" +
                                  std::to_string(info.param.cy);
                         });

}  // namespace
