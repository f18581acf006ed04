// The scroll bar: its arithmetic as a table (TScrollMetrics), and the
// control driven as a user drives it on the headless backend with the
// virtual clock: arrows held down, the track held, the thumb dragged out of
// the control, the keys, the look at 96 and 192 dpi, and storing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "controls/ScrollBar.h"
#include "controls/ScrollMetrics.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "graphics/Bitmap.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TScrollMetrics;
using cl::TScrollPart;

// One bar's geometry: the thumb's length and where it starts at Min, at a
// position in between and at the last position.
TEST(ScrollMetricsTest, RangePageAndThumbAtTheEndsAndInBetween) {
  struct TCase {
    const char* Name;
    int Min, Max, Page, Length, Arrow, MinThumb;
    int MaxPosition, ArrowLength, Track, Thumb;
    int Mid, StartAtMin, StartAtMid, StartAtMax;
  };
  const std::vector<TCase> cases = {
      // No page: a square thumb, the last position is Max.
      {"no page", 0, 100, 0, 121, 17, 8, 100, 17, 87, 17, 50, 17, 52, 87},
      // A page of 10 in 100 positions: the thumb is a tenth of the track,
      // and the last position lets the page end at Max.
      {"page", 0, 99, 10, 117, 17, 8, 90, 17, 83, 8, 45, 17, 55, 92},
      {"page of all but one", 0, 99, 99, 117, 17, 8, 1, 17, 83, 82, 1, 17, 18, 18},
      // A tiny page still gets a thumb that can be taken.
      {"minimum thumb", 0, 9999, 10, 117, 17, 8, 9990, 17, 83, 8, 4995, 17, 55, 92},
      {"negative range", -50, 50, 25, 117, 17, 8, 26, 17, 83, 21, -12, 17, 48, 79},
      {"all of int", INT_MIN, INT_MAX, 0, 117, 17, 8, INT_MAX, 17, 83, 17, 0, 17, 50, 83},
      // Nothing to scroll: one position, no thumb.
      {"page larger than the range", 0, 9, 20, 117, 17, 8, 0, 17, 83, 0, 0, 17, 17, 17},
      {"page equal to the range", 0, 99, 100, 117, 17, 8, 0, 17, 83, 0, 0, 17, 17, 17},
      {"Max below Min", 10, 5, 0, 117, 17, 8, 10, 17, 83, 0, 10, 17, 17, 17},
      // A bar too short for its arrows halves them; a track shorter than
      // the minimum thumb has none.
      {"short bar", 0, 100, 0, 20, 17, 8, 100, 10, 0, 0, 50, 10, 10, 10},
      {"short track", 0, 100, 0, 40, 17, 8, 100, 17, 6, 0, 50, 17, 17, 17},
  };
  for (const TCase& c : cases) {
    const TScrollMetrics m(c.Min, c.Max, c.Page, c.Length, c.Arrow, c.MinThumb);
    EXPECT_EQ(m.MaxPosition(), c.MaxPosition) << c.Name;
    EXPECT_EQ(m.CanScroll(), c.MaxPosition > c.Min) << c.Name;
    EXPECT_EQ(m.ArrowLength(), c.ArrowLength) << c.Name;
    EXPECT_EQ(m.TrackLength(), c.Track) << c.Name;
    EXPECT_EQ(m.ThumbLength(), c.Thumb) << c.Name;
    EXPECT_EQ(m.ThumbStart(c.Min), c.StartAtMin) << c.Name;
    EXPECT_EQ(m.ThumbStart(c.Mid), c.StartAtMid) << c.Name;
    EXPECT_EQ(m.ThumbStart(c.MaxPosition), c.StartAtMax) << c.Name;
    // Out of the range, the ends.
    EXPECT_EQ(m.Clamp(INT_MIN), c.Min) << c.Name;
    EXPECT_EQ(m.Clamp(INT_MAX), c.MaxPosition) << c.Name;
    if (m.HasThumb()) {
      EXPECT_EQ(m.ThumbStart(c.MaxPosition) + m.ThumbLength(), m.TrackStart() + m.TrackLength())
          << c.Name << ": the last position is flush with the track's end";
      EXPECT_EQ(m.PositionAt(m.TrackStart()), c.Min) << c.Name;
      EXPECT_EQ(m.PositionAt(c.StartAtMax), c.MaxPosition) << c.Name;
      EXPECT_EQ(m.PositionAt(-1000), c.Min) << c.Name;
      EXPECT_EQ(m.PositionAt(c.Length + 1000), c.MaxPosition) << c.Name;
    } else {
      EXPECT_EQ(m.PositionAt(c.Length / 2), c.Min) << c.Name;
    }
  }
}

// Every pixel of the track maps to a position and back without a jump:
// both ways are monotonic, and where the track has a pixel for every
// position, ThumbStart and PositionAt undo each other.
TEST(ScrollMetricsTest, PixelsAndPositionsMapBothWays) {
  for (int max : {10, 66, 1000}) {
    const TScrollMetrics m(0, max, 0, 117, 17, 8);
    int last = INT_MIN;
    for (int p = 0; p <= max; ++p) {
      const int start = m.ThumbStart(p);
      EXPECT_GE(start, last) << max << " at " << p;
      last = start;
      if (max <= m.TrackLength() - m.ThumbLength()) {
        EXPECT_EQ(m.PositionAt(start), p) << max << " at " << p;
      }
    }
    last = INT_MIN;
    for (int px = 0; px < 117; ++px) {
      const int p = m.PositionAt(px);
      EXPECT_GE(p, last) << max << " at pixel " << px;
      last = p;
    }
  }
}

// The thumb keeps the offset at which it was grabbed, and the parts a
// pixel hits follow the thumb.
TEST(ScrollMetricsTest, TheGrabOffsetAndTheParts) {
  const TScrollMetrics m(0, 100, 0, 121, 17, 8);  // free track of 70 pixels
  ASSERT_EQ(m.ThumbStart(50), 52);
  // Taken 5 pixels into the thumb, at 57: the pointer at 57 is still 50.
  EXPECT_EQ(m.DragPosition(57, 5), 50);
  EXPECT_EQ(m.DragPosition(57 + 7, 5), 60);  // 7 pixels of 70 are a tenth
  EXPECT_EQ(m.DragPosition(10000, 5), 100);
  EXPECT_EQ(m.DragPosition(-10000, 5), 0);
  const std::vector<std::pair<int, TScrollPart>> parts = {
      {-1, TScrollPart::None},      {0, TScrollPart::LineUp},     {16, TScrollPart::LineUp},
      {17, TScrollPart::PageUp},    {51, TScrollPart::PageUp},    {52, TScrollPart::Thumb},
      {68, TScrollPart::Thumb},     {69, TScrollPart::PageDown},  {103, TScrollPart::PageDown},
      {104, TScrollPart::LineDown}, {120, TScrollPart::LineDown}, {121, TScrollPart::None},
  };
  for (const auto& [at, part] : parts)
    EXPECT_EQ(m.HitTest(at, 50), part) << at;
  // With no thumb the track takes nothing.
  const TScrollMetrics empty(0, 0, 0, 121, 17, 8);
  EXPECT_EQ(empty.HitTest(60, 0), TScrollPart::None);
  EXPECT_EQ(empty.HitTest(5, 0), TScrollPart::LineUp);
}

// A vertical bar 17 by 200 on a form, from 0 to 100, lines of 1 and pages
// of 10, that records what it reports.
class ScrollBarTest : public cltest::HeadlessTest {
 protected:
  struct TReport {
    cl::TScrollCode Code;
    int Position;
    bool operator==(const TReport&) const = default;
  };

  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    Form = new cl::TForm(cl::Application);
    Form->SetBounds(0, 0, 400, 300);
    Bar = new cl::TScrollBar(Form);
    Bar->SetParent(Form);
    Bar->SetKind(cl::sbVertical);
    Bar->SetBounds(10, 10, 17, 200);
    Bar->SetLargeChange(10);
    Bar->SetOnScroll(
        cltest::On<cl::TScrollEvent>([this](cl::TObject*, cl::TScrollCode code, int& position) {
          Reports.push_back({code, position});
          if (Limit >= 0 && position > Limit)
            position = Limit;
        }));
    Bar->SetOnChange(cltest::On<cl::TNotifyEvent>([this](cl::TObject*) { ++Changes; }));
    Form->Show();
  }

  void Post(cl::TBackendEventKind kind, int x, int y) {
    cl::TBackendEvent e;
    e.Kind = kind;
    e.Window = Form->NativeWindow();
    e.X = Bar->Left() + x;
    e.Y = Bar->Top() + y;
    Headless().Post(e);
    cl::Application->ProcessMessages();
  }
  void Press(int y, int x = 8) { Post(cl::TBackendEventKind::MouseDown, x, y); }
  void Move(int y, int x = 8) { Post(cl::TBackendEventKind::MouseMove, x, y); }
  void Release(int y, int x = 8) { Post(cl::TBackendEventKind::MouseUp, x, y); }
  void Wait(int ms) {
    Headless().AdvanceTime(static_cast<std::uint64_t>(ms));
    cl::Application->ProcessMessages();
  }
  void Key(int key) {
    Headless().PressKey(Form->NativeWindow(), key);
    Headless().ReleaseKey(Form->NativeWindow(), key);
    cl::Application->ProcessMessages();
  }

  cl::TForm* Form = nullptr;
  cl::TScrollBar* Bar = nullptr;
  std::vector<TReport> Reports;
  int Changes = 0;
  int Limit = -1;  // when set, OnScroll keeps the position at or below it
};

// An arrow steps at once, again after the delay and then at the rate, only
// while the pointer is on it, and stops at the release.
TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterADelayAtAFixedRate) {
  Press(195);  // the down arrow
  EXPECT_EQ(Bar->Position(), 1);
  EXPECT_EQ(Bar->Area().PressedPart(), TScrollPart::LineDown);
  Wait(cl::TScrollBarArea::RepeatDelayMs - 1);
  EXPECT_EQ(Bar->Position(), 1) << "not before the delay";
  Wait(1);
  EXPECT_EQ(Bar->Position(), 2);
  for (int i = 0; i < 4; ++i)
    Wait(cl::TScrollBarArea::RepeatIntervalMs);
  EXPECT_EQ(Bar->Position(), 6) << "one step per interval";
  Wait(cl::TScrollBarArea::RepeatIntervalMs - 1);
  EXPECT_EQ(Bar->Position(), 6);
  // Off the arrow it waits, and goes on when the pointer comes back.
  Move(100);
  Wait(cl::TScrollBarArea::RepeatIntervalMs * 3);
  EXPECT_EQ(Bar->Position(), 6);
  Move(195);
  Wait(cl::TScrollBarArea::RepeatIntervalMs);
  EXPECT_EQ(Bar->Position(), 7);
  Release(195);
  Wait(1000);
  EXPECT_EQ(Bar->Position(), 7) << "the release stops it";
  ASSERT_FALSE(Reports.empty());
  EXPECT_EQ(Reports.back(), (TReport{cl::scEndScroll, 7}));
  for (std::size_t i = 0; i + 1 < Reports.size(); ++i)
    EXPECT_EQ(Reports[i], (TReport{cl::scLineDown, static_cast<int>(i) + 1}));
  EXPECT_EQ(Changes, 7);
  // The up arrow steps back; at Min it still reports, and nothing changes.
  Bar->SetPosition(0);
  Reports.clear();
  Press(5);
  Release(5);
  EXPECT_EQ(Reports, (std::vector<TReport>{{cl::scLineUp, 0}, {cl::scEndScroll, 0}}));
}

// A press in the track pages towards the pointer and repeats until the
// thumb reaches it, then stops though the button stays down.
TEST_F(ScrollBarTest, TheHeldTrackPagesUntilTheThumbReachesThePointer) {
  const int pointer = 150;
  Press(pointer);
  for (int i = 0; i < 40; ++i)
    Wait(cl::TScrollBarArea::RepeatDelayMs);
  const cl::TRect thumb = Bar->Area().PartRect(TScrollPart::Thumb);
  EXPECT_TRUE(thumb.Top <= pointer && pointer < thumb.Bottom) << thumb.Top << ".." << thumb.Bottom;
  EXPECT_EQ(Bar->Position(), 80);
  // Each page was 10, and the page before the last left the thumb short.
  ASSERT_EQ(Reports.size(), 8u);
  for (std::size_t i = 0; i < Reports.size(); ++i)
    EXPECT_EQ(Reports[i], (TReport{cl::scPageDown, 10 * (static_cast<int>(i) + 1)}));
  Release(pointer);
  EXPECT_EQ(Reports.back().Code, cl::scEndScroll);
  // Above the thumb it pages up, back to the pointer.
  Reports.clear();
  Press(40);
  for (int i = 0; i < 40; ++i)
    Wait(cl::TScrollBarArea::RepeatDelayMs);
  Release(40);
  const cl::TRect back = Bar->Area().PartRect(TScrollPart::Thumb);
  EXPECT_TRUE(back.Top <= 40 && 40 < back.Bottom) << back.Top << ".." << back.Bottom;
  EXPECT_EQ(Reports.front().Code, cl::scPageUp);
}

// The thumb follows the pointer out of the control (which keeps the
// press), keeps its grab offset, reports tracking at every move that
// changes the position and the position at the release; the handler's
// change is taken.
TEST_F(ScrollBarTest, TheThumbFollowsThePointerOutsideAndReportsTheKinds) {
  const cl::TRect thumb = Bar->Area().PartRect(TScrollPart::Thumb);
  ASSERT_EQ(thumb.Top, 17);
  Press(thumb.Top + 5);
  EXPECT_EQ(Form->MouseCapture(), Bar);
  Move(thumb.Top + 5, 300);  // sideways, far out: no move along the bar
  EXPECT_TRUE(Reports.empty());
  Move(100, 300);
  // The thumb's top at 95 of a free track of 149 from 17: 52, whose own
  // thumb starts at 94 (the pixel nearest to it).
  EXPECT_EQ(Bar->Position(), 52);
  EXPECT_EQ(Bar->Area().PartRect(TScrollPart::Thumb).Top, 94);
  Move(-500, -200);  // above the form
  EXPECT_EQ(Bar->Position(), 0);
  Move(1000, 300);
  EXPECT_EQ(Form->MouseCapture(), Bar);
  Release(1000, 300);
  const std::vector<TReport> want = {{cl::scTrack, 52},
                                     {cl::scTrack, 0},
                                     {cl::scTrack, 100},
                                     {cl::scPosition, 100},
                                     {cl::scEndScroll, 100}};
  EXPECT_EQ(Reports, want);
  EXPECT_EQ(Bar->Position(), 100);
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(Form->MouseCapture(), nullptr);

  // OnScroll may change where the bar goes.
  Bar->SetPosition(0);
  Limit = 30;
  Press(thumb.Top + 5);
  Move(1000);
  EXPECT_EQ(Bar->Position(), 30);
  Release(1000);
  EXPECT_EQ(Bar->Position(), 30);
}

// A focused bar: the arrow keys step a line, PgUp and PgDn a page, Home and
// End go to the ends, each key's release reports the end of the scroll.
TEST_F(ScrollBarTest, KeysOfAFocusedBar) {
  Bar->SetFocus();
  ASSERT_TRUE(Bar->Focused());
  struct TStep {
    int Key;
    cl::TScrollCode Code;
    int Position;
  };
  const std::vector<TStep> steps = {
      {cl::VK_DOWN, cl::scLineDown, 1},   {cl::VK_RIGHT, cl::scLineDown, 2},
      {cl::VK_NEXT, cl::scPageDown, 12},  {cl::VK_UP, cl::scLineUp, 11},
      {cl::VK_LEFT, cl::scLineUp, 10},    {cl::VK_PRIOR, cl::scPageUp, 0},
      {cl::VK_PRIOR, cl::scPageUp, 0},    {cl::VK_END, cl::scBottom, 100},
      {cl::VK_NEXT, cl::scPageDown, 100}, {cl::VK_HOME, cl::scTop, 0},
  };
  for (const TStep& s : steps) {
    Reports.clear();
    Key(s.Key);
    EXPECT_EQ(Reports, (std::vector<TReport>{{s.Code, s.Position}, {cl::scEndScroll, s.Position}}))
        << s.Key;
    EXPECT_EQ(Bar->Position(), s.Position) << s.Key;
  }
}

// A range that cannot scroll takes no input and keeps Position at Min;
// values come in any order.
TEST_F(ScrollBarTest, AnEmptyRangeIsDisabledAndPositionStaysSane) {
  Bar->SetPosition(40);
  Bar->SetMin(60);  // above Max? not yet: 60..100
  EXPECT_EQ(Bar->Position(), 60);
  Bar->SetMax(20);  // now below Min
  EXPECT_EQ(Bar->Position(), 60);
  EXPECT_FALSE(Bar->Area().Active());
  Bar->SetFocus();
  Reports.clear();
  Press(195);
  Release(195);
  Key(cl::VK_DOWN);
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Bar->Position(), 60);
  // A page as large as the range: nothing to scroll either.
  Bar->SetParams(0, 0, 99);
  Bar->SetPageSize(100);
  EXPECT_FALSE(Bar->Area().Active());
  Bar->SetPosition(50);
  EXPECT_EQ(Bar->Position(), 0);
  Bar->SetPageSize(90);
  Bar->SetPosition(50);
  EXPECT_EQ(Bar->Position(), 10) << "the last position lets the page end at Max";
  EXPECT_THROW(Bar->SetSmallChange(0), cl::EPropertyError);
  EXPECT_THROW(Bar->SetPageSize(-1), cl::EPropertyError);
  // Turning the bar in code swaps its sides.
  Bar->SetKind(cl::sbHorizontal);
  EXPECT_EQ(Bar->Width(), 200);
  EXPECT_EQ(Bar->Height(), 17);
}

TEST_F(ScrollBarTest, PropertiesRoundTripInBothStoredForms) {
  cl::RegisterStandardClasses();
  Bar->SetName("Bar1");
  Bar->SetParams(300, -10, 500);
  Bar->SetPageSize(50);
  Bar->SetSmallChange(5);
  Bar->SetLargeChange(40);
  Bar->SetTabStop(false);
  const std::vector<std::uint8_t> binary = cl::WriteComponent(*Bar);
  const std::string text = cl::ObjectBinaryToText(binary.data(), binary.size());
  EXPECT_NE(text.find("Kind = sbVertical"), std::string::npos) << text;
  for (const std::vector<std::uint8_t>& stored : {binary, cl::ObjectTextToBinary(text)}) {
    cl::TComponent owner(nullptr);
    auto* back = new cl::TScrollBar(&owner);
    cl::ReadComponent(*back, stored.data(), stored.size());
    back->Loaded();  // the reader leaves the root's to its caller
    EXPECT_EQ(back->Kind(), cl::sbVertical);
    EXPECT_EQ(back->Min(), -10);
    EXPECT_EQ(back->Max(), 500);
    EXPECT_EQ(back->PageSize(), 50);
    EXPECT_EQ(back->Position(), 300);
    EXPECT_EQ(back->SmallChange(), 5);
    EXPECT_EQ(back->LargeChange(), 40);
    EXPECT_FALSE(back->TabStop());
    EXPECT_EQ(back->Width(), 17) << "a stored bar keeps its bounds";
    EXPECT_EQ(back->Height(), 200);
  }
  // A text written by hand may give the position before the range that
  // holds it: it is taken once the reading ends.
  const std::string byHand =
      "object Bar2: TScrollBar\n  Position = 300\n  Max = 500\n  Min = 200\nend\n";
  const std::vector<std::uint8_t> handBinary = cl::ObjectTextToBinary(byHand);
  cl::TComponent owner(nullptr);
  auto* hand = new cl::TScrollBar(&owner);
  cl::ReadComponent(*hand, handBinary.data(), handBinary.size());
  hand->Loaded();
  EXPECT_EQ(hand->Position(), 300);
  // The defaults are not stored.
  cl::TScrollBar plain(nullptr);
  plain.SetName("Plain");
  const std::vector<std::uint8_t> plainBinary = cl::WriteComponent(plain);
  const std::string stored = cl::ObjectBinaryToText(plainBinary.data(), plainBinary.size());
  for (const char* name :
       {"Kind", "Max", "Min", "Position", "PageSize", "SmallChange", "LargeChange", "TabStop"})
    EXPECT_EQ(stored.find(name), std::string::npos) << name << " in\n" << stored;
}

// A form whose stored definition holds a scroll bar and names its
// handlers.
class TBarForm : public cl::TForm {
  CL_CLASS(TBarForm)
 public:
  explicit TBarForm(cl::TComponent* owner) : cl::TForm(owner) {}
  void BarScroll(cl::TObject*, cl::TScrollCode code, int& position) {
    Log.push_back(std::to_string(code) + ":" + std::to_string(position));
  }
  void BarChange(cl::TObject*) { Log.push_back("change"); }
  std::vector<std::string> Log;
};

const cl::TClassInfo& TBarForm::StaticClassInfo() {
  using C = TBarForm;
  static const cl::TClassInfo* info =
      cl::TClassBuilder<C>("TBarForm", &cl::TForm::StaticClassInfo())
          .Method("BarScroll", &C::BarScroll)
          .Method("BarChange", &C::BarChange)
          .Build();
  return *info;
}

// A form with a scroll bar read from its text, written as a binary stream,
// turned into text and read again: the same bar each time, its handlers
// bound by name.
TEST_F(ScrollBarTest, AStoredFormWithAScrollBarRoundTripsThroughBothFormats) {
  cl::RegisterStandardClasses();
  const std::string source = R"(object BarForm: TBarForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object Zoom: TScrollBar
    Left = 8
    Top = 8
    Width = 17
    Height = 150
    Kind = sbVertical
    LargeChange = 25
    Max = 400
    Min = 10
    PageSize = 50
    Position = 120
    SmallChange = 3
    TabOrder = 0
    OnChange = BarChange
    OnScroll = BarScroll
  end
end
)";
  std::vector<std::uint8_t> stored = cl::ObjectTextToBinary(source);
  for (int pass = 0; pass < 2; ++pass) {
    auto* form = new TBarForm(cl::Application);
    cl::ReadComponent(*form, stored.data(), stored.size());
    form->Loaded();
    auto* bar = dynamic_cast<cl::TScrollBar*>(form->FindComponent("Zoom"));
    ASSERT_NE(bar, nullptr) << pass;
    EXPECT_EQ(bar->Parent(), form);
    EXPECT_EQ(bar->Kind(), cl::sbVertical) << pass;
    EXPECT_EQ(bar->Height(), 150) << pass;
    EXPECT_EQ(bar->Min(), 10) << pass;
    EXPECT_EQ(bar->Max(), 400) << pass;
    EXPECT_EQ(bar->PageSize(), 50) << pass;
    EXPECT_EQ(bar->Position(), 120) << pass;
    EXPECT_EQ(bar->SmallChange(), 3) << pass;
    EXPECT_EQ(bar->LargeChange(), 25) << pass;
    form->Show();
    bar->SetFocus();
    Headless().PressKey(form->NativeWindow(), cl::VK_NEXT);
    cl::Application->ProcessMessages();
    EXPECT_EQ(form->Log, (std::vector<std::string>{"3:145", "change"})) << pass;
    EXPECT_EQ(bar->Position(), 145) << pass;
    bar->SetPosition(120);
    // Written back as it was read; the next pass reads the text of it.
    const std::vector<std::uint8_t> written = cl::WriteComponent(*form);
    const std::string text = cl::ObjectBinaryToText(written.data(), written.size());
    EXPECT_NE(text.find("OnScroll = BarScroll"), std::string::npos) << text;
    EXPECT_NE(text.find("Position = 120"), std::string::npos) << text;
    stored = cl::ObjectTextToBinary(text);
    EXPECT_EQ(stored, written) << pass;
    cl::Free(form);
  }
}

std::uint32_t Rgb(cl::TColor c) {
  return cl::ColorToRGB(c) & 0xFFFFFF;
}

// The classic look, read from the form's picture at 96, 144 and 192 dpi:
// raised arrow buttons with their arrows, each ring EdgeWidth deep; the
// dithered track in cells of EdgeWidth; the raised thumb, with the focus
// on it when focused; an arrow pushed in while held; grey arrows and no
// thumb when the range is empty.
TEST_F(ScrollBarTest, TheLookAtThreeDensities) {
  Bar->SetKind(cl::sbHorizontal);
  Form->SetBounds(0, 0, 640, 400);
  auto* other = new cl::TScrollBar(Form);  // to take the focus away
  other->SetParent(Form);
  other->SetBounds(10, 300, 100, 17);
  for (int dpi : {96, 144, 192}) {
    // The bar as a form designed at 96 dpi scales it.
    Form->SetPixelsPerInch(dpi);
    Bar->SetBounds(10, 10, 121, 17);
    Bar->ScaleBy(dpi, 96);
    const int e = Bar->EdgeWidth();
    ASSERT_EQ(e, dpi == 96 ? 1 : 2);
    ASSERT_EQ(Bar->Height(), cl::ScaleCoordinate(27, dpi, 96) - cl::ScaleCoordinate(10, dpi, 96));
    Bar->SetPosition(0);
    cl::TBitmap32 picture;
    Form->PaintTo(picture);
    const int l = Bar->Left(), t = Bar->Top(), b = t + Bar->Height() - 1;
    const int a = Bar->Height();  // the arrows are square
    const auto at = [&](int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; };
    const int mid = t + a / 2;
    for (int i = 0; i < e; ++i) {
      EXPECT_EQ(at(l + i, mid), Rgb(cl::clBtnHighlight)) << dpi << " arrow's outer left " << i;
      EXPECT_EQ(at(l + a / 2, t + i), Rgb(cl::clBtnHighlight)) << dpi << " outer top";
      EXPECT_EQ(at(l + a / 2, b - i), Rgb(cl::cl3DDkShadow)) << dpi << " outer bottom";
      EXPECT_EQ(at(l + a - 1 - i, t + 3 * e), Rgb(cl::cl3DDkShadow)) << dpi << " outer right";
      EXPECT_EQ(at(l + e + i, mid + 3 * e), Rgb(cl::cl3DLight)) << dpi << " inner left";
      EXPECT_EQ(at(l + a / 2, b - e - i), Rgb(cl::clBtnShadow)) << dpi << " inner bottom";
    }
    EXPECT_EQ(at(l + 2 * e, t + 2 * e), Rgb(cl::clBtnFace)) << dpi << " face";
    // The arrows' glyphs in the button text colour, pointing outwards: the
    // left one's point is its leftmost column.
    const int right = l + Bar->Width() - a;
    EXPECT_EQ(at(l + a / 2, mid), Rgb(cl::clBtnText)) << dpi << " left arrow";
    EXPECT_EQ(at(right + a / 2, mid), Rgb(cl::clBtnText)) << dpi << " right arrow";
    int firstLeft = -1, firstRight = -1;
    for (int x = 0; x < a && (firstLeft < 0 || firstRight < 0); ++x) {
      if (firstLeft < 0 && at(l + x, mid) == Rgb(cl::clBtnText))
        firstLeft = x;
      if (firstRight < 0 && at(right + x, mid) == Rgb(cl::clBtnText))
        firstRight = x;
    }
    ASSERT_GE(firstLeft, 0);
    EXPECT_EQ(at(l + firstLeft, mid - e), Rgb(cl::clBtnFace)) << dpi << " the left point";
    EXPECT_NE(at(right + firstRight, mid - e), Rgb(cl::clBtnFace)) << dpi << " right's base";
    // The thumb, raised, right after the left arrow at position 0.
    EXPECT_EQ(at(l + a, mid), Rgb(cl::clBtnHighlight)) << dpi << " thumb's left";
    EXPECT_EQ(at(l + 2 * a - 1, mid), Rgb(cl::cl3DDkShadow)) << dpi << " thumb's right";
    EXPECT_EQ(at(l + a + a / 2, mid), Rgb(cl::clBtnFace)) << dpi << " thumb's face";
    // Focused, the thumb wears the dotted focus rectangle inside its edge.
    const int fx = l + a + 2 * e, fy = t + 2 * e;
    other->SetFocus();
    Form->PaintTo(picture);
    EXPECT_EQ(at(fx, fy), Rgb(cl::clBtnFace)) << dpi << " unfocused";
    Bar->SetFocus();
    Form->PaintTo(picture);
    EXPECT_EQ(at(fx, fy), Rgb(cl::clBtnFace) ^ 0xFFFFFF) << dpi << " the focus's dot";
    EXPECT_EQ(at(fx + 1, fy), Rgb(cl::clBtnFace)) << dpi << " between dots";
    // The track: highlight and face in cells of EdgeWidth, alternating.
    const int tx = l + 3 * a / e * e;  // on a cell's edge
    for (int y = t; y < t + 4 * e; y += e) {
      for (int x = tx; x < tx + 4 * e; x += e) {
        const std::uint32_t cell = at(x, y);
        EXPECT_TRUE(cell == Rgb(cl::clBtnHighlight) || cell == Rgb(cl::clBtnFace)) << dpi;
        EXPECT_EQ(at(x + e - 1, y + e - 1), cell) << dpi << " one cell";
        EXPECT_NE(at(x + e, y), cell) << dpi << " the next cell";
      }
    }
    // Held, the right arrow is pushed in: one flat shadow ring, and the
    // glyph a line further down and right.
    Post(cl::TBackendEventKind::MouseDown, Bar->Width() - a / 2, a / 2);
    Form->PaintTo(picture);
    EXPECT_EQ(at(right, mid), Rgb(cl::clBtnShadow)) << dpi << " pushed in";
    EXPECT_EQ(at(right + a / 2, b), Rgb(cl::clBtnShadow)) << dpi << " pushed in, bottom";
    EXPECT_EQ(at(right + firstRight + e, mid), Rgb(cl::clBtnText)) << dpi << " glyph moved";
    EXPECT_EQ(at(right + firstRight + e - 1, mid), Rgb(cl::clBtnFace)) << dpi << " glyph moved";
    Post(cl::TBackendEventKind::MouseUp, Bar->Width() - a / 2, a / 2);
    // An empty range: grey arrows with their highlight, no thumb.
    Bar->SetMax(-1);
    Form->PaintTo(picture);
    EXPECT_EQ(at(l + a / 2, mid), Rgb(cl::clBtnShadow)) << dpi << " grey arrow";
    EXPECT_NE(at(l + a + a / 2, mid), at(l + a + a / 2 + e, mid))
        << dpi << " no thumb: the dither goes on";
    Bar->SetMax(100);
  }
}

}  // namespace
