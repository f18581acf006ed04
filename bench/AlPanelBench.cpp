// The cost of one re-layout pass of the aligning panel per child, for 4, 273
// and 2730 children of mixed kinds, beside the cost of its arithmetic alone
// over the same records (the floor: what the pass cannot do without).
//
// Each pass alternates the panel between 800 by 600 and 1000 by 750, so that
// every child moves at every pass. The children are a quarter each of
// buttons, labels glued to the panel that follows them, panels and bevels,
// spread over the panel, with SizePanelsBevels and GlueLabels on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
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

using namespace alpanel;

namespace {

constexpr int kWidths[2] = {800, 1000};
constexpr int kHeights[2] = {600, 750};

// What the pass scales for a child of each kind: Left and Top of every
// child, Width and Height too for panels and bevels.
enum class Kind : std::uint8_t { Button, Label, Panel, Bevel };

// A form with one active aligning panel and `count` children, shown, at the
// first of the two sizes, with records captured by a first pass.
class Scene {
 public:
  explicit Scene(int count) {
    FScope = std::make_unique<cl::TApplicationScope>();
    FForm = new cl::TForm(cl::Application);
    FForm->SetBounds(0, 0, 1200, 900);
    FPanel = new TAligningPanel(FForm);
    FPanel->SetParent(FForm);
    FPanel->SetBounds(0, 0, kWidths[0], kHeights[0]);
    FPanel->SetSizePanelsBevels(true);
    FPanel->SetGlueLabels(true);
    cl::TLabel* pendingLabel = nullptr;
    for (int i = 0; i < count; ++i) {
      const int left = 10 + (i * 37) % 700;
      const int top = 10 + (i * 53) % 500;
      cl::TControl* c = nullptr;
      switch (static_cast<Kind>(i % 4)) {
        case Kind::Button:
          c = new cl::TButton(FPanel);
          break;
        case Kind::Label:
          c = pendingLabel = new cl::TLabel(FPanel);
          break;
        case Kind::Panel: {
          auto* panel = new cl::TPanel(FPanel);
          if (pendingLabel != nullptr)
            pendingLabel->SetFocusControl(panel);
          pendingLabel = nullptr;
          c = panel;
          break;
        }
        case Kind::Bevel:
          c = new cl::TBevel(FPanel);
          break;
      }
      c->SetParent(FPanel);
      c->SetBounds(left, top, c->Width(), c->Height());
    }
    FForm->HandleNeeded();
    FPanel->SetAligningActive(true);
    Resize(1);
    Resize(0);
  }

  void Resize(int which) { FPanel->SetBounds(0, 0, kWidths[which], kHeights[which]); }

  TAligningPanel& Panel() { return *FPanel; }

 private:
  // In this order, so that the application, and the form with it, ends
  // before the backend.
  cl::TBackendScope FBackend{std::make_unique<cl::THeadlessBackend>()};
  std::unique_ptr<cl::TApplicationScope> FScope;
  cl::TForm* FForm = nullptr;
  TAligningPanel* FPanel = nullptr;
};

void BM_ReLayoutPass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene scene(count);
  if (scene.Panel().GeometryCount() != count) {
    state.SkipWithError("the panel did not make its records");
    return;
  }
  int which = 1;
  for (auto _ : state) {
    scene.Resize(which);
    which ^= 1;
  }
  state.counters["per_child"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReLayoutPass)->Arg(4)->Arg(273)->Arg(2730);

// Scales one field into an integer as the pass does, without the control:
// through the same fused step, with the factor taken apart once per pass.
inline std::int64_t ScaleField(Float48& x, const Float48Scale& factor) {
  return factor.ScaleAndRound(x);
}

void BM_ArithmeticFloor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<TChildGeometry> records;
  std::vector<Kind> kinds;
  {
    Scene scene(count);
    records.assign(scene.Panel().Geometry(), scene.Panel().Geometry() + count);
    for (int i = 0; i < count; ++i)
      kinds.push_back(static_cast<Kind>(i % 4));
  }
  int which = 1;
  std::int64_t sink = 0;
  for (auto _ : state) {
    const int prev = which ^ 1;
    Float48 verticalFactor, horizontalFactor;
    StoreFloat48(ExtendedFromInt(kHeights[which]) / ExtendedFromInt(kHeights[prev]),
                 verticalFactor);
    StoreFloat48(ExtendedFromInt(kWidths[which]) / ExtendedFromInt(kWidths[prev]),
                 horizontalFactor);
    const Float48Scale vertical(verticalFactor), horizontal(horizontalFactor);
    for (int i = 0; i < count; ++i) {
      TChildGeometry& r = records[static_cast<std::size_t>(i)];
      const bool sized = kinds[static_cast<std::size_t>(i)] == Kind::Panel ||
                         kinds[static_cast<std::size_t>(i)] == Kind::Bevel;
      sink += ScaleField(r.Left, horizontal);
      if (sized)
        sink += ScaleField(r.Width, horizontal);
      sink += ScaleField(r.Top, vertical);
      if (sized)
        sink += ScaleField(r.Height, vertical);
    }
    benchmark::DoNotOptimize(sink);
    which ^= 1;
  }
  state.counters["per_child"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArithmeticFloor)->Arg(4)->Arg(273)->Arg(2730);

}  // namespace

BENCHMARK_MAIN();
