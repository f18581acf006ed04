/*
 * Builds the class descriptions that let the stored-form tests set properties and bind events by
 * name, and holds the behaviour too long for the header. Each StaticClassInfo() builds its table
 * on the first call and names its parent's table, so parents and nested types are built before the
 * class that uses them. RegisterTestClasses() hands the component tables to the registry. The
 * Loaded() overrides append to one shared log, from which a test can read the order of the calls.
 */
#include "TestClasses.h"

#include "classlib/Menus.h"

namespace streamtest {

// The names stand in the order of the enumerators: shLight is 1 and its name is at index 1. A new
// enumerator needs its name at the same position.
const TEnumInfo ShadeInfo{"TShade", {"shNone", "shLight", "shDark"}};
const TEnumInfo OptionInfo{"TOption", {"opFirst", "opSecond", "opThird"}};

// One log serves the whole process and nothing here empties it, so names from earlier loads stay
// until a caller clears it through the returned reference.
std::vector<std::string>& LoadedLog() {
  static std::vector<std::string> log;
  return log;
}

const TClassInfo& TTestInner::StaticClassInfo() {
  // The final 1 matches the initial value of FDepth; change both together.
  static const TClassInfo* info =
      TClassBuilder<TTestInner>("TTestInner", &TPersistent::StaticClassInfo())
          .Integer("Depth", &TTestInner::Depth, &TTestInner::SetDepth, 1)
          .Build();
  return *info;
}

const TClassInfo& TTestStyle::StaticClassInfo() {
  using C = TTestStyle;
  static const TClassInfo* info = TClassBuilder<C>("TTestStyle", &TPersistent::StaticClassInfo())
                                      .Integer("Color", &C::Color, &C::SetColor, clWindowText,
                                               INT32_MIN, INT32_MAX, &ColorIdents)
                                      .String("Face", &C::Face, &C::SetFace)
                                      .Set("Options", &C::Options, &C::SetOptions, OptionInfo, 0)
                                      .Object("Inner", &C::Inner, TTestInner::StaticClassInfo())
                                      .Build();
  return *info;
}

const TClassInfo& TTestPanel::StaticClassInfo() {
  using C = TTestPanel;
  // Publish() takes just a name because the property comes from the parent class. NotStored()
  // follows Secret and concerns that property alone.
  static const TClassInfo* info =
      TClassBuilder<C>("TTestPanel", &TWinControl::StaticClassInfo())
          .Publish("Caption")
          .Publish("Color")
          .Publish("Font")
          .Publish("ParentFont")
          .Publish("OnMouseDown")
          .Publish("PopupMenu")
          .Integer("Count", &C::Count, &C::SetCount, 0, -100000, 100000)
          .Boolean("Active", &C::Active, &C::SetActive, false)
          .Enumeration("Shade", &C::Shade, &C::SetShade, ShadeInfo, std::optional(shNone))
          .Set("Options", &C::Options, &C::SetOptions, OptionInfo, 0)
          .String("Note", &C::Note, &C::SetNote)
          .Object("Style", &C::Style, TTestStyle::StaticClassInfo())
          .Component("Buddy", &C::Buddy, &C::SetBuddy, TComponent::StaticClassInfo())
          .Event("OnPing", &C::OnPing, &C::SetOnPing)
          .Integer("Secret", &C::Secret, &C::SetSecret, std::nullopt)
          .NotStored()
          .Build();
  return *info;
}

void TTestPanel::SetBuddy(TComponent* value) {
  if (value == FBuddy)
    return;
  // Leave the old buddy before FBuddy is overwritten, since afterwards its pointer is gone. Either
  // side may be null.
  if (FBuddy != nullptr)
    FBuddy->RemoveFreeNotification(this);
  FBuddy = value;
  if (FBuddy != nullptr)
    FBuddy->FreeNotification(this);
}

void TTestPanel::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // A buddy being removed must not stay referenced. Other components and operations leave FBuddy
  // as it is.
  if (operation == TOperation::opRemove && component == FBuddy)
    FBuddy = nullptr;
}

void TTestPanel::Loaded() {
  // Sampled before the inherited Loaded(), so that nothing done there can affect the recorded
  // state.
  FWasLoadingInLoaded = IsLoading();
  TWinControl::Loaded();
  LoadedLog().push_back(Name());
}

const TClassInfo& TTestLeaf::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TTestLeaf>("TTestLeaf", &TGraphicControl::StaticClassInfo())
          .Publish("Caption")
          .Build();
  return *info;
}

void TTestLeaf::Loaded() {
  TGraphicControl::Loaded();
  LoadedLog().push_back(Name());
}

const TClassInfo& TTestThing::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TTestThing>("TTestThing", &TComponent::StaticClassInfo())
          .Integer("Value", &TTestThing::Value, &TTestThing::SetValue, 0)
          .Build();
  return *info;
}

void TTestThing::Loaded() {
  TComponent::Loaded();
  LoadedLog().push_back(Name());
}

const TClassInfo& TTestAbstract::StaticClassInfo() {
  // The constructor wants an int besides the owner, so an owner alone is not enough to create one.
  static const TClassInfo* info =
      TClassBuilder<TTestAbstract>("TTestAbstract", &TComponent::StaticClassInfo()).Build();
  return *info;
}

const TClassInfo& TTestRoot::StaticClassInfo() {
  using C = TTestRoot;
  static const TClassInfo* info = TClassBuilder<C>("TTestRoot", &TTestPanel::StaticClassInfo())
                                      .Method("Ping", &C::Ping)
                                      .Method("Pong", &C::Pong)
                                      .Method("Press", &C::Press)
                                      .Build();
  return *info;
}

void TTestRoot::Ping(TObject* sender) {
  ++Pings;
  // Ping and Pong share LastSender: it tells who called last, while the counters tell which method
  // ran.
  LastSender = sender;
}

void TTestRoot::Pong(TObject* sender) {
  ++Pongs;
  LastSender = sender;
}

void TTestRoot::Press(TObject*, TMouseButton, TShiftState, int, int) {}

void RegisterTestClasses() {
  // TTestInner and TTestStyle are absent because they live as members inside their owners and are
  // reached through Object properties.
  for (const TClassInfo* info : {&TTestPanel::StaticClassInfo(), &TTestLeaf::StaticClassInfo(),
                                 &TTestThing::StaticClassInfo(), &TTestAbstract::StaticClassInfo(),
                                 &TTestRoot::StaticClassInfo(), &TPopupMenu::StaticClassInfo()})
    RegisterClass(*info);
}

}  // namespace streamtest
