// Stored forms with popup menus, timers and hints: written and read back
// through the binary stream and its text form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Keys.h"
#include "classlib/Form.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "controls/Button.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessScope.h"

namespace {

// A form class with a published handler for the items to name.
class TMenuForm : public cl::TForm {
  CL_CLASS(TMenuForm)
 public:
  using TForm::TForm;
  void OpenClick(cl::TObject*) { ++Opened; }
  int Opened = 0;
};

const cl::TClassInfo& TMenuForm::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TMenuForm>("TMenuForm", &cl::TForm::StaticClassInfo())
          .Method("OpenClick", &TMenuForm::OpenClick)
          .Build();
  return *info;
}

struct TFreer {
  void operator()(cl::TObject* o) const { cl::Free(o); }
};
using TOwnedForm = std::unique_ptr<TMenuForm, TFreer>;

template <class T>
T* Make(cl::TComponent* owner, const char* name) {
  auto* c = new T(owner);
  c->SetName(name);
  return c;
}

class MenuStreamTest : public ::testing::Test {
 protected:
  MenuStreamTest() { cl::RegisterStandardClasses(); }

  // Form1: a panel with a hint and the menu, a button inside it that
  // follows the panel's ShowHint, a timer, and a menu of three items: a
  // command, a separator and one with a sub-menu.
  TOwnedForm BuildForm() {
    TOwnedForm form(new TMenuForm(nullptr));
    form->SetName("Form1");
    auto* panel = Make<cl::TPanel>(form.get(), "Panel1");
    panel->SetParent(form.get());
    panel->SetHint("Files|Everything about files");
    panel->SetShowHint(true);
    auto* button = Make<cl::TButton>(form.get(), "Button1");
    button->SetParent(panel);
    button->SetHint("Press me");
    auto* menu = Make<cl::TPopupMenu>(form.get(), "PopupMenu1");
    auto* open = Make<cl::TMenuItem>(form.get(), "Open1");
    open->SetCaption("&Open");
    open->SetShortCut(cl::scCtrl | 'O');
    open->SetDefault(true);
    cl::SetMethodProp(*open, "OnClick", *form, "OpenClick");
    auto* line = Make<cl::TMenuItem>(form.get(), "N1");
    line->SetCaption("-");
    auto* recent = Make<cl::TMenuItem>(form.get(), "Recent1");
    recent->SetCaption("&Recent");
    auto* first = Make<cl::TMenuItem>(form.get(), "First1");
    first->SetCaption("First 'file'");
    first->SetChecked(true);
    first->SetEnabled(false);
    menu->Items()->Add(open);
    menu->Items()->Add(line);
    menu->Items()->Add(recent);
    recent->Add(first);
    panel->SetPopupMenu(menu);
    auto* timer = Make<cl::TTimer>(form.get(), "Timer1");
    timer->SetInterval(250);
    timer->SetEnabled(false);
    return form;
  }

  testsupport::THeadlessScope<> FBackend;
};

TEST_F(MenuStreamTest, AFormWithAMenuTimerAndHintsRoundTripsThroughBothFormats) {
  TOwnedForm form = BuildForm();
  const std::vector<std::uint8_t> bytes = cl::WriteComponent(*form);
  const std::string text = cl::ObjectBinaryToText(bytes.data(), bytes.size());
  // The items stand under their menu and the sub-item under its item, each
  // once; the menu follows the form's controls.
  const auto at = [&](const char* s) { return text.find(s); };
  ASSERT_NE(at("object PopupMenu1: TPopupMenu"), std::string::npos) << text;
  EXPECT_LT(at("object Button1: TButton"), at("object PopupMenu1"));
  EXPECT_LT(at("object PopupMenu1"), at("object Open1: TMenuItem"));
  EXPECT_LT(at("object Recent1"), at("object First1"));
  EXPECT_EQ(text.find("object Open1", at("object Open1") + 1), std::string::npos);
  EXPECT_NE(at("OnClick = OpenClick"), std::string::npos);
  EXPECT_NE(at("ShortCut = 16463"), std::string::npos);  // Ctrl+O
  EXPECT_NE(at("Hint = 'Files|Everything about files'"), std::string::npos);
  EXPECT_NE(at("Interval = 250"), std::string::npos);
  EXPECT_EQ(cl::ObjectTextToBinary(text), bytes);

  // Read back from the text form's binary.
  const std::vector<std::uint8_t> again = cl::ObjectTextToBinary(text);
  TOwnedForm copy(new TMenuForm(nullptr));
  copy->SetLoading(true);
  cl::ReadComponent(*copy, again.data(), again.size());
  copy->SetLoading(false);
  copy->Loaded();
  EXPECT_EQ(cl::WriteComponent(*copy), bytes);
  auto* menu = dynamic_cast<cl::TPopupMenu*>(copy->FindComponent("PopupMenu1"));
  auto* panel = dynamic_cast<cl::TPanel*>(copy->FindComponent("Panel1"));
  auto* button = dynamic_cast<cl::TButton*>(copy->FindComponent("Button1"));
  ASSERT_TRUE(menu && panel && button);
  EXPECT_EQ(panel->PopupMenu(), menu);
  EXPECT_EQ(panel->Hint(), "Files|Everything about files");
  EXPECT_TRUE(panel->ShowHint());
  EXPECT_TRUE(button->ParentShowHint());
  EXPECT_TRUE(button->ShowHint());
  EXPECT_EQ(button->Hint(), "Press me");
  cl::TMenuItem* items = menu->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Caption(), "&Open");
  EXPECT_EQ(items->Items(0)->ShortCut(), cl::scCtrl | 'O');
  EXPECT_TRUE(items->Items(0)->Default());
  EXPECT_TRUE(items->Items(1)->IsLine());
  ASSERT_EQ(items->Items(2)->Count(), 1);
  cl::TMenuItem* first = items->Items(2)->Items(0);
  EXPECT_EQ(first->Name(), "First1");
  EXPECT_EQ(first->Caption(), "First 'file'");
  EXPECT_TRUE(first->Checked());
  EXPECT_FALSE(first->Enabled());
  EXPECT_EQ(first->GetParentMenu(), menu);
  items->Items(0)->Click();
  EXPECT_EQ(copy->Opened, 1);
  EXPECT_EQ(form->Opened, 0);
  auto* timer = dynamic_cast<cl::TTimer*>(copy->FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 250);
  EXPECT_FALSE(timer->Enabled());
}

TEST_F(MenuStreamTest, AMenuItemInsideAControlIsAReadErrorThatLeavesNothingBehind) {
  const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(
      "object Form1: TMenuForm\n  object P: TPanel\n"
      "    object Stray: TMenuItem\n    end\n  end\nend\n");
  TOwnedForm form(new TMenuForm(nullptr));
  EXPECT_THROW(cl::ReadComponent(*form, bytes.data(), bytes.size()), cl::EReadError);
  EXPECT_EQ(form->ComponentCount(), 0);
}

}  // namespace

namespace {

TEST_F(MenuStreamTest, ItemsOfAMenuThatIsNotWrittenAreLeftOutAndLooseItemsRoundTrip) {
  // The form owns the items, but the menu belongs to another owner: the
  // items could not be read back anywhere, so they are not written.
  TOwnedForm form(new TMenuForm(nullptr));
  form->SetName("Form1");
  cl::TComponent elsewhere(nullptr);
  auto* menu = new cl::TPopupMenu(&elsewhere);
  auto* item = Make<cl::TMenuItem>(form.get(), "Lost1");
  menu->Items()->Add(item);
  Make<cl::TMenuItem>(form.get(), "Loose1");  // in no menu: written, as any component
  const std::vector<std::uint8_t> bytes = cl::WriteComponent(*form);
  const std::string text = cl::ObjectBinaryToText(bytes.data(), bytes.size());
  EXPECT_EQ(text.find("Lost1"), std::string::npos) << text;
  EXPECT_NE(text.find("object Loose1: TMenuItem"), std::string::npos) << text;
  // And read back as an item of no menu.
  TOwnedForm copy(new TMenuForm(nullptr));
  cl::ReadComponent(*copy, bytes.data(), bytes.size());
  auto* loose = dynamic_cast<cl::TMenuItem*>(copy->FindComponent("Loose1"));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(cl::WriteComponent(*copy), bytes);
}

}  // namespace
