// The list box in the program's case, measured the way the Qt 6 Widgets
// anchor measures QListWidget and QListView, so that the two can be run
// side by side (bench/compare-qt-list.sh):
//
// The scene: a shown top-level form whose client area is 800x600, the list
// box filling it (alClient), with the default font; its items are
// "Item 0000001", "Item 0000002", ... as the other side's.
//
//  - BM_ListFill: a million items added one by one between
//    Items()->BeginUpdate() and EndUpdate() (the strings built beforehand,
//    untimed, as the other side builds its QStringList), and then the event
//    loop until it is idle, which paints the list and presents the frame;
//    `fill_ms` is the adds and EndUpdate alone, the time the whole of it;
//  - BM_ListPaint/N: the list invalidated and the loop run until idle (a
//    paint of the whole list and a present), at 100 and 1,000,000 items;
//  - BM_ListScroll: one page further down (TopIndex by the rows in view,
//    back to the top at the end) and the loop until idle, at 1,000,000;
//  - BM_ListMemory: the heap and the resident memory the list takes for a
//    million items, per item: measured from before the strings are built to
//    after the list holds them and the source is gone, so that it counts the
//    strings as the list keeps them; `beyond_text_b` takes off the text's 12
//    bytes an item; `/selected` selects every item of an extended list
//    first; `/long` makes each item 29 bytes and `/long100` 100 bytes, too
//    long for a string's own small buffer;
//  - BM_ListReadStored: a stored form (binary) holding a list box of a
//    million items read into a form, Loaded included.
// Times are wall time around exactly what is timed (UseManualTime).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "controls/ListBox.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ClientWidth = 800;
constexpr int ClientHeight = 600;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

cl::THeadlessBackend& Headless() {
  return static_cast<cl::THeadlessBackend&>(cl::Backend());
}

std::string ItemText(int i) {
  std::string digits = std::to_string(i + 1);
  return "Item " + std::string(7 - std::min<std::size_t>(7, digits.size()), '0') + digits;
}

// The items; with `tail`, each longer by it (past the 15 bytes a string
// holds in place).
std::vector<std::string> MakeItems(int n, const std::string& tail = "") {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    items.push_back(ItemText(i) + tail);
  return items;
}

// The backend and an application for the life of the object; the form
// goes before them.
class TListScene {
 public:
  TListScene() {
    Form = new cl::TForm(cl::Application);
    const cl::TFrameExtents f = cl::THeadlessBackend::Frame;
    Form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
    List = new cl::TListBox(Form);
    List->SetParent(Form);
    List->SetAlign(cl::alClient);
    Form->Show();
    List->SetFocus();
    cl::Application->ProcessMessages();
  }
  ~TListScene() { cl::Free(Form); }
  TListScene(const TListScene&) = delete;
  TListScene& operator=(const TListScene&) = delete;

  void Fill(const std::vector<std::string>& items) {
    cl::TStrings& strings = *List->Items();
    strings.BeginUpdate();
    for (const std::string& s : items)
      strings.Add(s);
    strings.EndUpdate();
  }
  int Presents() const { return Headless().Window(Form->NativeWindow())->Presents; }

  cl::TBackendScope Headless_{std::make_unique<cl::THeadlessBackend>()};
  cl::TApplicationScope Scope;
  cl::TForm* Form = nullptr;
  cl::TListBox* List = nullptr;
};

void BM_ListFill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double fill = 0;
  for (auto _ : state) {
    TListScene scene;
    const std::vector<std::string> items = MakeItems(n);
    const int presents = scene.Presents();
    const Clock::time_point t0 = Clock::now();
    scene.Fill(items);
    const Clock::time_point t1 = Clock::now();
    cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    fill = Seconds(t0, t1) * 1000.0;
    if (scene.List->Items()->Count() != n || scene.Presents() == presents)
      state.SkipWithError("the list does not hold the items, or was not presented");
  }
  state.counters["fill_ms"] = fill;
}

void BM_ListPaint(benchmark::State& state) {
  TListScene scene;
  scene.Fill(MakeItems(static_cast<int>(state.range(0))));
  cl::Application->ProcessMessages();
  const int presents = scene.Presents();
  std::int64_t count = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    scene.List->Invalidate();
    cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    ++count;
  }
  state.counters["presents_per_paint"] = double(scene.Presents() - presents) / double(count);
  state.counters["rows"] = double(scene.List->ViewRect().Height() / scene.List->ItemHeight());
}

void BM_ListScroll(benchmark::State& state) {
  TListScene scene;
  const int n = static_cast<int>(state.range(0));
  scene.Fill(MakeItems(n));
  cl::Application->ProcessMessages();
  const int rows = scene.List->ViewRect().Height() / scene.List->ItemHeight();
  const int presents = scene.Presents();
  std::int64_t count = 0;
  for (auto _ : state) {
    const int next = scene.List->TopIndex() + rows;
    const Clock::time_point t0 = Clock::now();
    scene.List->SetTopIndex(next >= n - rows ? 0 : next);
    cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    ++count;
  }
  state.counters["presents_per_step"] = double(scene.Presents() - presents) / double(count);
  state.counters["rows"] = double(rows);
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

double HeapBytesInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

void BM_ListMemory(benchmark::State& state, bool selected, const std::string& tail) {
  const int n = static_cast<int>(state.range(0));
  double heap = 0, resident = 0;
  for (auto _ : state) {
    TListScene scene;
    scene.List->SetMultiSelect(true);
    malloc_trim(0);
    const double heapBefore = HeapBytesInUse();
    const long before = ResidentKiB();
    const Clock::time_point t0 = Clock::now();
    {
      const std::vector<std::string> items = MakeItems(n, tail);
      scene.Fill(items);
    }
    if (selected)
      scene.List->SelectAll();
    cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    heap = (HeapBytesInUse() - heapBefore) / double(n);
    resident = double(ResidentKiB() - before) * 1024.0 / double(n);
    if (scene.List->Items()->Count() != n || (selected && scene.List->SelCount() != n))
      state.SkipWithError("the list does not hold the items");
  }
  state.counters["heap_b_per_item"] = heap;
  state.counters["rss_b_per_item"] = resident;
  state.counters["beyond_text_b"] = heap - 12.0 - double(tail.size());
}

void BM_ListReadStored(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  cl::TBackendScope backend{std::make_unique<cl::THeadlessBackend>()};
  cl::TApplicationScope scope;
  cl::RegisterStandardClasses();
  std::string text = "object ListForm: TForm\n  object Big: TListBox\n    Items.Strings = (\n";
  for (int i = 0; i < n; ++i)
    text += "      '" + ItemText(i) + (i + 1 == n ? "')\n" : "'\n");
  text += "  end\nend\n";
  const std::vector<std::uint8_t> stored = cl::ObjectTextToBinary(text);
  for (auto _ : state) {
    auto* form = new cl::TForm(cl::Application);
    const Clock::time_point t0 = Clock::now();
    cl::ReadComponent(*form, stored.data(), stored.size());
    form->Loaded();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    const auto* list = dynamic_cast<cl::TListBox*>(form->FindComponent("Big"));
    if (list == nullptr || list->Items()->Count() != n)
      state.SkipWithError("the list was not read");
    cl::Free(form);
  }
  state.counters["stream_mib"] = double(stored.size()) / double(1 << 20);
}

// The memory first, in a fresh heap (see BM_ListMemory).
[[maybe_unused]] const bool Registered = [] {
  // Items of 12 bytes, all of them selected, and of 29 and 100 bytes (too
  // long for a string's own small buffer).
  struct TVariant {
    const char* Name;
    bool Selected;
    std::string Tail;
  };
  const TVariant variants[] = {
      {"BM_ListMemory/plain", false, ""},
      {"BM_ListMemory/selected", true, ""},
      {"BM_ListMemory/long", false, " of the long list"},
      {"BM_ListMemory/long100", false, " of the long list" + std::string(71, '.')},
  };
  for (const TVariant& v : variants)
    benchmark::RegisterBenchmark(v.Name,
                                 [v](benchmark::State& s) { BM_ListMemory(s, v.Selected, v.Tail); })
        ->Arg(1000000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ListFill", BM_ListFill)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ListPaint", BM_ListPaint)
      ->Arg(100)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ListScroll", BM_ListScroll)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_ListReadStored", BM_ListReadStored)
      ->Arg(1000000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
