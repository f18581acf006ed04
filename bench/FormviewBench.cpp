// formview's commands on large and small forms: render of a form of 2730
// children at 1280x1024 (the definition prepared, the form made, shown and
// painted band by band into the PNG), render of the program's form at
// large sizes with the memory it takes, replay --check of 10,000 random
// steps of the same form, and minsize of each example.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "formview/FormLoader.h"
#include "formview/MinSize.h"
#include "formview/Render.h"
#include "formview/RenderBackend.h"
#include "formview/Replay.h"
#include "graphics/PngWriter.h"

using namespace formview;

namespace {

// A stored form whose aligning panel fills a 1280x1024 client area with
// 2730 children in a grid of cells, a quarter each button, label (glued to
// the button before it), panel and bevel, each 80 % of its cell.
std::string LargeForm() {
  constexpr int Count = 2730, Columns = 60, Rows = (Count + Columns - 1) / Columns;
  constexpr int CellW = 1280 / Columns, CellH = 1024 / Rows;
  std::string text =
      "object Large: TLargeForm\n  Width = 1288\n  Height = 1051\n  Caption = 'Large'\n"
      "  object Aligner: TAligningPanel\n    Align = alClient\n    SizePanelsBevels = True\n"
      "    GlueLabels = True\n    AligningActive = True\n";
  static const char* const Classes[] = {"TButton", "TLabel", "TPanel", "TBevel"};
  for (int i = 0; i < Count; ++i) {
    const int kind = i % 4;
    text += "    object C" + std::to_string(i) + ": " + Classes[kind] + "\n";
    text += "      Left = " + std::to_string((i % Columns) * CellW) + "\n";
    text += "      Top = " + std::to_string((i / Columns) * CellH) + "\n";
    text += "      Width = " + std::to_string(CellW * 4 / 5) + "\n";
    text += "      Height = " + std::to_string(CellH * 4 / 5) + "\n";
    if (kind == 1)
      text += "      AutoSize = False\n      FocusControl = C" + std::to_string(i - 1) + "\n";
    if (kind <= 1)
      text += "      Caption = 'c" + std::to_string(i) + "'\n";
    text += "    end\n";
  }
  return text + "  end\nend\n";
}

const TPreparedForm& Large() {
  static const TPreparedForm form = PrepareForm("large.dfm", LargeForm());
  return form;
}

// The picture of the session's form at `size`, painted band by band and
// written to `path` as the render command writes it.
void RenderToPng(TFormSession& session, cl::TSize size, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  {
    cl::TPngRowWriter png(file, path, size.cx, size.cy);
    RenderSize(session, size, BandRows,
               [&](const cl::TBitmap32& band, int rows) { png.WriteRows(band, rows); });
    png.Finish();
  }
  std::fclose(file);
}

std::string ScratchPng() {
  return (std::filesystem::temp_directory_path() /
          ("formview-bench-" + std::to_string(::getpid()) + ".png"))
      .string();
}

// A line of /proc/self/status in KiB (VmRSS, VmHWM); 0 where there is none.
long StatusKiB(const char* key) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0;
  char line[256];
  long kib = 0;
  const std::size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, key, length) == 0 && line[length] == ':')
      kib = std::strtol(line + length + 1, nullptr, 10);
  std::fclose(status);
  return kib;
}

void BM_Render2730(benchmark::State& state) {
  const std::string text = LargeForm();
  const std::string png = ScratchPng();
  for (auto _ : state) {
    const TPreparedForm form = PrepareForm("large.dfm", text);
    TFormSession session(form, std::make_unique<TRenderBackend>());
    ShowForRender(session);
    RenderToPng(session, {1280, 1024}, png);
  }
  std::filesystem::remove(png);
}
BENCHMARK(BM_Render2730)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's own form rendered large, as `formview render` does it: the
// time, the pixels a second, and how far the resident memory rose above
// what it was before (the peak is reset first where the kernel allows it),
// which stays near one band however large the picture.
void BM_RenderLarge(benchmark::State& state) {
  const cl::TSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const TPreparedForm form = LoadFormFile(std::string(SOURCE_DIR) + "/src/demo/TestUnit.dfm");
  const std::string png = ScratchPng();
  long rise = 0;
  for (auto _ : state) {
    TFormSession session(form, std::make_unique<TRenderBackend>());
    ShowForRender(session);
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const long before = StatusKiB("VmRSS");
    RenderToPng(session, size, png);
    rise = std::max(rise, StatusKiB("VmHWM") - before);
  }
  std::filesystem::remove(png);
  state.SetItemsProcessed(state.iterations() * size.cx * size.cy);
  state.counters["peak_rise_MiB"] = static_cast<double>(rise) / 1024.0;
}
BENCHMARK(BM_RenderLarge)
    ->ArgNames({"width", "height"})
    ->Args({4096, 4096})
    ->Args({32767, 2048})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Every step of the trace is taken: the check stops at the first repeat
// that comes back off, which this form's half-pixel positions give within
// a few dozen steps, so the bounds are written (to nothing, or as CSV to
// the null device) instead, with the same re-layout and snapshot per step.
void BM_Replay2730(benchmark::State& state) {
  const TPreparedForm& form = Large();
  const std::vector<cl::TSize> trace = RandomTrace({1280, 1024}, 10000, 1);
  std::FILE* csv = state.range(0) != 0 ? std::fopen("/dev/null", "w") : nullptr;
  TReplayResult result;
  for (auto _ : state)
    result = Replay(form, trace, csv, false);
  if (csv != nullptr)
    std::fclose(csv);
  state.counters["steps"] = result.Steps;
}
BENCHMARK(BM_Replay2730)
    ->ArgName("csv")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The check as the command runs it, up to its first difference.
void BM_Replay2730Check(benchmark::State& state) {
  const TPreparedForm& form = Large();
  const std::vector<cl::TSize> trace = RandomTrace({1280, 1024}, 10000, 1);
  TReplayResult result;
  for (auto _ : state)
    result = Replay(form, trace, nullptr, true);
  state.counters["repeats"] = result.Repeats;
  state.counters["first_difference_at"] =
      result.Passed ? 0 : std::stoi(result.Difference.substr(5));
}
BENCHMARK(BM_Replay2730Check)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MinSize(benchmark::State& state, const char* example) {
  const TPreparedForm form =
      LoadFormFile(std::string(SOURCE_DIR) + "/examples/forms/" + example + ".dfm");
  TMinSizeResult result;
  for (auto _ : state) {
    TFormSession session(form, std::make_unique<TRenderBackend>());
    result = FindMinSize(session);
  }
  state.counters["width"] = result.Size.cx;
  state.counters["height"] = result.Size.cy;
}
BENCHMARK_CAPTURE(BM_MinSize, address_dialog, "address-dialog")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinSize, bevel_grid, "bevel-grid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinSize, toolbar, "toolbar")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
