/*
 * Reads the display's size and density from the backend at each call, and holds plain pointers to
 * the forms, which it never deletes.
 */
#include "classlib/Screen.h"

#include <algorithm>

#include "backend/Backend.h"
#include "classlib/Form.h"

namespace cl {

int TScreen::Width() const {
  return Backend().ScreenSize().cx;
}
int TScreen::Height() const {
  return Backend().ScreenSize().cy;
}
int TScreen::PixelsPerInch() const {
  return Backend().PixelsPerInch();
}

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor)
    return;
  FCursor = value;
  for (TForm* form : FForms)
    form->UpdateCursor();
}

void TScreen::AddForm(TForm* form) {
  FForms.push_back(form);
}

void TScreen::RemoveForm(TForm* form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
  if (FActiveForm == form)
    FActiveForm = nullptr;
  // Drops every entry of the form, or ModalForm could return a pointer to one already destroyed.
  std::erase(FModalForms, form);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace cl
