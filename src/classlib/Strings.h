// TStrings: an ordered list of strings, each with an object beside it, as
// the items of a list and the lines of a memo are kept.
//
// TStrings is the interface every such list offers; TStringList
// (StringList.h) is the list that holds its strings itself. Strings are
// UTF-8. The objects are not owned: a list never deletes one.
//
// A stored form keeps a list as its one published property, Strings, a list
// of string values (`Items.Strings = ('one' 'two')` in the text form); an
// empty list is not stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classlib/Event.h"
#include "classlib/Persistent.h"

namespace cl {

class TStrings : public TPersistent {
  CL_CLASS(TStrings)
 public:
  // What Text puts after every line, and one of the breaks it splits on.
  static constexpr std::string_view LineBreak = "\n";

  ~TStrings() override = default;

  // The number of strings.
  virtual int Count() const = 0;
  // A copy of the string at `index` (a list need not keep its strings as
  // std::string, and a copy stays valid whatever the list does next);
  // EListError "List index out of bounds (N)" when index is not below Count.
  virtual std::string Strings(int index) const = 0;
  // Replaces the string at `index`, keeping its object.
  virtual void SetStrings(int index, const std::string& s) = 0;
  // The object beside the string at `index` (null unless one was given).
  virtual TObject* Objects(int index) const = 0;
  virtual void SetObjects(int index, TObject* object) = 0;
  // Inserts `s` with `object` before `index` (Count appends); the index
  // may be from 0 to Count.
  virtual void InsertObject(int index, const std::string& s, TObject* object) = 0;
  // Removes the string at `index`.
  virtual void Delete(int index) = 0;
  // Removes every string.
  virtual void Clear() = 0;
  // The index of the first string equal to `s` (see TStringList's
  // CaseSensitive), or -1.
  virtual int IndexOf(std::string_view s) const;

  // Adds `s` at the end (a sorted list puts it in its place) and returns
  // its index.
  int Add(const std::string& s) { return AddObject(s, nullptr); }
  virtual int AddObject(const std::string& s, TObject* object);
  void Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }
  // Adds every string of `strings`, with its object.
  void AddStrings(const TStrings& strings);
  // Moves the string at `from`, with its object, to `to`; both must be
  // valid indexes.
  virtual void Move(int from, int to);
  // Swaps the strings at `a` and `b`, with their objects.
  virtual void Exchange(int a, int b);
  // The index of the first string whose object is `object`, or -1.
  int IndexOfObject(const TObject* object) const;

  // Every string followed by LineBreak ("a\nb\n" for two lines; an empty
  // list gives ""). Setting Text replaces the list with its lines, split at
  // each CR LF, LF or CR; a break at the very end opens no empty line.
  std::string Text() const;
  void SetText(std::string_view text);

  // The strings as a vector, and back: what a stored form's Strings holds.
  std::vector<std::string> StringsVector() const;
  virtual void SetStringsVector(const std::vector<std::string>& strings);

  // Changes between BeginUpdate and the matching EndUpdate raise OnChange
  // once, at that EndUpdate, if anything changed; calls nest.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Copies the strings and objects of another TStrings, as one change.
  void Assign(const TPersistent& source) override;

  // Raised before a change and after it, with the list as sender; inside
  // an update, once for the whole batch.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  TStrings() = default;
  // Subclasses call these around every change they make.
  void Changing();
  void Changed();
  // Raises EListError for an index outside 0..limit-1.
  static void CheckIndex(int index, int limit);

 private:
  int FUpdateCount = 0;
  // A change happened inside the current update.
  bool FChangedInUpdate = false;
};

// Splits `text` into lines at each CR LF, LF and CR, as TStrings::SetText
// does; a break at the very end opens no empty line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace cl
