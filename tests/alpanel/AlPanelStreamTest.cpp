// A stored form can hold an aligning panel: all 52 published properties go
// through both stored formats and come back equal, and reading applies them
// in declaration order, so that a stored active panel meets its own guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "alpanel/AlPanel.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/Menus.h"
#include "controls/Bevel.h"
#include "controls/StandardControls.h"
#include "formstream/TextForm.h"
#include "support/HeadlessScope.h"

using namespace alpanel;
using namespace cl;

namespace {

// A form with a published method for every kind of event the panel has.
class TPanelHost : public TForm {
  CL_CLASS(TPanelHost)
 public:
  explicit TPanelHost(TComponent* owner) : TForm(owner) {}
  void Notify(TObject*) {}
  void Mouse(TObject*, TMouseButton, TShiftState, int, int) {}
  void MouseMoved(TObject*, TShiftState, int, int) {}
  void DragDrop(TObject*, TObject*, int, int) {}
  void DragOver(TObject*, TObject*, int, int, TDragState, bool&) {}
  void StartDrag(TObject*, TObject*&) {}
};

const TClassInfo& TPanelHost::StaticClassInfo() {
  using C = TPanelHost;
  static const TClassInfo* info = TClassBuilder<C>("TPanelHost", &TForm::StaticClassInfo())
                                      .Method("Notify", &C::Notify)
                                      .Method("Mouse", &C::Mouse)
                                      .Method("MouseMoved", &C::MouseMoved)
                                      .Method("DragDrop", &C::DragDrop)
                                      .Method("DragOver", &C::DragOver)
                                      .Method("StartDrag", &C::StartDrag)
                                      .Build();
  return *info;
}

class AlPanelStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scope = std::make_unique<TApplicationScope>();
    RegisterStandardClasses();
    RegisterClass(TAligningPanel::StaticClassInfo());
    RegisterClass(TPanelHost::StaticClassInfo());
  }
  void TearDown() override { Scope.reset(); }

  TPanelHost* NewHost() { return new TPanelHost(Application); }

  testsupport::THeadlessScope<> BackendScope;
  std::unique_ptr<TApplicationScope> Scope;
};

// Every property at a value other than its default, as far as they allow
// each other (Color and Font are stored only while not taken from the
// parent, so ParentColor and ParentFont keep their defaults).
TAligningPanel* FillPanel(TPanelHost& host) {
  auto* menu = new TPopupMenu(&host);
  menu->SetName("Menu1");
  auto* p = new TAligningPanel(&host);
  p->SetName("Aligner");
  p->SetParent(&host);
  p->SetTag(7);
  p->SetBounds(3, 4, 300, 200);
  p->SetCursor(-21);
  p->SetHint("proportional");
  p->SetHelpContext(5);
  p->SetMinHeight(260);
  p->SetMinWidth(420);
  p->SetMoveHorizontaly(false);
  p->SetMoveVerticaly(false);
  p->SetSizePanelsBevels(true);
  p->SetGlueLabels(true);
  p->SetAlignment(taLeftJustify);
  p->SetBevelInner(bvLowered);
  p->SetBevelOuter(bvNone);
  p->SetBevelWidth(2);
  p->SetBorderWidth(3);
  p->SetBorderStyle(bsSingle);
  p->SetDragCursor(-18);
  p->SetDragMode(dmAutomatic);
  p->SetEnabled(false);
  p->SetCaption("It's");
  p->SetColor(clRed);
  p->SetCtl3D(false);
  p->Font()->SetName("Arial");
  p->Font()->SetHeight(-13);
  p->Font()->SetColor(clBlue);
  p->Font()->SetStyle({fsBold, fsItalic});
  p->SetLocked(true);
  p->SetParentCtl3D(false);
  p->SetParentShowHint(false);
  p->SetPopupMenu(menu);
  p->SetShowHint(true);
  p->SetTabOrder(3);
  p->SetTabStop(true);
  p->SetVisible(false);
  for (const char* e : {"OnClick", "OnDblClick", "OnEnter", "OnExit", "OnResize"})
    SetMethodProp(*p, e, host, "Notify");
  for (const char* e : {"OnMouseDown", "OnMouseUp"})
    SetMethodProp(*p, e, host, "Mouse");
  SetMethodProp(*p, "OnMouseMove", host, "MouseMoved");
  SetMethodProp(*p, "OnDragDrop", host, "DragDrop");
  SetMethodProp(*p, "OnEndDrag", host, "DragDrop");
  SetMethodProp(*p, "OnDragOver", host, "DragOver");
  SetMethodProp(*p, "OnStartDrag", host, "StartDrag");
  return p;
}

// The value of one property as text, whatever its kind.
std::string ValueOf(const TObject& o, const TPropInfo& p) {
  switch (p.Kind) {
    case TTypeKind::String:
      return p.GetStr(o);
    case TTypeKind::Component: {
      TComponent* c = p.GetComponent(o);
      return c ? c->Name() : "nil";
    }
    case TTypeKind::Method: {
      const TMethodInfo* m = p.GetMethod(o).second;
      return m ? m->Name() : "nil";
    }
    case TTypeKind::Class: {
      std::string s;
      const TPersistent* nested = p.GetObject(o);
      for (const TPropInfo* q : nested->ClassInfo().Properties())
        s += q->Name + "=" + ValueOf(*nested, *q) + ";";
      return s;
    }
    default:
      return std::to_string(p.GetOrd(o));
  }
}

void ExpectSameProperties(const TAligningPanel& a, const TAligningPanel& b) {
  const auto& props = a.ClassInfo().Properties();
  ASSERT_EQ(props.size(), 52u);
  for (const TPropInfo* p : props)
    EXPECT_EQ(ValueOf(a, *p), ValueOf(b, *p)) << p->Name;
}

TEST_F(AlPanelStreamTest, AllPropertiesSurviveBothFormats) {
  TPanelHost* source = NewHost();
  source->SetName("Host");
  TAligningPanel* original = FillPanel(*source);
  std::vector<std::uint8_t> binary = WriteComponent(*source);

  // Binary, and binary turned into text and back, read into fresh forms.
  std::string text = ObjectBinaryToText(binary.data(), binary.size());
  EXPECT_NE(text.find("object Aligner: TAligningPanel"), std::string::npos);
  EXPECT_NE(text.find("MoveHorizontaly = False"), std::string::npos);
  std::vector<std::uint8_t> again = ObjectTextToBinary(text);
  EXPECT_EQ(again, binary);

  for (const std::vector<std::uint8_t>* stream : {&binary, &again}) {
    // Unowned, so that its name does not meet the source's among the
    // application's forms.
    auto* copy = new TPanelHost(nullptr);
    ReadComponent(*copy, stream->data(), stream->size());
    auto* read = dynamic_cast<TAligningPanel*>(copy->FindComponent("Aligner"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Parent(), copy);
    ExpectSameProperties(*original, *read);
    EXPECT_EQ(read->PopupMenu(), copy->FindComponent("Menu1"));
    EXPECT_EQ(read->OnClick().Data(), copy);
    Free(copy);
  }
}

TEST_F(AlPanelStreamTest, DefaultsAreLeftOutAndAnActivePanelIsStored) {
  TPanelHost* source = NewHost();
  auto* p = new TAligningPanel(source);
  p->SetName("Aligner");
  p->SetParent(source);
  p->SetMinWidth(-5);
  p->SetAligningActive(true);
  std::vector<std::uint8_t> binary = WriteComponent(*source);
  std::string text = ObjectBinaryToText(binary.data(), binary.size());
  EXPECT_NE(text.find("AligningActive = True"), std::string::npos);
  EXPECT_NE(text.find("MinWidth = -5"), std::string::npos);
  for (const char* left : {"MinHeight", "MoveHorizontaly", "MoveVerticaly", "SizePanelsBevels",
                           "GlueLabels", "BevelOuter", "Alignment"})
    EXPECT_EQ(text.find(left), std::string::npos) << left;

  TPanelHost* copy = NewHost();
  ReadComponent(*copy, binary.data(), binary.size());
  auto* read = dynamic_cast<TAligningPanel*>(copy->FindComponent("Aligner"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->AligningActive());
  EXPECT_EQ(read->MinWidth(), -5);
  EXPECT_EQ(read->GeometryCount(), 0);
}

// The offset of the value that follows the property `name` in `binary`.
std::size_t ValueOffset(const std::vector<std::uint8_t>& binary, const std::string& name) {
  const std::string bytes(binary.begin(), binary.end());
  const std::size_t at = bytes.find(static_cast<char>(name.size()) + name);
  EXPECT_NE(at, std::string::npos) << name;
  return at + 1 + name.size();
}

// AligningActive is the first of the panel's own properties, so a stored
// active panel with a guarded property away from its default refuses that
// property while it is read, with the guard's own exception and message,
// located as the reader's own errors are; the reader takes back what it
// made.
TEST_F(AlPanelStreamTest, StoredActivePanelMeetsItsGuard) {
  for (const char* guarded : {"MoveHorizontaly = False", "MoveVerticaly = False",
                              "SizePanelsBevels = True", "GlueLabels = True"}) {
    std::string text = std::string("object Host: TPanelHost\n") +
                       "  object Aligner: TAligningPanel\n"
                       "    AligningActive = True\n"
                       "    " +
                       guarded + "\n  end\nend\n";
    std::vector<std::uint8_t> binary = ObjectTextToBinary(text);
    const std::string name = std::string(guarded).substr(0, std::string(guarded).find(' '));
    TPanelHost* host = NewHost();
    try {
      ReadComponent(*host, binary.data(), binary.size());
      ADD_FAILURE() << guarded << " was accepted";
    } catch (const ECannotAssignToActive& e) {
      EXPECT_EQ(e.Message(), "Cannot assign when AligningActive");
      EXPECT_EQ(e.Text(), "Setting Aligner." + name + ": Cannot assign when AligningActive" +
                              " at offset " + std::to_string(ValueOffset(binary, name)));
      EXPECT_STREQ(e.what(), e.Text().c_str());
    }
    EXPECT_EQ(host->ComponentCount(), 0) << guarded;
    EXPECT_EQ(host->ControlCount(), 0) << guarded;
    Free(host);
  }
}

// A panel that the root made with its children before the read, which the
// stream names as inherited and switches on, has more children than
// records can hold: the panel's own exception, with the place of the
// property. (A stream cannot open a panel it read itself a second time.)
TEST_F(AlPanelStreamTest, SwitchingOnAPanelWithTooManyChildrenIsLocated) {
  const std::string text =
      "object Host: TPanelHost\n  inherited Aligner: TAligningPanel\n"
      "    AligningActive = True\n  end\nend\n";
  const std::vector<std::uint8_t> binary = ObjectTextToBinary(text);
  TPanelHost* host = NewHost();
  auto* aligner = new TAligningPanel(host);
  aligner->SetName("Aligner");
  aligner->SetParent(host);
  for (int i = 0; i <= TAligningPanel::MaxGeometryCount; ++i)
    (new TBevel(host))->SetParent(aligner);
  try {
    ReadComponent(*host, binary.data(), binary.size());
    ADD_FAILURE() << "accepted";
  } catch (const ETooManyControls& e) {
    EXPECT_EQ(e.Message(), "Too many controls to handle");
    EXPECT_EQ(e.Text(), "Setting Aligner.AligningActive: Too many controls to handle at offset " +
                            std::to_string(ValueOffset(binary, "AligningActive")));
  }
  EXPECT_FALSE(aligner->AligningActive());
  Free(host);
}

}  // namespace
