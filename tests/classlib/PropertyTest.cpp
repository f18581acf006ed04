// Published properties and methods, reached by name, and the class registry.
#include "classlib/TypInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "classlib/Component.h"
#include "classlib/Font.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/StandardControls.h"
#include "support/HeadlessFixture.h"

namespace {

using cl::TClassInfo;
using cl::TComponent;
using cl::TObject;
using cl::TPropInfo;
using cl::TTypeKind;

// The ordinals 0, 1 and 2 are used as the property's value, as positions in FruitInfo and as bit
// numbers in a TFruits mask, so 3 is the first value refused, and 1 << 3 the first bit.
enum TFruit { frApple, frBanana, frCherry };
// The names stand in the order of the enumerators, because a name is matched to its ordinal by
// position. Fruit and Basket are both described by this one object, and a test compares its
// address.
const cl::TEnumInfo FruitInfo{"TFruit", {"frApple", "frBanana", "frCherry"}};
using TFruits = cl::TSet<TFruit>;

// A component with one published property of every kind, and two published
// methods of different shapes.
class TSample : public TComponent {
  // Declares StaticClassInfo, which is defined after the class, where the property list is built.
  CL_CLASS(TSample)
 public:
  explicit TSample(TComponent* owner) : TComponent(owner) {}

  int Count() const { return FCount; }
  void SetCount(int value) { FCount = value; }
  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  TFruit Fruit() const { return FFruit; }
  void SetFruit(TFruit value) { FFruit = value; }
  TFruits Basket() const { return FBasket; }
  void SetBasket(TFruits value) { FBasket = value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& value) { FTitle = value; }
  cl::TFont* Font() const { return FFont.get(); }
  TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TComponent* value) { FBuddy = value; }
  const cl::TNotifyEvent& OnPing() const { return FOnPing; }
  void SetOnPing(cl::TNotifyEvent e) { FOnPing = std::move(e); }
  // Title's stored test depends on Active alone, so a test can switch it without touching the
  // title.
  bool IsTitleStored() const { return FActive; }

  // Has the one-sender shape of TNotifyEvent, so OnPing can be bound to it. Keeping the sender in
  // the handling object shows both who sent the event and who received it.
  void Ping(TObject* sender) { Pings.push_back(sender); }
  // The extra int gives it another shape than OnPing expects, so it can be found by name but not
  // bound to that event.
  void Measure(TObject*, int) {}

  std::vector<TObject*> Pings;

 private:
  // The starting values of Count, Active, Fruit and Basket must equal the defaults declared in
  // StaticClassInfo. If they drift apart, a new object no longer counts as holding its defaults.
  int FCount = 7;
  bool FActive = false;
  TFruit FFruit = frBanana;
  TFruits FBasket{frApple};
  std::string FTitle;
  // Owned here and published without a setter: the nested object is changed in place and never
  // replaced through this class.
  std::unique_ptr<cl::TFont> FFont = std::make_unique<cl::TFont>();
  // A plain reference, not owned. The field takes any component; it is the published property that
  // narrows it to TControl.
  TComponent* FBuddy = nullptr;
  cl::TNotifyEvent FOnPing;
};

// The order of the builder calls is the order in which the properties are listed, after those of
// the ancestor. StoredIf has no name of its own and applies to the property just before it, here
// Title.
const TClassInfo& TSample::StaticClassInfo() {
  using C = TSample;
  // A local static, so the list is built once, on the first call, and each later call returns the
  // same address. The tests and the registry's checks compare classes by that address.
  static const TClassInfo* info =
      cl::TClassBuilder<C>("TSample", &TComponent::StaticClassInfo())
          .Integer("Count", &C::Count, &C::SetCount, 7, -10, 10)
          .Boolean("Active", &C::Active, &C::SetActive, false)
          .Enumeration("Fruit", &C::Fruit, &C::SetFruit, FruitInfo, std::optional(frBanana))
          .Set("Basket", &C::Basket, &C::SetBasket, FruitInfo, TFruits{frApple}.Mask())
          .String("Title", &C::Title, &C::SetTitle)
          .StoredIf(&C::IsTitleStored, "Active is True")
          .Object("Font", &C::Font, cl::TFont::StaticClassInfo())
          .Component("Buddy", &C::Buddy, &C::SetBuddy, cl::TControl::StaticClassInfo())
          .Event("OnPing", &C::OnPing, &C::SetOnPing)
          .Method("Ping", &C::Ping)
          .Method("Measure", &C::Measure)
          .Build();
  return *info;
}

// A descendant that adds a property and publishes Count again with another
// default.
class TSampleChild : public TSample {
  CL_CLASS(TSampleChild)
 public:
  // The inherited field starts at 7, but this class publishes Count with a default of 3, so the
  // constructor must set 3 for a new child to hold its own default.
  explicit TSampleChild(TComponent* owner) : TSample(owner) { SetCount(3); }
  int Extra() const { return FExtra; }
  void SetExtra(int value) { FExtra = value; }

 private:
  int FExtra = 0;
};

// Count is published again with the accessors inherited from TSample; only its default and its
// place in the list differ. It comes after Extra because it is added after Extra.
const TClassInfo& TSampleChild::StaticClassInfo() {
  using C = TSampleChild;
  static const TClassInfo* info = cl::TClassBuilder<C>("TSampleChild", &TSample::StaticClassInfo())
                                      .Integer("Extra", &C::Extra, &C::SetExtra, 0)
                                      .Integer("Count", &C::Count, &C::SetCount, 3, -10, 10)
                                      .Build();
  return *info;
}

// Keeps the order of Properties(), so comparing two results checks the order as well as the names.
std::vector<std::string> Names(const TClassInfo& info) {
  std::vector<std::string> names;
  for (const TPropInfo* p : info.Properties())
    names.push_back(p->Name);
  return names;
}

// Name and Tag come from TComponent. In the child's list Count leaves its third place and appears
// once, at the end, instead of being listed twice.
TEST(PropertyTest, PropertiesComeAncestorsFirstInDeclarationOrder) {
  EXPECT_EQ(Names(TSample::StaticClassInfo()),
            (std::vector<std::string>{"Name", "Tag", "Count", "Active", "Fruit", "Basket", "Title",
                                      "Font", "Buddy", "OnPing"}));
  // A property published again moves to the part of the class that lists it.
  EXPECT_EQ(Names(TSampleChild::StaticClassInfo()),
            (std::vector<std::string>{"Name", "Tag", "Active", "Fruit", "Basket", "Title", "Font",
                                      "Buddy", "OnPing", "Extra", "Count"}));
  // The lookup must give the child's entry with 3, not the ancestor's with 7, and must find it
  // whatever the case of the name.
  EXPECT_EQ(TSampleChild::StaticClassInfo().FindProperty("count")->Default, 3);
}

TEST(PropertyTest, EachKindDescribesItsType) {
  const TClassInfo& info = TSample::StaticClassInfo();
  struct Expect {
    const char* Name;
    TTypeKind Kind;
    const char* TypeName;
  };
  // Buddy reports TControl, the class it accepts, although its getter returns a TComponent.
  // Basket's type name is composed from the name of its enumeration.
  for (const Expect& e :
       {Expect{"Count", TTypeKind::Integer, "Integer"},
        Expect{"Active", TTypeKind::Boolean, "Boolean"},
        Expect{"Fruit", TTypeKind::Enumeration, "TFruit"},
        Expect{"Basket", TTypeKind::Set, "set of TFruit"},
        Expect{"Title", TTypeKind::String, "string"}, Expect{"Font", TTypeKind::Class, "TFont"},
        Expect{"Buddy", TTypeKind::Component, "TControl"},
        Expect{"OnPing", TTypeKind::Method, "TNotifyEvent"}}) {
    SCOPED_TRACE(e.Name);
    const TPropInfo* p = info.FindProperty(e.Name);
    // An assertion that ends the test, since the next lines read through the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, e.Kind);
    EXPECT_EQ(p->TypeName, e.TypeName);
  }
  EXPECT_EQ(info.FindProperty("Fruit")->Enum->Names,
            (std::vector<std::string>{"frApple", "frBanana", "frCherry"}));
  EXPECT_EQ(info.FindProperty("Basket")->Enum, &FruitInfo);
  EXPECT_EQ(info.FindProperty("Font")->RefClass, &cl::TFont::StaticClassInfo());
  EXPECT_EQ(info.FindProperty("FONT"), info.FindProperty("Font"));  // names ignore case
  EXPECT_EQ(info.FindProperty("Missing"), nullptr);
}

TEST(PropertyTest, DefaultsAndStoredTestsDecideWhatAWriterKeeps) {
  TSample s(nullptr);
  const TClassInfo& info = TSample::StaticClassInfo();
  const TPropInfo& count = *info.FindProperty("Count");
  const TPropInfo& basket = *info.FindProperty("Basket");
  const TPropInfo& title = *info.FindProperty("Title");
  const TPropInfo& buddy = *info.FindProperty("Buddy");
  // A new sample has Count 7, a Basket mask of 1 (frApple is bit 0) and no Buddy, which are the
  // declared defaults, or null for the reference.
  EXPECT_TRUE(count.IsDefault(s));
  EXPECT_TRUE(basket.IsDefault(s));
  EXPECT_TRUE(buddy.IsDefault(s));
  s.SetCount(8);
  // The mask becomes 1 + 4 = 5, which differs from the default mask of 1.
  s.SetBasket(TFruits{frApple, frCherry});
  EXPECT_FALSE(count.IsDefault(s));
  EXPECT_FALSE(basket.IsDefault(s));
  // The stored test is asked separately from the default: Title is not stored while Active is
  // false, and is once Active turns true, though its text never changes.
  EXPECT_FALSE(title.IsStored(s));
  s.SetActive(true);
  EXPECT_TRUE(title.IsStored(s));
  EXPECT_TRUE(count.IsStored(s));  // no stored test: always stored
}

TEST(PropertyTest, OrdinalStringAndEnumerationPropertiesByName) {
  TSample s(nullptr);
  // -10 is the lower bound itself; the range includes both ends.
  cl::SetOrdProp(s, "Count", -10);
  EXPECT_EQ(s.Count(), -10);
  EXPECT_EQ(cl::GetOrdProp(s, "count"), -10);
  cl::SetEnumProp(s, "Fruit", "frCherry");
  EXPECT_EQ(s.Fruit(), frCherry);
  EXPECT_EQ(cl::GetEnumProp(s, "Fruit"), "frCherry");
  // A Boolean is written and read by name like an enumeration. The case of the word is ignored on
  // writing, and reading gives back "True".
  cl::SetEnumProp(s, "Active", "true");
  EXPECT_TRUE(s.Active());
  EXPECT_EQ(cl::GetEnumProp(s, "Active"), "True");
  // A set travels as its bit mask: frBanana is bit 1 and frCherry bit 2, so the value written is 2
  // + 4 = 6.
  cl::SetOrdProp(s, "Basket", static_cast<std::int64_t>(TFruits{frBanana, frCherry}.Mask()));
  EXPECT_EQ(s.Basket(), (TFruits{frBanana, frCherry}));
  cl::SetStrProp(s, "Title", "Hello");
  EXPECT_EQ(cl::GetStrProp(s, "Title"), "Hello");
  cl::SetStrProp(s, "Name", "Sample1");
  EXPECT_EQ(s.Name(), "Sample1");
}

TEST(PropertyTest, BadNamesAndValuesRaisePropertyErrors) {
  TSample s(nullptr);
  EXPECT_THROW(cl::GetOrdProp(s, "Missing"), cl::EPropertyError);
  EXPECT_THROW(cl::SetStrProp(s, "Missing", "x"), cl::EPropertyError);
  // 11 and -11 lie one step outside Count's range of -10 to 10.
  EXPECT_THROW(cl::SetOrdProp(s, "Count", 11), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(s, "Count", -11), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(s, "Active", 2), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(s, "Fruit", 3), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(s, "Fruit", -1), cl::EPropertyError);
  // Three fruits allow masks from 0 to 7. 1 << 3 is 8, a bit with no fruit, and -1 sets every bit,
  // so both are refused.
  EXPECT_THROW(cl::SetOrdProp(s, "Basket", 1 << 3), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(s, "Basket", -1), cl::EPropertyError);
  // From here the names exist, but the property is of another kind than the call asks for, or the
  // text names none of its values.
  EXPECT_THROW(cl::SetOrdProp(s, "Title", 1), cl::EPropertyError);
  EXPECT_THROW(cl::GetOrdProp(s, "Font"), cl::EPropertyError);
  EXPECT_THROW(cl::GetStrProp(s, "Count"), cl::EPropertyError);
  EXPECT_THROW(cl::SetEnumProp(s, "Fruit", "frDurian"), cl::EPropertyError);
  EXPECT_THROW(cl::SetEnumProp(s, "Active", "yes"), cl::EPropertyError);
  EXPECT_THROW(cl::SetEnumProp(s, "Count", "frApple"), cl::EPropertyError);
  EXPECT_THROW(cl::GetEnumProp(s, "Title"), cl::EPropertyError);
  // A refused write leaves the value as it was.
  EXPECT_EQ(s.Count(), 7);
  EXPECT_EQ(s.Fruit(), frBanana);
  EXPECT_FALSE(s.Active());
}

TEST(PropertyTest, NestedObjectAndComponentReference) {
  TSample s(nullptr);
  const TClassInfo& info = TSample::StaticClassInfo();
  EXPECT_EQ(info.FindProperty("Font")->GetObject(s), s.Font());
  // The write goes through the font's own class description, and the sample sees it because Font()
  // returns the same object.
  cl::SetOrdProp(*s.Font(), "Height", -20);
  EXPECT_EQ(s.Font()->Height(), -20);

  const TPropInfo& buddy = *info.FindProperty("Buddy");
  cl::TLabel label(nullptr);
  buddy.SetComponent(s, &label);
  EXPECT_EQ(s.Buddy(), &label);
  EXPECT_EQ(buddy.GetComponent(s), &label);
  TComponent plain(nullptr);
  EXPECT_THROW(buddy.SetComponent(s, &plain), cl::EPropertyError);  // not a TControl
  // The refused component must leave the earlier reference in place rather than clear it.
  EXPECT_EQ(s.Buddy(), &label);
  buddy.SetComponent(s, nullptr);
  EXPECT_EQ(s.Buddy(), nullptr);
}

TEST(PropertyTest, EventsBindToPublishedMethodsByName) {
  TSample source(nullptr);
  TSample target(nullptr);
  // The first object holds the event and the second supplies the method, which is found whatever
  // its case. The two are separate here so that a mix-up would show in Pings.
  cl::SetMethodProp(source, "OnPing", target, "ping");
  ASSERT_TRUE(static_cast<bool>(source.OnPing()));
  source.OnPing()(&source);
  ASSERT_EQ(target.Pings.size(), 1u);
  EXPECT_EQ(target.Pings[0], &source);
  EXPECT_TRUE(source.Pings.empty());

  // Reading the event back gives the bound object and the published method, which is what a writer
  // needs to name the handler.
  auto [data, method] = TSample::StaticClassInfo().FindProperty("OnPing")->GetMethod(source);
  EXPECT_EQ(data, &target);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->Name(), "Ping");
  EXPECT_FALSE(TSample::StaticClassInfo().FindProperty("OnPing")->IsDefault(source));

  EXPECT_THROW(cl::SetMethodProp(source, "OnPing", target, "Missing"), cl::EPropertyError);
  // Ping and Measure are both published, so this refusal comes from the shape of the method, not
  // from its name.
  EXPECT_THROW(cl::SetMethodProp(source, "OnPing", target, "Measure"), cl::EPropertyError);
  EXPECT_THROW(cl::SetMethodProp(source, "Count", target, "Ping"), cl::EPropertyError);
  // A descendant finds its ancestors' methods.
  EXPECT_NE(TSampleChild::StaticClassInfo().FindMethod("Ping"), nullptr);
  EXPECT_EQ(TSample::StaticClassInfo().FindMethod("Nothing"), nullptr);
}

TEST(PropertyTest, ClassRegistryFindsClassesByName) {
  cl::RegisterStandardClasses();
  cl::RegisterClass(TSample::StaticClassInfo());
  EXPECT_NO_THROW(cl::RegisterClass(TSample::StaticClassInfo()));  // twice is fine
  EXPECT_EQ(cl::FindClass("tsample"), &TSample::StaticClassInfo());
  EXPECT_EQ(cl::FindClass("TPanel"), &cl::TPanel::StaticClassInfo());
  EXPECT_EQ(cl::FindClass("TNoSuchClass"), nullptr);

  // Another class that takes a registered name is refused.
  static const TClassInfo* impostor = cl::TClassBuilder<TSample>("TPanel", nullptr).Build();
  // The impostor has the name TPanel but a different description object. Registering the same
  // object twice is accepted; a second object under a taken name is not, and the first stays
  // registered.
  EXPECT_THROW(cl::RegisterClass(*impostor), cl::EComponentError);
  EXPECT_EQ(cl::FindClass("TPanel"), &cl::TPanel::StaticClassInfo());

  // A registered class makes instances of itself by name.
  TComponent owner(nullptr);
  // Creator() gives a function that takes the owner and returns the new component. It is null for
  // a class that can't be made by name, so a caller must test it first.
  TComponent* made = cl::FindClass("TSample")->Creator()(&owner);
  EXPECT_EQ(made->ClassName(), "TSample");
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(cl::FindClass("TControl")->Creator(), nullptr);  // abstract by name
}

TEST(PropertyTest, InheritsFromAcceptsDerivedClasses) {
  TComponent owner(nullptr);
  auto* panel = new cl::TPanel(&owner);
  auto* child = new TSampleChild(&owner);
  EXPECT_TRUE(panel->InheritsFrom(cl::TPanel::StaticClassInfo()));
  EXPECT_TRUE(panel->InheritsFrom(cl::TCustomPanel::StaticClassInfo()));
  EXPECT_TRUE(panel->InheritsFrom(cl::TWinControl::StaticClassInfo()));
  EXPECT_TRUE(panel->InheritsFrom(TObject::StaticClassInfo()));
  EXPECT_FALSE(panel->InheritsFrom(cl::TLabel::StaticClassInfo()));
  EXPECT_FALSE(panel->InheritsFrom(cl::TGraphicControl::StaticClassInfo()));
  EXPECT_TRUE(child->InheritsFrom(TSample::StaticClassInfo()));
  // The relation runs one way: a class inherits from itself and its ancestors, not from its
  // descendants.
  EXPECT_FALSE(TSample::StaticClassInfo().InheritsFrom(TSampleChild::StaticClassInfo()));
  EXPECT_EQ(child->ClassName(), "TSampleChild");
}

// --- The panel's published list -------------------------------------------

struct PanelProp {
  const char* Name;
  TTypeKind Kind;
  // Empty means that no default is declared, which is not the same as a declared default of 0.
  std::optional<std::int64_t> Default;
  // Says only whether a stored test is attached, not what that test answers for a given panel.
  bool StoredByTest = false;
  // The limits are compared only for integers, Booleans and enumerations; in rows of other kinds
  // they have no effect.
  std::int64_t Min = INT32_MIN;
  std::int64_t Max = INT32_MAX;
};

// The order of the rows matters: the first nine are the base properties, and the other 36 must
// follow the order of PanelPublishedNames. A new property needs its row at the right place and the
// counts in the test below changed.
const std::vector<PanelProp>& PanelProps() {
  using K = TTypeKind;
  static const std::vector<PanelProp> props{
      {"Name", K::String, {}, true},  // never stored: the object header holds it
      {"Tag", K::Integer, 0},
      {"Left", K::Integer, {}},
      {"Top", K::Integer, {}},
      {"Width", K::Integer, {}},
      {"Height", K::Integer, {}},
      {"Cursor", K::Integer, 0, false, INT16_MIN, INT16_MAX},
      {"Hint", K::String, {}},
      {"HelpContext", K::Integer, 0},
      {"Align", K::Enumeration, cl::alNone, false, 0, 5},
      {"Alignment", K::Enumeration, cl::taCenter, false, 0, 2},
      {"BevelInner", K::Enumeration, cl::bvNone, false, 0, 3},
      {"BevelOuter", K::Enumeration, cl::bvRaised, false, 0, 3},
      {"BevelWidth", K::Integer, 1, false, 1, INT32_MAX},
      {"BorderWidth", K::Integer, 0, false, 0, INT32_MAX},
      {"BorderStyle", K::Enumeration, cl::bsNone, false, 0, 1},
      {"DragCursor", K::Integer, -12, false, INT16_MIN, INT16_MAX},
      {"DragMode", K::Enumeration, cl::dmManual, false, 0, 1},
      {"Enabled", K::Boolean, 1, false, 0, 1},
      {"Caption", K::String, {}},
      {"Color", K::Integer, cl::clBtnFace, true},
      {"Ctl3D", K::Boolean, {}, true, 0, 1},
      {"Font", K::Class, {}, true},
      {"Locked", K::Boolean, 0, false, 0, 1},
      {"ParentColor", K::Boolean, 0, false, 0, 1},
      {"ParentCtl3D", K::Boolean, 1, false, 0, 1},
      {"ParentFont", K::Boolean, 1, false, 0, 1},
      {"ParentShowHint", K::Boolean, 1, false, 0, 1},
      {"PopupMenu", K::Component, {}},
      {"ShowHint", K::Boolean, {}, true, 0, 1},
      {"TabOrder", K::Integer, -1, false, -1, 32767},
      {"TabStop", K::Boolean, 0, false, 0, 1},
      {"Visible", K::Boolean, 1, false, 0, 1},
      {"OnClick", K::Method, {}},
      {"OnDblClick", K::Method, {}},
      {"OnDragDrop", K::Method, {}},
      {"OnDragOver", K::Method, {}},
      {"OnEndDrag", K::Method, {}},
      {"OnEnter", K::Method, {}},
      {"OnExit", K::Method, {}},
      {"OnMouseDown", K::Method, {}},
      {"OnMouseMove", K::Method, {}},
      {"OnMouseUp", K::Method, {}},
      {"OnResize", K::Method, {}},
      {"OnStartDrag", K::Method, {}},
  };
  return props;
}

class PanelPropertiesTest : public cltest::HeadlessTest {};

TEST_F(PanelPropertiesTest, ThePanelPublishesTheBaseNineThenItsOwnThirtySix) {
  std::vector<std::string> expected;
  for (const PanelProp& p : PanelProps())
    expected.push_back(p.Name);
  // 9 + 36 = 45. This must hold before the loop below, which reads positions 9 to 44 without
  // checking them.
  ASSERT_EQ(expected.size(), 45u);
  EXPECT_EQ(Names(cl::TPanel::StaticClassInfo()), expected);
  for (int i = 0; i < 36; ++i)
    EXPECT_EQ(expected[static_cast<std::size_t>(9 + i)], cl::PanelPublishedNames[i]);
}

TEST_F(PanelPropertiesTest, EachPanelPropertyHasItsKindDefaultRangeAndStoredTest) {
  cl::TPanel panel(nullptr);
  for (const PanelProp& e : PanelProps()) {
    SCOPED_TRACE(e.Name);
    const TPropInfo* p = cl::TPanel::StaticClassInfo().FindProperty(e.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, e.Kind);
    EXPECT_EQ(p->Default, e.Default);
    // Converts the stored test to bool to see whether there is one; it isn't called here.
    EXPECT_EQ(static_cast<bool>(p->Stored), e.StoredByTest);
    if (p->Kind == TTypeKind::Integer || p->Kind == TTypeKind::Boolean ||
        p->Kind == TTypeKind::Enumeration) {
      EXPECT_EQ(p->MinValue, e.Min);
      EXPECT_EQ(p->MaxValue, e.Max);
    }
    // A new panel holds every declared default.
    if (e.Default) {
      EXPECT_EQ(p->GetOrd(panel), *e.Default);
    }
    // Name is left out of the check for an empty text; the other strings, Hint and Caption, start
    // empty.
    if (p->Kind == TTypeKind::String && !cl::SameText(e.Name, "Name")) {
      EXPECT_EQ(p->GetStr(panel), "");
    }
    if (p->Kind == TTypeKind::Method || p->Kind == TTypeKind::Component) {
      EXPECT_TRUE(p->IsDefault(panel));
    }
  }
}

TEST_F(PanelPropertiesTest, ParentFlagsDecideWhetherTheirValuesAreStored) {
  cl::TPanel outer(nullptr);
  auto* panel = new cl::TPanel(&outer);
  panel->SetParent(&outer);
  const TClassInfo& info = cl::TPanel::StaticClassInfo();
  // Asks the panel afresh at each call, so the same names can be checked before and after the
  // changes.
  auto stored = [&](const char* name) { return info.FindProperty(name)->IsStored(*panel); };
  // A new panel keeps its own colour and follows its parent's 3-D look,
  // font and hint switch.
  EXPECT_TRUE(stored("Color"));
  EXPECT_FALSE(stored("Ctl3D"));
  EXPECT_FALSE(stored("Font"));
  EXPECT_FALSE(stored("ShowHint"));
  // Colour goes the opposite way to the other three: following the parent makes it no longer
  // stored, while giving the 3-D look, font height and hint switch values of their own makes those
  // stored and turns their parent flags off.
  panel->SetParentColor(true);
  panel->SetCtl3D(false);
  panel->Font()->SetHeight(-14);
  panel->SetShowHint(true);
  EXPECT_FALSE(stored("Color"));
  EXPECT_TRUE(stored("Ctl3D"));
  EXPECT_TRUE(stored("Font"));
  EXPECT_TRUE(stored("ShowHint"));
  EXPECT_FALSE(panel->ParentCtl3D());
  EXPECT_FALSE(panel->ParentFont());
  EXPECT_FALSE(panel->ParentShowHint());
}

TEST_F(PanelPropertiesTest, WritingTheCurrentValueChangesNothing) {
  cl::TPanel outer(nullptr);
  auto* panel = new cl::TPanel(&outer);
  panel->SetParent(&outer);
  auto* label = new cl::TLabel(&outer);
  label->SetParent(&outer);
  // Writing back the value just read must not count as choosing one's own. Otherwise the parent
  // flag would go off and the value would be stored from then on.
  panel->SetCtl3D(panel->Ctl3D());
  panel->SetShowHint(panel->ShowHint());
  // A label is used for the colour because it follows its parent's from the start, whereas a new
  // panel has ParentColor off.
  label->SetColor(label->Color());
  EXPECT_TRUE(panel->ParentCtl3D());
  EXPECT_TRUE(panel->ParentShowHint());
  EXPECT_TRUE(label->ParentColor());
  const TClassInfo& info = cl::TPanel::StaticClassInfo();
  EXPECT_FALSE(info.FindProperty("Ctl3D")->IsStored(*panel));
  EXPECT_FALSE(info.FindProperty("ShowHint")->IsStored(*panel));
}

TEST_F(PanelPropertiesTest, PanelPropertiesByName) {
  cl::TPanel panel(nullptr);
  cl::SetEnumProp(panel, "Align", "alClient");
  EXPECT_EQ(panel.Align(), cl::alClient);
  // alClient has ordinal 5, the upper end of the range listed for Align.
  EXPECT_EQ(cl::GetOrdProp(panel, "Align"), 5);
  cl::SetEnumProp(panel, "BevelOuter", "bvLowered");
  EXPECT_EQ(panel.BevelOuter(), cl::bvLowered);
  // 32767 is the highest tab order accepted and -1 the lowest, so 32768 and -2 below are each one
  // step too far.
  cl::SetOrdProp(panel, "TabOrder", 32767);
  EXPECT_EQ(panel.TabOrder(), 32767);
  cl::SetStrProp(panel, "Caption", "Inner");
  EXPECT_EQ(panel.Caption(), "Inner");
  EXPECT_THROW(cl::SetOrdProp(panel, "TabOrder", 32768), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(panel, "TabOrder", -2), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(panel, "BevelWidth", 0), cl::EPropertyError);
  EXPECT_THROW(cl::SetOrdProp(panel, "BorderWidth", -1), cl::EPropertyError);
  // Cursors are held to the 16-bit signed range, which ends at 32767.
  EXPECT_THROW(cl::SetOrdProp(panel, "Cursor", 40000), cl::EPropertyError);
  EXPECT_THROW(cl::SetEnumProp(panel, "BorderStyle", "bsDouble"), cl::EPropertyError);
  // Writers refuse out-of-range values called directly as well.
  EXPECT_THROW(panel.SetBevelWidth(0), cl::EPropertyError);
  EXPECT_THROW(panel.SetBorderWidth(-1), cl::EPropertyError);
  EXPECT_THROW(panel.SetTabOrder(-2), cl::EPropertyError);
  // Still the default, after one refused write by name and one through the setter.
  EXPECT_EQ(panel.BevelWidth(), 1);
  // Integer values with names: the cursors.
  std::string ident;
  const TPropInfo& drag = cl::GetPropInfo(panel, "DragCursor");
  ASSERT_NE(drag.Idents, nullptr);
  // A new panel's DragCursor is -12, which the table turns into crDrag. The table works in both
  // directions and reports by its result whether it found a match.
  EXPECT_TRUE(drag.Idents->ToIdent(drag.GetOrd(panel), ident));
  EXPECT_EQ(ident, "crDrag");
  std::int64_t value = 0;
  EXPECT_TRUE(drag.Idents->FromIdent("crHandPoint", value));
  EXPECT_EQ(value, -21);
}

TEST_F(PanelPropertiesTest, EventsOfAPanelBindToAFormsMethods) {
  // The sample plays the part of the form. It is declared before the panel and so destroyed after
  // it, which means the panel's event never outlives its handler.
  TSample handlers(nullptr);
  cl::TPanel panel(nullptr);
  cl::SetMethodProp(panel, "OnClick", handlers, "Ping");
  // Click runs the bound handler with the panel itself as the sender, and that is what Ping
  // records.
  panel.Click();
  ASSERT_EQ(handlers.Pings.size(), 1u);
  EXPECT_EQ(handlers.Pings[0], &panel);
  // OnMouseDown has another shape than OnClick, so the method that was accepted above is refused
  // here.
  EXPECT_THROW(cl::SetMethodProp(panel, "OnMouseDown", handlers, "Ping"), cl::EPropertyError);
}

}  // namespace
