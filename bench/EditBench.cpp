// The edit control in the program's case, measured the way the Qt 6 Widgets
// anchor measures QLineEdit, so that the two can be run side by side
// (bench/compare-qt-edit.sh):
//
// The form: a shown top-level form whose client area is 1024x768, with 50
// labels and 50 buttons in a grid of four columns and the edit spanning
// the 26th row (1002x22), focused. Every keystroke is what the backend
// delivers for a typed letter (key down, the text, key up), and the event
// loop is run after it until it is idle, which paints what the edit
// invalidated and presents the frame: all of that is timed.
//
//  - BM_EditKey/empty: keys into an edit that starts empty; the text is
//    put back to 50 characters (untimed) whenever it reaches 100, as the
//    other side types 50-character lines;
//  - BM_EditKey/100k: keys at the end of a 100,000-character line (the
//    text is put back to 100,000 characters, untimed, every 1,000 keys);
//  - BM_EditPaste: Ctrl+V of 1 MiB of ASCII from the headless clipboard
//    into an empty edit, and the loop after it; the clipboard is set and
//    the edit emptied untimed;
//  - BM_EditMemory: the heap and the resident memory an edit takes for the
//    N bytes it holds, set by SetText and by a paste, per byte held;
//  - BM_ShapedEdit...: the same keys, paste and memory with the edit
//    measuring its text as it is drawn, shaped in the font's face (as on
//    the SDL backend), where the headless backend's own metric gives every
//    character one width.
// Times are wall time around exactly what is timed (UseManualTime).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Clipboard.h"
#include "classlib/Form.h"
#include "controls/Button.h"
#include "controls/Edit.h"
#include "controls/Label.h"
#include "graphics/FontEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ClientWidth = 1024;
constexpr int ClientHeight = 768;
constexpr std::uint32_t Ctrl = 1u << static_cast<int>(cl::TShiftFlag::Ctrl);

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

cl::THeadlessBackend& Headless() {
  return static_cast<cl::THeadlessBackend&>(cl::Backend());
}

// ASCII text of `size` bytes: words of lower-case letters and spaces, as
// the other side's lines.
std::string Words(std::size_t size) {
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i)
    text += i % 8 == 7 ? ' ' : static_cast<char>('a' + i % 26);
  return text;
}

// The headless backend measuring text as the SDL backend does: with the
// face it is drawn in, shaped.
class TShapedMetricBackend : public cl::THeadlessBackend {
 public:
  cl::TTextMetric& TextMetric(const cl::TFontDesc& font) override {
    return cl::TFontEngine::Default().Face(font.Name, font.Height, font.Bold, font.Italic);
  }
};

std::unique_ptr<cl::THeadlessBackend> SceneBackend(bool shaped) {
  if (shaped)
    return std::make_unique<TShapedMetricBackend>();
  return std::make_unique<cl::THeadlessBackend>();
}

// The backend and an application for the life of the object; the form
// goes before them.
class TEditScene {
 public:
  explicit TEditScene(bool shaped = false) : Headless_(SceneBackend(shaped)) {
    Form = new cl::TForm(cl::Application);
    const cl::TFrameExtents f = cl::THeadlessBackend::Frame;
    Form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
    // 26 rows of 4 cells over the client area less a margin of 11 pixels,
    // the edit in row 25 (from 0) across all four.
    constexpr int rows = 27, margin = 11;
    const int cw = (ClientWidth - 2 * margin) / 4;
    const int rh = (ClientHeight - 2 * margin) / rows;
    for (int i = 0; i < 100; ++i) {
      const int row = i / 4 >= 25 ? i / 4 + 1 : i / 4;
      const int col = i % 4;
      cl::TControl* c = nullptr;
      if (i % 2 == 0) {
        auto* label = new cl::TLabel(Form);
        label->SetCaption("Label " + std::to_string(i / 2));
        c = label;
      } else {
        auto* button = new cl::TButton(Form);
        button->SetCaption("Button " + std::to_string(i / 2));
        c = button;
      }
      c->SetParent(Form);
      c->SetBounds(margin + col * cw, margin + row * rh, cw - 6, rh - 4);
    }
    Edit = new cl::TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(margin, margin + 25 * rh, ClientWidth - 2 * margin, 22);
    Form->Show();
    Edit->SetFocus();
    cl::Application->ProcessMessages();
  }
  ~TEditScene() { cl::Free(Form); }
  TEditScene(const TEditScene&) = delete;
  TEditScene& operator=(const TEditScene&) = delete;

  // One typed letter as the backend delivers it, and the loop until idle.
  void Key(char letter) {
    const cl::TNativeWindow w = Form->NativeWindow();
    const int vk = letter - 'a' + 'A';
    Headless().PressKey(w, vk);
    Headless().TypeText(w, std::string(1, letter));
    Headless().ReleaseKey(w, vk);
    cl::Application->ProcessMessages();
  }
  void Paste() {
    const cl::TNativeWindow w = Form->NativeWindow();
    Headless().PressKey(w, 'V', Ctrl);
    Headless().ReleaseKey(w, 'V', Ctrl);
    cl::Application->ProcessMessages();
  }
  int Presents() const { return Headless().Window(Form->NativeWindow())->Presents; }

  cl::TBackendScope Headless_;
  cl::TApplicationScope Scope;
  cl::TForm* Form = nullptr;
  cl::TEdit* Edit = nullptr;
};

// Keys into an edit whose text starts at `start` bytes and is put back to
// them (untimed) after `keys` keys.
void KeyCase(benchmark::State& state, std::size_t start, int keys, bool shaped) {
  TEditScene scene(shaped);
  const std::string base = Words(start);
  scene.Edit->SetText(base);
  cl::Application->ProcessMessages();
  for (int i = 0; i < 20; ++i)
    scene.Key('a' + i % 26);
  scene.Edit->SetText(base);
  cl::Application->ProcessMessages();
  const int presentsBefore = scene.Presents();
  int typed = 0;
  std::int64_t count = 0;
  for (auto _ : state) {
    if (typed == keys) {
      scene.Edit->SetText(base);
      cl::Application->ProcessMessages();
      typed = 0;
    }
    const char letter = static_cast<char>('a' + count % 26);
    const Clock::time_point t0 = Clock::now();
    scene.Key(letter);
    state.SetIterationTime(Seconds(t0, Clock::now()));
    ++typed;
    ++count;
  }
  const std::size_t expected = base.size() + static_cast<std::size_t>(typed);
  if (scene.Edit->Text().size() != expected || scene.Edit->SelStart() != int(expected))
    state.SkipWithError("the keys did not all land at the end");
  state.counters["start_len"] = double(start);
  // The untimed resets present too; what matters is a frame for each key.
  state.counters["presents_per_key"] = double(scene.Presents() - presentsBefore) / double(count);
}

void BM_EditKey(benchmark::State& state, bool shaped) {
  const std::size_t start = static_cast<std::size_t>(state.range(0));
  KeyCase(state, start, start == 0 ? 50 : 1000, shaped);
}

void BM_EditPaste(benchmark::State& state, bool shaped) {
  TEditScene scene(shaped);
  const std::string text = Words(std::size_t{1} << 20);
  cl::Clipboard().SetAsText(text);
  for (auto _ : state) {
    scene.Edit->SetText("");
    cl::Application->ProcessMessages();
    const Clock::time_point t0 = Clock::now();
    scene.Paste();
    state.SetIterationTime(Seconds(t0, Clock::now()));
  }
  if (scene.Edit->Text() != text)
    state.SkipWithError("the paste did not bring the clipboard's text");
  state.counters["pasted_len"] = double(scene.Edit->Text().size());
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

// The memory taken for N bytes held: the text's source (the caller's
// string, or the clipboard's copy) exists before the first snapshot, so
// what grows is what the edit keeps, its undo history included (none after
// SetText, the paste's step after a paste). The edit has been shown,
// painted and typed into before, so that its one-time set-up counts nowhere.
void BM_EditMemory(benchmark::State& state, bool paste, bool shaped) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  double heap = 0, resident = 0;
  for (auto _ : state) {
    TEditScene scene(shaped);
    scene.Key('a');
    scene.Edit->SetText("");
    cl::Application->ProcessMessages();
    const std::string text = Words(n);
    if (paste)
      cl::Clipboard().SetAsText(text);
    malloc_trim(0);
    const double heapBefore = HeapBytesInUse();
    const long before = ResidentKiB();
    const Clock::time_point t0 = Clock::now();
    if (paste)
      scene.Paste();
    else
      scene.Edit->SetText(text);
    cl::Application->ProcessMessages();
    state.SetIterationTime(Seconds(t0, Clock::now()));
    heap = (HeapBytesInUse() - heapBefore) / double(n);
    resident = double(ResidentKiB() - before) * 1024.0 / double(n);
    if (scene.Edit->Text().size() != n)
      state.SkipWithError("the edit does not hold the text");
  }
  state.counters["heap_b_per_byte"] = heap;
  state.counters["rss_b_per_byte"] = resident;
}

// The memory first, in a fresh heap (see BM_EditMemory).
[[maybe_unused]] const bool Registered = [] {
  for (bool shaped : {false, true}) {
    const std::string prefix = shaped ? "BM_ShapedEdit" : "BM_Edit";
    for (bool paste : {false, true})
      benchmark::RegisterBenchmark(
          (prefix + (paste ? "Memory/paste" : "Memory/settext")).c_str(),
          [paste, shaped](benchmark::State& s) { BM_EditMemory(s, paste, shaped); })
          ->Arg(1 << 20)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  }
  for (bool shaped : {false, true}) {
    const std::string prefix = shaped ? "BM_ShapedEdit" : "BM_Edit";
    const auto key = [shaped](benchmark::State& s) { BM_EditKey(s, shaped); };
    benchmark::RegisterBenchmark((prefix + "Key/empty").c_str(), key)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "Key/100k").c_str(), key)
        ->Arg(100000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "Paste").c_str(),
                                 [shaped](benchmark::State& s) { BM_EditPaste(s, shaped); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
