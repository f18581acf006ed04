// Icon files (.ico) as resources carry them: the first image, decoded to
// 0xAARRGGBB pixels for the backend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backend/Backend.h"

namespace cl {

// Decodes the first image of an icon file: uncompressed bitmaps of 1, 4, 8,
// 24 or 32 bits a pixel with their transparency mask. Raises EReadError for
// anything else or for bytes that do not hold what their headers claim.
TIconImage DecodeIcon(const std::uint8_t* data, std::size_t size);

// `icon` enlarged `factor` times in each direction by repeating each pixel
// as a factor-by-factor block: the icon of a dense screen (factor
// EdgeWidth), as sharp as the drawing, with no blur and no colour that the
// image did not have. A factor of 1 or less, or an icon whose pixels do not
// fill its size, is given back as it is.
TIconImage ScaleIcon(const TIconImage& icon, int factor);

}  // namespace cl
