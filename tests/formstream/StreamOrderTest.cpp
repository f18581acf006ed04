// The order of the components of a stored form through a round trip: the
// writer lists them as the reader made them, so that the form read back
// holds them in the same order and every parent its controls.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/Menus.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessScope.h"

namespace {

class TOrderForm : public cl::TForm {
  CL_CLASS(TOrderForm)
 public:
  using TForm::TForm;
};

const cl::TClassInfo& TOrderForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TOrderForm>("TOrderForm", &cl::TForm::StaticClassInfo()).Build();
  return *info;
}

struct TFreer {
  void operator()(cl::TObject* o) const { cl::Free(o); }
};
using TOwnedForm = std::unique_ptr<TOrderForm, TFreer>;

// A component by its name, or by its place in its owner's list.
std::string Ref(const cl::TComponent* c) {
  if (c == nullptr)
    return "-";
  if (!c->Name().empty())
    return c->Name();
  if (c->Owner() == nullptr)
    return "<root>";
  // Appended, here and below: GCC 12 at -O3 inlines "#" + a string into a
  // false -Wrestrict warning about its own memcpy.
  std::string place = "#";
  place += std::to_string(c->ComponentIndex());
  return place;
}

// The form's components in its order, each with its class and what it
// stands under (its parent, or the whole it is a part of), then the
// controls of every windowed control in that control's order.
std::string Describe(const TOrderForm& form) {
  std::string out;
  std::vector<const cl::TWinControl*> parents = {&form};
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const cl::TComponent* c = form.Components(i);
    const auto* control = dynamic_cast<const cl::TControl*>(c);
    out += Ref(c) + ": " + c->ClassName() + " under " +
           Ref(control != nullptr ? control->Parent() : c->GetParentComponent()) + "\n";
    if (const auto* parent = dynamic_cast<const cl::TWinControl*>(c))
      parents.push_back(parent);
  }
  for (const cl::TWinControl* parent : parents) {
    out += Ref(parent) + " holds";
    for (int i = 0; i < parent->ControlCount(); ++i) {
      out += ' ';
      out += Ref(parent->Controls(i));
    }
    out += "\n";
  }
  return out;
}

// The object lines of a text form ("  object TPanel"), indented as written.
std::vector<std::string> ObjectLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') == line.find("object "))
      lines.push_back(line);
  return lines;
}

class StreamOrderTest : public ::testing::Test {
 protected:
  StreamOrderTest() { cl::RegisterStandardClasses(); }

  static TOwnedForm Read(const std::vector<std::uint8_t>& bytes) {
    TOwnedForm form(new TOrderForm(nullptr));
    cl::ReadComponent(*form, bytes.data(), bytes.size());
    return form;
  }

  testsupport::THeadlessScope<> FBackend;
};

TEST_F(StreamOrderTest, AFormReadFromTextIsWrittenInTheOrderOfItsObjects) {
  // Each form lists its objects in an order that the window system's
  // (non-windowed controls first) does not keep: windowed controls before
  // non-windowed ones, named and unnamed, nested, and components that are
  // not controls between the controls and inside a menu.
  const struct {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"UnnamedPanelThenBevel",
       "object Form1: TOrderForm\n"
       "  object TPanel\n  end\n"
       "  object TBevel\n  end\n"
       "end\n"},
      {"NestedParentsOfBothKinds",
       "object Form1: TOrderForm\n"
       "  object TButton\n  end\n"
       "  object Label1: TLabel\n  end\n"
       "  object Panel1: TPanel\n"
       "    object TPanel\n"
       "      object TButton\n      end\n"
       "      object TBevel\n      end\n"
       "      object Inner: TPanel\n      end\n"
       "      object TLabel\n      end\n"
       "    end\n"
       "    object Bevel2: TBevel\n    end\n"
       "    object Button2: TButton\n    end\n"
       "  end\n"
       "  object TBevel\n  end\n"
       "end\n"},
      {"ComponentsAmongTheControls",
       "object Form1: TOrderForm\n"
       "  object TTimer\n  end\n"
       "  object TPanel\n"
       "    object TBevel\n    end\n"
       "  end\n"
       "  object Menu1: TPopupMenu\n"
       "    object TMenuItem\n"
       "      object TMenuItem\n      end\n"
       "    end\n"
       "    object Last1: TMenuItem\n    end\n"
       "  end\n"
       "  object TBevel\n  end\n"
       "  object Timer2: TTimer\n  end\n"
       "end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOwnedForm first = Read(cl::ObjectTextToBinary(c.Text));
    const std::vector<std::uint8_t> written = cl::WriteComponent(*first);
    const std::string text = cl::ObjectBinaryToText(written.data(), written.size());
    EXPECT_EQ(ObjectLines(text), ObjectLines(c.Text)) << text;
    TOwnedForm second = Read(written);
    EXPECT_EQ(Describe(*second), Describe(*first));
    EXPECT_EQ(cl::WriteComponent(*second), written);
  }
}

TEST_F(StreamOrderTest, AParentsOrderOfItsControlsWinsOverTheOrderOfMaking) {
  // Made A1, A2 (windowed) and L1, L2 (not), then A1 and L1 moved away and
  // back: the panel lists A2, A1 and L2, L1, against the owner's A1, A2, L1,
  // L2. Both of the panel's lists come back; the owner's order only
  // interleaves them (A1 before L2).
  TOwnedForm form(new TOrderForm(nullptr));
  form->SetName("Form1");
  auto* panel = new cl::TPanel(form.get());
  panel->SetName("Panel1");
  panel->SetParent(form.get());
  cl::TControl* made[4] = {new cl::TButton(form.get()), new cl::TButton(form.get()),
                           new cl::TBevel(form.get()), new cl::TBevel(form.get())};
  const char* names[4] = {"A1", "A2", "L1", "L2"};
  for (int i = 0; i < 4; ++i) {
    made[i]->SetName(names[i]);
    made[i]->SetParent(panel);
  }
  for (cl::TControl* moved : {made[0], made[2]}) {
    moved->SetParent(form.get());
    moved->SetParent(panel);
  }
  const std::vector<std::uint8_t> written = cl::WriteComponent(*form);
  EXPECT_EQ(ObjectLines(cl::ObjectBinaryToText(written.data(), written.size())),
            (std::vector<std::string>{"object Form1: TOrderForm", "  object Panel1: TPanel",
                                      "    object A2: TButton", "    object A1: TButton",
                                      "    object L2: TBevel", "    object L1: TBevel"}));
  TOwnedForm copy = Read(written);
  auto* copied = dynamic_cast<cl::TPanel*>(copy->FindComponent("Panel1"));
  ASSERT_NE(copied, nullptr);
  std::string order;
  for (int i = 0; i < copied->ControlCount(); ++i)
    order += copied->Controls(i)->Name() + " ";
  EXPECT_EQ(order, "L2 L1 A2 A1 ");
}

}  // namespace
