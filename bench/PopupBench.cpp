// Popups and controls that size themselves to their text, against the
// number of a menu's items or the length of a text: a menu of 10 to 10,000
// items painted whole, and the pointer moved over its last item (scrolled
// into view where the menu is taller than the screen); a menu shown,
// painted, presented and closed, with that many items and with one caption
// of up to a megabyte; a hint of up to a megabyte shown, painted and
// presented; and a label sized to a caption of up to a megabyte painted
// again in a 640x480 form. Each case reports the size of the window it
// ends with, which is what its frame costs in memory; and the message box
// the application shows an error in, for a message of up to a megabyte.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/HintWindow.h"
#include "classlib/MenuWindow.h"
#include "classlib/Menus.h"
#include "controls/Label.h"
#include "controls/MessageForm.h"
#include "graphics/Bitmap.h"

namespace {

using namespace cl;

// `bytes` bytes of words of one to seven random letters, a space apart.
std::string Words(std::int64_t bytes) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> length(1, 7);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 8);
  while (static_cast<std::int64_t>(text.size()) < bytes) {
    if (!text.empty())
      text += ' ';
    for (int n = length(random); n > 0; --n)
      text += static_cast<char>(letter(random));
  }
  text.resize(static_cast<std::size_t>(bytes));
  return text;
}

// The headless backend (1280x1024), an application and a shown form at
// the screen's top-left, for one benchmark; the application goes first.
struct TScene {
  TBackendScope Headless{std::make_unique<THeadlessBackend>()};
  std::unique_ptr<TApplicationScope> Scope = std::make_unique<TApplicationScope>();
  TForm* Form = nullptr;
  TPopupMenu* Menu = nullptr;

  TScene() {
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 640, 480);
    Menu = new TPopupMenu(Form);
    Form->Show();
    Application->ProcessMessages();
  }
  // Adds `count` items to the menu: every tenth a separator, every seventh
  // with a shortcut, each caption with an accelerator.
  void AddItems(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      auto* item = new TMenuItem(Form);
      item->SetCaption(i % 10 == 9 ? std::string("-") : "&Item " + IntToStr(i));
      if (i % 7 == 0)
        item->SetShortCut(scCtrl | 'A');
      Menu->Items()->Add(item);
    }
  }
  TMenuWindow* OpenMenu() {
    Menu->Popup(20, 20);
    Application->ProcessMessages();
    return OpenMenuWindows().at(0);
  }
};

void SetWindowCounters(benchmark::State& state, const TForm& window) {
  state.counters["window_w"] = window.Width();
  state.counters["window_h"] = window.Height();
}

void BM_MenuPaint(benchmark::State& state) {
  TScene scene;
  scene.AddItems(state.range(0));
  TMenuWindow* w = scene.OpenMenu();
  TBitmap32 picture;
  for (auto _ : state) {
    w->PaintTo(picture);
    benchmark::DoNotOptimize(picture.Pixel(5, 5));
  }
  state.SetComplexityN(state.range(0));
  SetWindowCounters(state, *w);
}
BENCHMARK(BM_MenuPaint)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The pointer moved between the last item and the one before it, as the
// open menu takes a move: the hit test, the selection, the sub-menu check.
void BM_MenuHitTest(benchmark::State& state) {
  TScene scene;
  scene.AddItems(state.range(0));
  TMenuWindow* w = scene.OpenMenu();
  const int last = static_cast<int>(state.range(0)) - 1;
  // The selection is kept in view: the last item is where the pointer can
  // reach it.
  w->SetSelected(last);
  TBackendEvent move;
  move.Kind = TBackendEventKind::MouseMove;
  move.Window = w->NativeWindow();
  const TRect a = w->ItemRect(last);
  const TRect b = w->ItemRect(last - 1);
  bool toA = false;
  for (auto _ : state) {
    toA = !toA;
    const TRect& r = toA ? a : b;
    move.X = (r.Left + r.Right) / 2;
    move.Y = (r.Top + r.Bottom) / 2;
    benchmark::DoNotOptimize(RouteToOpenMenu(move));
  }
  if (w->Selected() != last && w->Selected() != last - 1)
    state.SkipWithError("the pointer selected no item");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MenuHitTest)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Shown (measured, placed, its frame made), painted and presented, closed.
void BM_MenuShow(benchmark::State& state) {
  TScene scene;
  scene.AddItems(state.range(0));
  double width = 0;
  double height = 0;
  for (auto _ : state) {
    TMenuWindow* w = scene.OpenMenu();
    width = w->Width();
    height = w->Height();
    CloseOpenMenu();
  }
  state.SetComplexityN(state.range(0));
  state.counters["window_w"] = width;
  state.counters["window_h"] = height;
}
BENCHMARK(BM_MenuShow)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A menu of three items, the middle one with a caption of that many bytes
// and a shortcut, shown, painted, presented and closed.
void BM_MenuLongCaption(benchmark::State& state) {
  TScene scene;
  scene.AddItems(1);
  auto* item = new TMenuItem(scene.Form);
  item->SetCaption(Words(state.range(0)));
  item->SetShortCut(scCtrl | 'S');
  scene.Menu->Items()->Add(item);
  scene.AddItems(1);
  double width = 0;
  for (auto _ : state) {
    TMenuWindow* w = scene.OpenMenu();
    width = w->Width();
    CloseOpenMenu();
  }
  state.SetComplexityN(state.range(0));
  state.counters["window_w"] = width;
}
BENCHMARK(BM_MenuLongCaption)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A hint of that many bytes sized, shown, painted and presented, hidden.
void BM_HintShow(benchmark::State& state) {
  TScene scene;
  const std::string text = Words(state.range(0));
  auto* hint = new THintWindow(scene.Form);
  for (auto _ : state) {
    hint->ActivateHint(OffsetRect(hint->CalcHintRect(text), 20, 20), text);
    hint->PaintPending();
    hint->Hide();
  }
  state.SetComplexityN(state.range(0));
  SetWindowCounters(state, *hint);
}
BENCHMARK(BM_HintShow)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A label sized to its caption of that many bytes (not wrapped: a line as
// wide as the text) at the form's top-left, the form painted again, as an
// exposed window is. Left-justified text is laid out as far as the window
// shows it; centred text is placed by its width, and laid out whole.
void BM_AutoSizeLabelRepaint(benchmark::State& state, TAlignment alignment) {
  TScene scene;
  auto* label = new TLabel(scene.Form);
  label->SetParent(scene.Form);
  label->SetAlignment(alignment);
  label->SetCaption(Words(state.range(0)));
  Application->ProcessMessages();
  TBitmap32 picture;
  for (auto _ : state) {
    scene.Form->PaintTo(picture);
    benchmark::DoNotOptimize(picture.Pixel(5, 5));
  }
  state.SetComplexityN(state.range(0));
  state.counters["label_w"] = label->Width();
}
BENCHMARK_CAPTURE(BM_AutoSizeLabelRepaint, left, taLeftJustify)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);
BENCHMARK_CAPTURE(BM_AutoSizeLabelRepaint, centre, taCenter)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The library's message box for a message of that many bytes made, shown,
// painted, presented and destroyed, as the application reports an error.
void BM_MessageBox(benchmark::State& state) {
  TScene scene;
  const std::string text = Words(state.range(0));
  double width = 0;
  double height = 0;
  for (auto _ : state) {
    TForm* box = CreateMessageForm(Application, "Error", text);
    box->Show();
    box->PaintPending();
    width = box->Width();
    height = box->Height();
    Free(box);
  }
  state.SetComplexityN(state.range(0));
  state.counters["window_w"] = width;
  state.counters["window_h"] = height;
}
BENCHMARK(BM_MessageBox)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
