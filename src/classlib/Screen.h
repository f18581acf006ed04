// TScreen: the display as the library sees it, and the list of forms.
#pragma once

#include <vector>

#include "classlib/Control.h"

namespace cl {

class TForm;

class TScreen {
 public:
  int Width() const;
  int Height() const;
  // The density of the display the program runs on (96 on the headless one).
  int PixelsPerInch() const;

  // The pointer's shape over every form, whatever control is under it,
  // unless crDefault (each control's own then): set crHourGlass around
  // long work. A change shows at once.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);

  int FormCount() const { return static_cast<int>(FForms.size()); }
  TForm* Forms(int index) const { return FForms.at(static_cast<std::size_t>(index)); }
  // The form shown modally, or else the last form shown, or null.
  TForm* ActiveForm() const { return FActiveForm; }
  void SetActiveForm(TForm* form) { FActiveForm = form; }

  void AddForm(TForm* form);
  void RemoveForm(TForm* form);

 private:
  std::vector<TForm*> FForms;
  TForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
};

TScreen& Screen();

}  // namespace cl
