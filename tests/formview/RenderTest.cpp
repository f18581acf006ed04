// formview render of the program's own form gives the program's pixels: the
// program (its TForm1 made from the definition it carries) is resized
// through the sizes its own tests check, on the same text metrics, and
// every picture the tool writes from src/demo/TestUnit.dfm equals what the
// program's window shows, with the controls' edges where the program has
// its controls.
#include <memory>

#include "FormviewSupport.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "demo/TestUnit.h"
#include "formview/FormLoader.h"
#include "formview/Render.h"
#include "formview/RenderBackend.h"
#include "graphics/Bitmap.h"
#include "graphics/PngWriter.h"
#include "graphics/TextMetric.h"
#include "support/HeadlessScope.h"

using namespace cl;
using namespace formviewtest;

namespace {

constexpr std::uint32_t Shadow = 0x808080;
constexpr std::uint32_t Highlight = 0xFFFFFF;

std::uint32_t Rgb(const TBitmap32& b, int x, int y) {
  return b.Pixel(x, y) & 0xFFFFFFu;
}

// The first pixel where two pictures differ, or "" when they are equal.
std::string FirstDifference(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (Rgb(a, x, y) != Rgb(b, x, y))
        return "at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

TEST(RenderTest, TheProgramsFormGivesTheProgramsPixelsAtTheSizesItsTestsCheck) {
  const std::vector<TSize> sizes = {{427, 273}, {854, 546}, {640, 300}, {400, 250}, {1000, 200}};
  TScratch scratch;
  std::vector<std::string> args = {"render", SourceDir + "/src/demo/TestUnit.dfm"};
  for (const TSize& s : sizes) {
    args.push_back("--size");
    args.push_back(std::to_string(s.cx) + "x" + std::to_string(s.cy));
  }
  args.push_back("--out");
  args.push_back(scratch / "demo.png");
  const TRun run = RunTool(args, scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // TForm1 publishes the handlers its definition names: nothing unbound.
  EXPECT_EQ(run.Err.find("not bound"), std::string::npos) << run.Err;

  testsupport::THeadlessScope<formview::TRenderBackend> backend;
  auto application = std::make_unique<TApplicationScope>();
  RegisterTestUnitClasses();
  Application->CreateForm(Form1);
  Form1->Show();
  Application->ProcessMessages();
  for (const TSize& s : sizes) {
    SCOPED_TRACE(std::to_string(s.cx) + "x" + std::to_string(s.cy));
    backend.Headless().ResizeWindow(Form1->NativeWindow(), s.cx, s.cy);
    Application->ProcessMessages();
    TBitmap32 program;
    Form1->PaintTo(program);
    const TBitmap32 tool = LoadPng(formview::PictureName(scratch / "demo.png", s));
    EXPECT_EQ(FirstDifference(tool, program), "");
    // The same edges of the same controls: the bevel's lowered box and the
    // inner panel's raised edge start where the program has them.
    const TControl& bevel = *Form1->Bevel();
    const TControl& panel = *Form1->Panel();
    EXPECT_EQ(Rgb(tool, bevel.Left(), bevel.Top() + bevel.Height() / 2), Shadow);
    EXPECT_EQ(Rgb(tool, bevel.Left() + bevel.Width() - 1, bevel.Top() + bevel.Height() / 2),
              Highlight);
    EXPECT_EQ(Rgb(tool, panel.Left(), panel.Top() + panel.Height() / 2), Highlight);
    EXPECT_EQ(Rgb(tool, panel.Left() + panel.Width() - 1, panel.Top() + panel.Height() / 2),
              Shadow);
  }
  application.reset();
  Form1 = nullptr;
}

// Painted a band at a time, with bands cut through text, bevels and edges
// and a last band shorter than the others, a picture has every pixel of
// the frame the loop paints whole at that size, which is what the window
// shows.
TEST(RenderTest, BandsMakeThePictureTheFormsFrameShows) {
  for (const std::string form :
       {"src/demo/TestUnit.dfm", "examples/forms/address-dialog.dfm",
        "examples/forms/bevel-grid.dfm", "examples/forms/toolbar.dfm",
        "examples/forms/preferences.dfm", "examples/forms/settings-dialog.dfm"}) {
    formview::TFormSession session(formview::LoadFormFile(SourceDir + "/" + form),
                                   std::make_unique<formview::TRenderBackend>());
    formview::ShowForRender(session);
    // 403 and 1000 rows are no whole number of bands of 7 or of 64.
    for (const TSize size : {TSize{641, 403}, TSize{97, 1000}}) {
      for (const int bandRows : {7, formview::BandRows}) {
        SCOPED_TRACE(form + " at " + std::to_string(size.cx) + "x" + std::to_string(size.cy) +
                     " in bands of " + std::to_string(bandRows));
        TBitmap32 banded(size.cx, size.cy, 0x12345678u);
        int top = 0;
        formview::RenderSize(session, size, bandRows, [&](const TBitmap32& band, int rows) {
          EXPECT_EQ(band.Width(), size.cx);
          EXPECT_LE(band.Height(), bandRows);
          banded.Draw(0, top, band, Rect(0, 0, size.cx, rows));
          top += rows;
        });
        EXPECT_EQ(top, size.cy);
        // The loop paints the frame whole, at a size it has no frame for,
        // and presents it; the headless window keeps what it was shown.
        Application->ProcessMessages();
        const auto* window =
            dynamic_cast<THeadlessBackend&>(Backend()).Window(session.Form().NativeWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(FirstDifference(banded, window->Frame), "");
        EXPECT_TRUE(banded == window->Frame) << "the alpha channel differs";
      }
    }
  }
}

TEST(RenderTest, ASheetHoldsEverySizeSideBySide) {
  TScratch scratch;
  const TRun run =
      RunTool({"render", SourceDir + "/examples/forms/bevel-grid.dfm", "--size", "200x150",
               "--size", "400x300", "--out", scratch / "sheet.png", "--sheet"},
              scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(scratch.Files(), std::vector<std::string>{"sheet.png"});
  const TBitmap32 sheet = LoadPng(scratch / "sheet.png");
  // Margins of 12, a label row of 20: two pictures and three margins across.
  EXPECT_EQ(sheet.Width(), 12 + 200 + 12 + 400 + 12);
  EXPECT_EQ(sheet.Height(), 12 + 20 + 300 + 12);
  // The smaller picture's ground ends at its own size; white below it.
  EXPECT_NE(Rgb(sheet, 12 + 100, 32 + 149), 0xFFFFFFu);
  EXPECT_EQ(Rgb(sheet, 12 + 100, 32 + 151), 0xFFFFFFu);
  // Each label is written (dark pixels) above its picture.
  int ink = 0;
  for (int y = 12; y < 32; ++y)
    for (int x = 224; x < 300; ++x)
      ink += Rgb(sheet, x, y) < 0x606060 ? 1 : 0;
  EXPECT_GT(ink, 20);
}

// A sheet's pictures, which wait in the spool while the sheet is written,
// come out with the pixels of the same sizes rendered alone, opaque.
TEST(RenderTest, ASheetHoldsThePicturesOfItsSizes) {
  TScratch scratch;
  const std::vector<std::string> sizes = {"300x181", "97x70", "640x365"};
  std::vector<std::string> args = {"render", SourceDir + "/examples/forms/address-dialog.dfm"};
  for (const std::string& s : sizes)
    args.insert(args.end(), {"--size", s});
  args.insert(args.end(), {"--out", scratch / "alone.png"});
  ASSERT_EQ(RunTool(args, scratch).Status, 0);
  args.back() = scratch / "sheet.png";
  args.push_back("--sheet");
  ASSERT_EQ(RunTool(args, scratch).Status, 0);
  const TBitmap32 sheet = LoadPng(scratch / "sheet.png");
  int left = 12;
  for (const std::string& s : sizes) {
    SCOPED_TRACE(s);
    TBitmap32 alone = LoadPng(scratch / ("alone-" + s + ".png"));
    for (int y = 0; y < alone.Height(); ++y)
      for (int x = 0; x < alone.Width(); ++x)
        alone.SetPixel(x, y, alone.Pixel(x, y) | 0xFF000000u);
    EXPECT_TRUE(sheet.CopyRect(Bounds(left, 32, alone.Width(), alone.Height())) == alone);
    left += alone.Width() + 12;
  }
}

// Every example renders; the sheets stay in the build folder for a person
// to look at.
TEST(RenderTest, EveryExampleRendersAsASheet) {
  TScratch scratch;
  for (const char* example :
       {"address-dialog", "bevel-grid", "toolbar", "preferences", "settings-dialog"}) {
    SCOPED_TRACE(example);
    const std::string out = std::string(BINARY_DIR) + "/" + example + "-sheet.png";
    const TRun run =
        RunTool({"render", SourceDir + "/examples/forms/" + example + ".dfm", "--size", "320x200",
                 "--size", "640x400", "--size", "480x300", "--out", out, "--sheet"},
                scratch);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(LoadPng(out).Width(), 12 + 320 + 12 + 640 + 12 + 480 + 12);
  }
}

// The choice controls of the preferences example as the tool draws them
// at the design size: a check box's sunken box with its mark, the etched
// frame of a radio group, and its checked button's dot beside an empty
// well (each control where the stored form and the group's columns put
// it: the group's second button, Centimetres, is the lower one of its
// first column).
TEST(RenderTest, TheChoiceControlsOfThePreferencesExample) {
  TScratch scratch;
  const TRun run = RunTool({"render", SourceDir + "/examples/forms/preferences.dfm", "--size",
                            "440x260", "--out", scratch / "preferences.png"},
                           scratch);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const TBitmap32 picture = LoadPng(formview::PictureName(scratch / "preferences.png", {440, 260}));
  // WrapLines at (12, 120), 17 high: its 13-pixel box from row 122.
  EXPECT_EQ(Rgb(picture, 18, 122), Shadow);
  EXPECT_EQ(Rgb(picture, 18, 134), Highlight);
  EXPECT_EQ(Rgb(picture, 17, 129), 0x000000u) << "the check mark";
  EXPECT_EQ(Rgb(picture, 22, 129), 0xFFFFFFu) << "beside the check mark";
  // Units at (228, 10): the frame's top through the middle of the
  // caption's 13-pixel line, right of the caption.
  EXPECT_EQ(Rgb(picture, 228 + 150, 16), Shadow);
  EXPECT_EQ(Rgb(picture, 228 + 150, 17), Highlight);
  // Its buttons fill 192 by 78 inside the frame from (232, 25), two rows:
  // each 39 high, the 12-pixel well 13 down.
  EXPECT_EQ(Rgb(picture, 237, 25 + 39 + 13 + 5), 0x000000u) << "Centimetres' dot";
  EXPECT_EQ(Rgb(picture, 237, 25 + 13 + 5), 0xFFFFFFu) << "Millimetres' empty well";
}

// The word wrap measures with a backend's metric and sizing with its
// TextExtent: both must give one width for every text, in the headless
// backend's fixed metric and in the fonts the tool measures with (kerned
// pairs, several characters of several bytes, malformed UTF-8).
TEST(RenderTest, EachBackendsMetricAddsUpToItsTextExtent) {
  const std::string texts[] = {"",
                               " ",
                               "Name",
                               "AVATAR Toy WAVE",
                               "caf\xC3\xA9 \xE2\x82\xAC"
                               "5 \xF0\x9F\x98\x80",
                               "bad \xE2\x82 \x80\x80 \xC3",
                               "&&x &y",
                               "\r\x01\x7F"};
  TFontDesc fonts[3];
  fonts[0].Name = "MS Sans Serif";
  fonts[1].Name = "MS Sans Serif";
  fonts[1].Height = -13;
  fonts[1].Bold = true;
  fonts[2].Name = "serif";
  fonts[2].Height = 16;
  fonts[2].Italic = true;
  THeadlessBackend headless;
  formview::TRenderBackend render;
  for (TBackend* backend : {static_cast<TBackend*>(&headless), static_cast<TBackend*>(&render)})
    for (const TFontDesc& font : fonts)
      for (const std::string& text : texts)
        EXPECT_EQ(backend->TextMetric(font).Width(text), backend->TextExtent(font, text).cx)
            << testing::PrintToString(text) << " in " << font.Name << " " << font.Height;
}

}  // namespace
