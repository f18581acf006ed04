#include "classlib/StringList.h"

#include <algorithm>
#include <numeric>

#include "base/SysUtils.h"
#include "classlib/TypInfo.h"

namespace cl {

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TStringList>("TStringList", &TStrings::StaticClassInfo()).Build();
  return *info;
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index, Count());
  return FStrings[static_cast<std::size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index, Count());
  std::string& slot = FStrings[static_cast<std::size_t>(index)];
  if (slot == s)
    return;
  Changing();
  slot = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index, Count());
  return FObjects.empty() ? nullptr : FObjects[static_cast<std::size_t>(index)];
}

void TStringList::SetObjects(int index, TObject* object) {
  CheckIndex(index, Count());
  if (Objects(index) == object)
    return;
  Changing();
  if (FObjects.empty())
    FObjects.assign(FStrings.size(), nullptr);
  FObjects[static_cast<std::size_t>(index)] = object;
  Changed();
}

bool TStringList::Marked(int index) const {
  CheckIndex(index, Count());
  return !FMarks.empty() && FMarks[static_cast<std::size_t>(index)];
}

void TStringList::SetMarked(int index, bool marked) {
  CheckIndex(index, Count());
  if (Marked(index) == marked)
    return;
  if (FMarks.empty())
    FMarks.assign(FStrings.size(), false);
  FMarks[static_cast<std::size_t>(index)] = marked;
  FMarkedCount += marked ? 1 : -1;
}

void TStringList::SetAllMarked(bool marked) {
  if (!marked) {
    FMarks.clear();
    FMarks.shrink_to_fit();
    FMarkedCount = 0;
    return;
  }
  FMarks.assign(FStrings.size(), true);
  FMarkedCount = Count();
}

void TStringList::InsertAt(int index, const std::string& s, TObject* object) {
  const auto at = static_cast<std::size_t>(index);
  // The strings first: if they cannot grow, nothing else has.
  if (at == FStrings.size())
    FStrings.push_back(s);
  else
    FStrings.insert(FStrings.begin() + index, s);
  try {
    if (object != nullptr && FObjects.empty())
      FObjects.assign(FStrings.size(), nullptr);
    else if (!FObjects.empty())
      FObjects.insert(FObjects.begin() + index, nullptr);
    if (!FObjects.empty())
      FObjects[at] = object;
    if (!FMarks.empty())
      FMarks.insert(FMarks.begin() + static_cast<std::ptrdiff_t>(at), false);
  } catch (...) {
    FStrings.erase(FStrings.begin() + index);
    if (FObjects.size() > FStrings.size())
      FObjects.erase(FObjects.begin() + index);
    throw;
  }
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  CheckUnsorted();
  CheckIndex(index, Count() + 1);
  Changing();
  InsertAt(index, s, object);
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  Changing();
  FStrings.erase(FStrings.begin() + index);
  if (!FObjects.empty())
    FObjects.erase(FObjects.begin() + index);
  if (!FMarks.empty()) {
    if (FMarks[static_cast<std::size_t>(index)])
      --FMarkedCount;
    FMarks.erase(FMarks.begin() + index);
  }
  Changed();
}

void TStringList::Clear() {
  if (FStrings.empty())
    return;
  Changing();
  // Swapped out rather than cleared, so that a list emptied gives its
  // memory back.
  std::deque<std::string>().swap(FStrings);
  std::vector<TObject*>().swap(FObjects);
  std::vector<bool>().swap(FMarks);
  FMarkedCount = 0;
  Changed();
}

int TStringList::IndexOf(std::string_view s) const {
  if (FSorted) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (std::size_t i = 0; i < FStrings.size(); ++i)
    if (Compare(FStrings[i], s) == 0)
      return static_cast<int>(i);
  return -1;
}

int TStringList::AddObject(const std::string& s, TObject* object) {
  if (!FSorted) {
    // At the end: no index to check, and one call for the million adds of
    // a filled list.
    const int index = Count();
    Changing();
    InsertAt(index, s, object);
    Changed();
    return index;
  }
  int index = 0;
  if (Find(s, index)) {
    if (FDuplicates == dupIgnore)
      return index;
    if (FDuplicates == dupError)
      throw EListError("String list does not allow duplicates");
    // After the equal strings already there, so that equal strings keep the
    // order in which they came.
    while (index < Count() && Compare(FStrings[static_cast<std::size_t>(index)], s) == 0)
      ++index;
  }
  Changing();
  InsertAt(index, s, object);
  Changed();
  return index;
}

void TStringList::SetStringsVector(const std::vector<std::string>& strings) {
  if (!FSorted) {
    TStrings::SetStringsVector(strings);
    return;
  }
  std::deque<std::string> sorted(strings.begin(), strings.end());
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  const auto equal = [this](const std::string& a, const std::string& b) {
    return Compare(a, b) == 0;
  };
  if (FDuplicates == dupError &&
      std::adjacent_find(sorted.begin(), sorted.end(), equal) != sorted.end())
    throw EListError("String list does not allow duplicates");
  if (FDuplicates == dupIgnore)
    sorted.erase(std::unique(sorted.begin(), sorted.end(), equal), sorted.end());
  if (sorted.empty() && FStrings.empty())
    return;
  Changing();
  FStrings.swap(sorted);
  std::vector<TObject*>().swap(FObjects);
  std::vector<bool>().swap(FMarks);
  FMarkedCount = 0;
  Changed();
}

void TStringList::Move(int from, int to) {
  CheckUnsorted();
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  if (from == to)
    return;
  Changing();
  const auto rotate = [from, to](auto& column) {
    if (column.empty())
      return;
    if (from < to)
      std::rotate(column.begin() + from, column.begin() + from + 1, column.begin() + to + 1);
    else
      std::rotate(column.begin() + to, column.begin() + from, column.begin() + from + 1);
  };
  rotate(FStrings);
  rotate(FObjects);
  rotate(FMarks);
  Changed();
}

void TStringList::Exchange(int a, int b) {
  CheckUnsorted();
  CheckIndex(a, Count());
  CheckIndex(b, Count());
  if (a == b)
    return;
  Changing();
  const auto i = static_cast<std::size_t>(a);
  const auto j = static_cast<std::size_t>(b);
  std::swap(FStrings[i], FStrings[j]);
  if (!FObjects.empty())
    std::swap(FObjects[i], FObjects[j]);
  if (!FMarks.empty()) {
    const bool m = FMarks[i];
    FMarks[i] = FMarks[j];
    FMarks[j] = m;
  }
  Changed();
}

bool TStringList::Find(std::string_view s, int& index) const {
  // The first position whose string does not sort before `s`.
  auto at = std::lower_bound(
      FStrings.begin(), FStrings.end(), s,
      [this](const std::string& item, std::string_view key) { return Compare(item, key) < 0; });
  index = static_cast<int>(at - FStrings.begin());
  return at != FStrings.end() && Compare(*at, s) == 0;
}

void TStringList::Permute(const std::vector<int>& order) {
  std::deque<std::string> strings;
  for (int i : order)
    strings.push_back(std::move(FStrings[static_cast<std::size_t>(i)]));
  FStrings.swap(strings);
  if (!FObjects.empty()) {
    std::vector<TObject*> objects;
    objects.reserve(FObjects.size());
    for (int i : order)
      objects.push_back(FObjects[static_cast<std::size_t>(i)]);
    FObjects.swap(objects);
  }
  if (!FMarks.empty()) {
    std::vector<bool> marks;
    marks.reserve(FMarks.size());
    for (int i : order)
      marks.push_back(FMarks[static_cast<std::size_t>(i)]);
    FMarks.swap(marks);
  }
}

void TStringList::Sort() {
  const auto less = [this](const std::string& a, const std::string& b) {
    return Compare(a, b) < 0;
  };
  if (std::is_sorted(FStrings.begin(), FStrings.end(), less))
    return;
  Changing();
  if (FObjects.empty() && FMarks.empty()) {
    std::stable_sort(FStrings.begin(), FStrings.end(), less);
  } else {
    // Objects and marks follow their strings: the order is found first and
    // then applied to every column.
    std::vector<int> order(FStrings.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return less(FStrings[static_cast<std::size_t>(a)], FStrings[static_cast<std::size_t>(b)]);
    });
    Permute(order);
  }
  Changed();
}
void TStringList::SetSorted(bool sorted) {
  if (sorted == FSorted)
    return;
  FSorted = sorted;
  if (sorted)
    Sort();
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == FCaseSensitive)
    return;
  FCaseSensitive = caseSensitive;
  if (FSorted)
    Sort();
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  // Bytes of UTF-8 compare in the order of their code points, so one byte
  // comparison serves every character; only ASCII letters fold.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (!FCaseSensitive) {
      if (x >= 'A' && x <= 'Z')
        x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z')
        y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y)
      return x < y ? -1 : 1;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

void TStringList::CheckUnsorted() const {
  if (FSorted)
    throw EListError("Operation not allowed on sorted list");
}

}  // namespace cl
