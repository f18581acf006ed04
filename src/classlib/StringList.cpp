#include "classlib/StringList.h"

#include <algorithm>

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
  return FItems[static_cast<std::size_t>(index)].String;
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index, Count());
  std::string& slot = FItems[static_cast<std::size_t>(index)].String;
  if (slot == s)
    return;
  Changing();
  slot = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index, Count());
  return FItems[static_cast<std::size_t>(index)].Object;
}

void TStringList::SetObjects(int index, TObject* object) {
  CheckIndex(index, Count());
  TObject*& slot = FItems[static_cast<std::size_t>(index)].Object;
  if (slot == object)
    return;
  Changing();
  slot = object;
  Changed();
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  CheckUnsorted();
  CheckIndex(index, Count() + 1);
  Changing();
  FItems.insert(FItems.begin() + index, TItem{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  Changing();
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty())
    return;
  Changing();
  FItems.clear();
  Changed();
}

int TStringList::IndexOf(std::string_view s) const {
  if (FSorted) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (Compare(FItems[i].String, s) == 0)
      return static_cast<int>(i);
  return -1;
}

int TStringList::AddObject(const std::string& s, TObject* object) {
  if (!FSorted) {
    const int index = Count();
    InsertObject(index, s, object);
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
    while (index < Count() && Compare(FItems[static_cast<std::size_t>(index)].String, s) == 0)
      ++index;
  }
  Changing();
  FItems.insert(FItems.begin() + index, TItem{s, object});
  Changed();
  return index;
}

void TStringList::Move(int from, int to) {
  CheckUnsorted();
  TStrings::Move(from, to);
}

void TStringList::Exchange(int a, int b) {
  CheckUnsorted();
  CheckIndex(a, Count());
  CheckIndex(b, Count());
  if (a == b)
    return;
  Changing();
  std::swap(FItems[static_cast<std::size_t>(a)], FItems[static_cast<std::size_t>(b)]);
  Changed();
}

bool TStringList::Find(std::string_view s, int& index) const {
  // The first position whose string does not sort before `s`.
  auto at = std::lower_bound(
      FItems.begin(), FItems.end(), s,
      [this](const TItem& item, std::string_view key) { return Compare(item.String, key) < 0; });
  index = static_cast<int>(at - FItems.begin());
  return at != FItems.end() && Compare(at->String, s) == 0;
}

void TStringList::Sort() {
  if (std::is_sorted(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
        return Compare(a.String, b.String) < 0;
      }))
    return;
  Changing();
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
    return Compare(a.String, b.String) < 0;
  });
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
