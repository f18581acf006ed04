// Every write that re-layout passes make, in order, against a record kept in
// ReLayoutWrites.golden: the control, the property and the value of each
// write, then the panel's reference size and its records' bytes after each
// pass, over passes that clamp, meet zero-size axes, glue labels, nest
// aligning panels, run with each combination of the flags and meet handlers
// that disturb the pass or arithmetic that fails.
//
// The record was made by running this test with ALIGN_GOLDEN_OUT naming a
// file to write what the passes did; a change of the re-layout that is
// meant to change its writes makes a new record the same way, and the
// difference of the two files is then the change to review.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AlPanelFixture.h"

using namespace cl;

namespace altest {
namespace {

// The lines the passes produce; null while the test sets things up, so that
// only the writes of the passes are kept.
std::vector<std::string>* Log = nullptr;

void Note(std::string line) {
  if (Log != nullptr)
    Log->push_back(std::move(line));
}

// A control of class T that notes every write of its bounds before it is
// made. The property setters all go through SetBounds with the other three
// values as they stand, so the one value that differs names the property;
// a write that changes nothing is noted with all four values, and so is a
// write of several at once. AfterWrite, when set, runs after each write, as
// a handler of the control's own would.
template <class T>
class TRecorded : public T {
 public:
  TRecorded(TComponent* owner, std::string name) : T(owner), FName(std::move(name)) {}

  std::function<void()> AfterWrite;

  void SetBounds(int left, int top, int width, int height) override {
    const int old[4] = {this->Left(), this->Top(), this->Width(), this->Height()};
    const int now[4] = {left, top, width, height};
    static const char* const names[4] = {"Left", "Top", "Width", "Height"};
    int changed = 0, which = 0;
    for (int i = 0; i < 4; ++i)
      if (old[i] != now[i]) {
        ++changed;
        which = i;
      }
    std::ostringstream line;
    line << "  " << FName << ' ';
    if (changed == 1)
      line << names[which] << ' ' << now[which];
    else
      line << (changed == 0 ? "unchanged " : "bounds ") << left << ',' << top << ',' << width << ','
           << height;
    Note(line.str());
    T::SetBounds(left, top, width, height);
    if (AfterWrite)
      AfterWrite();
  }

 private:
  std::string FName;
};

std::string Hex(const void* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

class ReLayoutWritesTest : public PanelTest {
 protected:
  template <class T>
  TRecorded<T>* AddRecorded(TWinControl* parent, const char* name, int left, int top) {
    auto* c = new TRecorded<T>(parent, name);
    c->SetParent(parent);
    c->SetBounds(left, top, c->Width(), c->Height());
    return c;
  }

  // The panel of the main window's layout with its four children, flags
  // set, primed: reference 400 by 250, records zero.
  struct Demo {
    TAligningPanel* Panel;
    TRecorded<TBevel>* Bevel;
    TRecorded<TLabel>* Label;
    TRecorded<TButton>* Button;
    TRecorded<TPanel>* Inner;
  };
  Demo DemoPanel(bool sizePanelsBevels, bool glueLabels, bool moveHorizontaly, bool moveVerticaly) {
    Demo d;
    d.Panel = NewPanel(400, 250);
    d.Bevel = AddRecorded<TBevel>(d.Panel, "bevel", 10, 10);
    d.Label = AddRecorded<TLabel>(d.Panel, "label", 10, 90);
    d.Button = AddRecorded<TButton>(d.Panel, "button", 100, 50);
    d.Button->SetWidth(100);
    d.Inner = AddRecorded<TPanel>(d.Panel, "inner", 10, 110);
    d.Label->SetFocusControl(d.Inner);
    d.Panel->SetSizePanelsBevels(sizePanelsBevels);
    d.Panel->SetGlueLabels(glueLabels);
    d.Panel->SetMoveHorizontaly(moveHorizontaly);
    d.Panel->SetMoveVerticaly(moveVerticaly);
    Prime(*d.Panel);
    return d;
  }

  // Resizes `p` (one size message, or none when the size stays) and notes
  // the writes it makes, how it ended, and the panel's state afterwards.
  void Pass(TAligningPanel& p, int width, int height) {
    FLines.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    Log = &FLines;
    try {
      Resize(p, width, height);
    } catch (const cl::Exception& e) {
      Log = nullptr;
      FLines.push_back("  raised: " + e.Message());
    }
    Log = nullptr;
    State(p);
  }

  void State(const TAligningPanel& p) {
    FLines.push_back(
        "  prev " + std::to_string(p.PrevWidth()) + "x" + std::to_string(p.PrevHeight()) +
        (p.AligningActive() ? " on" : " off") + " records " +
        (p.Geometry() == nullptr ? std::string("none")
                                 : Hex(p.Geometry(), static_cast<std::size_t>(p.GeometryCount()) *
                                                         sizeof(TChildGeometry))));
  }

  void Scenario(const std::string& name) { FLines.push_back("== " + name); }

  std::vector<std::string> FLines;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines)
    s += line + "\n";
  return s;
}

TEST_F(ReLayoutWritesTest, EveryPassMakesTheRecordedWritesInTheRecordedOrder) {
  // Growth, the minimum on both axes and on one, and zero-size axes.
  {
    Scenario("clamping and zero sizes");
    Demo d = DemoPanel(true, true, true, true);
    for (auto [w, h] : {std::pair{800, 500}, {613, 377}}) {
      Pass(*d.Panel, w, h);
    }
    d.Panel->SetMinWidth(400);
    d.Panel->SetMinHeight(250);
    for (auto [w, h] : {std::pair{300, 200},
                        {250, 150},
                        {200, 700},
                        {900, 100},
                        {0, 500},
                        {800, 0},
                        {0, 0},
                        {800, 500},
                        {401, 251},
                        {400, 250}}) {
      Pass(*d.Panel, w, h);
    }
    Free(d.Panel);
  }
  // A framed panel compares the client size with the minimum.
  {
    Scenario("framed panel");
    auto* p = NewPanel(400, 250);
    p->SetBorderStyle(bsSingle);
    p->SetCtl3D(false);
    AddRecorded<TButton>(p, "button", 399, 10);
    Prime(*p);
    p->SetMinWidth(400);
    for (auto [w, h] : {std::pair{401, 250}, {403, 250}, {402, 249}, {400, 250}}) {
      Pass(*p, w, h);
    }
    Free(p);
  }
  // Every combination of the flags, the move flags both off included.
  for (int flags = 0; flags < 16; ++flags) {
    const bool spb = flags & 1, glue = flags & 2, mh = flags & 4, mv = flags & 8;
    Scenario(std::string("flags") + (spb ? " SizePanelsBevels" : "") + (glue ? " GlueLabels" : "") +
             (mh ? " MoveHorizontaly" : "") + (mv ? " MoveVerticaly" : ""));
    Demo d = DemoPanel(spb, glue, mh, mv);
    Pass(*d.Panel, 800, 500);
    d.Inner->SetTop(150);  // the glue pass follows it
    for (auto [w, h] : {std::pair{517, 333}, {400, 250}}) {
      Pass(*d.Panel, w, h);
    }
    Free(d.Panel);
  }
  // A label glued from a control outside the panel, and a level label whose
  // zero offset is measured again at every pass.
  {
    Scenario("glue");
    Demo d = DemoPanel(true, true, true, true);
    auto* outside = AddRecorded<TButton>(&Form(), "outside", 600, 300);
    auto* farLabel = AddRecorded<TLabel>(d.Panel, "farLabel", 10, 30);
    farLabel->SetFocusControl(outside);
    Pass(*d.Panel, 800, 500);  // a new count: all records made afresh
    d.Label->SetBounds(35, 0, 65, 17);
    outside->SetBounds(700, 350, 75, 25);
    for (auto [w, h] : {std::pair{400, 250}, {800, 500}, {555, 444}}) {
      Pass(*d.Panel, w, h);
    }
    Free(d.Panel);
    Free(outside);
  }
  // An aligning panel inside another re-lays out its children at each write
  // of its width and of its height.
  {
    Scenario("nested panels");
    auto* outer = NewPanel(400, 250);
    outer->SetSizePanelsBevels(true);
    outer->SetGlueLabels(true);
    AddRecorded<TButton>(outer, "button", 100, 50);
    auto* inner = AddRecorded<TAligningPanel>(outer, "inner", 10, 110);
    inner->SetBounds(10, 110, 185, 41);
    inner->SetSizePanelsBevels(true);
    inner->SetGlueLabels(true);
    auto* innerLabel = AddRecorded<TLabel>(outer, "label", 10, 90);
    innerLabel->SetFocusControl(inner);
    auto* grandButton = AddRecorded<TButton>(inner, "grandButton", 100, 8);
    auto* grandBevel = AddRecorded<TBevel>(inner, "grandBevel", 5, 5);
    grandBevel->SetBounds(5, 5, 20, 20);
    auto* grandLabel = AddRecorded<TLabel>(inner, "grandLabel", 60, 2);
    grandLabel->SetFocusControl(grandButton);
    Prime(*outer);
    Prime(*inner);
    for (auto [w, h] : {std::pair{800, 500}, {333, 211}, {0, 300}, {400, 250}}) {
      Pass(*outer, w, h);
      State(*inner);
    }
    Free(outer);
  }
  // Handlers inside the pass: one switches the panel off, one off and on
  // again, one adds a child during the glue pass, one takes a glued label's
  // focus control away as the label moves.
  {
    Scenario("handler switches the panel off");
    Demo d = DemoPanel(true, true, true, true);
    bool added = false;
    d.Inner->AfterWrite = [&] {
      if (!std::exchange(added, true))
        AddRecorded<TButton>(d.Panel, "added", 300, 200);
    };
    Pass(*d.Panel, 800, 500);
    Pass(*d.Panel, 400, 250);
    Free(d.Panel);
  }
  {
    Scenario("handler switches the panel off and on");
    Demo d = DemoPanel(true, true, true, true);
    bool switched = false;
    d.Button->AfterWrite = [&] {
      if (!std::exchange(switched, true)) {
        d.Panel->SetAligningActive(false);
        d.Panel->SetAligningActive(true);
      }
    };
    Pass(*d.Panel, 800, 500);
    Pass(*d.Panel, 400, 250);
    Free(d.Panel);
  }
  {
    Scenario("handler adds a child in the glue pass");
    Demo d = DemoPanel(true, true, true, true);
    auto* second = AddRecorded<TLabel>(d.Panel, "second", 100, 30);
    second->SetFocusControl(d.Button);
    Prime(*d.Panel);
    Pass(*d.Panel, 800, 500);
    // The label's writes in a pass: Left and Top when scaled, then Top and
    // Left when glued; the child comes with the fourth.
    int writes = 0;
    d.Label->AfterWrite = [&] {
      if (++writes == 4)
        AddRecorded<TBevel>(d.Panel, "added", 300, 200);
    };
    Pass(*d.Panel, 400, 250);
    Pass(*d.Panel, 800, 500);
    Free(d.Panel);
  }
  {
    Scenario("handler takes the focus control away");
    Demo d = DemoPanel(true, true, true, true);
    Pass(*d.Panel, 800, 500);
    // The third write of the label is the glue pass's Top.
    int writes = 0;
    d.Label->AfterWrite = [&] {
      if (++writes == 3)
        d.Label->SetFocusControl(nullptr);
    };
    Pass(*d.Panel, 400, 250);
    Pass(*d.Panel, 800, 500);
    Free(d.Panel);
  }
  // The arithmetic's errors end the pass where they arise.
  {
    Scenario("failures");
    auto* p = NewPanel(400, 250);
    p->SetSizePanelsBevels(true);
    p->SetGlueLabels(true);
    AddRecorded<TBevel>(p, "before", 10, 10);
    AddRecorded<TBevel>(p, "huge", 1 << 30, 10);
    AddRecorded<TButton>(p, "after", 100, 50);
    Prime(*p);
    Pass(*p, 1600, 250);
    Pass(*p, 1600, 500);
    Free(p);

    auto* q = NewPanel(400, 250);
    q->SetGlueLabels(true);
    auto* outside = AddRecorded<TButton>(&Form(), "outside", 2000000000, 10);
    outside->SetTop(2000000000);
    auto* label = AddRecorded<TLabel>(q, "label", -2000000000, -2000000000);
    label->SetFocusControl(outside);
    q->HandleNeeded();
    q->SetAligningActive(true);
    Pass(*q, 800, 500);
    Free(q);
    Free(outside);
  }

  const std::string actual = Joined(FLines);
  if (const char* out = std::getenv("ALIGN_GOLDEN_OUT")) {
    std::ofstream(out, std::ios::binary) << actual;
  }
  std::ifstream in(ALIGN_GOLDEN_FILE, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << ALIGN_GOLDEN_FILE;
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);)
    expected.push_back(line);
  // The first line that differs, with the scenario it belongs to, says more
  // than a diff of some thousand lines.
  std::string scenario;
  for (std::size_t i = 0; i < std::max(expected.size(), FLines.size()); ++i) {
    const std::string* want = i < expected.size() ? &expected[i] : nullptr;
    const std::string* got = i < FLines.size() ? &FLines[i] : nullptr;
    if (got != nullptr && got->starts_with("== "))
      scenario = *got;
    if (want == nullptr || got == nullptr || *want != *got) {
      ADD_FAILURE() << "line " << i + 1 << " (" << scenario
                    << ")\n  expected: " << (want ? *want : "<end>")
                    << "\n  actual:   " << (got ? *got : "<end>");
      break;
    }
  }
}

}  // namespace
}  // namespace altest
