/*
 * Intersects two rectangles edge by edge; spans 0..2 and 5..7 give 5..2, hence empty.
 */
#include "base/Types.h"

#include <algorithm>

namespace cl {

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

}  // namespace cl
