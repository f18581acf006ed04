/*
 * Gives the font its published properties, reports changes to it and copies it into the records
 * that the backend and the canvas use. A setter writes its field and then calls Changed only when
 * the value differs, so OnChange sees the new state. The size in points has no field: it is worked
 * out from the height and the screen density, and setting it goes through SetHeight.
 */
#include "classlib/Font.h"

#include "backend/Backend.h"
#include "classlib/Idents.h"
#include "classlib/Screen.h"
#include "classlib/TypInfo.h"
#include "graphics/Canvas.h"

namespace cl {

static const TEnumInfo FontStyleInfo{"TFontStyle",
                                     {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};

// Size is not stored because it is a rounded view of Height: at 96 pixels per inch a height of -10
// reads as 8 points, and setting 8 gives -11.
const TClassInfo& TFont::StaticClassInfo() {
  // No defaults: a stored font always carries all four values.
  static const TClassInfo* info =
      TClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
          .Integer("Color", &TFont::Color, &TFont::SetColor, std::nullopt, INT32_MIN, INT32_MAX,
                   &ColorIdents)
          .Integer("Height", &TFont::Height, &TFont::SetHeight, std::nullopt)
          .String("Name", &TFont::Name, &TFont::SetName)
          .Integer("Size", &TFont::Size, &TFont::SetSize, std::nullopt)
          .NotStored()
          .Set("Style", &TFont::Style, &TFont::SetStyle, FontStyleInfo, std::nullopt)
          .Build();
  return *info;
}

void TFont::Assign(const TPersistent& source) {
  if (const auto* f = dynamic_cast<const TFont*>(&source)) {
    if (*this == *f)
      return;
    // The fields are written directly, not through the setters, so that OnChange runs once, with
    // all four in place.
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

namespace {

// The backend's face and the canvas's font share these fields, by name; the
// mapping of a font to either is written here once.
template <class TFace>
void CopyFace(const TFont& font, TFace& face) {
  face.Name = font.Name();
  face.Height = font.Height();
  face.Bold = font.Style().Contains(fsBold);
  face.Italic = font.Style().Contains(fsItalic);
  face.Underline = font.Style().Contains(fsUnderline);
  face.StrikeOut = font.Style().Contains(fsStrikeOut);
}

}  // namespace

TFontDesc TFont::Desc() const {
  TFontDesc desc;
  CopyFace(*this, desc);
  return desc;
}

void TFont::ApplyTo(TCanvasFont& font) const {
  CopyFace(*this, font);
  font.Color = FColor;
}

void TFont::Changed() {
  // Calling an empty std::function would throw.
  if (OnChange)
    OnChange();
}

void TFont::SetName(const std::string& name) {
  // An empty name is ignored without an error, and the current one stays.
  if (name.empty() || name == FName)
    return;
  FName = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == FHeight)
    return;
  FHeight = height;
  Changed();
}

int TFont::Size() const {
  int ppi = Screen().PixelsPerInch();
  int h = FHeight < 0 ? -FHeight : FHeight;
  // Half the divisor is added to round to nearest: 11 pixels at 96 per inch give 840 / 96, so 8.
  return (h * 72 + ppi / 2) / ppi;
}

void TFont::SetSize(int points) {
  // The minus sign makes it a character height: 8 points at 96 per inch give 804 / 72, so -11.
  SetHeight(-((points * Screen().PixelsPerInch() + 36) / 72));
}

void TFont::SetColor(TColor color) {
  if (color == FColor)
    return;
  FColor = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle)
    return;
  FStyle = style;
  Changed();
}

}  // namespace cl
