// The string list: its lines, its order and sorting, one change a batch,
// and its place in stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "classlib/Component.h"
#include "classlib/FormReader.h"
#include "classlib/FormWriter.h"
#include "classlib/StringList.h"
#include "classlib/TypInfo.h"
#include "formstream/TextForm.h"
#include "support/HeadlessFixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StringListTest, TextSplitsOnEveryBreakAndJoinsWithOne) {
  struct Case {
    const char* Text;
    Lines Expected;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\r", {"a", ""}},
      {"\xC3\xBC\r\n\xE4\xB8\x96", {"\xC3\xBC", "\xE4\xB8\x96"}},
  };
  for (const Case& c : cases) {
    cl::TStringList list;
    list.SetText(c.Text);
    EXPECT_EQ(list.StringsVector(), c.Expected) << c.Text;
    // Every line comes back followed by the one break.
    std::string joined;
    for (const std::string& line : c.Expected)
      joined += line + "\n";
    EXPECT_EQ(list.Text(), joined) << c.Text;
  }
}

TEST(StringListTest, EditsKeepObjectsBesideTheirStrings) {
  cl::TStringList list;
  cl::TObject a, b;
  list.AddObject("one", &a);
  list.Add("two");
  list.InsertObject(0, "zero", &b);
  list.Insert(3, "three");
  EXPECT_EQ(list.StringsVector(), (Lines{"zero", "one", "two", "three"}));
  list.Move(0, 3);
  EXPECT_EQ(list.StringsVector(), (Lines{"one", "two", "three", "zero"}));
  EXPECT_EQ(list.Objects(3), &b);
  list.Exchange(0, 3);
  EXPECT_EQ(list.StringsVector(), (Lines{"zero", "two", "three", "one"}));
  EXPECT_EQ(list.Objects(0), &b);
  EXPECT_EQ(list.Objects(3), &a);
  EXPECT_EQ(list.IndexOfObject(&a), 3);
  list.Delete(1);
  EXPECT_EQ(list.StringsVector(), (Lines{"zero", "three", "one"}));
  EXPECT_EQ(list.IndexOf("ONE"), 2);
  EXPECT_EQ(list.IndexOf("two"), -1);

  // Indexes outside the list are refused with the index, and change nothing.
  for (auto op : std::vector<std::function<void()>>{
           [&] { (void)list.Strings(3); }, [&] { list.Delete(-1); }, [&] { list.Insert(4, "x"); },
           [&] { list.Move(0, 3); }, [&] { list.Exchange(3, 0); },
           [&] { list.SetObjects(7, nullptr); }})
    EXPECT_THROW(op(), cl::EListError);
  EXPECT_EQ(list.StringsVector(), (Lines{"zero", "three", "one"}));
  try {
    (void)list.Strings(5);
    FAIL();
  } catch (const cl::EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringListTest, ASortedListKeepsItsOrderByItsRules) {
  struct Case {
    cl::TDuplicates Duplicates;
    bool CaseSensitive;
    Lines Expected;  // after adding b, A, a, c, B; empty when Add raises
  };
  const Case cases[] = {
      {cl::dupIgnore, false, {"A", "b", "c"}},
      {cl::dupAccept, false, {"A", "a", "b", "B", "c"}},
      {cl::dupIgnore, true, {"A", "B", "a", "b", "c"}},
      {cl::dupError, false, {}},
  };
  for (const Case& c : cases) {
    cl::TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.Duplicates);
    list.SetCaseSensitive(c.CaseSensitive);
    bool raised = false;
    try {
      for (const char* s : {"b", "A", "a", "c", "B"})
        list.Add(s);
    } catch (const cl::EListError& e) {
      raised = true;
      EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    if (c.Expected.empty()) {
      EXPECT_TRUE(raised);
      EXPECT_EQ(list.StringsVector(), (Lines{"A", "b"}));
      continue;
    }
    EXPECT_FALSE(raised);
    EXPECT_EQ(list.StringsVector(), c.Expected);
    int index = -1;
    EXPECT_TRUE(list.Find("c", index));
    EXPECT_EQ(index, static_cast<int>(c.Expected.size()) - 1);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(list.IndexOf("bb"), -1);
  }

  // Turning Sorted on sorts at once, equal strings keeping their order;
  // whatever places a string by index is then refused.
  cl::TStringList list;
  list.SetText("pear\nApple\n\xC3\xA9t\xC3\xA9\napple\nfig\n");
  list.SetSorted(true);
  EXPECT_EQ(list.StringsVector(), (Lines{"Apple", "apple", "fig", "pear", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_THROW(list.Insert(0, "a"), cl::EListError);
  EXPECT_THROW(list.SetStrings(0, "a"), cl::EListError);
  EXPECT_THROW(list.Exchange(0, 1), cl::EListError);
  EXPECT_THROW(list.Move(0, 1), cl::EListError);
  EXPECT_EQ(list.Add("banana"), 2);
}

// Marks and objects travel with their strings through every edit and sort,
// and setting a mark is no change of the list.
TEST(StringListTest, MarksAndObjectsTravelWithTheirStrings) {
  cl::TStringList list;
  int changed = 0;
  list.OnChange = cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++changed; });
  list.SetText("d\nb\na\nc\n");
  changed = 0;
  cl::TObject o;
  list.SetMarked(1, true);  // b
  list.SetMarked(3, true);  // c
  list.SetMarked(3, true);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(list.MarkedCount(), 2);
  list.SetObjects(2, &o);  // a
  const auto marked = [&] {
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Marked(i))
        s += list.Strings(i);
    return s;
  };
  list.Insert(0, "e");  // e d b a c
  EXPECT_FALSE(list.Marked(0));
  EXPECT_EQ(marked(), "bc");
  list.Move(4, 0);  // c e d b a
  EXPECT_EQ(marked(), "cb");
  EXPECT_EQ(list.Objects(4), &o);
  list.Exchange(0, 4);  // a e d b c
  EXPECT_EQ(marked(), "bc");
  EXPECT_EQ(list.Objects(0), &o);
  list.SetSorted(true);  // a b c d e
  EXPECT_EQ(list.StringsVector(), (Lines{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(marked(), "bc");
  EXPECT_TRUE(list.Marked(1) && list.Marked(2));
  EXPECT_EQ(list.Objects(0), &o);
  list.Delete(1);
  EXPECT_EQ(list.MarkedCount(), 1);
  EXPECT_EQ(marked(), "c");
  list.SetAllMarked(true);
  EXPECT_EQ(list.MarkedCount(), 4);
  list.Clear();
  EXPECT_EQ(list.MarkedCount(), 0);
  EXPECT_THROW(list.SetMarked(0, true), cl::EListError);
}

// A sorted list given a whole list of strings (as a stored form gives it)
// sorts it once and applies its duplicates rule to the whole; a list that
// has duplicates where none are allowed leaves the list as it was.
TEST(StringListTest, ASortedListTakesAWholeListAtOnce) {
  const Lines input{"b", "A", "a", "c", "B"};
  struct Case {
    cl::TDuplicates Duplicates;
    Lines Expected;  // empty when the list is refused
  };
  const Case cases[] = {{cl::dupIgnore, {"A", "b", "c"}},
                        {cl::dupAccept, {"A", "a", "b", "B", "c"}},
                        {cl::dupError, {}}};
  for (const Case& c : cases) {
    cl::TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.Duplicates);
    list.Add("z");
    if (c.Expected.empty()) {
      EXPECT_THROW(list.SetStringsVector(input), cl::EListError);
      EXPECT_EQ(list.StringsVector(), (Lines{"z"}));
      continue;
    }
    list.SetStringsVector(input);
    EXPECT_EQ(list.StringsVector(), c.Expected);
  }
  // A million strings in falling order read in a moment (a sort, not a
  // million insertions at the front).
  Lines many;
  for (int i = 999999; i >= 0; --i)
    many.push_back(std::to_string(1000000 + i));
  cl::TStringList list;
  list.SetSorted(true);
  list.SetStringsVector(many);
  ASSERT_EQ(list.Count(), 1000000);
  EXPECT_EQ(list.Strings(0), "1000000");
  EXPECT_EQ(list.Strings(999999), "1999999");
}

// The list keeps short strings in their records and the text of longer ones
// in shared blocks (a very long one in a block of its own), freed and moved
// as strings go. Random edits of strings of every such length, enough of
// them to free the text of many blocks and so to move what lives into new
// ones, must leave the list equal to a plain vector of strings edited alike,
// and a view of a string must read the string.
TEST(StringListTest, EditsOfStringsOfEveryLengthKeepEveryString) {
  const std::size_t lengths[] = {0, 1, 12, 13, 29, 100, 1024, 1025, 5000, 70000};
  std::mt19937 random(12345);
  std::uint32_t serial = 0;
  const auto make = [&] {
    const std::size_t n = lengths[random() % std::size(lengths)];
    std::string s = std::to_string(serial++);
    s.resize(std::max(n, s.size()), static_cast<char>('a' + serial % 26));
    s.resize(n);
    return s;
  };
  cl::TStringList list;
  Lines model;
  const auto check = [&](int step) {
    ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << step;
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(list.View(static_cast<int>(i)), model[i]) << step << " at " << i;
      ASSERT_EQ(list.Strings(static_cast<int>(i)), model[i]) << step << " at " << i;
    }
  };
  for (int step = 0; step < 6000; ++step) {
    const auto count = static_cast<int>(model.size());
    const auto at = [&](int limit) { return static_cast<int>(random() % std::uint32_t(limit)); };
    const std::uint32_t op = random() % 10;
    // Grows for the first half, then mostly shrinks to nothing.
    const bool growing = step < 3000 ? op < 6 : op < 2;
    if (count == 0 || growing) {
      const int index = at(count + 1);
      const std::string s = make();
      list.Insert(index, s);
      model.insert(model.begin() + index, s);
    } else if (op < 7) {
      const int index = at(count);
      list.Delete(index);
      model.erase(model.begin() + index);
    } else if (op < 8) {
      const int index = at(count);
      const std::string s = make();
      list.SetStrings(index, s);
      model[static_cast<std::size_t>(index)] = s;
    } else if (op < 9) {
      const int from = at(count), to = at(count);
      list.Move(from, to);
      const std::string s = model[static_cast<std::size_t>(from)];
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, s);
    } else {
      const int a = at(count), b = at(count);
      list.Exchange(a, b);
      std::swap(model[static_cast<std::size_t>(a)], model[static_cast<std::size_t>(b)]);
    }
    if (step % 500 == 0) {
      check(step);
      if (HasFatalFailure())
        return;
    }
  }
  check(-1);
  // Sorted, and then emptied from the end, as a list box is cleared item by
  // item.
  for (int i = 0; i < 300; ++i) {
    const std::string s = make();
    list.Add(s);
    model.push_back(s);
  }
  list.Sort();
  std::stable_sort(model.begin(), model.end(), [&](const std::string& a, const std::string& b) {
    return list.Compare(a, b) < 0;
  });
  check(-2);
  while (!model.empty()) {
    list.Delete(list.Count() - 1);
    model.pop_back();
    if (model.size() % 50 == 0)
      check(-3);
  }
  check(-3);
}

TEST(StringListTest, ABatchOfChangesRaisesOneChange) {
  cl::TStringList list;
  int changing = 0, changed = 0;
  list.OnChanging = cltest::On<cl::TNotifyEvent>([&](cl::TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changing;
  });
  list.OnChange = cltest::On<cl::TNotifyEvent>([&](cl::TObject*) { ++changed; });
  list.Add("a");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);

  list.BeginUpdate();
  list.Add("b");
  list.BeginUpdate();
  list.Delete(0);
  list.Insert(0, "c");
  list.EndUpdate();
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);

  // A batch that changes nothing raises nothing, and neither does an
  // assignment of what the list already holds element by element.
  list.BeginUpdate();
  list.SetStrings(0, "c");
  list.EndUpdate();
  EXPECT_EQ(changed, 2);
  list.SetText("x\ny\nz");
  EXPECT_EQ(changed, 3);
  cl::TStringList copy;
  copy.Assign(list);
  EXPECT_EQ(copy.StringsVector(), (Lines{"x", "y", "z"}));
  list.AddStrings(list);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(changed, 4);
}

// A component with a list of strings, as the list controls will have.
class TListHolder : public cl::TComponent {
  CL_CLASS(TListHolder)
 public:
  explicit TListHolder(cl::TComponent* owner) : cl::TComponent(owner) {}
  cl::TStringList* Items() const { return &FItems; }

 private:
  mutable cl::TStringList FItems;
};

const cl::TClassInfo& TListHolder::StaticClassInfo() {
  static const cl::TClassInfo* info =
      cl::TClassBuilder<TListHolder>("TListHolder", &cl::TComponent::StaticClassInfo())
          .Object("Items", &TListHolder::Items, cl::TStringList::StaticClassInfo())
          .Build();
  return *info;
}

class StringListStreamTest : public cltest::HeadlessTest {};

TEST_F(StringListStreamTest, AListRoundTripsThroughBothFormats) {
  cl::RegisterClass(TListHolder::StaticClassInfo());
  const std::string text =
      "object Holder: TListHolder\n"
      "  Items.Strings = (\n"
      "    'one'\n"
      "    ''\n"
      "    'Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\x96\xE7\x95\x8C'\n"
      "    'it''s')\n"
      "end\n";
  const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(text);
  TListHolder holder(nullptr);
  cl::ReadComponent(holder, bytes.data(), bytes.size());
  EXPECT_EQ(holder.Items()->StringsVector(),
            (Lines{"one", "", "Gr\xC3\xBC\xC3\x9F\x65 \xE4\xB8\x96\xE7\x95\x8C", "it's"}));

  const std::vector<std::uint8_t> written = cl::WriteComponent(holder);
  EXPECT_EQ(written, bytes);
  EXPECT_EQ(cl::ObjectBinaryToText(written.data(), written.size()), text);

  // An empty list is the default and is not stored.
  holder.Items()->Clear();
  const std::vector<std::uint8_t> empty = cl::WriteComponent(holder);
  EXPECT_EQ(cl::ObjectBinaryToText(empty.data(), empty.size()),
            "object Holder: TListHolder\nend\n");
}

TEST_F(StringListStreamTest, ABadListIsRefusedWithItsLineAndChangesNothing) {
  cl::RegisterClass(TListHolder::StaticClassInfo());
  struct Case {
    const char* Value;
    const char* Message;
  };
  const Case cases[] = {
      {"('a' 12)", "Property Holder.Items.Strings holds an integer where a string was expected"},
      {"'a'", "Property Holder.Items.Strings needs a list of strings, not a string"},
      {"('a' ('b'))", "Property Holder.Items.Strings holds a list where a string was expected"},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string("object Holder: TListHolder\n  Items.Strings = ") + c.Value + "\nend\n";
    const std::vector<std::uint8_t> bytes = cl::ObjectTextToBinary(text);
    TListHolder holder(nullptr);
    holder.Items()->Add("kept");
    try {
      cl::ReadComponent(holder, bytes.data(), bytes.size());
      ADD_FAILURE() << c.Value;
    } catch (const cl::EReadError& e) {
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(holder.Items()->StringsVector(), (Lines{"kept"})) << c.Value;
  }
}

}  // namespace
