/*
 * Turns the bytes of an icon file into pixel rows stored top-down, and enlarges such images by
 * whole factors. U16 and U32 read little-endian fields without a bounds check, so DecodeIcon tests
 * sizes before the reads that depend on them and leaves through Bad, which throws, at the first
 * mismatch. Pixels are read only once header, palette, colour rows and mask rows together fit the
 * entry's length. ScaleIcon works on the decoded form and gives back a copy for arguments it does
 * not handle.
 */
#include "classlib/Icon.h"

#include "base/SysUtils.h"

namespace cl {

namespace {

std::uint32_t U32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first: shifted as an int, 0x80 would run into the sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

[[noreturn]] void Bad(const char* what) {
  throw EReadError(std::string("Invalid icon: ") + what);
}

}  // namespace

TIconImage DecodeIcon(const std::uint8_t* data, std::size_t size) {
  if (size < 6 + 16)
    Bad("too short");
  if (U16(data) != 0 || U16(data + 2) != 1 || U16(data + 4) == 0)
    Bad("not an icon file");
  const std::uint8_t* entry = data + 6;
  std::uint32_t length = U32(entry + 8);
  std::uint32_t offset = U32(entry + 12);
  // Testing offset first keeps size - offset from wrapping. With size 100, offset 90 and length
  // 40, 40 > 10 is refused. The 40-byte minimum covers the header fields read below.
  if (offset > size || length > size - offset || length < 40)
    Bad("image outside the file");
  const std::uint8_t* bmp = data + offset;
  if (U32(bmp) < 40)
    Bad("unknown image header");
  auto width = static_cast<std::int32_t>(U32(bmp + 4));
  // The stored height counts colour rows and mask rows together: 64 for an icon 32 pixels high.
  auto doubled = static_cast<std::int32_t>(U32(bmp + 8));
  std::uint16_t bits = U16(bmp + 14);
  if (U32(bmp + 16) != 0)
    Bad("compressed images are not supported");
  if (width <= 0 || width > 256 || doubled <= 0 || doubled % 2 != 0 || doubled / 2 > 256)
    Bad("bad image size");
  int height = doubled / 2;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    Bad("bad pixel depth");
  // A count of zero means a full palette, so 4 bits give 16 colours.
  std::uint32_t colours = bits <= 8 ? (U32(bmp + 32) ? U32(bmp + 32) : 1u << bits) : 0;
  if (colours > 256)
    Bad("bad palette");
  std::size_t header = U32(bmp);
  // Rows are padded to 32 bits: 17 pixels of 4 bits are 68 bits, hence 12 bytes, and their mask
  // row takes 4.
  std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  std::size_t need = header + colours * 4 + xorStride * height + andStride * height;
  if (need > length)
    Bad("image shorter than its header says");
  const std::uint8_t* palette = bmp + header;
  const std::uint8_t* xorBits = palette + colours * 4;
  const std::uint8_t* andBits = xorBits + xorStride * height;

  TIconImage icon;
  icon.Width = width;
  icon.Height = height;
  icon.Pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up.
    const std::uint8_t* row = xorBits + xorStride * (height - 1 - y);
    const std::uint8_t* mask = andBits + andStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t argb;
      if (bits <= 8) {
        std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Pixels are packed from the high bit down. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 0, the low half.
        std::uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A palette may hold fewer colours than the bits can name; without this test the lookup
        // would run on into the pixel data.
        if (index >= colours)
          Bad("colour index outside the palette");
        const std::uint8_t* c = palette + index * 4;
        argb = 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
      } else {
        const std::uint8_t* c = row + static_cast<std::size_t>(x) * (bits / 8);
        std::uint32_t alpha = bits == 32 ? c[3] : 0xFF;
        argb = (alpha << 24) | (c[2] << 16) | (c[1] << 8) | c[0];
      }
      // A set mask bit overrides the alpha of a 32-bit pixel too.
      bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      icon.Pixels[static_cast<std::size_t>(y) * width + x] = transparent ? 0 : argb;
    }
  }
  return icon;
}

TIconImage ScaleIcon(const TIconImage& icon, int factor) {
  // Negative sizes count as zero here; cast directly they would become huge.
  const std::size_t pixels = static_cast<std::size_t>(icon.Width > 0 ? icon.Width : 0) *
                             static_cast<std::size_t>(icon.Height > 0 ? icon.Height : 0);
  // Icons are small (a window system shows at most a few hundred pixels
  // across); a factor beyond 16 is no density a screen has.
  if (factor <= 1 || factor > 16 || pixels == 0 || icon.Pixels.size() < pixels ||
      icon.Width > 4096 || icon.Height > 4096)
    return icon;
  TIconImage out;
  // The limits above keep a side at 4096 * 16 = 65536 or less, so the int product cannot overflow.
  out.Width = icon.Width * factor;
  out.Height = icon.Height * factor;
  out.Pixels.resize(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height));
  // Integer division repeats the pixels: with factor 3, output columns 0 to 2 read source column 0
  // and 3 to 5 read column 1.
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      out.Pixels[static_cast<std::size_t>(y) * out.Width + x] =
          icon.Pixels[static_cast<std::size_t>(y / factor) * icon.Width + x / factor];
  return out;
}

}  // namespace cl
