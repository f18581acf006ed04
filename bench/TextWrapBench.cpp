// The word wrap against the length of the text, with a fit of the time to
// the number of words (or characters) so that one run shows whether it
// grows in proportion: the line breaker alone on a caption of short words
// and on one long word, a form with a word-wrapped label of that caption
// rendered once as formview's render does it (the definition prepared, the
// form made, its label sized, shown and painted at 640x480), the label
// painted again, and a hint's size for the same text.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "classlib/HintWindow.h"
#include "formview/FormLoader.h"
#include "formview/Render.h"
#include "formview/RenderBackend.h"
#include "graphics/Bitmap.h"
#include "graphics/FontEngine.h"
#include "graphics/TextWrap.h"

namespace {

// `count` words of one to seven random letters, a space apart: about five
// bytes a word, so that 200,000 words are a megabyte.
std::string Words(std::int64_t count) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> length(1, 7);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 5);
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0)
      text += ' ';
    for (int n = length(random); n > 0; --n)
      text += static_cast<char>(letter(random));
  }
  return text;
}

// The face a label's default font is drawn in.
cl::TFontFace& LabelFace() {
  return cl::TFontEngine::Default().Face("MS Sans Serif", -11, false, false);
}

void BM_WordWrap(benchmark::State& state) {
  const std::string text = Words(state.range(0));
  cl::TFontFace& face = LabelFace();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = cl::WrapText(text, 600, face).size();
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WordWrap)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One word wider than the line, cut between characters into lines.
void BM_WordWrapLongWord(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  cl::TFontFace& face = LabelFace();
  for (auto _ : state)
    benchmark::DoNotOptimize(cl::WrapText(text, 600, face).size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WordWrapLongWord)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A form of one word-wrapped label 600 pixels wide with the caption, as a
// stored text form: the caption in pieces joined with "+", as a form
// designer writes a long string.
std::string LabelForm(const std::string& caption) {
  std::string form =
      "object BigForm: TForm\n  Width = 640\n  Height = 480\n  Caption = 'Big'\n"
      "  object Big: TLabel\n    Left = 8\n    Top = 8\n    Width = 600\n    Height = 400\n"
      "    WordWrap = True\n    Caption =\n";
  for (std::size_t i = 0; i < caption.size(); i += 200)
    form += (i == 0 ? "      '" : " +\n      '") + caption.substr(i, 200) + "'";
  return form + "\n  end\nend\n";
}

void BM_WrappedLabelRender(benchmark::State& state) {
  const std::string text = LabelForm(Words(state.range(0)));
  for (auto _ : state) {
    const formview::TPreparedForm form = formview::PrepareForm("label.dfm", text);
    formview::TFormSession session(form, std::make_unique<formview::TRenderBackend>());
    formview::ShowForRender(session);
    std::uint32_t corner = 0;
    formview::RenderSize(session, {640, 480}, formview::BandRows,
                         [&corner](const cl::TBitmap32& band, int) { corner = band.Pixel(0, 0); });
    benchmark::DoNotOptimize(corner);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrappedLabelRender)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The shown form painted again, as an exposed window is: the label's lines
// are kept from the sizing, and only those in the window are drawn, so the
// time should hardly grow with the caption; what still does is a look
// through the caption for an accelerator mark, and with one (`marked`, an
// "&" before the first word) the caption read without its marks.
void BM_WrappedLabelRepaint(benchmark::State& state, bool marked) {
  std::string caption = marked ? "&" : "";
  caption += Words(state.range(0));
  const formview::TPreparedForm form = formview::PrepareForm("label.dfm", LabelForm(caption));
  formview::TFormSession session(form, std::make_unique<formview::TRenderBackend>());
  formview::ShowForRender(session);
  formview::RenderSize(session, {640, 480}, formview::BandRows, [](const cl::TBitmap32&, int) {});
  cl::TBitmap32 picture;
  for (auto _ : state) {
    session.Form().PaintTo(picture);
    benchmark::DoNotOptimize(picture.Pixel(10, 10));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_WrappedLabelRepaint, plain, false)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);
BENCHMARK_CAPTURE(BM_WrappedLabelRepaint, marked, true)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);

// The size of a hint of the text: wrapped at the hint's widest, and each
// line measured.
void BM_HintRect(benchmark::State& state) {
  const std::string text = Words(state.range(0));
  const formview::TPreparedForm form = formview::PrepareForm("label.dfm", LabelForm("x"));
  formview::TFormSession session(form, std::make_unique<formview::TRenderBackend>());
  auto* hint = new cl::THintWindow(&session.Form());
  for (auto _ : state)
    benchmark::DoNotOptimize(hint->CalcHintRect(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HintRect)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
