// TStringList: a TStrings that holds its strings and objects itself, kept
// in order of insertion or, with Sorted, in sorted order.
//
// Memory: every string has a record of 16 bytes, which holds a string of up
// to 12 bytes itself; the text of a longer one lies in blocks of 64 KiB that
// many strings share, so that a string costs its bytes and 16 more (and its
// share of the room left unused at a block's end, under 16 bytes for
// strings of up to 1 KiB), and no heap block of its own. A string of over
// 1 KiB that does not fit the room left gets a block of its own, and the
// heap's header for it. Text
// freed by Delete or SetStrings is taken back when a block holds no live
// string any more, and by moving the live text into new blocks once the
// freed text is an eighth of what is held. Objects and marks cost nothing
// while no string has one: the list keeps them beside the strings only once
// one is set (then 8 bytes a string for objects, and one bit for marks), so
// that a list box of a million items holds little more than its text.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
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

  int Count() const override { return static_cast<int>(FStrings.size()); }
  std::string Strings(int index) const override;
  // The string at `index` where the list keeps it, without a copy; valid
  // only until the list next changes (any insertion, deletion, move,
  // exchange, sort or SetStrings may move the text it points at).
  std::string_view View(int index) const;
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
  // On a sorted list, sorts the strings once and applies Duplicates to
  // the whole (dupError raises before the list changes), so that a stored
  // form's list of any order reads in n log n steps, not n squared.
  void SetStringsVector(const std::vector<std::string>& strings) override;

  // Marks: one flag for each string that travels with it through every
  // insertion, deletion, move, exchange and sort, and is no part of its
  // content: setting one is no change of the list (no OnChange), and a
  // new string comes unmarked. A list box keeps its selection in them.
  bool Marked(int index) const;
  void SetMarked(int index, bool marked);
  // How many strings are marked, kept as the marks change.
  int MarkedCount() const { return FMarkedCount; }
  // Marks every string, or none.
  void SetAllMarked(bool marked);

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
  // One string's record: its size, and either its bytes (up to
  // LocalSize) or the block and offset of its text.
  struct TItem {
    std::uint32_t Size = 0;
    char Bytes[12] = {};
  };
  static constexpr std::size_t LocalSize = sizeof(TItem::Bytes);
  // A block of text: Used bytes taken from the start, Dead of them freed.
  struct TBlock {
    std::unique_ptr<char[]> Data;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    std::size_t Dead = 0;
  };

  void CheckUnsorted() const;
  std::string_view ViewOf(const TItem& item) const;
  // A record holding `s`, its text placed in a block if it is longer than
  // LocalSize; raises std::bad_alloc (or EListError for a string of 4 GiB
  // or more) with nothing changed.
  TItem Place(std::string_view s);
  // Frees the text of a record that leaves the list; never fails.
  void Release(const TItem& item);
  // Frees block `index` and keeps its slot for another.
  void ReleaseBlock(int index);
  // Moves the live text into new blocks when the freed text has grown to an
  // eighth of the text held; leaves everything as it was if memory is short.
  void CompactIfWorthIt();
  // Drops every string and block.
  void ClearStorage();
  // Inserts at `index` in every column that the list keeps.
  void InsertAt(int index, const std::string& s, TObject* object);
  // Puts the strings in the order `order` gives (order[i]: the old index
  // of the new i-th string), objects and marks with them.
  void Permute(const std::vector<int>& order);

  std::deque<TItem> FStrings;
  std::vector<TBlock> FBlocks;
  // Indexes in FBlocks of blocks freed, to be used again.
  std::vector<std::uint32_t> FFreeBlocks;
  // The shared block that new text goes into, or -1.
  int FCurrent = -1;
  // The bytes of text in blocks: held by strings, and freed.
  std::size_t FLiveBytes = 0;
  std::size_t FDeadBytes = 0;
  // Empty while every object is null; else one for each string.
  std::vector<TObject*> FObjects;
  // Empty while no string is marked; else one for each string.
  std::vector<bool> FMarks;
  int FMarkedCount = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
};

}  // namespace cl
