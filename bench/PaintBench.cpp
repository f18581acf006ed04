// Painting a whole form through the class library: a 1280x1024 client area
// filled by an aligning panel with 2730 children (the most the panel takes),
// a quarter each panels, bevels, buttons and labels, painted with
// TForm::PaintTo. The second case is what a click costs: one button
// invalidated and only that part painted and presented. The third is a
// frame of a drag: the panel, active, resized between two sizes inside the
// same client area, so that every child moves, and what that invalidated
// painted and presented. The fourth is a resize of the program's own
// window: the form grown and shrunk by ten pixels each way, its aligning
// panel aligned to the client area with the program's four children, and
// what that marked painted and presented.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alpanel/AlPanel.h"
#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "base/SysUtils.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"

namespace {

using namespace alpanel;
using namespace cl;

constexpr int ClientWidth = 1280;
constexpr int ClientHeight = 1024;
constexpr int Columns = 70;
constexpr int Rows = 39;  // 70 * 39 = 2730 children
constexpr int CellWidth = ClientWidth / Columns;
constexpr int CellHeight = ClientHeight / Rows;

// The headless backend, an application and the form, for one benchmark.
// The members end in reverse order: the application, and the form with it,
// before the backend.
struct TBigForm {
  TBackendScope Headless{std::make_unique<THeadlessBackend>()};
  std::unique_ptr<TApplicationScope> Scope;
  TForm* Form = nullptr;
  TButton* SomeButton = nullptr;

  // With `aligning`, the panel keeps the client area's size without being
  // aligned to it, and lays its children out again when it is resized.
  explicit TBigForm(bool aligning = false) {
    Scope = std::make_unique<TApplicationScope>();
    Form = new TForm(Application);
    TFrameExtents f = THeadlessBackend::Frame;
    Form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
    auto* panel = new TAligningPanel(Form);
    panel->SetParent(Form);
    if (aligning)
      panel->SetBounds(0, 0, ClientWidth, ClientHeight);
    else
      panel->SetAlign(alClient);
    Panel = panel;
    for (int i = 0; i < Columns * Rows; ++i) {
      int x = (i % Columns) * CellWidth + 1, y = (i / Columns) * CellHeight + 1;
      TControl* c = nullptr;
      switch (i % 4) {
        case 0:
          c = new TPanel(panel);
          break;
        case 1:
          c = new TBevel(panel);
          break;
        case 2: {
          auto* b = new TButton(panel);
          b->SetCaption(IntToStr(i));
          SomeButton = b;
          c = b;
          break;
        }
        default: {
          auto* l = new TLabel(panel);
          l->SetCaption(IntToStr(i));
          c = l;
          break;
        }
      }
      c->SetParent(panel);
      c->SetBounds(x, y, CellWidth - 2, CellHeight - 2);
    }
    Form->Show();
    if (aligning)
      panel->SetAligningActive(true);
  }
  TAligningPanel* Panel = nullptr;
};

void BM_FullRepaint(benchmark::State& state) {
  TBigForm big;
  TBitmap32 bitmap;
  big.Form->PaintTo(bitmap);
  for (auto _ : state) {
    big.Form->PaintTo(bitmap);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  state.counters["children"] = Columns * Rows;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_RepaintOneButton(benchmark::State& state) {
  TBigForm big;
  big.Form->PaintPending();
  for (auto _ : state) {
    big.SomeButton->Invalidate();
    big.Form->PaintPending();
  }
}
BENCHMARK(BM_RepaintOneButton)->Unit(benchmark::kMicrosecond);

void BM_ReLayoutAndRepaint(benchmark::State& state) {
  TBigForm big(true);
  big.Form->PaintPending();
  bool smaller = false;
  for (auto _ : state) {
    smaller = !smaller;
    big.Panel->SetBounds(0, 0, smaller ? ClientWidth - 16 : ClientWidth,
                         smaller ? ClientHeight - 12 : ClientHeight);
    big.Form->PaintPending();
  }
  state.counters["children"] = Columns * Rows;
}
BENCHMARK(BM_ReLayoutAndRepaint)->Unit(benchmark::kMillisecond);

void BM_ResizeWindow(benchmark::State& state) {
  TBackendScope headless{std::make_unique<THeadlessBackend>()};
  TApplicationScope scope;
  auto* form = new TForm(Application);
  const TFrameExtents f = THeadlessBackend::Frame;
  form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
  auto* panel = new TAligningPanel(form);
  panel->SetParent(form);
  panel->SetAlign(alClient);
  panel->SetSizePanelsBevels(true);
  panel->SetGlueLabels(true);
  auto* button = new TButton(panel);
  button->SetParent(panel);
  button->SetBounds(100, 50, 100, 25);
  button->SetCaption("left=100,top=50");
  auto* bevel = new TBevel(panel);
  bevel->SetParent(panel);
  bevel->SetBounds(10, 10, 50, 50);
  auto* inner = new TPanel(panel);
  inner->SetParent(panel);
  inner->SetBounds(10, 110, 185, 41);
  auto* label = new TLabel(panel);
  label->SetParent(panel);
  label->SetBounds(10, 90, 30, 13);
  label->SetCaption("Label");
  label->SetFocusControl(inner);
  panel->SetAligningActive(true);
  form->Show();
  form->PaintPending();
  bool smaller = false;
  double painted = 0;
  for (auto _ : state) {
    smaller = !smaller;
    const int d = smaller ? 10 : 0;
    form->SetBounds(0, 0, ClientWidth - d + f.Left + f.Right, ClientHeight - d + f.Top + f.Bottom);
    for (const TRect& r : form->InvalidRegion())
      painted += static_cast<double>(r.Width()) * r.Height();
    form->PaintPending();
  }
  // The share of the client area marked for painting by a resize (parts
  // that overlap counted twice).
  state.counters["marked_share"] =
      benchmark::Counter(painted / (static_cast<double>(ClientWidth) * ClientHeight),
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResizeWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
