// TStringList: a TStrings that holds its strings and objects itself, kept
// in order of insertion or, with Sorted, in sorted order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classlib/Strings.h"

namespace cl {

// What a sorted list does with a string it already holds: leave the list
// as it is, add the string again, or raise EListError "String list does
// not allow duplicates". Unsorted lists always accept duplicates.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
  CL_CLASS(TStringList)
 public:
  TStringList() = default;

  int Count() const override { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int index) const override;
  // On a sorted list raises EListError "Operation not allowed on sorted
  // list": the new string might not belong at `index`.
  void SetStrings(int index, const std::string& s) override;
  TObject* Objects(int index) const override;
  void SetObjects(int index, TObject* object) override;
  // On a sorted list raises EListError "Operation not allowed on sorted
  // list"; Add puts a string in its place instead.
  void InsertObject(int index, const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  // A sorted list searches by halves, an unsorted one from the start.
  int IndexOf(std::string_view s) const override;
  // A sorted list puts `s` where it sorts, after any equal strings, and
  // applies Duplicates; it returns the index of `s` (for dupIgnore, of the
  // string already there).
  int AddObject(const std::string& s, TObject* object) override;
  // On a sorted list, Move and Exchange raise EListError "Operation not
  // allowed on sorted list".
  void Move(int from, int to) override;
  void Exchange(int a, int b) override;

  // Finds `s` in a sorted list: true with its first index, or false with
  // the index it would be inserted at. On an unsorted list, the result is
  // that of a search by halves of unordered data, as in any sorted search.
  bool Find(std::string_view s, int& index) const;
  // Sorts by Compare; equal strings keep their order.
  void Sort();

  // Turning Sorted on sorts the list at once; turning it off leaves the
  // order as it is.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  // Off by default: ASCII letters then compare without regard to case;
  // every other character compares by its code point. Changing it sorts a
  // sorted list again.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);

  // Negative, zero or positive as `a` sorts before, with or after `b`
  // under CaseSensitive.
  int Compare(std::string_view a, std::string_view b) const;

 private:
  struct TItem {
    std::string String;
    TObject* Object = nullptr;
  };

  void CheckUnsorted() const;

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};

}  // namespace cl
