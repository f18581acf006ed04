// The owner chain: ownership, names, tags, destruction and free notification.
#include "classlib/Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/SysUtils.h"

namespace {

using cl::TComponent;
using cl::TOperation;

// A component that writes its destruction into a shared log and remembers
// every removal it is told of.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, std::vector<std::string>& log, std::string id)
      : TComponent(owner), FLog(log), FId(std::move(id)) {}
  ~TProbe() override { FLog.push_back("~" + FId); }

  bool WasToldOfRemoval(const TComponent* c) const {
    return std::find(FRemoved.begin(), FRemoved.end(), c) != FRemoved.end();
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove)
      FRemoved.push_back(component);
  }

 private:
  std::vector<std::string>& FLog;
  std::string FId;
  // Pointers only compared, never followed: they may be gone.
  std::vector<const TComponent*> FRemoved;
};

TEST(ComponentTest, OwnerListsWhatItOwnsInCreationOrder) {
  std::vector<std::string> log;
  TProbe owner(nullptr, log, "owner");
  auto* a = new TProbe(&owner, log, "a");
  auto* b = new TProbe(&owner, log, "b");
  auto* c = new TProbe(a, log, "c");

  EXPECT_EQ(owner.Owner(), nullptr);
  EXPECT_EQ(a->Owner(), &owner);
  EXPECT_EQ(c->Owner(), a);
  ASSERT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(a->ComponentCount(), 1);
  EXPECT_THROW(owner.Components(2), cl::EListError);
  EXPECT_THROW(owner.Components(-1), cl::EListError);
}

TEST(ComponentTest, OwnerDestroysWhatItOwnsLastFirstAndDeep) {
  std::vector<std::string> log;
  auto* owner = new TProbe(nullptr, log, "owner");
  auto* a = new TProbe(owner, log, "a");
  new TProbe(owner, log, "b");
  new TProbe(a, log, "a1");
  cl::Free(owner);
  EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~b", "~a", "~a1"}));
}

TEST(ComponentTest, FreeingAnOwnedComponentTakesItOffItsOwnersList) {
  std::vector<std::string> log;
  auto* owner = new TProbe(nullptr, log, "owner");
  auto* a = new TProbe(owner, log, "a");
  auto* b = new TProbe(owner, log, "b");
  cl::Free(a);
  ASSERT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), b);
  EXPECT_TRUE(owner->WasToldOfRemoval(a));
  // The owner's own destruction must not meet `a` again (LeakSanitizer and
  // AddressSanitizer watch this): exactly one destruction each.
  cl::Free(owner);
  EXPECT_EQ(std::count(log.begin(), log.end(), "~a"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "~b"), 1);
}

TEST(ComponentTest, APlainDeleteLeavesTheOwnerAsFreeDoes) {
  std::vector<std::string> log;
  TProbe owner(nullptr, log, "owner");
  auto* a = new TProbe(&owner, log, "a");
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_TRUE(owner.WasToldOfRemoval(a));
}

TEST(ComponentTest, SiblingsHearOfARemovalThroughTheirOwner) {
  std::vector<std::string> log;
  TProbe owner(nullptr, log, "owner");
  auto* watcher = new TProbe(&owner, log, "watcher");
  auto* doomed = new TProbe(&owner, log, "doomed");
  cl::Free(doomed);
  EXPECT_TRUE(watcher->WasToldOfRemoval(doomed));
}

TEST(ComponentTest, MovingToAnotherOwnerLeavesTheFirst) {
  std::vector<std::string> log;
  TProbe first(nullptr, log, "first");
  TProbe second(nullptr, log, "second");
  auto* c = new TProbe(&first, log, "c");
  second.InsertComponent(c);
  EXPECT_EQ(first.ComponentCount(), 0);
  ASSERT_EQ(second.ComponentCount(), 1);
  EXPECT_EQ(c->Owner(), &second);
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  cl::Free(c);
}

TEST(ComponentTest, FreeNotificationReachesAComponentOfAnotherOwner) {
  std::vector<std::string> log;
  TProbe watcher(nullptr, log, "watcher");
  auto* watched = new TProbe(nullptr, log, "watched");
  watched->FreeNotification(&watcher);
  cl::Free(watched);
  EXPECT_TRUE(watcher.WasToldOfRemoval(watched));
}

TEST(ComponentTest, FreeNotificationIsForgottenWhenEitherSideGoes) {
  std::vector<std::string> log;
  auto* watcher = new TProbe(nullptr, log, "watcher");
  auto* watched = new TProbe(nullptr, log, "watched");
  watched->FreeNotification(watcher);
  // The watcher goes first; the watched one must not call into it later
  // (AddressSanitizer reports a use after free otherwise).
  cl::Free(watcher);
  cl::Free(watched);
  EXPECT_EQ(log, (std::vector<std::string>{"~watcher", "~watched"}));
}

TEST(ComponentTest, RemovedFreeNotificationIsNotDelivered) {
  std::vector<std::string> log;
  TProbe watcher(nullptr, log, "watcher");
  auto* watched = new TProbe(nullptr, log, "watched");
  watched->FreeNotification(&watcher);
  watched->RemoveFreeNotification(&watcher);
  cl::Free(watched);
  EXPECT_FALSE(watcher.WasToldOfRemoval(watched));
}

TEST(ComponentTest, FreeIgnoresNullAndFreeAndNilClearsTheReference) {
  EXPECT_NO_THROW(cl::Free(nullptr));
  std::vector<std::string> log;
  TProbe* p = new TProbe(nullptr, log, "p");
  cl::FreeAndNil(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"~p"});
  EXPECT_NO_THROW(cl::FreeAndNil(p));
}

TEST(ComponentTest, TagHoldsAnyInteger) {
  TComponent c(nullptr);
  EXPECT_EQ(c.Tag(), 0);
  c.SetTag(-435);
  EXPECT_EQ(c.Tag(), -435);
}

struct NameCase {
  const char* Name;
  bool Valid;
};

class ComponentNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ComponentNameTest, OnlyIdentifiersAreNames) {
  TComponent c(nullptr);
  c.SetName("Before");
  if (GetParam().Valid) {
    c.SetName(GetParam().Name);
    EXPECT_EQ(c.Name(), GetParam().Name);
  } else {
    EXPECT_THROW(c.SetName(GetParam().Name), cl::EComponentError);
    EXPECT_EQ(c.Name(), "Before");
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ComponentNameTest,
                         ::testing::Values(NameCase{"Button1", true}, NameCase{"_x", true},
                                           NameCase{"a_1_B", true}, NameCase{"", true},
                                           NameCase{"1Button", false}, NameCase{"my button", false},
                                           NameCase{"Panel-1", false},
                                           NameCase{"Caf\xc3\xa9", false}, NameCase{" ", false}));

TEST(ComponentTest, DuplicateNamesInOneOwnerAreRefused) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Panel1");
  EXPECT_THROW(b->SetName("panel1"), cl::EComponentError);  // names ignore case
  EXPECT_EQ(b->Name(), "");
  EXPECT_NO_THROW(a->SetName("PANEL1"));  // its own name, in other letters
  EXPECT_EQ(owner.FindComponent("panel1"), a);
  // Unnamed components never clash.
  EXPECT_NO_THROW(new TComponent(&owner));
  // Components of different owners may share a name.
  TComponent other(nullptr);
  auto* c = new TComponent(&other);
  EXPECT_NO_THROW(c->SetName("Panel1"));
}

TEST(ComponentTest, InsertingANamedComponentBesideItsNamesakeIsRefused) {
  TComponent owner(nullptr);
  (new TComponent(&owner))->SetName("Label1");
  TComponent* stray = new TComponent(nullptr);
  stray->SetName("Label1");
  EXPECT_THROW(owner.InsertComponent(stray), cl::EComponentError);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(stray->Owner(), nullptr);
  cl::Free(stray);
}

}  // namespace
