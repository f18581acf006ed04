// The panel as a class: its published properties, the guard on its four
// configuration flags, the AligningActive state machine with its records,
// the watch on the number of children, construction and destruction.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AlPanelFixture.h"
#include "RecordMemoryWatch.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/TypInfo.h"
#include "formstream/TextForm.h"

using namespace cl;

namespace altest {
namespace {

using AlPanelTest = PanelTest;

// A panel whose records hold captured, nonzero values: it was primed at
// 400 by 250 and grown to 800 by 500 once.
struct Captured {
  TAligningPanel* Panel;
  TBevel* Bevel;
  TButton* Button;
};

// --- Construction and the published interface --------------------------------

TEST_F(AlPanelTest, ANewPanelIsInactiveWithTheLibrarysPanelSizeAsReference) {
  auto* p = new TAligningPanel(&Form());
  EXPECT_TRUE(p->FirstSize());
  EXPECT_EQ(p->PrevHeight(), 41);
  EXPECT_EQ(p->PrevWidth(), 185);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  EXPECT_EQ(p->MinHeight(), 0);
  EXPECT_EQ(p->MinWidth(), 0);
  EXPECT_TRUE(p->MoveHorizontaly());
  EXPECT_TRUE(p->MoveVerticaly());
  EXPECT_FALSE(p->SizePanelsBevels());
  EXPECT_FALSE(p->GlueLabels());
}

struct PublishedProperty {
  const char* Name;
  TTypeKind Kind;
  std::optional<std::int64_t> Default;
  bool StoredByTest;  // the class library decides with a test of its own
};

constexpr TTypeKind kInt = TTypeKind::Integer;
constexpr TTypeKind kBool = TTypeKind::Boolean;
constexpr TTypeKind kEnum = TTypeKind::Enumeration;
constexpr TTypeKind kStr = TTypeKind::String;
constexpr TTypeKind kEvent = TTypeKind::Method;
constexpr std::nullopt_t kNone = std::nullopt;

// Name and Tag of every component, the seven bounds and help properties of
// every control, the panel's own seven, then what TPanel publishes.
const std::vector<PublishedProperty>& ExpectedProperties() {
  static const std::vector<PublishedProperty> list = {
      {"Name", kStr, kNone, true},           {"Tag", kInt, 0, false},
      {"Left", kInt, kNone, false},          {"Top", kInt, kNone, false},
      {"Width", kInt, kNone, false},         {"Height", kInt, kNone, false},
      {"Cursor", kInt, crDefault, false},    {"Hint", kStr, kNone, false},
      {"HelpContext", kInt, 0, false},       {"AligningActive", kBool, 0, false},
      {"MinHeight", kInt, 0, false},         {"MinWidth", kInt, 0, false},
      {"MoveHorizontaly", kBool, 1, false},  {"MoveVerticaly", kBool, 1, false},
      {"SizePanelsBevels", kBool, 0, false}, {"GlueLabels", kBool, 0, false},
      {"Align", kEnum, alNone, false},       {"Alignment", kEnum, taCenter, false},
      {"BevelInner", kEnum, bvNone, false},  {"BevelOuter", kEnum, bvRaised, false},
      {"BevelWidth", kInt, 1, false},        {"BorderWidth", kInt, 0, false},
      {"BorderStyle", kEnum, bsNone, false}, {"DragCursor", kInt, crDrag, false},
      {"DragMode", kEnum, dmManual, false},  {"Enabled", kBool, 1, false},
      {"Caption", kStr, kNone, false},       {"Color", kInt, clBtnFace, true},
      {"Ctl3D", kBool, kNone, true},         {"Font", TTypeKind::Class, kNone, true},
      {"Locked", kBool, 0, false},           {"ParentColor", kBool, 0, false},
      {"ParentCtl3D", kBool, 1, false},      {"ParentFont", kBool, 1, false},
      {"ParentShowHint", kBool, 1, false},   {"PopupMenu", TTypeKind::Component, kNone, false},
      {"ShowHint", kBool, kNone, true},      {"TabOrder", kInt, -1, false},
      {"TabStop", kBool, 0, false},          {"Visible", kBool, 1, false},
      {"OnClick", kEvent, kNone, false},     {"OnDblClick", kEvent, kNone, false},
      {"OnDragDrop", kEvent, kNone, false},  {"OnDragOver", kEvent, kNone, false},
      {"OnEndDrag", kEvent, kNone, false},   {"OnEnter", kEvent, kNone, false},
      {"OnExit", kEvent, kNone, false},      {"OnMouseDown", kEvent, kNone, false},
      {"OnMouseMove", kEvent, kNone, false}, {"OnMouseUp", kEvent, kNone, false},
      {"OnResize", kEvent, kNone, false},    {"OnStartDrag", kEvent, kNone, false},
  };
  return list;
}

TEST_F(AlPanelTest, PublishesFiftyTwoPropertiesInOrderWithTheirKindsAndDefaults) {
  const TClassInfo& info = TAligningPanel::StaticClassInfo();
  EXPECT_EQ(info.Name(), "TAligningPanel");
  ASSERT_NE(info.Parent(), nullptr);
  EXPECT_EQ(info.Parent()->Name(), "TCustomPanel");
  const auto& props = info.Properties();
  const auto& expected = ExpectedProperties();
  ASSERT_EQ(props.size(), 52u);
  ASSERT_EQ(expected.size(), 52u);
  auto* p = new TAligningPanel(&Form());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(props[i]->Name, expected[i].Name) << "at position " << i;
    EXPECT_EQ(props[i]->Kind, expected[i].Kind);
    EXPECT_EQ(props[i]->Default, expected[i].Default);
    EXPECT_EQ(static_cast<bool>(props[i]->Stored), expected[i].StoredByTest);
    // A new panel holds the declared default, so a stored form of a new
    // panel carries none of these.
    if (expected[i].Default) {
      EXPECT_EQ(props[i]->GetOrd(*p), *expected[i].Default);
    }
  }
  // The last 36 are exactly the panel's list, as the class library gives it.
  for (std::size_t i = 0; i < 36; ++i)
    EXPECT_EQ(props[16 + i]->Name, PanelPublishedNames[i]);
}

TEST_F(AlPanelTest, CanBeCreatedByClassNameAsAStoredFormDoes) {
  const TClassInfo& info = TAligningPanel::StaticClassInfo();
  ASSERT_NE(info.Creator(), nullptr);
  TComponent* made = info.Creator()(&Form());
  auto* p = dynamic_cast<TAligningPanel*>(made);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->FirstSize());
  EXPECT_EQ(p->Owner(), &Form());
  EXPECT_TRUE(info.InheritsFrom(TCustomPanel::StaticClassInfo()));
}

// --- The guard -------------------------------------------------------------------

struct GuardedFlag {
  const char* Name;
  bool (TAligningPanel::*Get)() const;
  void (TAligningPanel::*Set)(bool);
  friend void PrintTo(const GuardedFlag& c, std::ostream* os) { *os << c.Name; }
};

class GuardTest : public PanelTest, public ::testing::WithParamInterface<GuardedFlag> {};

TEST_P(GuardTest, RefusesAChangeWhileActiveAndAllowsTheCurrentValue) {
  const GuardedFlag& flag = GetParam();
  for (bool start : {false, true}) {
    SCOPED_TRACE(start ? "starting True" : "starting False");
    auto* p = NewPanel(400, 250);
    Add<TBevel>(p, 10, 10);
    (p->*flag.Set)(start);
    ASSERT_EQ((p->*flag.Get)(), start);
    p->SetAligningActive(true);
    const TChildGeometry* records = p->Geometry();

    EXPECT_NO_THROW((p->*flag.Set)(start));
    try {
      (p->*flag.Set)(!start);
      ADD_FAILURE() << "no exception";
    } catch (const ECannotAssignToActive& e) {
      EXPECT_EQ(e.Message(), "Cannot assign when AligningActive");
    }
    EXPECT_EQ((p->*flag.Get)(), start);
    EXPECT_TRUE(p->AligningActive());
    EXPECT_EQ(p->Geometry(), records);
    EXPECT_EQ(p->GeometryCount(), 1);

    // The same write goes through by name, as a stored form applies it.
    EXPECT_THROW(SetOrdProp(*p, flag.Name, !start), ECannotAssignToActive);
    EXPECT_EQ((p->*flag.Get)(), start);

    p->SetAligningActive(false);
    (p->*flag.Set)(!start);
    EXPECT_EQ((p->*flag.Get)(), !start);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, GuardTest,
    ::testing::Values(GuardedFlag{"MoveHorizontaly", &TAligningPanel::MoveHorizontaly,
                                  &TAligningPanel::SetMoveHorizontaly},
                      GuardedFlag{"MoveVerticaly", &TAligningPanel::MoveVerticaly,
                                  &TAligningPanel::SetMoveVerticaly},
                      GuardedFlag{"SizePanelsBevels", &TAligningPanel::SizePanelsBevels,
                                  &TAligningPanel::SetSizePanelsBevels},
                      GuardedFlag{"GlueLabels", &TAligningPanel::GlueLabels,
                                  &TAligningPanel::SetGlueLabels}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AlPanelTest, MinimaTakeAnyValueWhileActive) {
  auto* p = NewPanel(400, 250);
  Add<TBevel>(p, 10, 10);
  p->SetAligningActive(true);
  for (int v : {INT_MIN, -250, -1, 0, 1, 420, INT_MAX}) {
    p->SetMinHeight(v);
    p->SetMinWidth(v);
    EXPECT_EQ(p->MinHeight(), v);
    EXPECT_EQ(p->MinWidth(), v);
    // By name as well: the property's range is the whole 32-bit one.
    SetOrdProp(*p, "MinWidth", v);
    EXPECT_EQ(GetOrdProp(*p, "MinWidth"), v);
  }
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 1);
}

// A stored form keeps the panel's own properties that differ from their
// defaults, in declaration order, and reads them back.
TEST_F(AlPanelTest, ItsPropertiesGoThroughAStoredForm) {
  RegisterClass(TAligningPanel::StaticClassInfo());
  auto* p = NewPanel(400, 250);
  p->SetName("Panel1");
  p->SetMinHeight(260);
  p->SetMinWidth(-420);
  p->SetMoveVerticaly(false);
  p->SetSizePanelsBevels(true);
  p->SetGlueLabels(true);
  const std::vector<std::uint8_t> stream = WriteComponent(Form());
  const std::string text = ObjectBinaryToText(stream.data(), stream.size());
  EXPECT_EQ(text.find("AligningActive"), std::string::npos) << text;
  EXPECT_EQ(text.find("MoveHorizontaly"), std::string::npos) << text;
  const std::size_t at[] = {text.find("MinHeight = 260"), text.find("MinWidth = -420"),
                            text.find("MoveVerticaly = False"),
                            text.find("SizePanelsBevels = True"), text.find("GlueLabels = True")};
  for (std::size_t i = 0; i < std::size(at); ++i) {
    ASSERT_NE(at[i], std::string::npos) << text;
    if (i > 0) {
      EXPECT_LT(at[i - 1], at[i]) << text;
    }
  }

  auto* copy = new TForm(Application);
  ReadComponent(*copy, stream.data(), stream.size());
  auto* q = dynamic_cast<TAligningPanel*>(copy->FindComponent("Panel1"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->MinHeight(), 260);
  EXPECT_EQ(q->MinWidth(), -420);
  EXPECT_TRUE(q->MoveHorizontaly());
  EXPECT_FALSE(q->MoveVerticaly());
  EXPECT_TRUE(q->SizePanelsBevels());
  EXPECT_TRUE(q->GlueLabels());
  EXPECT_FALSE(q->AligningActive());
  EXPECT_EQ(BoundsOf(*q), (Bounds{0, 0, 400, 250}));
}

// AligningActive comes first of the panel's own properties, so a stored
// form that switches the panel on and sets a guarded flag to other than its
// default meets the guard at that flag, while MinHeight before it was
// applied.
TEST_F(AlPanelTest, AStoredFormThatSwitchesOnBeforeAGuardedFlagMeetsTheGuard) {
  RegisterClass(TAligningPanel::StaticClassInfo());
  const std::vector<std::uint8_t> stream = ObjectTextToBinary(
      "object Form: TForm\n"
      "  object Panel1: TAligningPanel\n"
      "    AligningActive = True\n"
      "    MinHeight = 260\n"
      "    GlueLabels = True\n"
      "  end\n"
      "end\n");
  auto* form = new TForm(Application);
  try {
    ReadComponent(*form, stream.data(), stream.size());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("Cannot assign when AligningActive"), std::string::npos)
        << e.Message();
  }

  // The same order, property by property, on a panel that stays.
  auto* p = NewPanel(400, 250);
  std::string failedAt;
  for (const TPropInfo* prop : TAligningPanel::StaticClassInfo().Properties()) {
    const std::int64_t value = prop->Name == "AligningActive" ? 1
                               : prop->Name == "MinHeight"    ? 260
                               : prop->Name == "GlueLabels"   ? 1
                               : prop->Name == "BevelWidth"   ? 3
                                                              : -1;
    if (value < 0)
      continue;
    try {
      SetOrdProp(*p, prop->Name, value);
    } catch (const ECannotAssignToActive&) {
      failedAt = prop->Name;
      break;
    }
  }
  EXPECT_EQ(failedAt, "GlueLabels");
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->MinHeight(), 260);
  EXPECT_FALSE(p->GlueLabels());
  EXPECT_EQ(p->BevelWidth(), 1);
}

// --- AligningActive and the records --------------------------------------------

TEST_F(AlPanelTest, SwitchingOnWithoutChildrenMakesNoRecords) {
  auto* p = NewPanel(400, 250);
  p->SetAligningActive(true);
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  p->SetAligningActive(false);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->Geometry(), nullptr);
}

TEST_F(AlPanelTest, SwitchingOffAnInactivePanelDoesNothing) {
  auto* p = NewPanel(400, 250);
  Add<TBevel>(p, 10, 10);
  p->SetAligningActive(false);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
}

TEST_F(AlPanelTest, MakesZeroRecordsForUpTo2730Children) {
  auto* p = NewPanel(400, 250);
  for (int i = 0; i < TAligningPanel::MaxGeometryCount; ++i)
    Add<TBevel>(p, i, i);
  p->SetAligningActive(true);
  EXPECT_TRUE(p->AligningActive());
  ASSERT_EQ(p->GeometryCount(), 2730);
  ASSERT_NE(p->Geometry(), nullptr);
  EXPECT_TRUE(AllRecordsZero(*p));
}

TEST_F(AlPanelTest, Refuses2731ChildrenAndStaysInactiveWithoutRecords) {
  auto* p = NewPanel(400, 250);
  for (int i = 0; i < 2731; ++i)
    Add<TBevel>(p, 1, 1);
  try {
    p->SetAligningActive(true);
    ADD_FAILURE() << "no exception";
  } catch (const ETooManyControls& e) {
    EXPECT_EQ(e.Message(), "Too many controls to handle");
  }
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  // The failed attempt left nothing behind that a later one trips over.
  EXPECT_THROW(p->SetAligningActive(true), ETooManyControls);
  Free(p->Controls(0));
  p->SetAligningActive(true);
  EXPECT_TRUE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 2730);
  EXPECT_TRUE(AllRecordsZero(*p));
}

// The memory manager has nothing left for the records: switching on fails
// with the panel's out-of-memory error and leaves no trace of the attempt.
TEST_F(AlPanelTest, SwitchingOnWithoutMemoryForTheRecordsStaysInactiveAndHoldsNothing) {
  TRecordMemoryWatch watch;
  auto* p = NewPanel(400, 250);
  Add<TBevel>(p, 10, 10);
  Add<TPanel>(p, 10, 110);
  watch.FailNext(1);
  try {
    p->SetAligningActive(true);
    ADD_FAILURE() << "no exception";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
  EXPECT_EQ(watch.Allocations(), 0);
  EXPECT_EQ(watch.Live(), 0u);
  // Inactive, the panel takes a size message as any panel does and keeps
  // its first-size state for the activation that works.
  Resize(*p, 800, 500);
  EXPECT_TRUE(p->FirstSize());
  p->SetAligningActive(true);
  EXPECT_TRUE(p->AligningActive());
  ASSERT_EQ(p->GeometryCount(), 2);
  EXPECT_TRUE(AllRecordsZero(*p));
  EXPECT_EQ(watch.Live(), 1u);
  Free(p);
  EXPECT_EQ(watch.Live(), 0u);
  EXPECT_EQ(watch.BadReleases(), 0);
}

class RecordLifeTest : public PanelTest {
 protected:
  // Two children captured by one pass: primed at 400 by 250, then grown.
  Captured MakeCaptured() {
    auto* p = NewPanel(400, 250);
    auto* bevel = Add<TBevel>(p, 10, 10);
    auto* button = Add<TButton>(p, 100, 50);
    Prime(*p);
    Resize(*p, 800, 500);
    EXPECT_EQ(p->GeometryCount(), 2);
    EXPECT_FALSE(AllRecordsZero(*p));
    return {p, bevel, button};
  }
};

TEST_F(RecordLifeTest, OnOffOnGivesFreshZeroRecords) {
  Captured c = MakeCaptured();
  c.Panel->SetAligningActive(false);
  EXPECT_EQ(c.Panel->GeometryCount(), 0);
  EXPECT_EQ(c.Panel->Geometry(), nullptr);
  c.Panel->SetAligningActive(true);
  ASSERT_EQ(c.Panel->GeometryCount(), 2);
  EXPECT_TRUE(AllRecordsZero(*c.Panel));
  // The reference is the one the last pass left, not reset by activation.
  EXPECT_EQ(c.Panel->PrevWidth(), 800);
  EXPECT_EQ(c.Panel->PrevHeight(), 500);
  EXPECT_FALSE(c.Panel->FirstSize());
}

TEST_F(RecordLifeTest, OnWhileOnDoesNothingEvenAfterTheChildCountChanged) {
  Captured c = MakeCaptured();
  const TChildGeometry* records = c.Panel->Geometry();
  const TChildGeometry before[2] = {records[0], records[1]};
  Add<TBevel>(c.Panel, 5, 5);  // a non-windowed child: no parent-notify message
  c.Panel->SetAligningActive(true);
  EXPECT_TRUE(c.Panel->AligningActive());
  EXPECT_EQ(c.Panel->GeometryCount(), 2);
  EXPECT_EQ(c.Panel->Geometry(), records);
  EXPECT_EQ(std::memcmp(before, records, sizeof before), 0);
}

// --- The watch on the number of children ---------------------------------------

TEST_F(RecordLifeTest, AWindowedChildAddedToAShownActivePanelSwitchesItOff) {
  Captured c = MakeCaptured();
  Add<TButton>(c.Panel, 300, 100);  // its window is made at once: WM_PARENTNOTIFY
  EXPECT_FALSE(c.Panel->AligningActive());
  EXPECT_EQ(c.Panel->GeometryCount(), 0);
  EXPECT_EQ(c.Panel->Geometry(), nullptr);
  // Off it stays, through size messages, and its flags can change again.
  Resize(*c.Panel, 400, 250);
  EXPECT_FALSE(c.Panel->AligningActive());
  EXPECT_EQ(BoundsOf(*c.Bevel), (Bounds{20, 20, 50, 50}));
  c.Panel->SetGlueLabels(true);
  EXPECT_TRUE(c.Panel->GlueLabels());
}

// Whatever event the message reports, only the count decides.
TEST_F(RecordLifeTest, AParentNotifyMessageWithAnEqualCountChangesNothing) {
  Captured c = MakeCaptured();
  const TChildGeometry* records = c.Panel->Geometry();
  const TChildGeometry before[2] = {records[0], records[1]};
  for (std::uintptr_t event : {WM_CREATE, WM_DESTROY, WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
    c.Panel->Perform(WM_PARENTNOTIFY, event, 0);
    EXPECT_TRUE(c.Panel->AligningActive());
    EXPECT_EQ(c.Panel->Geometry(), records);
  }
  EXPECT_EQ(std::memcmp(before, records, sizeof before), 0);
}

TEST_F(RecordLifeTest, AParentNotifyMessageWithAnotherCountSwitchesOffWhateverItReports) {
  Captured c = MakeCaptured();
  Add<TBevel>(c.Panel, 5, 5);
  c.Panel->Perform(WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0);
  EXPECT_FALSE(c.Panel->AligningActive());
  EXPECT_EQ(c.Panel->GeometryCount(), 0);
  EXPECT_EQ(c.Panel->Geometry(), nullptr);
}

TEST_F(AlPanelTest, AParentNotifyMessageToAnInactivePanelChangesNothing) {
  auto* p = NewPanel(400, 250);
  p->HandleNeeded();
  Add<TButton>(p, 10, 10);
  Add<TBevel>(p, 10, 10);
  p->Perform(WM_PARENTNOTIFY, WM_LBUTTONDOWN, 0);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_TRUE(p->FirstSize());
}

TEST_F(AlPanelTest, APanelSwitchedOnEmptyIsSwitchedOffByTheFirstChildWindow) {
  auto* p = NewPanel(400, 250);
  p->HandleNeeded();
  p->SetAligningActive(true);
  Add<TBevel>(p, 10, 10);  // no message yet: still on
  EXPECT_TRUE(p->AligningActive());
  Add<TButton>(p, 100, 50);
  EXPECT_FALSE(p->AligningActive());
  EXPECT_EQ(p->GeometryCount(), 0);
  EXPECT_EQ(p->Geometry(), nullptr);
}

// A mouse press over a child window tells the child's ancestors; for the
// panel that is one more parent-notify message.
TEST_F(AlPanelTest, AMousePressOverAChildWindowIsAParentNotifyMessage) {
  auto* p = NewPanel(400, 250);
  auto* button = Add<TButton>(p, 100, 50);
  Form().Show();
  p->SetAligningActive(true);
  Add<TBevel>(p, 10, 10);
  ASSERT_TRUE(p->AligningActive());
  TPoint at = button->ClientOrigin();
  TBackendEvent press;
  press.Kind = TBackendEventKind::MouseDown;
  press.X = at.X + 5;
  press.Y = at.Y + 5;
  Form().HandleBackendEvent(press);
  EXPECT_FALSE(p->AligningActive());
}

// --- Destruction -----------------------------------------------------------------

// Every state the panel can be destroyed in: each record array it made is
// released exactly once, and nothing else is handed back.
TEST_F(AlPanelTest, DestructionReleasesWhatThePanelHoldsOnce) {
  struct Case {
    const char* Name;
    bool Children;
    bool Active;
    bool Shown;
  };
  for (Case c : {Case{"inactive", true, false, true}, Case{"active, no records", false, true, true},
                 Case{"active with records", true, true, true},
                 Case{"active with records, never shown", true, true, false}}) {
    SCOPED_TRACE(c.Name);
    TRecordMemoryWatch watch;
    auto* p = NewPanel(400, 250);
    if (c.Children) {
      Add<TBevel>(p, 10, 10);
      Add<TPanel>(p, 10, 110);
    }
    if (c.Shown)
      p->HandleNeeded();
    p->SetAligningActive(c.Active);
    if (c.Shown && c.Active)
      Resize(*p, 800, 500);
    // A label outside the panel names it, so it hears of the destruction.
    auto* outside = Add<TLabel>(&Form(), 0, 0);
    outside->SetFocusControl(p);
    const int before = Form().ComponentCount();
    const int made = c.Children && c.Active ? 1 : 0;
    EXPECT_EQ(watch.Live(), static_cast<std::size_t>(made));
    Free(p);
    EXPECT_EQ(outside->FocusControl(), nullptr);
    EXPECT_EQ(Form().ComponentCount(), before - 1);
    EXPECT_EQ(watch.Allocations(), made);
    EXPECT_EQ(watch.Releases(), made);
    EXPECT_EQ(watch.Live(), 0u);
    EXPECT_EQ(watch.BadReleases(), 0);
  }
}

// The form takes its panels (and their records) with it when the
// application ends, which the fixture's TearDown brings about; the watch
// outlives it and sees the records of this active panel released once.
class PanelWithItsFormTest : public PanelTest {
 protected:
  void TearDown() override {
    PanelTest::TearDown();
    EXPECT_EQ(FWatch.Allocations(), 2);  // activation, then the primer's second one
    EXPECT_EQ(FWatch.Releases(), 2);
    EXPECT_EQ(FWatch.Live(), 0u);
    EXPECT_EQ(FWatch.BadReleases(), 0);
  }
  TRecordMemoryWatch FWatch;
};

TEST_F(PanelWithItsFormTest, APanelWithRecordsGoesWithItsForm) {
  auto* p = NewPanel(400, 250);
  Add<TBevel>(p, 10, 10);
  Prime(*p);
  Resize(*p, 800, 500);
  EXPECT_EQ(p->GeometryCount(), 1);
  EXPECT_EQ(FWatch.Live(), 1u);
}

}  // namespace
}  // namespace altest
