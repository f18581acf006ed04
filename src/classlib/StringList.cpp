#include "classlib/StringList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#include "base/SysUtils.h"
#include "classlib/TypInfo.h"

namespace cl {

const TClassInfo& TStringList::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TStringList>("TStringList", &TStrings::StaticClassInfo()).Build();
  return *info;
}

namespace {

// The size of a shared block of text. A string that does not fit the room
// left in the current block leaves that room unused, so a string of up to
// BigString bytes wastes at most about BigString^2 / BlockSize (16) bytes
// of it; a longer one has a block of its own, which only costs the heap's
// header.
constexpr std::size_t BlockSize = 64 * 1024;
constexpr std::size_t BigString = 1024;
// The first shared blocks are smaller, so that a short list holds little.
constexpr std::size_t FirstBlockSize = 4 * 1024;

}  // namespace

std::string_view TStringList::ViewOf(const TItem& item) const {
  if (item.Size <= LocalSize)
    return {item.Bytes, item.Size};
  std::uint32_t block = 0, offset = 0;
  std::memcpy(&block, item.Bytes, sizeof block);
  std::memcpy(&offset, item.Bytes + sizeof block, sizeof offset);
  return {FBlocks[block].Data.get() + offset, item.Size};
}

TStringList::TItem TStringList::Place(std::string_view s) {
  if (s.size() > std::numeric_limits<std::uint32_t>::max())
    throw EListError("String too long for a string list");
  TItem item;
  item.Size = static_cast<std::uint32_t>(s.size());
  if (s.size() <= LocalSize) {
    if (!s.empty())
      std::memcpy(item.Bytes, s.data(), s.size());
    return item;
  }
  int target = FCurrent;
  const TBlock* current = target >= 0 ? &FBlocks[static_cast<std::size_t>(target)] : nullptr;
  if (current == nullptr || current->Capacity - current->Used < s.size()) {
    const bool own = s.size() > BigString;
    // Grows from FirstBlockSize with the text held, up to BlockSize.
    const std::size_t capacity =
        own ? s.size() : std::clamp(std::bit_ceil(FLiveBytes), FirstBlockSize, BlockSize);
    // The slots first, so that nothing fails once the block is made: the
    // free list is kept as large as the table, so that a block released
    // never needs memory.
    if (FFreeBlocks.empty() &&
        (FBlocks.size() == FBlocks.capacity() || FFreeBlocks.capacity() <= FBlocks.size())) {
      const std::size_t slots = FBlocks.size() * 2 + 1;
      FFreeBlocks.reserve(slots);
      FBlocks.reserve(slots);
    }
    TBlock block;
    block.Data.reset(new char[capacity]);
    block.Capacity = capacity;
    if (FFreeBlocks.empty()) {
      target = static_cast<int>(FBlocks.size());
      FBlocks.push_back(std::move(block));
    } else {
      target = static_cast<int>(FFreeBlocks.back());
      FFreeBlocks.pop_back();
      FBlocks[static_cast<std::size_t>(target)] = std::move(block);
    }
    if (!own) {
      // The room left in the block given up counts as freed text, so that
      // compaction sees it and the block goes when its strings have gone.
      if (FCurrent >= 0) {
        TBlock& old = FBlocks[static_cast<std::size_t>(FCurrent)];
        old.Dead += old.Capacity - old.Used;
        FDeadBytes += old.Capacity - old.Used;
        old.Used = old.Capacity;
      }
      FCurrent = target;
    }
  }
  TBlock& block = FBlocks[static_cast<std::size_t>(target)];
  const auto offset = static_cast<std::uint32_t>(block.Used);
  std::memcpy(block.Data.get() + offset, s.data(), s.size());
  block.Used += s.size();
  FLiveBytes += s.size();
  const auto b = static_cast<std::uint32_t>(target);
  std::memcpy(item.Bytes, &b, sizeof b);
  std::memcpy(item.Bytes + sizeof b, &offset, sizeof offset);
  return item;
}

void TStringList::ReleaseBlock(int index) {
  TBlock& block = FBlocks[static_cast<std::size_t>(index)];
  FDeadBytes -= block.Dead;
  block = TBlock();
  if (index == FCurrent)
    FCurrent = -1;
  // Within the capacity Place reserved: no allocation.
  FFreeBlocks.push_back(static_cast<std::uint32_t>(index));
}

void TStringList::Release(const TItem& item) {
  if (item.Size <= LocalSize)
    return;
  std::uint32_t b = 0, offset = 0;
  std::memcpy(&b, item.Bytes, sizeof b);
  std::memcpy(&offset, item.Bytes + sizeof b, sizeof offset);
  TBlock& block = FBlocks[b];
  FLiveBytes -= item.Size;
  if (static_cast<int>(b) == FCurrent && offset + item.Size == block.Used) {
    // The last text put in: its room is taken again at once.
    block.Used -= item.Size;
  } else {
    block.Dead += item.Size;
    FDeadBytes += item.Size;
  }
  if (block.Used == block.Dead) {
    if (static_cast<int>(b) == FCurrent) {
      FDeadBytes -= block.Dead;
      block.Used = block.Dead = 0;
    } else {
      ReleaseBlock(static_cast<int>(b));
    }
  }
}

void TStringList::CompactIfWorthIt() {
  if (FDeadBytes < BlockSize || FDeadBytes < FLiveBytes / 8)
    return;
  // The text is laid out again into a list of its own, in the order of the
  // strings, and taken over only once all of it is there.
  try {
    TStringList fresh;
    std::deque<TItem> items = FStrings;
    for (TItem& item : items)
      if (item.Size > LocalSize)
        item = fresh.Place(ViewOf(item));
    FStrings.swap(items);
    FBlocks.swap(fresh.FBlocks);
    FFreeBlocks.swap(fresh.FFreeBlocks);
    FCurrent = fresh.FCurrent;
    FLiveBytes = fresh.FLiveBytes;
    FDeadBytes = fresh.FDeadBytes;
  } catch (const std::bad_alloc&) {
    // The freed text stays where it is until a later compaction succeeds.
  }
}

void TStringList::ClearStorage() {
  std::deque<TItem>().swap(FStrings);
  std::vector<TBlock>().swap(FBlocks);
  std::vector<std::uint32_t>().swap(FFreeBlocks);
  FCurrent = -1;
  FLiveBytes = FDeadBytes = 0;
}

std::string_view TStringList::View(int index) const {
  CheckIndex(index, Count());
  return ViewOf(FStrings[static_cast<std::size_t>(index)]);
}

std::string TStringList::Strings(int index) const {
  return std::string(View(index));
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index, Count());
  TItem& slot = FStrings[static_cast<std::size_t>(index)];
  if (ViewOf(slot) == s)
    return;
  Changing();
  const TItem item = Place(s);
  Release(slot);
  slot = item;
  CompactIfWorthIt();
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
  const TItem item = Place(s);
  try {
    if (at == FStrings.size())
      FStrings.push_back(item);
    else
      FStrings.insert(FStrings.begin() + index, item);
  } catch (...) {
    Release(item);
    throw;
  }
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
    Release(item);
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
  Release(FStrings[static_cast<std::size_t>(index)]);
  FStrings.erase(FStrings.begin() + index);
  if (!FObjects.empty())
    FObjects.erase(FObjects.begin() + index);
  if (!FMarks.empty()) {
    if (FMarks[static_cast<std::size_t>(index)])
      --FMarkedCount;
    FMarks.erase(FMarks.begin() + index);
  }
  if (FStrings.empty())
    ClearStorage();
  else
    CompactIfWorthIt();
  Changed();
}

void TStringList::Clear() {
  if (FStrings.empty())
    return;
  Changing();
  // Swapped out rather than cleared, so that a list emptied gives its
  // memory back.
  ClearStorage();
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
    if (Compare(ViewOf(FStrings[i]), s) == 0)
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
    while (index < Count() && Compare(ViewOf(FStrings[static_cast<std::size_t>(index)]), s) == 0)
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
  // The strings are sorted as views of `strings`, and only those kept
  // are copied in.
  std::vector<std::string_view> sorted(strings.begin(), strings.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [this](std::string_view a, std::string_view b) { return Compare(a, b) < 0; });
  const auto equal = [this](std::string_view a, std::string_view b) { return Compare(a, b) == 0; };
  if (FDuplicates == dupError &&
      std::adjacent_find(sorted.begin(), sorted.end(), equal) != sorted.end())
    throw EListError("String list does not allow duplicates");
  if (FDuplicates == dupIgnore)
    sorted.erase(std::unique(sorted.begin(), sorted.end(), equal), sorted.end());
  if (sorted.empty() && FStrings.empty())
    return;
  // Built aside, so that a list short of memory stays as it was.
  TStringList fresh;
  for (std::string_view item : sorted)
    fresh.FStrings.push_back(fresh.Place(item));
  Changing();
  FStrings.swap(fresh.FStrings);
  FBlocks.swap(fresh.FBlocks);
  FFreeBlocks.swap(fresh.FFreeBlocks);
  FCurrent = fresh.FCurrent;
  FLiveBytes = fresh.FLiveBytes;
  FDeadBytes = fresh.FDeadBytes;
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
      [this](const TItem& item, std::string_view key) { return Compare(ViewOf(item), key) < 0; });
  index = static_cast<int>(at - FStrings.begin());
  return at != FStrings.end() && Compare(ViewOf(*at), s) == 0;
}

void TStringList::Permute(const std::vector<int>& order) {
  std::deque<TItem> strings;
  for (int i : order)
    strings.push_back(FStrings[static_cast<std::size_t>(i)]);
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
  const auto less = [this](const TItem& a, const TItem& b) {
    return Compare(ViewOf(a), ViewOf(b)) < 0;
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
