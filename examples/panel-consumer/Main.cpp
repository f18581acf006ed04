// A form filled by an aligning panel with a button, a bevel, a panel and a
// label glued to that panel, on the headless backend. It doubles the form's
// size, checks that every child moved in proportion and that the label kept
// its offset from its panel, puts the form back and checks that everything
// is where it started. It prints the children's bounds after each step and
// ends with 0 when all holds, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "alpanel/AlPanel.h"
#include "classlib/Application.h"
#include "classlib/Form.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"

namespace {

struct TBounds {
  int Left, Top, Width, Height;
};

std::vector<TBounds> BoundsOf(const std::vector<cl::TControl*>& controls) {
  std::vector<TBounds> result;
  for (const cl::TControl* c : controls)
    result.push_back({c->Left(), c->Top(), c->Width(), c->Height()});
  return result;
}

void Print(const char* step, const std::vector<cl::TControl*>& controls) {
  std::printf("%s:\n", step);
  for (const cl::TControl* c : controls)
    std::printf("  %-8s %4d,%4d %4dx%d\n", c->Name().empty() ? "?" : c->Name().c_str(), c->Left(),
                c->Top(), c->Width(), c->Height());
}

int Failures = 0;

void Expect(bool condition, const char* what) {
  if (!condition) {
    std::printf("FAILED: %s\n", what);
    ++Failures;
  }
}

// Within one pixel of the exact value: positions are rounded after scaling.
bool Near(int actual, int expected) {
  return std::abs(actual - expected) <= 1;
}

}  // namespace

int main() {
  cl::TApplicationScope application;
  cl::Application->Initialize();

  auto* form = new cl::TForm(cl::Application);
  form->SetBounds(0, 0, 600, 400);

  auto* panel = new alpanel::TAligningPanel(form);
  panel->SetParent(form);
  panel->SetAlign(cl::alClient);
  panel->SetSizePanelsBevels(true);
  panel->SetGlueLabels(true);
  panel->SetAligningActive(true);

  auto* button = new cl::TButton(panel);
  button->SetName("Button");
  button->SetParent(panel);
  button->SetBounds(100, 50, 100, 25);
  auto* bevel = new cl::TBevel(panel);
  bevel->SetName("Bevel");
  bevel->SetParent(panel);
  bevel->SetBounds(10, 10, 50, 50);
  auto* inner = new cl::TPanel(panel);
  inner->SetName("Panel");
  inner->SetParent(panel);
  inner->SetBounds(10, 110, 185, 41);
  auto* label = new cl::TLabel(panel);
  label->SetName("Label");
  label->SetParent(panel);
  label->SetBounds(10, 90, 40, 13);
  label->SetCaption("Label");
  label->SetFocusControl(inner);

  form->Show();
  const std::vector<cl::TControl*> children{button, bevel, inner, label};
  Print("shown", children);
  const std::vector<TBounds> before = BoundsOf(children);
  const int width = panel->Width();
  const int height = panel->Height();
  const int labelLeft = label->Left() - inner->Left();
  const int labelTop = label->Top() - inner->Top();

  form->SetBounds(0, 0, form->Width() + width, form->Height() + height);
  Print("doubled", children);
  Expect(panel->Width() == 2 * width && panel->Height() == 2 * height, "the panel fills the form");
  Expect(Near(button->Left(), 2 * before[0].Left) && Near(button->Top(), 2 * before[0].Top),
         "the button moved in proportion");
  Expect(button->Width() == before[0].Width, "the button kept its size");
  Expect(Near(bevel->Width(), 2 * before[1].Width) && Near(inner->Width(), 2 * before[2].Width),
         "the bevel and the panel grew with it");
  Expect(label->Left() - inner->Left() == labelLeft && label->Top() - inner->Top() == labelTop,
         "the label stayed glued to its panel");

  form->SetBounds(0, 0, form->Width() - width, form->Height() - height);
  Print("restored", children);
  const std::vector<TBounds> after = BoundsOf(children);
  for (std::size_t i = 0; i < children.size(); ++i)
    Expect(after[i].Left == before[i].Left && after[i].Top == before[i].Top &&
               after[i].Width == before[i].Width && after[i].Height == before[i].Height,
           "back at the first size, every child is where it started");

  if (Failures != 0) {
    std::printf("%d check(s) failed\n", Failures);
    return 1;
  }
  std::printf("ok\n");
  return 0;
}
