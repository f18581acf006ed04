// TLabel: text drawn by its parent, sized to its caption, that can name the
// windowed control it labels. With WordWrap it breaks its caption into
// lines that fit its width (WrapText), each placed by Alignment, and
// AutoSize then keeps the width and takes the height of the lines; without,
// the caption is one line and AutoSize takes its width too. With
// ShowAccelChar the accelerator character is underlined, and its key
// focuses the FocusControl (Accelerators.h).
#pragma once

#include <vector>

#include "classlib/WinControl.h"
#include "graphics/TextWrap.h"

namespace cl {

class TLabel : public TGraphicControl {
  CL_CLASS(TLabel)
 public:
  // A new label is 65 by 17 pixels with AutoSize on; it takes its size from
  // its caption at the first change of caption, font or AutoSize.
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  // The control this label names; cleared when that control is destroyed.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* control);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  // The caption as drawn: with ShowAccelChar, "&&" is an ampersand and a
  // single "&" marks the next letter and is not drawn.
  std::string DisplayText() const;

  // With ShowAccelChar, its caption's accelerator focuses FocusControl
  // when that can take the focus.
  bool DialogChar(char c) override;
  // A label named by its caption as drawn, which names its FocusControl.
  void DescribeAccessible(TAccessibleNode& node) const override;
  TControl* AccessibleLabelFor() const override;
  void Paint(TCanvas& canvas) override;
  // A label that is not Transparent fills its bounds in its colour before
  // it writes its caption; a transparent one shows what lies under it.
  bool IsOpaque() const override;
  void Loaded() override;

 protected:
  void TextChanged() override;
  void FontChanged() override;
  // With AutoSize the scaled label takes the size of its text in the
  // scaled font, from the edge its alignment keeps: the text decides its
  // size, as everywhere else.
  void ChangeScale(int m, int d) override;
  void Notification(TComponent* component, TOperation operation) override;
  // A wrapped label that sizes itself takes the height of its lines at the
  // new width.
  void BoundsChanged(const TRect& old) override;
  // A label's move marks both areas, as any control's; a change of width
  // may set a wrapped label's height: Moves, for a label of exactly this
  // class.
  TBoundsWriting OwnBoundsWriting() const override;

 private:
  // The lines of the caption as shown (DisplayText) with WordWrap, at the
  // label's width in its font. They are kept until the caption, its
  // accelerator marks or the word wrap change, or they are asked for at
  // another width or in another font (the backend's metric tells one font
  // from another), so that painting a long caption again, and the paint
  // that follows the sizing, do not wrap it again.
  const std::vector<TTextLine>& WrappedLines() const;
  // Forgets the lines WrappedLines keeps.
  void ForgetLines() { FWrapMetric = nullptr; }
  // Sizes the label to its text, keeping the edge its alignment names.
  void AdjustBounds();

  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  TWinControl* FFocusControl = nullptr;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  bool FWordWrap = false;
  // What WrappedLines keeps: the lines, and the width and metric they were
  // found with (no metric: none kept).
  mutable std::vector<TTextLine> FWrapLines;
  mutable int FWrapWidth = 0;
  mutable const TTextMetric* FWrapMetric = nullptr;
};

}  // namespace cl
