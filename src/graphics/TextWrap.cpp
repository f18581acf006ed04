#include "graphics/TextWrap.h"

#include <cstdint>

namespace cl {

namespace {

// The byte length of the UTF-8 character that starts at `i`: the lead and
// the continuation bytes after it. Every place a line may end or be cut is
// where such a character starts, and so where one of the metric's starts.
std::size_t CharLength(std::string_view text, std::size_t i) {
  std::size_t n = 1;
  while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
    ++n;
  return n;
}

// A place in a paragraph with the metric's width of everything before it
// there, from the paragraph's start. It only moves forward, so that each
// character of the paragraph is stepped over once by each pen.
struct TPen {
  std::size_t Pos = 0;
  std::int64_t X = 0;
  TTextMetric::TCarry Carry = 0;

  void StepOver(std::string_view text, TTextMetric& metric) { X += metric.Step(text, Pos, Carry); }
  // Moves to `target`, which is where one of the metric's characters
  // starts, at or after Pos.
  void MoveTo(std::string_view text, std::size_t target, TTextMetric& metric) {
    while (Pos < target)
      StepOver(text, metric);
  }
};

// Wraps the paragraph that runs from `begin` to the end of `text` (no line
// break inside, not empty) into `lines`. The text ends with the paragraph,
// so that the metric reads nothing past it, as it would not in the
// paragraph's parts measured on their own.
//
// The width of a line from `pos` to a place `x` is the pens' difference,
// pen(x) - pen(pos), less the kerning the line's first character had with
// the one before it, which a line of its own does not have: pen(x) less
// the line's `base`. Two pens walk the whole paragraph, each once and
// forward only: `last` to its end, and `scan` over the ends a line may
// have, which finds the next line's start on the way. A third, `cut`,
// walks through each word too wide for a line. So the paragraph costs a
// few steps a character however many lines it has.
void WrapParagraph(std::string_view text, std::size_t begin, int width, TTextMetric& metric,
                   std::vector<TTextLine>& lines) {
  const std::size_t end = text.size();
  // Where the rest of the paragraph ends without its spaces, and the pen
  // there: the same for every line, as each line's rest ends there.
  std::size_t trimmed = end;
  while (trimmed > begin && text[trimmed - 1] == ' ')
    --trimmed;
  TPen last{begin};
  last.MoveTo(text, trimmed, metric);

  TPen line{begin};  // at the line's start
  TPen scan{begin};
  for (;;) {
    const std::size_t pos = line.Pos;
    // The step of the line's first character after the one before it, and
    // on its own.
    TPen joined = line;
    joined.StepOver(text, metric);
    TPen alone{pos};
    alone.StepOver(text, metric);
    const std::int64_t base = joined.X - alone.X;
    const auto fits = [&](const TPen& to) { return to.X - base <= width; };

    // The whole rest fits (an empty rest measures nothing).
    if (trimmed == pos ? 0 <= width : fits(last)) {
      lines.push_back({pos, trimmed > pos ? trimmed - pos : 0});
      return;
    }
    // The ends a line may have are the spaces just after a word; the line
    // takes the last one before the first that does not fit. The scan
    // stopped, for the line before, at the first end that did not fit (or
    // at the paragraph's end), and there is no other end between this
    // line's start and there, so it goes on from there; a scan that this
    // line's start has passed starts again at it. On its way it keeps the
    // pen at the first character after the spaces that follow the last end
    // that fits: where the next line starts if this one ends there.
    if (scan.Pos < pos)
      scan = line;
    std::size_t fit = std::string_view::npos;
    TPen after;
    bool seeking = false;
    while (scan.Pos < end) {
      const std::size_t i = scan.Pos;
      if (text[i] != ' ') {
        if (seeking) {
          after = scan;
          seeking = false;
        }
      } else if (i != pos && text[i - 1] != ' ') {
        if (!fits(scan))
          break;
        fit = i;
        seeking = true;
      }
      scan.StepOver(text, metric);
    }
    if (fit != std::string_view::npos) {
      lines.push_back({pos, fit - pos});
      // Nothing but spaces after the line: they belong to no line.
      if (seeking)
        return;
      line = after;
    } else {
      // The first word alone is too wide: as many of its characters as
      // fit, and at least one.
      TPen cut = line;
      cut.MoveTo(text, pos + CharLength(text, pos), metric);
      while (cut.Pos < end && text[cut.Pos] != ' ') {
        TPen more = cut;
        more.MoveTo(text, cut.Pos + CharLength(text, cut.Pos), metric);
        if (!fits(more))
          break;
        cut = more;
      }
      lines.push_back({pos, cut.Pos - pos});
      // The spaces where the line broke belong to no line.
      line = cut;
      while (line.Pos < end && text[line.Pos] == ' ')
        line.StepOver(text, metric);
    }
    if (line.Pos >= end)
      return;
  }
}

}  // namespace

std::vector<TTextLine> WrapText(std::string_view text, int width, TTextMetric& metric) {
  std::vector<TTextLine> lines;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = text.find('\n', begin);
    const bool last = end == std::string_view::npos;
    if (last)
      end = text.size();
    std::size_t stop = end;
    if (stop > begin && text[stop - 1] == '\r')
      --stop;
    if (stop == begin)
      lines.push_back({begin, 0});
    else
      WrapParagraph(text.substr(0, stop), begin, width, metric, lines);
    if (last)
      return lines;
    begin = end + 1;
  }
}

TFittedText FitText(std::string_view text, int width, TTextMetric& metric, bool cut) {
  // One pen walks the text; at each character's start the width of the
  // start so far with the ellipsis after it (kerned with the character
  // before it, as it would be drawn) is taken on a copy of the pen. The
  // walk ends at the first character that does not fit by itself, since
  // a longer start is no narrower (a pair kerned tighter than its advance
  // aside, which the cut may then miss by those pixels).
  std::size_t pos = 0;
  std::int64_t x = 0;
  TTextMetric::TCarry carry = 0;
  TFittedText best{0, true};
  const auto withEllipsis = [&](std::int64_t at, TTextMetric::TCarry before) {
    std::size_t e = 0;
    TTextMetric::TCarry c = before;
    std::int64_t w = at;
    while (e < Ellipsis.size())
      w += metric.Step(Ellipsis, e, c);
    return w;
  };
  while (pos < text.size()) {
    // A start that ends in a space is no candidate: its ellipsis would
    // follow a gap. The start before those spaces was one already.
    if (pos > 0 && text[pos - 1] != ' ' && withEllipsis(x, carry) <= width)
      best.Length = pos;
    x += metric.Step(text, pos, carry);
    if (x > width)
      return best;
  }
  // Everything fits by itself.
  if (!cut)
    return {text.size(), false};
  // The whole text with the ellipsis after it; a text that ends in spaces
  // had its start without them weighed on the way.
  if (!text.empty() && text.back() != ' ' && withEllipsis(x, carry) <= width)
    best.Length = text.size();
  return best;
}

std::string FittedText(std::string_view text, const TFittedText& fit) {
  std::string out(text.substr(0, fit.Length));
  if (fit.Ellipsis)
    out += Ellipsis;
  return out;
}

}  // namespace cl
