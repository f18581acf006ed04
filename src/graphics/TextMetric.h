// How a font measures a line of text one character at a time, so that the
// widths of many parts of a long text (the word wrap's candidate lines)
// come from one pass over it rather than from measuring each part anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cl {

// A line's width is the sum of its characters' steps: each character moves
// the pen by its advance, adjusted for the character before it on the same
// line (kerning). What one step hands to the next is the carry, which the
// metric alone understands; a line starts with a carry of 0. The metric
// decides what a character is, within one rule: a character is one byte,
// or a lead byte (0xC0 to 0xFF) and continuation bytes (0x80 to 0xBF)
// after it, so that every byte that is not a continuation byte starts one
// and a space is always one of its own. The parts the word wrap measures
// start and end at such bytes, and so are whole characters.
//
// The width of a part of a line is then that of the line up to the part's
// end, less that up to its start, less the kerning the part's first
// character had with the one before it: which is how WrapText measures.
class TTextMetric {
 public:
  using TCarry = std::uintptr_t;

  virtual ~TTextMetric() = default;

  // Reads the character that starts at text[pos] (pos < text.size()),
  // moves `pos` past it and returns how far it moves the pen after the
  // character that left `carry`; leaves this character's own carry there.
  virtual int Step(std::string_view text, std::size_t& pos, TCarry& carry) = 0;

  // The width of `text` as one line: the sum of its steps from a carry of
  // 0, in 64 bits so that no text overflows it.
  std::int64_t Width(std::string_view text) {
    std::int64_t width = 0;
    TCarry carry = 0;
    for (std::size_t pos = 0; pos < text.size();)
      width += Step(text, pos, carry);
    return width;
  }

 protected:
  TTextMetric() = default;
  TTextMetric(const TTextMetric&) = default;
  TTextMetric& operator=(const TTextMetric&) = default;
};

}  // namespace cl
