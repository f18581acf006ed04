// TFont: the typeface of a control, a nested persistent of its owner.
#pragma once

#include <functional>
#include <string>

#include "base/Types.h"
#include "classlib/Persistent.h"
#include "graphics/Color.h"

namespace cl {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

struct TCanvasFont;
struct TFontDesc;

class TFont : public TPersistent {
  CL_CLASS(TFont)
 public:
  // The font that a new control gets, and the one stored forms assume.
  static constexpr const char* DefaultName = "MS Sans Serif";
  static constexpr int DefaultHeight = -11;

  TFont() = default;

  void Assign(const TPersistent& source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  // A negative height is the character height in pixels, a positive one the
  // cell height (character plus internal leading), as in stored forms.
  int Height() const { return FHeight; }
  void SetHeight(int height);
  // The size in points at the screen density, derived from Height.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);

  // The face this font names, as the backend measures text in it: name,
  // height and the four styles (the colour is no part of a face).
  TFontDesc Desc() const;
  // Makes `font`, the font a canvas writes with, this one: the face and the
  // colour. The canvas's other state stays.
  void ApplyTo(TCanvasFont& font) const;

  // Called after every change; the owning control listens here.
  std::function<void()> OnChange;

  friend bool operator==(const TFont& a, const TFont& b) {
    return a.FName == b.FName && a.FHeight == b.FHeight && a.FColor == b.FColor &&
           a.FStyle == b.FStyle;
  }

 private:
  void Changed();

  std::string FName = DefaultName;
  int FHeight = DefaultHeight;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
};

}  // namespace cl
