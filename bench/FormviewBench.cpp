// formview's commands on large and small forms: render of a form of 2730
// children at 1280x1024 (the definition prepared, the form made, shown and
// painted, the picture written as PNG), replay --check of 10,000 random
// steps of the same form, and minsize of each example.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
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

void BM_Render2730(benchmark::State& state) {
  const std::string text = LargeForm();
  const std::string png = (std::filesystem::temp_directory_path() /
                           ("formview-bench-" + std::to_string(::getpid()) + ".png"))
                              .string();
  for (auto _ : state) {
    const TPreparedForm form = PrepareForm("large.dfm", text);
    TFormSession session(form, std::make_unique<TRenderBackend>());
    const auto pictures = RenderSizes(session, {{1280, 1024}});
    cl::SavePng(pictures[0], png);
  }
  std::filesystem::remove(png);
}
BENCHMARK(BM_Render2730)->Unit(benchmark::kMillisecond)->Iterations(5);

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
