// A stored form names the handlers of double clicks and of drag and drop by
// their published methods, and input then runs them with the classic
// arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessFixture.h"

namespace {

// Builds a form from text, drives it with simulated mouse input and compares the handler calls, in
// order, with an expected list. Each handler appends one line to Log, and the class info ties the
// method names used in the text to those handlers, so reading the text can connect them to the two
// panels. The standard classes are registered before the read because the text creates panels, and
// the form is shown before its native window receives input.
class TDragForm : public cl::TForm {
  CL_CLASS(TDragForm)
 public:
  explicit TDragForm(cl::TComponent* owner) : cl::TForm(owner) {}

  void SourceDblClick(cl::TObject*) { Log.push_back("dblclick"); }
  // Leaves the drag object reference untouched, so the later handlers receive the panel itself as
  // the source.
  void SourceStartDrag(cl::TObject* sender, cl::TObject*&) {
    Log.push_back("start " + Named(sender));
  }
  void SourceEndDrag(cl::TObject* sender, cl::TObject* target, int x, int y) {
    Log.push_back("end " + Named(sender) + " on " + Named(target) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  }
  void TargetDragOver(cl::TObject* sender, cl::TObject* source, int, int, cl::TDragState state,
                      bool& accept) {
    Log.push_back("over " + Named(sender) + " from " + Named(source) + " " + std::to_string(state));
    // Acceptance is what lets the release over this panel end in a drop.
    accept = true;
  }
  void TargetDragDrop(cl::TObject* sender, cl::TObject* source, int x, int y) {
    Log.push_back("drop " + Named(sender) + " from " + Named(source) + " " + std::to_string(x) +
                  "," + std::to_string(y));
  }

  std::vector<std::string> Log;

 private:
  static std::string Named(cl::TObject* o) {
    // The cast gives null both for a null object and for one that is not a component, so either is
    // logged as "none".
    auto* c = dynamic_cast<cl::TComponent*>(o);
    return c == nullptr ? "none" : c->Name();
  }
};

const cl::TClassInfo& TDragForm::StaticClassInfo() {
  using C = TDragForm;
  // The strings must match the handler names in the stored text.
  static const cl::TClassInfo* info =
      cl::TClassBuilder<C>("TDragForm", &cl::TForm::StaticClassInfo())
          .Method("SourceDblClick", &C::SourceDblClick)
          .Method("SourceStartDrag", &C::SourceStartDrag)
          .Method("SourceEndDrag", &C::SourceEndDrag)
          .Method("TargetDragOver", &C::TargetDragOver)
          .Method("TargetDragDrop", &C::TargetDragDrop)
          .Build();
  return *info;
}

class StoredHandlersTest : public cltest::HeadlessTest {};

TEST_F(StoredHandlersTest, AStoredFormBindsTheInputHandlersByName) {
  cl::RegisterStandardClasses();
  auto* form = new TDragForm(cl::Application);
  const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(R"(object DragForm: TDragForm
  Left = 0
  Top = 0
  Width = 408
  Height = 323
  object Source: TPanel
    Left = 10
    Top = 10
    Width = 100
    Height = 50
    DragMode = dmAutomatic
    DragCursor = crHandPoint
    OnDblClick = SourceDblClick
    OnStartDrag = SourceStartDrag
    OnEndDrag = SourceEndDrag
  end
  object Target: TPanel
    Left = 150
    Top = 100
    Width = 100
    Height = 50
    OnDragOver = TargetDragOver
    OnDragDrop = TargetDragDrop
  end
end
)");
  cl::ReadComponent(*form, bytes.data(), bytes.size());
  form->Show();
  const cl::TNativeWindow w = form->NativeWindow();
  Headless().DoubleClickMouse(w, 20, 20);
  Headless().PressMouse(w, 60, 40);  // a new press: the last one was a double click's
  // One jump from inside Source to inside Target, which spans 150 to 250 across and 100 to 150
  // down.
  Headless().MoveMouse(w, 160, 110);
  // Handlers get coordinates relative to Target: 170 - 150 = 20 and 115 - 100 = 15.
  Headless().ReleaseMouse(w, 170, 115);
  cl::Application->ProcessMessages();
  // Comparing the whole log also catches extra calls and an end that comes before its drop.
  EXPECT_EQ(form->Log,
            (std::vector<std::string>{"dblclick", "start Source", "over Target from Source 0",
                                      "over Target from Source 2", "drop Target from Source 20,15",
                                      "end Source on Target 20,15"}));
}

}  // namespace
