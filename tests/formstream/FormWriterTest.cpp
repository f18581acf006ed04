// Writing components as binary stored forms, and reading them back.
#include "classlib/FormWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "TestClasses.h"
#include "classlib/FormReader.h"
#include "formstream/TextForm.h"

namespace streamtest {
namespace {

struct TFreer {
  void operator()(TObject* o) const { cl::Free(o); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFreer>;

template <class T>
T* Make(TComponent* owner, const char* name, TWinControl* parent = nullptr) {
  auto* c = new T(owner);
  c->SetName(name);
  if constexpr (std::is_base_of_v<TControl, T>)
    if (parent != nullptr)
      c->SetParent(parent);
  return c;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return cl::ObjectBinaryToText(bytes.data(), bytes.size());
}

class FormWriterTest : public ::testing::Test {
 protected:
  FormWriterTest() : Root(new TTestRoot()) {
    RegisterTestClasses();
    Root->SetName("Root1");
  }

  // A container holding a non-windowed and a windowed child (the windowed
  // one made first), the windowed one with nested properties, a reference
  // and an event; and a component that is not a control.
  void BuildForm() {
    Root->SetBounds(10, 20, 300, 200);
    Panel = Make<TTestPanel>(Root.get(), "Panel1", Root.get());
    Inner = Make<TTestPanel>(Root.get(), "Inner1", Panel);
    Leaf = Make<TTestLeaf>(Root.get(), "Leaf1", Panel);
    Thing = Make<TTestThing>(Root.get(), "Thing1");
    Panel->SetBounds(1, 2, 150, 100);
    Inner->SetCount(200);
    Inner->SetShade(shLight);
    Inner->SetOptions({opSecond, opThird});
    Inner->SetNote(std::string(300, 'n'));
    Inner->Style()->SetColor(clRed);
    Inner->Style()->SetFace("Mono");
    Inner->Style()->Inner()->SetDepth(4);
    Inner->SetBuddy(Thing);
    Inner->SetSecret(99);
    cl::SetMethodProp(*Inner, "OnPing", *Root, "Ping");
    Leaf->SetCaption("it's");
    Thing->SetValue(-70000);
    Thing->SetTag(5);
  }

  TOwned<TTestRoot> Root;
  TTestPanel* Panel = nullptr;
  TTestPanel* Inner = nullptr;
  TTestLeaf* Leaf = nullptr;
  TTestThing* Thing = nullptr;
};

TEST_F(FormWriterTest, WritesStoredPropertiesInDeclarationOrderAndChildrenUnderTheirParents) {
  BuildForm();
  // Bounds have no default and are always written; the colour and the
  // font follow the parent and are left out, and so are every default and
  // the property that is never stored (Secret). A set member order, a
  // colour by name, a long string and dotted nested names; the windowed
  // Inner1 before the leaf, in the order they were made, though the
  // panel lists its non-windowed children first; the component that is not
  // a control last, under the root.
  EXPECT_EQ(Text(cl::WriteComponent(*Root)), R"(object Root1: TTestRoot
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  object Panel1: TTestPanel
    Left = 1
    Top = 2
    Width = 150
    Height = 100
    object Inner1: TTestPanel
      Left = 0
      Top = 0
      Width = 0
      Height = 0
      Count = 200
      Shade = shLight
      Options = [opSecond, opThird]
      Note = ')" + std::string(300, 'n') + R"('
      Style.Color = clRed
      Style.Face = 'Mono'
      Style.Inner.Depth = 4
      Buddy = Thing1
      OnPing = Ping
    end
    object Leaf1: TTestLeaf
      Left = 0
      Top = 0
      Width = 0
      Height = 0
      Caption = 'it''s'
    end
  end
  object Thing1: TTestThing
    Tag = 5
    Value = -70000
  end
end
)");
}

TEST_F(FormWriterTest, WrittenFormReadsBackEqualAndSurvivesTheTextForm) {
  BuildForm();
  std::vector<std::uint8_t> bytes = cl::WriteComponent(*Root);

  TOwned<TTestRoot> copy(new TTestRoot());
  cl::ReadComponent(*copy, bytes.data(), bytes.size());
  // Writing the copy gives the same stream: every stored property is equal.
  EXPECT_EQ(cl::WriteComponent(*copy), bytes);
  auto* panel = dynamic_cast<TTestPanel*>(copy->FindComponent("Panel1"));
  auto* inner = dynamic_cast<TTestPanel*>(copy->FindComponent("Inner1"));
  auto* thing = copy->FindComponent("Thing1");
  ASSERT_TRUE(panel && inner && thing);
  EXPECT_EQ(inner->Parent(), panel);
  EXPECT_EQ(panel->Controls(0)->Name(), "Leaf1");
  EXPECT_EQ(inner->Style()->Inner()->Depth(), 4);
  EXPECT_EQ(inner->Buddy(), thing);
  EXPECT_EQ(inner->Secret(), 0);
  inner->OnPing()(inner);
  EXPECT_EQ(copy->Pings, 1);
  EXPECT_EQ(Root->Pings, 0);

  std::string text = Text(bytes);
  EXPECT_EQ(cl::ObjectTextToBinary(text), bytes);
}

TEST_F(FormWriterTest, LeavesOutWhatTheReaderCouldNotResolve) {
  TOwned<TTestRoot> other(new TTestRoot());
  other->SetName("Other");
  auto* foreign = Make<TTestThing>(other.get(), "Foreign");
  auto* panel = Make<TTestPanel>(Root.get(), "Panel1", Root.get());
  // An event bound to another object, a reference to another root's
  // component, and a control of another owner shown inside our panel.
  cl::SetMethodProp(*panel, "OnPing", *other, "Ping");
  panel->SetBuddy(foreign);
  Make<TTestLeaf>(other.get(), "Visitor", panel);
  // A control of ours without a parent still belongs to the form.
  Make<TTestLeaf>(Root.get(), "Loose");
  EXPECT_EQ(Text(cl::WriteComponent(*Root)), R"(object Root1: TTestRoot
  Left = 0
  Top = 0
  Width = 0
  Height = 0
  object Panel1: TTestPanel
    Left = 0
    Top = 0
    Width = 0
    Height = 0
  end
  object Loose: TTestLeaf
    Left = 0
    Top = 0
    Width = 0
    Height = 0
  end
end
)");
}

}  // namespace
}  // namespace streamtest
