// The smallest sound client size of a form: the smallest width and height
// at which, after the re-layout from the design size, no two visible sibling
// controls overlap, no visible control leaves its parent's client area, and
// every label's and button's caption fits its bounds at its font (a check
// box's and a radio button's the room beside its mark).
//
// Each axis is scanned down from the design size, with the other axis at
// the design size, to the last size before the first unsound one; the pair
// is then confirmed together, and where the pair is unsound although each
// axis alone is sound, both grow a pixel at a time until it is sound. This
// is a report: it changes nothing of the panel (MinWidth and MinHeight are
// the user's to set).
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "formview/FormLoader.h"

namespace formview {

// What is unsound about a form at one size, one line each ("Bevel1 and
// Bevel2 overlap", "Button1 leaves Panel1", "the caption of Label1 needs
// 40x13 in 30x13").
std::vector<std::string> LayoutProblems(TFormSession& session, cl::TSize size);

struct TMinSizeResult {
  cl::TSize Design;
  bool DesignSound = true;  // false: Size is the design size, Problems what fails there
  cl::TSize Size;
  std::vector<std::string> DesignProblems;
  // The problems one pixel below the result on each axis (the other at the
  // result); empty where the result is already 1.
  std::vector<std::string> NarrowerProblems;
  std::vector<std::string> LowerProblems;
};

TMinSizeResult FindMinSize(TFormSession& session);

// The report as text (the first line "W H") or as JSON.
std::string MinSizeText(const TMinSizeResult& result);
std::string MinSizeJson(const TMinSizeResult& result);

}  // namespace formview
