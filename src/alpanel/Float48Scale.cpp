/*
 * Scales one Float48 in place through Extended arithmetic.
 */
#include "alpanel/Float48Scale.h"

namespace alpanel {

std::int32_t Float48Scale::ScaleAndRoundGeneral(Float48& x) const {
  StoreFloat48(LoadFloat48(x) * LoadFloat48(FFactor), x);
  // Rounds the stored 40-bit value, not the wider product.
  return RoundToInteger(LoadFloat48(x));
}

}  // namespace alpanel
