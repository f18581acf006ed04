// The owner chain: ownership, names, tags, destruction and free notification.
#include "classlib/Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/SysUtils.h"
#include "classlib/Control.h"
#include "classlib/Menus.h"
#include "support/HeadlessFixture.h"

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

// `prefix` followed by the decimal digits of `n`, built in place.
std::string Numbered(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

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

TEST(ComponentTest, ASiblingHearsOfARemovalOnlyWhenItWatches) {
  std::vector<std::string> log;
  TProbe owner(nullptr, log, "owner");
  auto* watcher = new TProbe(&owner, log, "watcher");
  auto* bystander = new TProbe(&owner, log, "bystander");
  auto* doomed = new TProbe(&owner, log, "doomed");
  doomed->FreeNotification(watcher);
  cl::Free(doomed);
  EXPECT_TRUE(owner.WasToldOfRemoval(doomed));
  EXPECT_TRUE(watcher->WasToldOfRemoval(doomed));
  EXPECT_FALSE(bystander->WasToldOfRemoval(doomed));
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

// Free-notification pairs made, dropped and ended by destruction in a
// random order, against a model of which pairs stand: every component
// freed is announced to exactly its partners of that moment. Taking an
// entry out of the middle of a list moves another one, so a wrong place
// kept for the moved entry shows here as a partner not told, or told
// although it had let go.
TEST(ComponentTest, FreeNotificationPairsHoldWhileEntriesLeaveFromTheMiddle) {
  constexpr int kCount = 12;
  std::vector<std::string> log;
  std::vector<TProbe*> probes;
  for (int i = 0; i < kCount; ++i)
    probes.push_back(new TProbe(nullptr, log, Numbered("p", i)));
  std::vector<bool> alive(kCount, true);
  std::set<std::pair<int, int>> pairs;  // (lower, higher)
  std::mt19937 random(20261218);
  auto pick = [&] {
    for (;;) {
      int i = static_cast<int>(random() % kCount);
      if (alive[static_cast<std::size_t>(i)])
        return i;
    }
  };
  auto probe = [&](int i) { return probes[static_cast<std::size_t>(i)]; };
  int freed = 0;
  for (int step = 0; step < 2000 && freed < kCount - 2; ++step) {
    int a = pick(), b = pick();
    std::pair<int, int> key{std::min(a, b), std::max(a, b)};
    unsigned what = random() % 40;
    if (what == 0) {
      TProbe* doomed = probe(a);
      cl::Free(doomed);
      alive[static_cast<std::size_t>(a)] = false;
      ++freed;
      for (int other = 0; other < kCount; ++other) {
        if (!alive[static_cast<std::size_t>(other)])
          continue;
        bool partner = pairs.count({std::min(a, other), std::max(a, other)}) != 0;
        EXPECT_EQ(probe(other)->WasToldOfRemoval(doomed), partner)
            << "p" << other << " of p" << a << " at step " << step;
      }
      for (auto it = pairs.begin(); it != pairs.end();)
        it = it->first == a || it->second == a ? pairs.erase(it) : std::next(it);
    } else if (what < 16) {
      probe(a)->RemoveFreeNotification(probe(b));
      pairs.erase(key);
    } else {
      probe(a)->FreeNotification(probe(b));
      if (a != b)
        pairs.insert(key);
    }
  }
  EXPECT_EQ(freed, kCount - 2);
  for (int i = 0; i < kCount; ++i)
    if (alive[static_cast<std::size_t>(i)])
      cl::Free(probe(i));
}

// An owner's list, with components leaving from anywhere in it (freed, or
// moved to another owner) and joining at its end, read now and then,
// against a model: the list stays in creation order, every component knows
// its place, and the owner's own destruction frees what is left once each,
// last first.
TEST(ComponentTest, TheOwnersListKeepsCreationOrderWhileComponentsLeaveFromAnywhere) {
  std::vector<std::string> log;
  auto* owner = new TProbe(nullptr, log, "owner");
  TProbe elsewhere(nullptr, log, "elsewhere");
  std::vector<std::pair<TProbe*, std::string>> model;
  std::mt19937 random(4711);
  int made = 0;
  auto check = [&](int step) {
    ASSERT_EQ(owner->ComponentCount(), static_cast<int>(model.size())) << "step " << step;
    for (std::size_t i = 0; i < model.size(); ++i) {
      EXPECT_EQ(owner->Components(static_cast<int>(i)), model[i].first) << "step " << step;
      EXPECT_EQ(model[i].first->ComponentIndex(), static_cast<int>(i)) << "step " << step;
    }
  };
  for (int step = 0; step < 600; ++step) {
    unsigned what = random() % 8;
    if (what < 3 || model.empty()) {
      std::string id = Numbered("c", made++);
      model.emplace_back(new TProbe(owner, log, id), id);
    } else if (what < 6) {
      auto at = model.begin() + static_cast<std::ptrdiff_t>(random() % model.size());
      cl::Free(at->first);
      model.erase(at);
    } else if (what == 6) {
      auto at = model.begin() + static_cast<std::ptrdiff_t>(random() % model.size());
      elsewhere.InsertComponent(at->first);
      EXPECT_TRUE(owner->WasToldOfRemoval(at->first));
      model.erase(at);
    } else {
      // The last one goes: the gaps before it go with it.
      cl::Free(model.back().first);
      model.pop_back();
    }
    // Reads are rare, so that gaps pile up between them.
    if (step % 37 == 0)
      check(step);
  }
  check(-1);
  std::vector<std::string> expected{"~owner"};
  for (auto it = model.rbegin(); it != model.rend(); ++it)
    expected.push_back("~" + it->second);
  log.clear();
  cl::Free(owner);
  EXPECT_EQ(log, expected);
}

// Looking components up by name, in a list short enough to be searched and
// in one long enough to get an index: both answer alike through renaming,
// removal from the middle, moves and refused duplicates.
TEST(ComponentTest, NamesAreFoundAlikeInShortAndLongLists) {
  for (int count : {5, 200}) {
    SCOPED_TRACE(count);
    TComponent owner(nullptr);
    std::vector<TComponent*> named;
    for (int i = 0; i < count; ++i) {
      named.push_back(new TComponent(&owner));
      named.back()->SetName(Numbered("Item", i));
      new TComponent(&owner);  // unnamed ones between them
    }
    EXPECT_EQ(owner.FindComponent("item3"), named[3]);
    EXPECT_EQ(owner.FindComponent(Numbered("ITEM", count - 1)), named.back());
    EXPECT_EQ(owner.FindComponent(Numbered("Item", count)), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    named[2]->SetName("Renamed");
    EXPECT_EQ(owner.FindComponent("Item2"), nullptr);
    EXPECT_EQ(owner.FindComponent("renamed"), named[2]);
    named[2]->SetName("RENAMED");  // only the letters' case
    EXPECT_EQ(owner.FindComponent("Renamed"), named[2]);
    named[2]->SetName("");
    EXPECT_EQ(owner.FindComponent("Renamed"), nullptr);

    cl::Free(named[1]);
    EXPECT_EQ(owner.FindComponent("Item1"), nullptr);
    EXPECT_NO_THROW(named[0]->SetName("Item1"));  // the freed one's name is free
    EXPECT_EQ(owner.FindComponent("Item1"), named[0]);

    TComponent other(nullptr);
    other.InsertComponent(named[4]);
    EXPECT_EQ(owner.FindComponent("Item4"), nullptr);
    EXPECT_EQ(other.FindComponent("Item4"), named[4]);
    owner.InsertComponent(named[4]);
    EXPECT_EQ(owner.FindComponent("Item4"), named[4]);

    EXPECT_THROW(named[3]->SetName("item4"), cl::EComponentError);
    EXPECT_EQ(owner.FindComponent("Item3"), named[3]);
    TComponent* stray = new TComponent(nullptr);
    stray->SetName("Item3");
    EXPECT_THROW(owner.InsertComponent(stray), cl::EComponentError);
    cl::Free(stray);
  }
}

// Counts every notification that reaches any instance, in one counter.
class TCounted : public TComponent {
 public:
  TCounted(TComponent* owner, long& calls) : TComponent(owner), FCalls(calls) {}

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    ++FCalls;
  }

 private:
  long& FCalls;
};

// Building n components in one owner, each watching the one before it, and
// destroying them with the owner: each is announced to its owner and its
// watcher alone, so the calls grow in proportion to n, not with its square.
TEST(ComponentTest, NotificationsOfBuildingAndDestroyingGrowInProportion) {
  for (long count : {100L, 1000L}) {
    long calls = 0;
    auto* owner = new TCounted(nullptr, calls);
    TComponent* previous = nullptr;
    for (long i = 0; i < count; ++i) {
      auto* c = new TCounted(owner, calls);
      if (previous != nullptr)
        previous->FreeNotification(c);
      previous = c;
    }
    cl::Free(owner);
    // At most an insertion and a removal for the owner and a removal for
    // the watcher of each; the insertions at least, which the owner hears
    // as a counting component.
    EXPECT_LE(calls, 3 * count) << count;
    EXPECT_GE(calls, count) << count;
  }
}

class ComponentReferenceTest : public cltest::HeadlessTest {};

// Controls of one owner share a menu of another; some go, from the middle
// of the menu's list of watchers, and the menu goes afterwards: every
// remaining control reads null, and one that named another menu before
// keeps that one.
TEST_F(ComponentReferenceTest, AControlForgetsItsPopupMenuWhenTheMenuGoes) {
  TComponent controls(nullptr);
  TComponent menus(nullptr);
  auto* menu = new cl::TPopupMenu(&menus);
  auto* otherMenu = new cl::TPopupMenu(&menus);
  std::vector<cl::TControl*> users;
  for (int i = 0; i < 8; ++i) {
    users.push_back(new cl::TControl(&controls));
    users.back()->SetPopupMenu(menu);
  }
  users[0]->SetPopupMenu(otherMenu);
  cl::Free(users[3]);
  cl::Free(users[5]);
  cl::Free(menu);
  for (int i : {1, 2, 4, 6, 7})
    EXPECT_EQ(users[static_cast<std::size_t>(i)]->PopupMenu(), nullptr) << i;
  EXPECT_EQ(users[0]->PopupMenu(), otherMenu);
  cl::Free(otherMenu);
  EXPECT_EQ(users[0]->PopupMenu(), nullptr);
}

}  // namespace
