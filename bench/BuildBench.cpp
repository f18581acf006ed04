// The cost of building and destroying the children of an aligning panel on
// a shown form, for 273, 1000 and 2730 children: what a form that makes its
// content in code pays when it opens and when it closes.
//
// The form is shown once, with a client area of 1280 by 1024; every
// iteration makes an aligning panel at (0,0) with `count` unnamed children
// in it, a quarter each of buttons, labels whose focus control is the
// button before them, raised panels and box bevels, and then frees the
// panel, which takes the children with it. Messages that the building left
// pending are handled outside the measured time, so that every iteration
// starts from the same state.
//
// Reading a stored form names every component, and each name is checked
// against the owner's other components: BM_ReadNamedChildren reads a panel
// with 273, 1000 and 2730 named children of the same four kinds, each
// label referring to its button by name, into a fresh panel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "alpanel/AlPanel.h"
#include "backend/BackendScope.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"

namespace {

using namespace alpanel;
using namespace cl;

constexpr int ClientWidth = 1280;
constexpr int ClientHeight = 1024;

// The headless backend, an application and the shown form. The members end
// in reverse order: the application, and the form with it, before the
// backend.
struct TShownForm {
  TBackendScope Headless{std::make_unique<THeadlessBackend>()};
  std::unique_ptr<TApplicationScope> Scope;
  TForm* Form = nullptr;

  TShownForm() {
    Scope = std::make_unique<TApplicationScope>();
    Form = new TForm(Application);
    TFrameExtents f = THeadlessBackend::Frame;
    Form->SetBounds(0, 0, ClientWidth + f.Left + f.Right, ClientHeight + f.Top + f.Bottom);
    Form->Show();
    Application->ProcessMessages();
  }
};

// Makes child `i` of the scene in `parent`, which owns it: a quarter each
// of buttons, labels whose focus control is the button before them
// (`lastButton`, which this keeps), raised panels and box bevels.
TControl* MakeChild(TWinControl* parent, int i, TButton*& lastButton) {
  TControl* c = nullptr;
  switch (i % 4) {
    case 0:
      c = lastButton = new TButton(parent);
      break;
    case 1: {
      auto* label = new TLabel(parent);
      label->SetFocusControl(lastButton);
      c = label;
      break;
    }
    case 2: {
      auto* p = new TPanel(parent);
      p->SetBevelOuter(bvRaised);
      c = p;
      break;
    }
    default: {
      auto* b = new TBevel(parent);
      b->SetShape(bsBox);
      c = b;
      break;
    }
  }
  c->SetParent(parent);
  return c;
}

// Makes the panel and its `count` children on `form`.
TAligningPanel* Build(TForm* form, int count) {
  auto* panel = new TAligningPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, ClientWidth, ClientHeight);
  TButton* lastButton = nullptr;
  for (int i = 0; i < count; ++i) {
    TControl* c = MakeChild(panel, i, lastButton);
    c->SetBounds(10 + (i * 37) % (ClientWidth - 120), 10 + (i * 53) % (ClientHeight - 60),
                 c->Width(), c->Height());
  }
  return panel;
}

void BM_BuildAndDestroy(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TShownForm shown;
  for (auto _ : state) {
    TAligningPanel* panel = Build(shown.Form, count);
    Free(panel);
    state.PauseTiming();
    Application->ProcessMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["children"] = count;
}
BENCHMARK(BM_BuildAndDestroy)->Arg(273)->Arg(1000)->Arg(2730)->Unit(benchmark::kMillisecond);

// The stored form of a panel with `count` named children.
std::vector<std::uint8_t> NamedChildrenForm(int count) {
  auto* panel = new TPanel(nullptr);
  panel->SetName("Root");
  TButton* lastButton = nullptr;
  for (int i = 0; i < count; ++i) {
    TControl* c = MakeChild(panel, i, lastButton);
    c->SetName(c->ClassName().substr(1) + IntToStr(i));
  }
  std::vector<std::uint8_t> stored = WriteComponent(*panel);
  Free(panel);
  return stored;
}

void BM_ReadNamedChildren(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TBackendScope headless{std::make_unique<THeadlessBackend>()};
  RegisterStandardClasses();
  const std::vector<std::uint8_t> stored = NamedChildrenForm(count);
  for (auto _ : state) {
    auto* panel = new TPanel(nullptr);
    ReadComponent(*panel, stored.data(), stored.size());
    benchmark::DoNotOptimize(panel->ComponentCount());
    Free(panel);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["children"] = count;
}
BENCHMARK(BM_ReadNamedChildren)->Arg(273)->Arg(1000)->Arg(2730)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
