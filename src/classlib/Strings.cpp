/*
 * Builds the shared list operations out of the virtual primitives that a subclass supplies, such
 * as Count, Strings, InsertObject and Delete. Operations made of several steps run inside
 * BeginUpdate and EndUpdate, and close the update before passing an exception on, so the nesting
 * count stays balanced. Subclasses call Changing and Changed around a change; these raise the
 * events at once or, inside an update, leave OnChange to the outermost EndUpdate.
 */
#include "classlib/Strings.h"

#include "base/SysUtils.h"
#include "classlib/TypInfo.h"

namespace cl {

const TClassInfo& TStrings::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TStrings>("TStrings", &TPersistent::StaticClassInfo())
          .StringList("Strings", &TStrings::StringsVector, &TStrings::SetStringsVector)
          .Build();
  return *info;
}

// "a\r\nb\n\nc" gives "a", "b", "" and "c": two breaks in a row enclose an empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  // After a final break `start` equals the size, so no empty line is added.
  if (start < text.size())
    lines.emplace_back(text.substr(start));
  return lines;
}

// `limit` is exclusive, so with Count() as the limit an empty list refuses every index.
void TStrings::CheckIndex(int index, int limit) {
  if (index < 0 || index >= limit)
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

int TStrings::IndexOf(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) == s)
      return i;
  return -1;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  const int index = Count();
  InsertObject(index, s, object);
  return index;
}

// If an insertion fails, the strings added before it stay in the list.
void TStrings::AddStrings(const TStrings& strings) {
  // Copied first: `strings` may be this very list.
  std::vector<std::pair<std::string, TObject*>> items;
  items.reserve(static_cast<std::size_t>(strings.Count()));
  for (int i = 0; i < strings.Count(); ++i)
    items.emplace_back(strings.Strings(i), strings.Objects(i));
  BeginUpdate();
  try {
    for (auto& [s, object] : items)
      AddObject(s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int from, int to) {
  if (from == to)
    return;
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  BeginUpdate();
  try {
    std::string s = Strings(from);
    TObject* object = Objects(from);
    Delete(from);
    // `to` counts after the removal: moving 0 to 2 in (a b c) leaves (b c), then inserts at 2, the
    // end, giving (b c a).
    InsertObject(to, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Exchange(int a, int b) {
  CheckIndex(a, Count());
  CheckIndex(b, Count());
  if (a == b)
    return;
  BeginUpdate();
  try {
    std::string s = Strings(a);
    TObject* object = Objects(a);
    // This overwrites the string at `a`, so its old value was saved above for `b`.
    SetStrings(a, Strings(b));
    SetObjects(a, Objects(b));
    SetStrings(b, s);
    SetObjects(b, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == object)
      return i;
  return -1;
}

std::string TStrings::Text() const {
  std::size_t size = 0;
  for (int i = 0; i < Count(); ++i)
    size += Strings(i).size() + LineBreak.size();
  std::string text;
  text.reserve(size);
  for (int i = 0; i < Count(); ++i) {
    text += Strings(i);
    text += LineBreak;
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  SetStringsVector(SplitLines(text));
}

std::vector<std::string> TStrings::StringsVector() const {
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i)
    strings.push_back(Strings(i));
  return strings;
}

void TStrings::SetStringsVector(const std::vector<std::string>& strings) {
  BeginUpdate();
  try {
    Clear();
    for (const std::string& s : strings)
      Add(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TStrings*>(&source)) {
    // Clear would empty the source before it was copied.
    if (other == this)
      return;
    BeginUpdate();
    try {
      Clear();
      AddStrings(*other);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0)
    FChangedInUpdate = false;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0)
    return;
  // The count and flag are reset before OnChange, so a handler that changes the list starts from a
  // closed update.
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    OnChange(this);
  }
}

void TStrings::Changing() {
  if (FUpdateCount > 0) {
    // One OnChanging for the whole batch: before its first change.
    if (!FChangedInUpdate) {
      // Set before the event, so that changes made by its handler do not raise OnChanging again.
      FChangedInUpdate = true;
      OnChanging(this);
    }
    return;
  }
  OnChanging(this);
}

// Inside an update this does nothing: EndUpdate relies on the flag that Changing set, so Changing
// must come first.
void TStrings::Changed() {
  if (FUpdateCount == 0)
    OnChange(this);
}

}  // namespace cl
