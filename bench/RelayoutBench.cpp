// The program's case, measured the way the Qt 6 Widgets comparison measures
// it, so that the two can be run side by side (bench/compare-qt.sh) and
// compared figure by figure.
//
// The scene: N children in a roughly square grid of cells over the panel
// (child i in cell i, 80 % of its cell), a quarter each push button (moved
// only), label (moved only; it names the button before it as its
// FocusControl and GlueLabels is on), raised panel and box bevel (both moved
// and resized, SizePanelsBevels is on). The panel is a TAligningPanel at
// (0,0) of a shown top-level form whose client area is 1280x1024.
//
// The sequences of panel sizes: "alt" gives 1000x750 and 800x600 in turn,
// so that every child moves at every pass; "drag" is 100 sizes from
// 1280x1024 down to 640x512 and back, as a window dragged smaller and
// larger again. Both repeat seamlessly, so a benchmark runs through its
// sequence as many times as it needs.
//
// What is measured:
//  - BM_Relayout/flushed: one pass (the panel's new size and the re-layout
//    it runs) timed alone, the event loop run untimed after it, as a real
//    window does between two resizes;
//  - BM_Relayout/paint: the pass and the event loop timed together, which
//    paints the invalid part of the form and presents the frame;
//  - BM_ArithmeticFloor: only the exact scaling steps of the same passes
//    over the same records, the least any re-layout of the scene can cost;
//  - BM_Build: creating the children of a form not yet shown, then
//    destroying the panel with all of them;
//  - BM_Memory: the resident memory a shown child costs.
// Each reports its time per child as ns_per_child, so that sizes and sides
// compare directly; the re-layout cases also report the children that
// moved and that changed size per pass, which must match the other side's
// for the comparison to mean anything.
//
// Every time is wall time taken with the steady clock around exactly what
// is timed (UseManualTime), so the untimed event loop of "flushed" counts
// nowhere.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alpanel/AlPanel.h"
#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "graphics/Canvas.h"

namespace {

using namespace alpanel;
using Clock = std::chrono::steady_clock;

constexpr int ClientWidth = 1280;
constexpr int ClientHeight = 1024;
constexpr int SequenceLength = 100;

enum class TSequence { Alt, Drag };

const char* SequenceName(TSequence kind) {
  return kind == TSequence::Alt ? "alt" : "drag";
}

// The sizes the panel takes, pass by pass; the last is the size it starts
// at, so the sequence repeats without a seam.
std::vector<cl::TSize> Sequence(TSequence kind) {
  std::vector<cl::TSize> sizes;
  for (int k = 1; k <= SequenceLength; ++k) {
    if (kind == TSequence::Alt) {
      sizes.push_back(k % 2 == 1 ? cl::TSize{1000, 750} : cl::TSize{800, 600});
    } else {
      const int half = SequenceLength / 2;
      const double t = k <= half ? double(k) / half : double(SequenceLength - k) / half;
      sizes.push_back({static_cast<int>(std::lround(ClientWidth - 640 * t)),
                       static_cast<int>(std::lround(ClientHeight - 512 * t))});
    }
  }
  return sizes;
}

cl::TSize StartSize(TSequence kind) {
  return kind == TSequence::Alt ? cl::TSize{800, 600} : cl::TSize{ClientWidth, ClientHeight};
}

// The bounds of child `index` of `count` in a grid over a width x height
// panel, rounded half up as the other side rounds its first geometry.
cl::TRect GridCell(int index, int count, int width, int height) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
  const int rows = (count + columns - 1) / columns;
  const double cw = double(width) / columns, ch = double(height) / rows;
  const int r = index / columns, c = index % columns;
  auto round = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
  return cl::Bounds(round(c * cw + 0.1 * cw), round(r * ch + 0.1 * ch), round(0.8 * cw),
                    round(0.8 * ch));
}

// A caption of `prefix` and the child's index. Appended rather than made
// with a literal plus a string, which g++ 12 at -O3 wrongly warns about
// (-Wrestrict) once it inlines the insertion.
std::string Caption(const char* prefix, int index) {
  std::string caption(prefix);
  caption += std::to_string(index);
  return caption;
}

// Makes the `count` children of `panel`, owned by it, over a grid of the
// panel's present size.
void MakeChildren(TAligningPanel& panel, int count) {
  const int width = panel.Width(), height = panel.Height();
  cl::TButton* lastButton = nullptr;
  for (int i = 0; i < count; ++i) {
    cl::TControl* c = nullptr;
    switch (i % 4) {
      case 0:
        c = lastButton = new cl::TButton(&panel);
        c->SetCaption(Caption("B", i));
        break;
      case 1: {
        auto* label = new cl::TLabel(&panel);
        // The label keeps the cell's size, as a label whose geometry is
        // set does on the other side.
        label->SetAutoSize(false);
        label->SetCaption(Caption("&L", i));
        if (lastButton != nullptr)
          label->SetFocusControl(lastButton);
        c = label;
        break;
      }
      case 2:
        c = new cl::TPanel(&panel);  // raised, as a new panel is
        break;
      default:
        c = new cl::TBevel(&panel);  // a lowered box, as a new bevel is
        break;
    }
    c->SetParent(&panel);
    const cl::TRect r = GridCell(i, count, width, height);
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

// The headless backend and an application, for the life of the object. The
// members end in reverse order: the application, and its forms with it,
// before the backend.
struct TEnvironment {
  cl::TBackendScope Headless{std::make_unique<cl::THeadlessBackend>()};
  cl::TApplicationScope Scope;
};

// A form with a client area of 1280x1024 and an aligning panel at (0,0) of
// `size`, with SizePanelsBevels and GlueLabels on, not yet shown.
cl::TForm* MakeForm(cl::TSize size, TAligningPanel*& panel) {
  auto* form = new cl::TForm(cl::Application);
  const cl::TFrameExtents f = cl::THeadlessBackend::Frame;
  form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
  panel = new TAligningPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, size.cx, size.cy);
  panel->SetSizePanelsBevels(true);
  panel->SetGlueLabels(true);
  return form;
}

// Switches aligning on for a panel whose children are laid out for `size`.
// The first size message after that only takes the panel's size as its
// reference and moves nothing, so the panel is given one pixel more and then
// `size` again: that message is spent, and the first pass of a sequence
// scales from `size` as every later one does from the size before it.
void StartAligning(TAligningPanel& panel, cl::TSize size) {
  panel.SetBounds(0, 0, size.cx + 1, size.cy + 1);
  panel.SetAligningActive(true);
  panel.SetBounds(0, 0, size.cx, size.cy);
}

// The shown scene of one size and sequence, with the sequence run through
// once (untimed) to count what each pass changes and to warm every cache.
class TScene {
 public:
  TScene(int count, TSequence kind) : FCount(count), FKind(kind), FSizes(Sequence(kind)) {
    FForm = MakeForm(StartSize(kind), FPanel);
    MakeChildren(*FPanel, count);
    FForm->Show();
    cl::Application->ProcessMessages();
    StartAligning(*FPanel, StartSize(kind));
    cl::Application->ProcessMessages();
    CountChanges();
  }
  ~TScene() { cl::Free(FForm); }
  TScene(const TScene&) = delete;
  TScene& operator=(const TScene&) = delete;

  int Count() const { return FCount; }
  TSequence Kind() const { return FKind; }
  TAligningPanel& Panel() { return *FPanel; }
  const std::vector<cl::TSize>& Sizes() const { return FSizes; }
  double MovedPerPass() const { return FMovedPerPass; }
  double ResizedPerPass() const { return FResizedPerPass; }
  bool Aligning() const { return FPanel->AligningActive() && FPanel->GeometryCount() == FCount; }

  // Gives the panel the next size of the sequence: one re-layout pass.
  void NextPass() {
    const cl::TSize s = FSizes[FNext];
    FNext = (FNext + 1) % FSizes.size();
    FPanel->SetBounds(0, 0, s.cx, s.cy);
  }

 private:
  // One run through the sequence, with the event loop after each pass,
  // comparing every child's bounds before and after its pass.
  void CountChanges() {
    std::vector<cl::TRect> before(static_cast<std::size_t>(FCount));
    long moved = 0, resized = 0;
    for (std::size_t k = 0; k < FSizes.size(); ++k) {
      for (int i = 0; i < FCount; ++i)
        before[static_cast<std::size_t>(i)] = FPanel->Controls(i)->BoundsRect();
      NextPass();
      for (int i = 0; i < FCount; ++i) {
        const cl::TRect a = FPanel->Controls(i)->BoundsRect();
        const cl::TRect& b = before[static_cast<std::size_t>(i)];
        if (a != b)
          ++moved;
        if (a.Width() != b.Width() || a.Height() != b.Height())
          ++resized;
      }
      cl::Application->ProcessMessages();
    }
    FMovedPerPass = double(moved) / double(FSizes.size());
    FResizedPerPass = double(resized) / double(FSizes.size());
  }

  int FCount;
  TSequence FKind;
  std::vector<cl::TSize> FSizes;
  std::size_t FNext = 0;
  cl::TForm* FForm = nullptr;
  TAligningPanel* FPanel = nullptr;
  double FMovedPerPass = 0;
  double FResizedPerPass = 0;
};

// Google Benchmark runs a benchmark's function several times while it
// settles on an iteration count; building a scene of 2730 children and
// running its sequence once each time would cost more than the measurement.
// So the scene of the last size and sequence asked for is kept, and the
// benchmarks of one scene (flushed, paint, floor) follow one another.
std::unique_ptr<TEnvironment> KeptEnvironment;
std::unique_ptr<TScene> KeptScene;

void ReleaseScene() {
  KeptScene.reset();
  KeptEnvironment.reset();
}

TScene& SceneFor(int count, TSequence kind) {
  if (KeptScene && (KeptScene->Count() != count || KeptScene->Kind() != kind))
    KeptScene.reset();
  if (!KeptEnvironment)
    KeptEnvironment = std::make_unique<TEnvironment>();
  if (!KeptScene)
    KeptScene = std::make_unique<TScene>(count, kind);
  return *KeptScene;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void ReportPerChild(benchmark::State& state, double seconds, int count) {
  const double passes = double(state.iterations());
  state.counters["ns_per_child"] = passes > 0 ? seconds * 1e9 / (passes * count) : 0;
  state.counters["children"] = count;
}

void BM_Relayout(benchmark::State& state, TSequence kind, bool paintTimed) {
  const int count = static_cast<int>(state.range(0));
  TScene& scene = SceneFor(count, kind);
  if (!scene.Aligning()) {
    state.SkipWithError("the panel is not aligning all of its children");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    scene.NextPass();
    if (paintTimed)
      cl::Application->ProcessMessages();
    const Clock::time_point t1 = Clock::now();
    if (!paintTimed)
      cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  ReportPerChild(state, total, count);
  state.counters["moved_per_pass"] = scene.MovedPerPass();
  state.counters["resized_per_pass"] = scene.ResizedPerPass();
}

// Scales one field into an integer as the pass does, without the control:
// through the same fused step, with the factor taken apart once per pass.
inline std::int64_t ScaleField(Float48& x, const Float48Scale& factor) {
  return factor.ScaleAndRound(x);
}

Float48Scale Factor(int effective, int reference) {
  Float48 factor = Float48::Zero();
  StoreFloat48(ExtendedFromInt(effective) / ExtendedFromInt(reference), factor);
  return Float48Scale(factor);
}

void BM_ArithmeticFloor(benchmark::State& state, TSequence kind) {
  const int count = static_cast<int>(state.range(0));
  TScene& scene = SceneFor(count, kind);
  if (!scene.Aligning()) {
    state.SkipWithError("the panel is not aligning all of its children");
    return;
  }
  // The records as the passes left them, and, in the panel's child order
  // (which the records follow), which children the pass resizes.
  std::vector<TChildGeometry> records(scene.Panel().Geometry(), scene.Panel().Geometry() + count);
  std::vector<char> sized;
  for (int i = 0; i < count; ++i) {
    const cl::TControl& c = *scene.Panel().Controls(i);
    sized.push_back(c.InheritsFrom(cl::TCustomPanel::StaticClassInfo()) ||
                    c.InheritsFrom(cl::TBevel::StaticClassInfo()));
  }
  const std::vector<cl::TSize>& sizes = scene.Sizes();
  std::size_t next = 0;
  std::int64_t sink = 0;
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const cl::TSize from = sizes[(next + sizes.size() - 1) % sizes.size()], to = sizes[next];
    next = (next + 1) % sizes.size();
    const Float48Scale vertical = Factor(to.cy, from.cy);
    const Float48Scale horizontal = Factor(to.cx, from.cx);
    for (int i = 0; i < count; ++i) {
      TChildGeometry& r = records[static_cast<std::size_t>(i)];
      const bool s = sized[static_cast<std::size_t>(i)] != 0;
      sink += ScaleField(r.Left, horizontal);
      if (s)
        sink += ScaleField(r.Width, horizontal);
      sink += ScaleField(r.Top, vertical);
      if (s)
        sink += ScaleField(r.Height, vertical);
    }
    benchmark::DoNotOptimize(sink);
    const Clock::time_point t1 = Clock::now();
    state.SetIterationTime(Seconds(t0, t1));
    total += Seconds(t0, t1);
  }
  ReportPerChild(state, total, count);
}

void BM_Build(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ReleaseScene();
  TEnvironment environment;
  double create = 0, destroy = 0;
  for (auto _ : state) {
    TAligningPanel* panel = nullptr;
    cl::TForm* form = MakeForm({ClientWidth, ClientHeight}, panel);
    const Clock::time_point t0 = Clock::now();
    MakeChildren(*panel, count);
    const Clock::time_point t1 = Clock::now();
    cl::Free(panel);
    const Clock::time_point t2 = Clock::now();
    cl::Free(form);
    state.SetIterationTime(Seconds(t0, t2));
    create += Seconds(t0, t1);
    destroy += Seconds(t1, t2);
  }
  const double n = double(state.iterations());
  if (n > 0) {
    state.counters["create_ms"] = create * 1e3 / n;
    state.counters["destroy_ms"] = destroy * 1e3 / n;
  }
  ReportPerChild(state, create + destroy, count);
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Sets the font engine up, once, for the face `form`'s font names and for
// every character the first `count` children's captions hold: its
// configuration (which the engine loads on a thread of its own, so that
// a snapshot taken while it loads lands anywhere in that load), the face
// and the glyphs. Text measured through the engine in that font asks for
// all three, as the first paint of the captions would; afterwards none of
// that one-time set-up is counted as the children's.
void SetUpFontsFor(const cl::TForm& form, int count) {
  std::string characters;
  for (int i = 0; i < count; ++i)
    for (const std::string& caption : {Caption("B", i), Caption("L", i)})
      for (char ch : caption)
        if (characters.find(ch) == std::string::npos)
          characters += ch;
  cl::TBitmap32 bitmap(1, 1);
  cl::TCanvas canvas(bitmap);
  form.Font()->ApplyTo(canvas.Font());
  benchmark::DoNotOptimize(canvas.TextExtent(characters));
}

// The bytes the C library's heap has handed out and not had back, blocks of
// their own mapping included.
double HeapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

// The memory of the children, per child, as the other side measures it: the
// resident size taken in a shown form (whose frame is already painted and
// presented) before the children are made, after they are made, and again
// after they are shown and 20 passes have run with the event loop between
// them. Before the first snapshot the font engine is set up for the face
// and the characters the captions use (SetUpFontsFor), so that its
// one-time set-up, loaded partly on a thread of its own, counts nowhere.
// The resident size still counts what the first paint of text touches once
// (the pages of the code that draws glyphs), and it is counted in pages; so
// the heap's bytes in use are reported beside it, which count only what the
// children hold. The heap reuses what earlier
// benchmarks freed, which would hide memory, so this one is registered
// first; for a figure to rely on, run it in a process of its own
// (--benchmark_filter=BM_Memory).
void BM_Memory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ReleaseScene();
  TEnvironment environment;
  const std::vector<cl::TSize> sizes = Sequence(TSequence::Alt);
  double shown = 0, created = 0, heap = 0;
  for (auto _ : state) {
    TAligningPanel* panel = nullptr;
    cl::TForm* form = MakeForm(StartSize(TSequence::Alt), panel);
    form->Show();
    cl::Application->ProcessMessages();
    SetUpFontsFor(*form, count);
    const long before = ResidentKiB();
    const double heapBefore = HeapBytesInUse();
    const Clock::time_point t0 = Clock::now();
    MakeChildren(*panel, count);
    const long made = ResidentKiB();
    StartAligning(*panel, StartSize(TSequence::Alt));
    cl::Application->ProcessMessages();
    for (int k = 0; k < 20; ++k) {
      panel->SetBounds(0, 0, sizes[static_cast<std::size_t>(k)].cx,
                       sizes[static_cast<std::size_t>(k)].cy);
      cl::Application->ProcessMessages();
    }
    const long after = ResidentKiB();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    created = double(made - before) * 1024.0 / count;
    shown = double(after - before) * 1024.0 / count;
    heap = (HeapBytesInUse() - heapBefore) / count;
    if (!panel->AligningActive())
      state.SkipWithError("the panel stopped aligning");
    cl::Free(form);
  }
  state.counters["created_b_child"] = created;
  state.counters["shown_b_child"] = shown;
  state.counters["heap_b_child"] = heap;
  state.counters["children"] = count;
}

// Registered in this order: the memory first (see BM_Memory), then, for
// each sequence and size, the benchmarks that share one scene.
[[maybe_unused]] const bool Registered = [] {
  benchmark::RegisterBenchmark("BM_Memory", BM_Memory)
      ->Arg(2730)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (TSequence kind : {TSequence::Alt, TSequence::Drag}) {
    for (int count : {4, 273, 2730}) {
      const std::string seq = SequenceName(kind);
      auto* flushed =
          benchmark::RegisterBenchmark(("BM_Relayout/flushed/" + seq).c_str(),
                                       [kind](benchmark::State& s) { BM_Relayout(s, kind, false); })
              ->Arg(count)
              ->UseManualTime()
              ->Unit(benchmark::kMicrosecond);
      // With 4 children the untimed repaint after a pass costs a hundred
      // times the pass, and the half second of passes the library asks for
      // would take a minute; a twentieth of a second is thousands of passes.
      if (count == 4)
        flushed->MinTime(0.05);
      benchmark::RegisterBenchmark(("BM_Relayout/paint/" + seq).c_str(),
                                   [kind](benchmark::State& s) { BM_Relayout(s, kind, true); })
          ->Arg(count)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_ArithmeticFloor/" + seq).c_str(),
                                   [kind](benchmark::State& s) { BM_ArithmeticFloor(s, kind); })
          ->Arg(count)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("BM_Build", BM_Build)
      ->Arg(273)
      ->Arg(1000)
      ->Arg(2730)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The kept scene ends here, while the class library's own statics are
  // still there.
  ReleaseScene();
  benchmark::Shutdown();
  return 0;
}
