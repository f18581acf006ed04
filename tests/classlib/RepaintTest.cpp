// What a form paints again and presents: a control that paints every pixel
// of its bounds hides what lies under it, which is then not painted at all;
// a window that lost its pixels gets the kept frame again, unpainted; and
// the headless window takes only the dirty part of a frame of its size.
//
// The opaque cases compare the form's paint with one made here the plain
// way, every visible control painted in order under its children, each
// over a bitmap full of a colour no control uses: a pixel that differs is
// one that a control taken to cover it (wrongly: it draws nothing there,
// is hidden, moved away, or transparent) left to what was under it, or to
// nothing. They also check that the frame presented after the change,
// painted only where it was invalid, is that paint, so that what a skipped
// control would have painted over is not left from an earlier frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "classlib/Form.h"
#include "classlib/InvalidRegion.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "graphics/Canvas.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr std::uint32_t Marker = 0xFFFF00FFu;
constexpr cl::TColor Red = 0x000000FF;
constexpr cl::TColor Green = 0x0000FF00;
constexpr cl::TColor Blue = 0x00FF0000;

// A panel that counts how often it is painted.
class TCountingPanel : public cl::TPanel {
 public:
  explicit TCountingPanel(cl::TComponent* owner) : cl::TPanel(owner) {}
  void Paint(cl::TCanvas& canvas) override {
    ++Paints;
    cl::TPanel::Paint(canvas);
  }
  int Paints = 0;
};

// A form of 240 by 160 client pixels: a red panel under a green one that
// covers it, a label filling the green panel's client area, and a button
// beside them.
struct TScene {
  cl::TForm* Form = nullptr;
  TCountingPanel* Under = nullptr;
  cl::TPanel* Over = nullptr;
  cl::TLabel* Label = nullptr;
  cl::TButton* Button = nullptr;

  TScene() {
    Form = new cl::TForm(cl::Application);
    Form->SetClientWidth(240);
    Form->SetClientHeight(160);
    Form->SetColor(0x00C0C0C0);
    Under = new TCountingPanel(Form);
    Under->SetParent(Form);
    Under->SetBounds(20, 20, 120, 80);
    Under->SetColor(Red);
    Over = new cl::TPanel(Form);
    Over->SetParent(Form);
    Over->SetBounds(10, 10, 160, 110);
    Over->SetColor(Green);
    Label = new cl::TLabel(Form);
    Label->SetParent(Over);
    Label->SetAutoSize(false);
    Label->SetAlign(cl::alClient);
    Label->SetColor(Blue);
    Label->SetCaption("Ab");
    Button = new cl::TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(180, 20, 50, 30);
    Button->SetCaption("Go");
    Form->Show();
    Form->PaintPending();
  }
};

// Paints `control` at `origin` within `clip`, and then, in their order,
// its visible children, as a form paints when nothing is left out.
void PaintPlainly(cl::TControl& control, cl::TCanvas& canvas, cl::TPoint origin,
                  const cl::TRect& clip) {
  const cl::TRect area =
      cl::IntersectRect(cl::Bounds(origin.X, origin.Y, control.Width(), control.Height()), clip);
  if (area.IsEmpty())
    return;
  canvas.SetOrigin(origin);
  canvas.SetClipRect(cl::OffsetRect(area, -origin.X, -origin.Y));
  control.Paint(canvas);
  if (!control.IsWindowed())
    return;
  auto& w = static_cast<cl::TWinControl&>(control);
  const cl::TPoint client{origin.X + w.ClientOffset().X, origin.Y + w.ClientOffset().Y};
  const cl::TRect inner = cl::IntersectRect(
      area, cl::Bounds(client.X, client.Y, w.ClientRect().Width(), w.ClientRect().Height()));
  for (cl::TControl* c : w.GraphicControls())
    if (c->Visible())
      PaintPlainly(*c, canvas, {client.X + c->Left(), client.Y + c->Top()}, inner);
  for (cl::TWinControl* c : w.WinControls())
    if (c->Visible())
      PaintPlainly(*c, canvas, {client.X + c->Left(), client.Y + c->Top()}, inner);
}

class RepaintTest : public cltest::HeadlessTest {
 protected:
  // The whole form painted over the marker colour.
  static cl::TBitmap32 PaintOverMarker(cl::TForm& form) {
    cl::TBitmap32 bitmap(form.ClientWidth(), form.ClientHeight(), Marker);
    form.PaintTo(bitmap);
    return bitmap;
  }

  // The same, painted plainly: the form is its client area, at (0, 0).
  static cl::TBitmap32 PaintPlainlyOverMarker(cl::TForm& form) {
    cl::TBitmap32 bitmap(form.ClientWidth(), form.ClientHeight(), Marker);
    cl::TCanvas canvas(bitmap);
    canvas.SetClipRect(form.ClientRect());
    static_cast<cl::TControl&>(form).Paint(canvas);
    for (cl::TControl* c : form.GraphicControls())
      if (c->Visible())
        PaintPlainly(*c, canvas, {c->Left(), c->Top()}, form.ClientRect());
    for (cl::TWinControl* c : form.WinControls())
      if (c->Visible())
        PaintPlainly(*c, canvas, {c->Left(), c->Top()}, form.ClientRect());
    return bitmap;
  }

  static void ExpectSame(const cl::TBitmap32& got, const cl::TBitmap32& want,
                         const std::string& step) {
    ASSERT_EQ(got.Width(), want.Width()) << step;
    ASSERT_EQ(got.Height(), want.Height()) << step;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x)
        if (got.Pixel(x, y) != want.Pixel(x, y)) {
          ADD_FAILURE() << step << ": pixel at " << x << "," << y << " is " << std::hex
                        << got.Pixel(x, y) << ", not " << want.Pixel(x, y);
          return;
        }
  }

  // The form's whole paint is the plain one, and so is the frame it
  // presents after painting what is pending.
  void ExpectAllPainted(cl::TForm& form, const std::string& step) {
    const cl::TBitmap32 plain = PaintPlainlyOverMarker(form);
    ExpectSame(PaintOverMarker(form), plain, step + ", whole paint");
    form.PaintPending();
    ExpectSame(Headless().Window(form.NativeWindow())->Frame, plain, step + ", presented");
  }

  static std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }
  static std::uint32_t Rgb(cl::TColor color) { return Rgb(cl::ColorToRGB(color)); }
};

TEST_F(RepaintTest, WhatAControlCoversIsPaintedOnceItNoLongerCoversIt) {
  struct TCase {
    const char* Name;
    std::function<void(TScene&)> Change;
  };
  const TCase cases[] = {
      {"nothing changed", [](TScene&) {}},
      {"the cover draws nothing", [](TScene& s) { s.Over->SetColor(cl::clNone); }},
      {"the cover is hidden", [](TScene& s) { s.Over->Hide(); }},
      {"the cover moved away", [](TScene& s) { s.Over->SetBounds(150, 100, 80, 50); }},
      {"the cover has a caption and a border",
       [](TScene& s) {
         s.Over->SetCaption("x");
         s.Over->SetBorderWidth(3);
         s.Over->SetBevelInner(cl::bvLowered);
       }},
      {"the label fills the client area inside the cover's frame",
       [](TScene& s) {
         s.Over->SetBorderStyle(cl::bsSingle);
         s.Label->SetAlign(cl::alNone);
         s.Label->SetBounds(0, 0, s.Over->ClientWidth(), s.Over->ClientHeight());
       }},
      {"the label is transparent", [](TScene& s) { s.Label->SetTransparent(true); }},
      {"the label is transparent over a cover that draws nothing",
       [](TScene& s) {
         s.Label->SetTransparent(true);
         s.Over->SetColor(cl::clNone);
       }},
      {"the cover fills the form",
       [](TScene& s) {
         s.Over->SetAlign(cl::alClient);
         s.Over->SetBevelOuter(cl::bvNone);
       }},
      {"a cover that fills the form draws nothing",
       [](TScene& s) {
         s.Over->SetAlign(cl::alClient);
         s.Over->SetBevelOuter(cl::bvNone);
         s.Over->SetColor(cl::clNone);
         s.Label->SetTransparent(true);
       }},
      {"the button is the default and lies over the panels",
       [](TScene& s) {
         s.Button->SetDefault(true);
         s.Button->SetBounds(10, 10, 230, 150);
       }},
      {"the button draws nothing", [](TScene& s) {
         s.Button->SetBounds(0, 0, 240, 160);
         s.Button->SetColor(cl::clNone);
       }}};
  for (const TCase& c : cases) {
    TScene scene;
    c.Change(scene);
    ExpectAllPainted(*scene.Form, c.Name);
    cl::Free(scene.Form);
  }
}

TEST_F(RepaintTest, ACoveredControlIsNotPaintedAndShowsWhenUncovered) {
  TScene scene;
  const cl::TBitmap32& shown = Headless().Window(scene.Form->NativeWindow())->Frame;
  const int before = scene.Under->Paints;
  scene.Over->Invalidate();
  scene.Under->Invalidate();
  scene.Form->PaintPending();
  EXPECT_EQ(scene.Under->Paints, before);
  // The label, which fills the green panel's client area, shows in blue.
  EXPECT_EQ(Rgb(shown.Pixel(80, 60)), Rgb(Blue));
  // Without its colour the cover and the label over it show what lies under
  // them: the red panel, and the form beyond it.
  scene.Over->SetColor(cl::clNone);
  scene.Label->SetTransparent(true);
  scene.Form->PaintPending();
  EXPECT_GT(scene.Under->Paints, before);
  EXPECT_EQ(Rgb(shown.Pixel(80, 60)), Rgb(Red));
  EXPECT_EQ(Rgb(shown.Pixel(15, 112)), Rgb(scene.Form->Color()));
  cl::Free(scene.Form);
}

TEST_F(RepaintTest, AnExposePresentsTheKeptFrameWholeWithoutPainting) {
  TScene scene;
  cl::TForm& form = *scene.Form;
  const cl::THeadlessBackend::TWindowState& shown = *Headless().Window(form.NativeWindow());
  const cl::TBitmap32 picture = shown.Frame;
  const int presents = shown.Presents;
  const int paints = scene.Under->Paints;
  cl::TBackendEvent expose;
  expose.Kind = cl::TBackendEventKind::Expose;
  expose.Window = form.NativeWindow();
  form.HandleBackendEvent(expose);
  EXPECT_FALSE(form.HasPendingPaint());
  form.PaintPending();
  EXPECT_EQ(shown.Presents, presents + 1);
  EXPECT_EQ(shown.Dirty, form.ClientRect());
  EXPECT_EQ(scene.Under->Paints, paints);
  EXPECT_EQ(shown.Frame, picture);
  // Presented once: the next call has nothing to do.
  form.PaintPending();
  EXPECT_EQ(shown.Presents, presents + 1);

  // With a part invalid as well, that part is painted and the whole frame
  // presented.
  scene.Over->SetColor(cl::clNone);
  form.HandleBackendEvent(expose);
  form.PaintPending();
  EXPECT_EQ(shown.Presents, presents + 2);
  EXPECT_EQ(shown.Dirty, form.ClientRect());
  EXPECT_GT(scene.Under->Paints, paints);
  EXPECT_EQ(shown.Frame, PaintOverMarker(form));

  // After a change of size the frame follows the new size, and the whole
  // of it is presented.
  form.SetClientWidth(200);
  form.HandleBackendEvent(expose);
  form.PaintPending();
  EXPECT_EQ(shown.Presents, presents + 3);
  EXPECT_EQ(shown.Dirty, form.ClientRect());
  EXPECT_EQ(shown.Frame, PaintOverMarker(form));
  cl::Free(scene.Form);
}

TEST_F(RepaintTest, TheHeadlessWindowTakesOnlyTheDirtyPartOfAFrameOfItsSize) {
  cl::TNativeWindowDesc desc;
  desc.ClientWidth = 8;
  desc.ClientHeight = 6;
  const cl::TNativeWindow window = Headless().CreateNativeWindow(desc);
  const cl::TBitmap32 first(8, 6, 0xFF111111u);
  Headless().Present(window, first, first.BoundsRect());
  // The rest of the second frame differs too, but only the dirty part
  // changed since the last present, as the contract says: the window keeps
  // its own pixels elsewhere.
  cl::TBitmap32 second(8, 6, 0xFF222222u);
  second.FillRect(cl::Rect(2, 1, 5, 3), 0xFF333333u);
  Headless().Present(window, second, cl::Rect(2, 1, 5, 3));
  const cl::TBitmap32& shown = Headless().Window(window)->Frame;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(shown.Pixel(x, y), inside ? 0xFF333333u : 0xFF111111u) << x << "," << y;
    }
  // A dirty part reaching out of the frame takes what lies inside it; a
  // frame of another size is taken whole, with no spare room.
  Headless().Present(window, second, cl::Rect(-3, -3, 100, 2));
  EXPECT_EQ(shown.Pixel(7, 0), 0xFF222222u);
  EXPECT_EQ(shown.Pixel(7, 2), 0xFF111111u);
  cl::TBitmap32 wider(10, 6, 0xFF444444u);
  wider.Reserve(16, 8);
  Headless().Present(window, wider, cl::Rect(0, 0, 1, 1));
  EXPECT_EQ(shown, wider);
  EXPECT_EQ(shown.Stride(), 10 * 4);
  Headless().DestroyNativeWindow(window);
}

// Whether some rectangle of the form's invalid region holds (x, y).
bool Invalid(const cl::TForm& form, int x, int y) {
  for (const cl::TRect& r : form.InvalidRegion())
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
      return true;
  return false;
}

// A panel whose size changes marks only the strips along the sides that
// moved; what the frame then shows must still be the whole plain paint,
// rings, border, caption, children that the new size uncovers or hides,
// and the parent's area the panel leaves, for each way of framing it.
TEST_F(RepaintTest, APanelResizedRepaintsItsMovedSidesExactly) {
  struct TFraming {
    const char* Name;
    std::function<void(cl::TPanel&)> Set;
    bool Caption;  // a caption moves with the size: all of it is marked
  };
  const TFraming framings[] = {
      {"raised", [](cl::TPanel&) {}, false},
      {"single 3-D border, lowered inner bevel of 2, border 3",
       [](cl::TPanel& p) {
         p.SetBorderStyle(cl::bsSingle);
         p.SetBevelInner(cl::bvLowered);
         p.SetBevelWidth(2);
         p.SetBorderWidth(3);
       },
       false},
      {"flat single border, no bevel",
       [](cl::TPanel& p) {
         p.SetCtl3D(false);
         p.SetBorderStyle(cl::bsSingle);
         p.SetBevelOuter(cl::bvNone);
       },
       false},
      {"raised, with a caption", [](cl::TPanel& p) { p.SetCaption("Caption"); }, true},
  };
  // From 300 by 200. A change whose strips take a quarter of the area or
  // more marks all of it (Whole): they would spare little.
  struct TSizeChange {
    const char* Name;
    int Width, Height;
    bool Whole;
  };
  const TSizeChange changes[] = {
      {"wider", 320, 200, false},      {"taller", 320, 215, false},
      {"smaller", 300, 200, false},    {"wider, lower", 320, 195, false},
      {"much larger", 460, 310, true}, {"to nothing", 0, 0, true},
      {"back", 300, 200, true},
  };
  // At 192 pixels per inch every line of a frame is two pixels deep, and
  // the strips marked must be as deep.
  for (const int density : {96, 192})
    for (const TFraming& framing : framings) {
      auto* form = new cl::TForm(cl::Application);
      form->SetPixelsPerInch(density);
      form->SetClientWidth(480);
      form->SetClientHeight(320);
      form->SetColor(0x00C0C0C0);
      auto* panel = new cl::TPanel(form);
      panel->SetParent(form);
      panel->SetBounds(20, 10, 300, 200);
      panel->SetColor(Green);
      framing.Set(*panel);
      // A button reaching past the right side (uncovered as the panel
      // grows), one aligned to the bottom (moved by every change of height)
      // and a label near the top (never moved).
      auto* past = new cl::TButton(form);
      past->SetParent(panel);
      past->SetBounds(280, 5, 60, 20);
      past->SetCaption("Past");
      auto* bottom = new cl::TPanel(form);
      bottom->SetParent(panel);
      bottom->SetAlign(cl::alBottom);
      bottom->SetHeight(12);
      bottom->SetColor(Blue);
      auto* label = new cl::TLabel(form);
      label->SetParent(panel);
      label->SetBounds(10, 30, 40, 14);
      label->SetCaption("Mid");
      form->Show();
      form->PaintPending();
      for (const TSizeChange& change : changes) {
        const std::string step =
            std::to_string(density) + " dpi, " + framing.Name + ", " + change.Name;
        const cl::TRect before = panel->BoundsRect();
        panel->SetBounds(20, 10, change.Width, change.Height);
        // Inside both sizes, away from the sides and the children, nothing
        // is marked unless a caption or a large change asks for all of it.
        const cl::TRect both = cl::IntersectRect(before, panel->BoundsRect());
        if (!both.IsEmpty()) {
          EXPECT_EQ(Invalid(*form, (both.Left + both.Right) / 2, (both.Top + both.Bottom) / 2),
                    framing.Caption || change.Whole)
              << step;
        }
        ExpectAllPainted(*form, step);
      }
      cl::Free(form);
    }
}

// Changes far apart are painted and presented apart: what lies between
// them is neither painted nor copied.
TEST_F(RepaintTest, ChangesFarApartArePresentedAsRectanglesOfTheirOwn) {
  auto* form = new cl::TForm(cl::Application);
  form->SetClientWidth(640);
  form->SetClientHeight(480);
  auto* between = new TCountingPanel(form);
  between->SetParent(form);
  between->SetBounds(100, 100, 440, 280);
  cl::TButton* buttons[2];
  for (int i = 0; i < 2; ++i) {
    buttons[i] = new cl::TButton(form);
    buttons[i]->SetParent(form);
    buttons[i]->SetBounds(i == 0 ? 10 : 560, i == 0 ? 10 : 440, 70, 30);
    buttons[i]->SetCaption("Go");
  }
  form->Show();
  form->PaintPending();
  const cl::THeadlessBackend::TWindowState& shown = *Headless().Window(form->NativeWindow());
  const int paints = between->Paints;
  buttons[0]->SetCaption("Stop");
  buttons[1]->SetCaption("Stop");
  EXPECT_FALSE(Invalid(*form, 320, 240));
  form->PaintPending();
  EXPECT_EQ(between->Paints, paints);
  ExpectSame(shown.Frame, PaintPlainlyOverMarker(*form), "two changes");
  ASSERT_EQ(shown.DirtyRects.size(), 2u);
  EXPECT_EQ(shown.Dirty, cl::UnionRect(shown.DirtyRects[0], shown.DirtyRects[1]));
  cl::Free(form);
}

// The region holds every rectangle added to it, however many, and keeps
// rectangles apart only where joining them would waste much.
TEST(InvalidRegionTest, HoldsAllThatIsAddedInAFewRectangles) {
  cl::TInvalidRegion region;
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_TRUE(region.Covers({}, {0, 0}));
  region.Add(cl::Rect(0, 0, 10, 10));
  region.Add(cl::Rect(10, 0, 20, 10));  // beside it: joined
  EXPECT_EQ(region.Count(), 1);
  EXPECT_EQ(region[0], cl::Rect(0, 0, 20, 10));
  EXPECT_TRUE(region.Covers(cl::Rect(2, 2, 8, 8), {5, 0}));
  EXPECT_FALSE(region.Covers(cl::Rect(2, 2, 8, 8), {15, 0}));
  region.Add(cl::Rect(900, 900, 1000, 1000));  // far away: apart
  EXPECT_EQ(region.Count(), 2);
  region.Add(cl::Rect(950, 950, 960, 960));  // inside one: nothing new
  EXPECT_EQ(region.Count(), 2);
  EXPECT_EQ(region.Bounds(), cl::Rect(0, 0, 1000, 1000));

  // Many scattered rectangles: the region never holds more than its
  // slots, and every pixel of each one added lies in it.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> place(0, 1900), extent(1, 100);
  region.Clear();
  std::vector<cl::TRect> added;
  for (int i = 0; i < 200; ++i) {
    const cl::TRect r = cl::Bounds(place(random), place(random), extent(random), extent(random));
    added.push_back(r);
    region.Add(r);
    if (i % 50 == 49)
      region.Consolidate();
    ASSERT_LE(region.Count(), cl::TInvalidRegion::MaxRects);
  }
  for (const cl::TRect& r : added)
    for (int y = r.Top; y < r.Bottom; y += 7)
      for (int x = r.Left; x < r.Right; x += 7) {
        bool held = false;
        for (const cl::TRect& h : region)
          held = held || (x >= h.Left && x < h.Right && y >= h.Top && y < h.Bottom);
        ASSERT_TRUE(held) << x << "," << y;
      }
}

}  // namespace
