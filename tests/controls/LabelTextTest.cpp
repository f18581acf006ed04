// How a label lays out and shows its caption: word wrap with the alignment
// of each line and the height AutoSize takes, and the accelerator's
// underline.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "classlib/Accelerators.h"
#include "classlib/Form.h"
#include "classlib/MenuWindow.h"
#include "classlib/Menus.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "support/HeadlessFixture.h"

namespace {

class LabelTextTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 408, 323);
  }

  cl::TLabel* NewLabel(int left, int top, const std::string& caption) {
    auto* label = new cl::TLabel(Form);
    label->SetParent(Form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
  }

  static bool Dark(std::uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
  }
  // The columns of the dark pixels in rows [top, bottom) and columns
  // [left, right) of the form's picture: {first, last}, or {-1, -1}.
  std::pair<int, int> DarkColumns(const cl::TBitmap32& b, int left, int top, int right,
                                  int bottom) {
    std::pair<int, int> out{-1, -1};
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Dark(b.Pixel(x, y))) {
          out.first = out.first < 0 ? x : std::min(out.first, x);
          out.second = std::max(out.second, x);
        }
    return out;
  }

  cl::TForm* Form = nullptr;
};

// The headless backend measures six pixels a character and a 13-pixel line.

TEST_F(LabelTextTest, AWrappedLabelKeepsItsWidthAndTakesTheHeightOfItsLines) {
  cl::TLabel* label = NewLabel(10, 10, "alpha beta gamma delta epsilon");
  ASSERT_EQ(label->Width(), 180);
  label->SetWidth(120);
  label->SetWordWrap(true);
  // "alpha beta gamma" (96 pixels) and "delta epsilon".
  EXPECT_EQ(label->BoundsRect(), (cl::TRect{10, 10, 130, 36}));
  label->SetCaption("alpha beta gamma delta epsilon zeta eta theta iota");
  EXPECT_EQ(label->Height(), 39);
  EXPECT_EQ(label->Width(), 120);
  // A narrower label has more lines; a wider one fewer.
  label->SetWidth(60);
  EXPECT_EQ(label->Height(), 6 * 13);  // "alpha beta", "gamma", ... "theta iota"
  label->SetWidth(1000);
  EXPECT_EQ(label->Height(), 13);
  // Without AutoSize the size is the user's.
  label->SetAutoSize(false);
  label->SetWidth(60);
  EXPECT_EQ(label->Height(), 13);
  // Without WordWrap the caption is one line again, and AutoSize sizes it.
  label->SetAutoSize(true);
  label->SetWordWrap(false);
  EXPECT_EQ(label->Height(), 13);
  EXPECT_EQ(label->Width(), 50 * 6);
}

// The label keeps its lines between sizing and painting; what they are
// found from must still decide them: the marks shown or not, the font.
TEST_F(LabelTextTest, AWrappedLabelsLinesFollowItsMarksAndItsFont) {
  // "&b &b &b &b" is eleven characters (66 pixels), "&&b &&b &&b" too.
  cl::TLabel* label = NewLabel(10, 10, "&&b &&b &&b &&b &&b &&b &&b &&b");
  label->SetWidth(66);
  label->SetWordWrap(true);
  EXPECT_EQ(label->Height(), 2 * 13);
  label->SetShowAccelChar(false);
  EXPECT_EQ(label->Height(), 3 * 13);
  label->SetShowAccelChar(true);
  EXPECT_EQ(label->Height(), 2 * 13);
  // Eleven pixels a character and 23 a line: six characters ("&b &b") to
  // a line.
  label->Font()->SetHeight(-21);
  EXPECT_EQ(label->Height(), 4 * 23);
}

// Only the lines the clip meets are drawn; a line the clip cuts shows as
// much of itself as it would in the whole label, enabled or embossed.
TEST_F(LabelTextTest, AWrappedLabelPaintedInPartShowsWhatItShowsWhenPaintedWhole) {
  cl::TLabel* label =
      NewLabel(0, 0, "alpha beta gamma delta &epsilon zeta eta theta iota kappa lambda mu");
  label->SetWidth(70);
  label->SetWordWrap(true);
  const int w = label->Width();
  const int h = label->Height();
  ASSERT_GE(h, 6 * 13);
  constexpr std::uint32_t Marker = 0xFFFF00FFu;
  for (bool enabled : {true, false}) {
    label->SetEnabled(enabled);
    cl::TBitmap32 whole(w, h);
    cl::TCanvas all(whole);
    label->Paint(all);
    for (int top : {0, 1, 12, 13, 14, 25, 30, h - 1})
      for (int bottom : {top + 1, top + 12, top + 13, top + 14, h}) {
        cl::TBitmap32 part(w, h, Marker);
        cl::TCanvas canvas(part);
        canvas.SetClipRect({0, top, w, bottom});
        label->Paint(canvas);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool inside = y >= top && y < bottom;
            wrong += part.Pixel(x, y) != (inside ? whole.Pixel(x, y) : Marker);
          }
        EXPECT_EQ(wrong, 0) << "rows " << top << " to " << bottom << ", enabled " << enabled;
      }
  }
}

TEST_F(LabelTextTest, EachWrappedLineIsPlacedByTheAlignment) {
  cl::TLabel* label = NewLabel(10, 10, "alpha beta gamma delta epsilon");
  label->SetWidth(120);
  label->SetWordWrap(true);
  ASSERT_EQ(label->Height(), 26);
  Form->Show();
  struct Case {
    cl::TAlignment Alignment;
    const char* Name;
  };
  for (Case c : {Case{cl::taLeftJustify, "left"}, Case{cl::taCenter, "centre"},
                 Case{cl::taRightJustify, "right"}}) {
    label->SetAlignment(c.Alignment);
    ASSERT_EQ(label->BoundsRect(), (cl::TRect{10, 10, 130, 36})) << c.Name;
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    for (int line = 0; line < 2; ++line) {
      auto [first, last] = DarkColumns(picture, 10, 10 + 13 * line, 130, 23 + 13 * line);
      ASSERT_GE(first, 0) << c.Name << " line " << line << " shows nothing";
      switch (c.Alignment) {
        case cl::taLeftJustify:
          EXPECT_LE(first, 12) << "line " << line;
          break;
        case cl::taCenter:
          EXPECT_NEAR((first + last) / 2, 70, 2) << "line " << line;
          break;
        case cl::taRightJustify:
          EXPECT_GE(last, 126) << "line " << line;
          break;
      }
    }
    // The two lines differ in length, so each was placed on its own.
    auto one = DarkColumns(picture, 10, 10, 130, 23);
    auto two = DarkColumns(picture, 10, 23, 130, 36);
    EXPECT_NE(one.second - one.first, two.second - two.first);
  }
}

TEST_F(LabelTextTest, TheAcceleratorIsUnderlinedAndTheMarksAreNotShown) {
  EXPECT_EQ(cl::ParseAccelText("&Name").Text, "Name");
  EXPECT_EQ(cl::ParseAccelText("&Name").Accel, 0u);
  EXPECT_EQ(cl::ParseAccelText("Fish && &Chips").Text, "Fish & Chips");
  EXPECT_EQ(cl::ParseAccelText("Fish && &Chips").Accel, 7u);
  EXPECT_EQ(cl::ParseAccelText("a&&b").Accel, std::string::npos);
  EXPECT_EQ(cl::ParseAccelText("end&").Text, "end");
  EXPECT_EQ(cl::AccelChar("&Name"), 'n');
  EXPECT_EQ(cl::AccelChar("Save &2"), '2');
  EXPECT_EQ(cl::AccelChar("&&x"), 0);

  // The marked label and a plain one of the same text: the pixels differ
  // only in a thin line under the "N".
  cl::TLabel* marked = NewLabel(10, 50, "&Name");
  cl::TLabel* plain = NewLabel(10, 80, "Name");
  cl::TLabel* off = NewLabel(10, 110, "&Name");
  off->SetShowAccelChar(false);  // "&Name" as it is, the mark shown
  Form->Show();
  cl::TBitmap32 picture;
  Form->PaintTo(picture);
  int differ = 0, firstRow = 1000, lastRow = -1, lastColumn = -1;
  for (int y = 50; y < 50 + marked->Height(); ++y)
    for (int x = 10; x < 10 + marked->Width(); ++x)
      if (picture.Pixel(x, y) != picture.Pixel(x, y + 30)) {
        ++differ;
        firstRow = std::min(firstRow, y);
        lastRow = std::max(lastRow, y);
        lastColumn = std::max(lastColumn, x);
      }
  EXPECT_GE(differ, 4);
  EXPECT_LE(lastRow - firstRow, 1);
  EXPECT_LT(lastColumn, 10 + 10);  // under the first letter only
  EXPECT_GT(firstRow, 50 + 6);     // below the letters' middle
  EXPECT_EQ(plain->Width(), marked->Width());
  EXPECT_EQ(off->Width(), 5 * 6);
}

// A transparent label shows what lies under it around its text, on one
// line or wrapped: here half of it lies over an opaque label and half over
// the form, and neither half takes the colour the previous control painted
// with.
TEST_F(LabelTextTest, ATransparentLabelShowsWhatLiesUnderIt) {
  Form->SetColor(cl::clRed);
  cl::TLabel* under = NewLabel(10, 10, "");
  under->SetAutoSize(false);
  under->SetBounds(10, 10, 50, 40);
  under->SetColor(cl::clLime);
  cl::TLabel* over = NewLabel(0, 0, "x");
  over->SetAutoSize(false);
  over->SetBounds(30, 10, 60, 40);
  over->SetTransparent(true);
  Form->Show();
  for (bool wrap : {false, true}) {
    over->SetWordWrap(wrap);
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    const std::uint32_t form = picture.Pixel(200, 100);
    const std::uint32_t lime = picture.Pixel(20, 45);
    EXPECT_NE(form, lime);
    EXPECT_EQ(picture.Pixel(50, 45), lime) << "over the label, wrap " << wrap;
    EXPECT_EQ(picture.Pixel(80, 45), form) << "over the form, wrap " << wrap;
  }
}

// "&\u00DCber" and "&\u00EFber" underline the whole of their first
// character, two bytes of UTF-8, in every caption that shows an
// accelerator: the label's, the button's and a menu item's. Each is drawn
// with the mark and without it, and the columns where the pictures differ
// are the underline's. (In this face "\u00DC" happens to be as wide as
// the replacement glyph its first byte alone measures as; "\u00EF" is much
// narrower, so a line under one byte would show.)
TEST_F(LabelTextTest, AnAcceleratorUnderlineSpansTheWholeCharacterInEveryCaption) {
  cl::TLabel* label = NewLabel(10, 10, "x");
  auto* button = new cl::TButton(Form);
  button->SetParent(Form);
  button->SetBounds(10, 40, 75, 25);
  auto* menu = new cl::TPopupMenu(Form);
  auto* item = new cl::TMenuItem(Form);
  menu->Items()->Add(item);
  Form->Show();
  struct TCase {
    const char* Name;
    std::function<void(const std::string&, cl::TBitmap32&)> Draw;
  };
  const TCase cases[] = {
      {"label",
       [&](const std::string& caption, cl::TBitmap32& picture) {
         label->SetCaption(caption);
         Form->PaintTo(picture);
       }},
      {"button",
       [&](const std::string& caption, cl::TBitmap32& picture) {
         button->SetCaption(caption);
         Form->PaintTo(picture);
       }},
      {"menu item",
       [&](const std::string& caption, cl::TBitmap32& picture) {
         item->SetCaption(caption);
         menu->Popup(100, 100);
         ASSERT_EQ(cl::OpenMenuWindows().size(), 1u);
         cl::OpenMenuWindows()[0]->PaintTo(picture);
         cl::CloseOpenMenu();
       }},
  };
  cl::TBitmap32 scratch(1, 1);
  cl::TCanvas measure(scratch);
  ASSERT_NE(measure.TextWidth("\xC3"), measure.TextWidth("\xC3\xAF"));
  for (const char* first : {"\xC3\x9C", "\xC3\xAF"}) {
    const std::string plain = std::string(first) + "ber";
    const int width = measure.TextWidth(first);
    for (const TCase& c : cases) {
      cl::TBitmap32 with, without;
      c.Draw("&" + plain, with);
      c.Draw(plain, without);
      ASSERT_EQ(with.Width(), without.Width()) << c.Name;
      std::pair<int, int> span{-1, -1};
      for (int y = 0; y < with.Height(); ++y)
        for (int x = 0; x < with.Width(); ++x)
          if (with.Pixel(x, y) != without.Pixel(x, y)) {
            span.first = span.first < 0 ? x : std::min(span.first, x);
            span.second = std::max(span.second, x);
          }
      ASSERT_GE(span.first, 0) << c.Name << " shows no underline";
      EXPECT_EQ(span.second - span.first + 1, width) << c.Name << " " << plain;
    }
  }
}

}  // namespace
