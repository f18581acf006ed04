// Full repaints of a large form: 2730 small bevelled children on a
// 1280x1024 bitmap, each painted in its own coordinates through the canvas's
// origin and clip, as a parent paints its children. It draws with graphics
// alone, so its captions take the built-in layout (TextShaper.h), not the
// shaping the class library installs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace {

using namespace cl;

constexpr int FormWidth = 1280;
constexpr int FormHeight = 1024;
constexpr int Columns = 70;
constexpr int Rows = 39;  // 70 * 39 = 2730 children
constexpr int CellWidth = FormWidth / Columns;
constexpr int CellHeight = FormHeight / Rows;

// Paints the form; `captionEvery` = n gives every n-th child a caption
// (0: none).
void PaintForm(TCanvas& canvas, const std::vector<std::string>& captions, int captionEvery) {
  canvas.Brush().Color = clBtnFace;
  canvas.FillRect(Rect(0, 0, FormWidth, FormHeight));
  int index = 0;
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column, ++index) {
      const TCanvasState saved = canvas.SaveState();
      canvas.MoveOrigin(column * CellWidth + 1, row * CellHeight + 1);
      TRect r = Rect(0, 0, CellWidth - 2, CellHeight - 2);
      canvas.IntersectClipRect(r);
      canvas.Brush().Color = clBtnFace;
      canvas.FillRect(r);
      canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
      canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
      if (captionEvery > 0 && index % captionEvery == 0) {
        canvas.Brush().Style = TBrushStyle::Clear;
        canvas.TextRect(r, captions[index], tfCenter | tfVCenter);
        canvas.Brush().Style = TBrushStyle::Solid;
      }
      canvas.RestoreState(saved);
    }
  }
}

void BM_RepaintForm(benchmark::State& state) {
  const int captionEvery = static_cast<int>(state.range(0));
  TBitmap32 bitmap(FormWidth, FormHeight);
  TCanvas canvas(bitmap);
  canvas.Font().Height = -11;
  std::vector<std::string> captions;
  for (int i = 0; i < Rows * Columns; ++i) {
    captions.push_back(std::to_string(i % 100));
  }
  PaintForm(canvas, captions, captionEvery);  // fills the glyph cache
  for (auto _ : state) {
    PaintForm(canvas, captions, captionEvery);
    benchmark::DoNotOptimize(bitmap.Bits());
    benchmark::ClobberMemory();
  }
  state.counters["children"] = Rows * Columns;
}
// 0: boxes only; 10: every tenth child captioned; 1: every child captioned.
BENCHMARK(BM_RepaintForm)->Arg(0)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextOut(benchmark::State& state) {
  TBitmap32 bitmap(400, 40, 0xFFFFFFFFu);
  TCanvas canvas(bitmap);
  canvas.Brush().Style = TBrushStyle::Clear;
  const std::string text = "The quick brown fox jumps";
  canvas.TextOut(2, 2, text);
  for (auto _ : state) {
    canvas.TextOut(2, 2, text);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_TextOut);

}  // namespace

BENCHMARK_MAIN();
