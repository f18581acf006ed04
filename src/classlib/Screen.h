// TScreen: the display as the library sees it, and the list of forms.
#pragma once

#include <algorithm>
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

  // The innermost form whose ShowModal runs, or null: the only form,
  // with the popups, that takes input.
  TForm* ModalForm() const { return FModalForms.empty() ? nullptr : FModalForms.back(); }
  // ShowModal's bookkeeping: a modal loop starts and ends, innermost last.
  void PushModalForm(TForm* form) { FModalForms.push_back(form); }
  void PopModalForm(TForm* form) { std::erase(FModalForms, form); }
  // Whether `form` is among Forms (it may have been destroyed since it
  // was seen).
  bool HasForm(const TForm* form) const {
    return std::find(FForms.begin(), FForms.end(), form) != FForms.end();
  }
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);

 private:
  std::vector<TForm*> FForms;
  TForm* FActiveForm = nullptr;
  std::vector<TForm*> FModalForms;
  TCursor FCursor = crDefault;
};

TScreen& Screen();

}  // namespace cl
