// An event whose handler is a method of a component that is being destroyed
// does not run: the closure knows the component it calls, and that
// component is marked destroying before any destructor of it runs. An event
// whose handler's component is alive runs once, as ever.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessFixture.h"

namespace {

// One run of a handler: which one, on what object, for which sender, and
// whether that object was already being destroyed. Kept outside the object,
// which a faulty run finds half destroyed.
struct TCall {
  std::string Handler;
  const cl::TObject* Target;
  const cl::TObject* Sender;
  bool TargetDestroying;
  bool operator==(const TCall&) const = default;
};

std::vector<TCall> Calls;

void PrintTo(const TCall& c, std::ostream* os) {
  *os << c.Handler << " on " << c.Target << " from " << c.Sender
      << (c.TargetDestroying ? " (destroying)" : "");
}

// A form whose published methods stored forms and code bind to events of
// every shape: one argument, five, and one through a reference.
class THandlerForm : public cl::TForm {
  CL_CLASS(THandlerForm)
 public:
  explicit THandlerForm(cl::TComponent* owner) : cl::TForm(owner) {}

  void FormDestroy(cl::TObject* sender) { Note("FormDestroy", sender); }
  void SourceClick(cl::TObject* sender) { Note("SourceClick", sender); }
  void SourceResize(cl::TObject* sender) { Note("SourceResize", sender); }
  void SourceMouseDown(cl::TObject* sender, cl::TMouseButton, cl::TShiftState, int, int) {
    Note("SourceMouseDown", sender);
  }
  void SourceDragOver(cl::TObject* sender, cl::TObject*, int, int, cl::TDragState, bool& accept) {
    Note("SourceDragOver", sender);
    accept = true;
  }

 private:
  void Note(const char* handler, cl::TObject* sender) {
    Calls.push_back({handler, this, sender, IsDestroying()});
  }
};

const cl::TClassInfo& THandlerForm::StaticClassInfo() {
  using C = THandlerForm;
  static const cl::TClassInfo* info =
      cl::TClassBuilder<C>("THandlerForm", &cl::TForm::StaticClassInfo())
          .Method("FormDestroy", &C::FormDestroy)
          .Method("SourceClick", &C::SourceClick)
          .Method("SourceResize", &C::SourceResize)
          .Method("SourceMouseDown", &C::SourceMouseDown)
          .Method("SourceDragOver", &C::SourceDragOver)
          .Build();
  return *info;
}

// A component that does one last thing to another one as it goes, as a
// part whose removal resizes the container that showed it.
class TLastDeed : public cl::TComponent {
 public:
  TLastDeed(cl::TComponent* owner, std::function<void()> deed)
      : cl::TComponent(owner), FDeed(std::move(deed)) {}
  void BeforeDestruction() override {
    FDeed();
    cl::TComponent::BeforeDestruction();
  }

 private:
  std::function<void()> FDeed;
};

class DestroyingTargetTest : public cltest::HeadlessTest {
 protected:
  void SetUp() override {
    cltest::HeadlessTest::SetUp();
    cl::RegisterStandardClasses();
    cl::RegisterClass(THandlerForm::StaticClassInfo());
    Calls.clear();
  }

  static THandlerForm* ReadForm(const char* text) {
    auto* form = new THandlerForm(cl::Application);
    const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(text);
    cl::ReadComponent(*form, bytes.data(), bytes.size());
    return form;
  }
};

// The handler a stored form names is the root's, so the inner form's
// OnDestroy calls the outer form, which destroys the inner one from its
// base class's destructor.
const char* const NestedForm = R"(object Outer: THandlerForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  OnDestroy = FormDestroy
  object Inner: THandlerForm
    OnDestroy = FormDestroy
  end
end
)";

TEST_F(DestroyingTargetTest, ANestedFormsOnDestroySkipsItsDestroyingOwner) {
  THandlerForm* outer = ReadForm(NestedForm);
  auto* inner = static_cast<cl::TForm*>(outer->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->Parent(), outer);
  cl::Free(outer);
  // The outer form's own OnDestroy runs, on a whole form; the inner one's
  // would run on the outer form half destroyed, and does not.
  EXPECT_EQ(Calls, (std::vector<TCall>{{"FormDestroy", outer, outer, false}}));
}

TEST_F(DestroyingTargetTest, ANestedFormsOnDestroyRunsWhileItsOwnerLives) {
  THandlerForm* outer = ReadForm(NestedForm);
  cl::TComponent* inner = outer->FindComponent("Inner");
  cl::Free(inner);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"FormDestroy", outer, inner, false}}));
  cl::Free(outer);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"FormDestroy", outer, inner, false},
                                       {"FormDestroy", outer, outer, false}}));
}

// One kind of event: the component that raises it (made on `host`, a form
// that outlives the case), how its handler is bound to the handler form,
// and what raises it.
struct TEventCase {
  const char* Name;
  std::function<cl::TComponent*(cl::TForm& host)> Make;
  std::function<void(cl::TComponent& source, THandlerForm& handlers)> Bind;
  // May destroy the source, and then clears the reference.
  std::function<void(cl::TComponent*& source)> Raise;
};

cl::TComponent* PanelOn(cl::TForm& host) {
  auto* panel = new cl::TPanel(&host);
  panel->SetParent(&host);
  return panel;
}

std::function<void(cl::TComponent&, THandlerForm&)> ByName(const char* event, const char* method) {
  return [event, method](cl::TComponent& source, THandlerForm& handlers) {
    cl::SetMethodProp(source, event, handlers, method);
  };
}

cl::TControl& AsControl(cl::TComponent* c) {
  return *static_cast<cl::TControl*>(c);
}

const TEventCase EventCases[] = {
    {"OnDestroy of another form", [](cl::TForm&) { return new cl::TForm(cl::Application); },
     ByName("OnDestroy", "FormDestroy"), [](cl::TComponent*& s) { cl::FreeAndNil(s); }},
    {"OnClick bound by name", PanelOn, ByName("OnClick", "SourceClick"),
     [](cl::TComponent*& s) { AsControl(s).Click(); }},
    {"OnClick bound in code", PanelOn,
     [](cl::TComponent& s, THandlerForm& h) {
       AsControl(&s).SetOnClick(cl::TNotifyEvent(&h, &THandlerForm::SourceClick));
     },
     [](cl::TComponent*& s) { AsControl(s).Click(); }},
    {"OnResize", PanelOn, ByName("OnResize", "SourceResize"),
     [](cl::TComponent*& s) { AsControl(s).SetWidth(AsControl(s).Width() + 10); }},
    {"OnMouseDown, five arguments", PanelOn, ByName("OnMouseDown", "SourceMouseDown"),
     [](cl::TComponent*& s) { AsControl(s).OnMouseDown()(s, cl::mbLeft, {}, 3, 4); }},
    {"OnDragOver, an argument by reference", PanelOn, ByName("OnDragOver", "SourceDragOver"),
     [](cl::TComponent*& s) {
       bool accept = false;
       AsControl(s).OnDragOver()(s, s, 3, 4, cl::dsDragMove, accept);
     }},
};

TEST_F(DestroyingTargetTest, AnEventRunsForALiveTargetAndNotForADestroyingOne) {
  auto* host = new cl::TForm(cl::Application);
  for (const TEventCase& c : EventCases) {
    SCOPED_TRACE(c.Name);
    Calls.clear();
    auto* handlers = new THandlerForm(cl::Application);

    // The handler's form lives: the event runs once, on it.
    cl::TComponent* source = c.Make(*host);
    c.Bind(*source, *handlers);
    cl::Free(new TLastDeed(handlers, [&] { c.Raise(source); }));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Target, handlers);
    EXPECT_FALSE(Calls[0].TargetDestroying);

    // The same event raised while the handler's form is destroyed (by a
    // part the form owns, from the form's base class's destructor) does
    // not run.
    if (source == nullptr)
      source = c.Make(*host);
    c.Bind(*source, *handlers);
    new TLastDeed(handlers, [&] { c.Raise(source); });
    cl::Free(handlers);
    EXPECT_EQ(Calls.size(), 1u);
    // The source outlived the handler's form; its event still names that
    // form and is never raised again.
    cl::Free(source);
  }
}

}  // namespace
