// Scaling controls to another density (Control.h states the rounding rule)
// and the edge width that painting at a density uses.
#include <climits>
#include <cstddef>

#include "classlib/Control.h"
#include "classlib/Form.h"
#include "classlib/Screen.h"
#include "classlib/WinControl.h"

namespace cl {

int ScaleCoordinate(long long x, int m, int d) {
  // floor((2 x m + d) / (2 d)) is x m / d rounded, halves up, for either
  // sign; in 64 bits, which an int coordinate times a density cannot leave.
  const long long numerator = 2 * x * m + d;
  const long long denominator = 2LL * d;
  long long q = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0)
    --q;
  if (q < INT_MIN)
    return INT_MIN;
  if (q > INT_MAX)
    return INT_MAX;
  return static_cast<int>(q);
}

int ScaleFontHeight(int height, int m, int d) {
  // The sign tells character height from cell height (Font.h); the
  // magnitude is what scales. A height never becomes 0, which means
  // "the default" to nobody and draws nothing.
  const int magnitude =
      ScaleCoordinate(height < 0 ? -static_cast<long long>(height) : height, m, d);
  const int scaled = magnitude < 1 ? 1 : magnitude;
  return height < 0 ? -scaled : scaled;
}

void TControl::ScaleBy(int m, int d) {
  if (m <= 0 || d <= 0)
    throw EInvalidOperation("Scaling needs positive factors");
  if (m == d)
    return;
  ChangeScale(m, d);
  if (FParent != nullptr && FAlign != alNone)
    FParent->Realign();
}

void TControl::ChangeScale(int m, int d) {
  int left = FLeft, top = FTop, width = FWidth, height = FHeight;
  if (FAlign == alNone) {
    // Edges, so that what met still meets (see ScaleCoordinate).
    const long long right = static_cast<long long>(FLeft) + FWidth;
    const long long bottom = static_cast<long long>(FTop) + FHeight;
    left = ScaleCoordinate(FLeft, m, d);
    top = ScaleCoordinate(FTop, m, d);
    width = ScaleCoordinate(right, m, d) - left;
    height = ScaleCoordinate(bottom, m, d) - top;
  } else {
    // The sides an Align gives belong to the parent, which places them
    // again once its children are scaled, edge to edge, so the strips it
    // stacks still meet; the side the control keeps is a length, scaled
    // from 0, which keeps equal strips equal.
    if (FAlign == alLeft || FAlign == alRight)
      width = ScaleCoordinate(FWidth, m, d);
    if (FAlign == alTop || FAlign == alBottom)
      height = ScaleCoordinate(FHeight, m, d);
  }
  SetBounds(left, top, width, height);
  if (!FParentFont)
    Font()->SetHeight(ScaleFontHeight(Font()->Height(), m, d));
}

void TWinControl::ChangeScale(int m, int d) {
  // The frame a density draws (EdgeWidth) may have changed with the form's
  // PixelsPerInch before the scaling: the client origins follow first.
  BorderChanged();
  TControl::ChangeScale(m, d);
  // A handler of a child's size message may add or take children; the
  // loop looks at the count each time and scales those it finds.
  for (int i = 0; i < ControlCount(); ++i)
    Controls(i)->ChangeScale(m, d);
  Realign();
}

void TWinControl::DensityChanged() {
  BorderChanged();
  Realign();
  Invalidate();
  for (std::size_t i = 0; i < FWinControls.size(); ++i)
    FWinControls[i]->DensityChanged();
}

int TControl::EdgeWidth() const {
  const int density = FForm != nullptr ? FForm->PixelsPerInch() : Screen().PixelsPerInch();
  const int width = (density + 48) / 96;
  return width < 1 ? 1 : width;
}

}  // namespace cl
