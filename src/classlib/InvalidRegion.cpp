#include "classlib/InvalidRegion.h"

namespace cl {

void TInvalidRegion::AddElsewhere(const TRect& rect) {
  // A rectangle that already holds it, or the one it joins most cheaply.
  int best = -1;
  long long bestWaste = 0;
  for (int i = 0; i < FCount; ++i) {
    if (Contains(FRects[i], rect)) {
      Touched(i);
      return;
    }
    const long long waste = Waste(FRects[i], rect);
    if (best < 0 || waste < bestWaste) {
      best = i;
      bestWaste = waste;
    }
  }
  if (Cheap(FRects[best], rect)) {
    FRects[best] = UnionRect(FRects[best], rect);
    Touched(best);
    return;
  }
  if (FCount < MaxRects) {
    FRects[FCount] = rect;
    Touched(FCount++);
    return;
  }
  // Every slot is taken: the two rectangles whose union wastes least are
  // joined, unless joining the new one to its best partner wastes less.
  int a = -1, b = -1;
  long long pairWaste = 0;
  for (int i = 0; i < FCount; ++i)
    for (int j = i + 1; j < FCount; ++j) {
      const long long waste = Waste(FRects[i], FRects[j]);
      if (a < 0 || waste < pairWaste) {
        a = i;
        b = j;
        pairWaste = waste;
      }
    }
  if (bestWaste <= pairWaste) {
    FRects[best] = UnionRect(FRects[best], rect);
    Touched(best);
    return;
  }
  FRects[a] = UnionRect(FRects[a], FRects[b]);
  FRects[b] = rect;
  Touched(b);
}

void TInvalidRegion::Consolidate() {
  bool joined = true;
  while (joined && FCount > 1) {
    joined = false;
    for (int i = 0; i < FCount && !joined; ++i)
      for (int j = i + 1; j < FCount && !joined; ++j) {
        if (!Cheap(FRects[i], FRects[j]))
          continue;
        FRects[i] = UnionRect(FRects[i], FRects[j]);
        FRects[j] = FRects[--FCount];
        joined = true;
      }
  }
}

}  // namespace cl
