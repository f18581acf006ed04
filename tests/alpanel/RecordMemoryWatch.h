// Watches the memory of every aligning panel's records while it lives: it
// replaces the panel's allocation pair with one that counts the blocks
// handed out and given back, notes a release of a block that is not out
// (a second release, or one that was never made), and can make the next
// allocations fail as an exhausted memory manager does. The plain build
// sees with it what otherwise only the sanitizers would report.
#pragma once

#include <cstddef>
#include <set>

#include "alpanel/AlPanel.h"
#include "base/SysUtils.h"

namespace altest {

class TRecordMemoryWatch {
 public:
  TRecordMemoryWatch() {
    State() = TState{};
    FPrevious = alpanel::TAligningPanel::SetGeometryMemory({&Allocate, &Release});
  }
  ~TRecordMemoryWatch() { alpanel::TAligningPanel::SetGeometryMemory(FPrevious); }
  TRecordMemoryWatch(const TRecordMemoryWatch&) = delete;
  TRecordMemoryWatch& operator=(const TRecordMemoryWatch&) = delete;

  // Blocks handed out so far, and blocks given back (null not counted).
  int Allocations() const { return State().Allocations; }
  int Releases() const { return State().Releases; }
  // Blocks handed out and not yet given back.
  std::size_t Live() const { return State().LiveBlocks.size(); }
  // Releases of a block that was not out at the time.
  int BadReleases() const { return State().BadReleases; }
  // The next `count` allocations raise EOutOfMemory without allocating.
  void FailNext(int count) { State().FailuresLeft = count; }

 private:
  struct TState {
    int Allocations = 0;
    int Releases = 0;
    int BadReleases = 0;
    int FailuresLeft = 0;
    std::set<void*> LiveBlocks;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static void* Allocate(std::size_t size) {
    if (State().FailuresLeft > 0) {
      --State().FailuresLeft;
      throw cl::EOutOfMemory();
    }
    void* block = cl::AllocMemZeroed(size);
    ++State().Allocations;
    State().LiveBlocks.insert(block);
    return block;
  }
  static void Release(void* block) noexcept {
    if (block == nullptr)
      return;
    ++State().Releases;
    if (State().LiveBlocks.erase(block) == 0) {
      // Not ours to free a second time: leave it, and let the test fail.
      ++State().BadReleases;
      return;
    }
    cl::FreeMem(block);
  }

  alpanel::TAligningPanel::TGeometryMemory FPrevious;
};

}  // namespace altest
