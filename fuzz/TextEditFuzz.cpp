// The text layer on bytes from outside: the input is repaired as a paste
// would be, then read as a run of edits, moves and undos on the edit model
// whose inserted text comes from the input itself. After every step the
// text must be well-formed and the caret and the anchor must stand on
// cluster boundaries; at the end, undoing every step must give back the
// empty text, and redoing them all the text that every step made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/TextBoundaries.h"
#include "text/TextEditModel.h"
#include "text/Utf8.h"

namespace {

void Check(bool ok) {
  if (!ok)
    std::abort();
}

void CheckModel(const cl::TTextEditModel& m) {
  Check(cl::Utf8IsValid(m.Text()));
  Check(m.Caret() <= m.Text().size() && m.Anchor() <= m.Text().size());
  Check(m.Boundaries().IsClusterBoundary(m.Caret()));
  Check(m.Boundaries().IsClusterBoundary(m.Anchor()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string repaired = cl::Utf8Repair(input);
  Check(cl::Utf8IsValid(repaired));
  Check(cl::Utf8IsValid(input) == (repaired == input));
  Check(cl::Utf8CodePointCount(input) == cl::Utf8CodePointCount(repaired));

  cl::TTextEditModel m;
  std::size_t i = 0;
  const auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const std::uint8_t op = next();
    const bool extend = (op & 0x80) != 0;
    switch (op % 13) {
      case 0:
      case 1: {
        const std::size_t length = std::min<std::size_t>(next() % 8, size - i);
        m.Replace(input.substr(i, length),
                  op % 13 == 0 ? cl::TTextEditKind::Typing : cl::TTextEditKind::Paste);
        i += length;
        break;
      }
      case 2:
        m.Delete();
        break;
      case 3:
        m.Backspace();
        break;
      case 4:
        m.MoveLeft(extend);
        break;
      case 5:
        m.MoveRight(extend);
        break;
      case 6:
        m.MoveWordLeft(extend);
        break;
      case 7:
        m.MoveWordRight(extend);
        break;
      case 8: {
        const std::size_t anchor = next();
        m.SetSelection(anchor, next());
        break;
      }
      case 9:
        m.SelectWordAt(next());
        break;
      case 10:
        m.Undo();
        break;
      case 11:
        m.Redo();
        break;
      case 12: {
        const std::size_t max = next() % 16;
        const std::string_view cut = cl::TTextBoundaries::CutToCodePoints(repaired, max);
        Check(cl::Utf8CodePointCount(cut) <= max);
        Check(cl::TTextBoundaries(repaired).IsClusterBoundary(cut.size()));
        m.Replace(cut, cl::TTextEditKind::Typing);
        break;
      }
    }
    CheckModel(m);
  }

  while (m.Redo())
    CheckModel(m);
  const std::string done = m.Text();
  while (m.Undo())
    CheckModel(m);
  Check(m.Text().empty());
  while (m.Redo())
    CheckModel(m);
  Check(m.Text() == done);
  return 0;
}
