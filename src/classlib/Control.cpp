#include "classlib/Control.h"

#include <algorithm>

#include "backend/Accessibility.h"
#include "backend/Backend.h"
#include "classlib/Accelerators.h"
#include "classlib/DragManager.h"
#include "classlib/Form.h"
#include "classlib/Idents.h"
#include "classlib/Menus.h"
#include "classlib/WinControl.h"
#include "graphics/Canvas.h"

namespace cl {

const TEnumInfo AlignInfo{"TAlign",
                          {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
const TEnumInfo AlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
const TEnumInfo DragModeInfo{"TDragMode", {"dmManual", "dmAutomatic"}};

const TClassInfo& TControl::StaticClassInfo() {
  using C = TControl;
  static const TClassInfo* info =
      TClassBuilder<C>("TControl", &TComponent::StaticClassInfo())
          .NoCreator()
          .Integer("Left", &C::Left, &C::SetLeft, std::nullopt)
          .Integer("Top", &C::Top, &C::SetTop, std::nullopt)
          .Integer("Width", &C::Width, &C::SetWidth, std::nullopt)
          .Integer("Height", &C::Height, &C::SetHeight, std::nullopt)
          .Integer("Cursor", &C::Cursor, &C::SetCursor, crDefault, INT16_MIN, INT16_MAX,
                   &CursorIdents)
          .String("Hint", &C::Hint, &C::SetHint)
          .Integer("HelpContext", &C::HelpContext, &C::SetHelpContext, 0)
          // Declared for every control; each class publishes those it shows.
          .Enumeration("Align", &C::Align, &C::SetAlign, AlignInfo, std::optional(alNone))
          .Protect()
          .String("Caption", &C::Caption, &C::SetCaption)
          .Protect()
          .Integer("Color", &C::Color, &C::SetColor, clBtnFace, INT32_MIN, INT32_MAX, &ColorIdents)
          .StoredIf(&C::IsColorStored, "ParentColor is False")
          .Protect()
          .Integer("DragCursor", &C::DragCursor, &C::SetDragCursor, crDrag, INT16_MIN, INT16_MAX,
                   &CursorIdents)
          .Protect()
          .Enumeration("DragMode", &C::DragMode, &C::SetDragMode, DragModeInfo,
                       std::optional(dmManual))
          .Protect()
          .Boolean("Enabled", &C::Enabled, &C::SetEnabled, true)
          .Protect()
          .Object("Font", &C::Font, TFont::StaticClassInfo())
          .StoredIf(&C::IsFontStored, "ParentFont is False")
          .Protect()
          .Boolean("ParentColor", &C::ParentColor, &C::SetParentColor, false)
          .Protect()
          .Boolean("ParentFont", &C::ParentFont, &C::SetParentFont, true)
          .Protect()
          .Boolean("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true)
          .Protect()
          .Component("PopupMenu", &C::PopupMenu, &C::SetPopupMenu, TPopupMenu::StaticClassInfo())
          .Protect()
          .Boolean("ShowHint", &C::ShowHint, &C::SetShowHint, std::nullopt)
          .StoredIf(&C::IsShowHintStored, "ParentShowHint is False")
          .Protect()
          .Boolean("Visible", &C::Visible, &C::SetVisible, true)
          .Protect()
          .Event("OnClick", &C::OnClick, &C::SetOnClick)
          .Protect()
          .Event("OnDblClick", &C::OnDblClick, &C::SetOnDblClick)
          .Protect()
          .Event("OnDragDrop", "TDragDropEvent", &C::OnDragDrop, &C::SetOnDragDrop)
          .Protect()
          .Event("OnDragOver", "TDragOverEvent", &C::OnDragOver, &C::SetOnDragOver)
          .Protect()
          .Event("OnEndDrag", "TEndDragEvent", &C::OnEndDrag, &C::SetOnEndDrag)
          .Protect()
          .Event("OnMouseDown", "TMouseEvent", &C::OnMouseDown, &C::SetOnMouseDown)
          .Protect()
          .Event("OnMouseMove", "TMouseMoveEvent", &C::OnMouseMove, &C::SetOnMouseMove)
          .Protect()
          .Event("OnMouseUp", "TMouseEvent", &C::OnMouseUp, &C::SetOnMouseUp)
          .Protect()
          .Event("OnResize", &C::OnResize, &C::SetOnResize)
          .Protect()
          .Event("OnStartDrag", "TStartDragEvent", &C::OnStartDrag, &C::SetOnStartDrag)
          .Protect()
          .Build();
  return *info;
}

namespace {

// What a control on no parent that has no font of its own shows: a new
// font's values.
const TFont& NewFontValues() {
  static const TFont font;
  return font;
}

}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner) {}

void TControl::MakeOwnFont() const {
  auto font = std::make_unique<TFont>();
  font->Assign(EffectiveFont());
  // Font() is const and hands out a font to change, as it always has; a
  // change of that font is a change of the control, which the listener
  // makes.
  auto* self = const_cast<TControl*>(this);
  font->OnChange = [self] {
    // A font changed by the control's own code stops following the parent,
    // and the children that follow this control take the new one. A font
    // taken from the parent reaches them through ParentChanged instead.
    if (!self->FTakingParentFont)
      self->FParentFont = false;
    self->FontChanged();
    if (!self->FTakingParentFont)
      self->ChildrenParentChanged(true);
  };
  FFont = std::move(font);
}

const TFont& TControl::EffectiveFont() const {
  const TControl* c = this;
  while (c->FFont == nullptr) {
    if (c->FParent == nullptr)
      return NewFontValues();
    c = c->FParent;
  }
  return *c->FFont;
}

TControl::~TControl() {
  // Set before the parent is told, so that code run by RemoveControl already finds IsDestroying
  // true. The base destructor sets the flag again, which changes nothing, and then tells the
  // watchers and leaves the owner.
  Destroying();
  if (FParent != nullptr)
    FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent)
    return;
  for (const TControl* p = parent; p != nullptr; p = p->FParent)
    if (p == this)
      throw EInvalidOperation("A control cannot be its own parent");
  // What the control showed as its parent's font, for a control without a
  // font of its own; one leaving for no parent keeps it as its own.
  if (FFont == nullptr && FParent != nullptr && parent == nullptr)
    MakeOwnFont();
  const TFont& shownFont = EffectiveFont();
  if (FParent != nullptr) {
    Invalidate();
    FParent->RemoveControl(this);
  }
  FParent = parent;
  // Asked here rather than when the object is made, since a constructor
  // sees only its own class; writes that may take the short way all have
  // a parent.
  if (parent != nullptr)
    FBoundsWriting = OwnBoundsWriting();
  PlaceInTree();
  if (parent != nullptr) {
    ParentChanged(FFont == nullptr && !(shownFont == parent->EffectiveFont()));
    parent->InsertControl(this);
    Invalidate();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
    return;
  // Where the old area is marked together with the new one, BoundsChanged
  // does both at once; a class that marks something else marks its old
  // area first, out of line, so that the common path keeps nothing but the
  // old rectangle across its calls.
  if (FParent != nullptr && FShowing && !UnitesBoundsChanges()) {
    SetBoundsMarkingFirst(left, top, width, height);
    return;
  }
  StoreBounds(left, top, width, height);
}

void TControl::SetBoundsMarkingFirst(int left, int top, int width, int height) {
  Invalidate();
  StoreBounds(left, top, width, height);
}

void TControl::StoreBounds(int left, int top, int width, int height) {
  const TRect old = BoundsRect();
  // The move as the origins take it, found before the fields change.
  const long long dx = static_cast<long long>(left) - old.Left;
  const long long dy = static_cast<long long>(top) - old.Top;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // A windowed control that moved carries its client area, and every window
  // inside it, along: their origins follow before any message of the move
  // runs. A control without a parent is the root of its tree, whose origin
  // is (0, 0) wherever it lies, and so are the ones inside it.
  if (FWindowed && FParent != nullptr && (dx != 0 || dy != 0))
    static_cast<TWinControl*>(this)->MoveClientOrigins(dx, dy);
  BoundsChanged(old);
}

void TControl::BoundsChanged(const TRect& old) {
  InvalidateBoundsChange(old, true);
  // A move alone raises no Resize: going from (0, 0, 75, 25) to (10, 0, 75, 25) keeps 75 by 25 and
  // goes straight on to the alignment.
  if (old.Width() != FWidth || old.Height() != FHeight)
    Resize();
  RequestAlign();
}

void TControl::SetClientWidth(int value) {
  // Keeps the difference between the outer and the client width. With FWidth 100 and a client
  // width of 96, asking for 200 sets the width to 100 - 96 + 200 = 204.
  SetWidth(FWidth - ClientWidth() + value);
}
void TControl::SetClientHeight(int value) {
  SetHeight(FHeight - ClientHeight() + value);
}

TPoint TControl::ClientOrigin() const {
  if (IsWindowed())
    return static_cast<const TWinControl*>(this)->FClientOrigin;
  if (FParent == nullptr)
    return {0, 0};
  // A control without a window caches no origin, so it is worked out from the parent's: a parent
  // origin of (10, 20) with Left 5 and Top 6 gives (15, 26).
  return {FParent->FClientOrigin.X + FLeft, FParent->FClientOrigin.Y + FTop};
}

void TControl::PlaceInTree() {
  if (FParent != nullptr) {
    FForm = FParent->FForm;
    FShowing = FVisible && FParent->FShowing;
  } else {
    // Only here, when a control becomes the root of its tree, is its class
    // asked; every control below takes the answer from its parent.
    FForm = const_cast<TForm*>(dynamic_cast<const TForm*>(this));
    FShowing = FVisible;
  }
  UpdateShortWrites();
  if (!IsWindowed())
    return;
  auto* self = static_cast<TWinControl*>(this);
  self->PlaceOwnClientOrigin();
  for (TControl* c : self->FControls)
    c->PlaceInTree();
  for (TWinControl* c : self->FWinControls)
    c->PlaceInTree();
}

void TControl::UpdateShortWrites() {
  FShortWrites = FBoundsWriting != TBoundsWriting::Hooks && FParent != nullptr && FShowing &&
                 FForm != nullptr && FAlign == alNone &&
                 (!FWindowed || static_cast<const TWinControl*>(this)->FHandle != 0);
}

void TControl::SetAlign(TAlign value) {
  if (value == FAlign)
    return;
  // The parent counts its aligned children (see TWinControl::Realign).
  if (FParent != nullptr)
    FParent->FAlignedCount += (value != alNone) - (FAlign != alNone);
  FAlign = value;
  UpdateShortWrites();
  RequestAlign();
}

void TControl::SetVisible(bool value) {
  if (value == FVisible)
    return;
  // Invalidate does nothing unless FShowing is true. So a control being hidden is marked before
  // PlaceInTree clears that state, and one being shown is marked after PlaceInTree has set it.
  if (!value)
    Invalidate();
  FVisible = value;
  PlaceInTree();
  VisibleChanged();
  if (value)
    Invalidate();
  // An aligned control takes up or gives back space when it is shown or hidden, so its siblings
  // are laid out again.
  if (FParent != nullptr && FAlign != alNone && FParent->FAlignLevel == 0)
    FParent->Realign();
}

// Called once the caches are refreshed, so an override sees the new showing state.
void TControl::VisibleChanged() {}

void TControl::SetEnabled(bool value) {
  if (value == FEnabled)
    return;
  FEnabled = value;
  EnabledChanged();
}

void TControl::SetCaption(const std::string& value) {
  if (value == FText)
    return;
  FText = value;
  TextChanged();
}

void TControl::SetColor(TColor value) {
  // Writing the colour the control already has changes nothing, ParentColor
  // included: writers compare first.
  if (value == FColor)
    return;
  // The control stops following its parent and has the new colour before the children are told,
  // because those with ParentColor set read it from here.
  FColor = value;
  FParentColor = false;
  ColorChanged();
  ChildrenParentChanged();
}

void TControl::SetParentColor(bool value) {
  if (value == FParentColor)
    return;
  FParentColor = value;
  // Turning the flag on takes the parent's colour at once; turning it off keeps the present one.
  // SetParentFont and SetParentShowHint work the same way.
  if (value)
    ParentChanged();
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont)
    return;
  // A control that stops following keeps what it showed, as its own font.
  if (!value && FFont == nullptr)
    MakeOwnFont();
  FParentFont = value;
  if (value)
    ParentChanged();
}

void TControl::SetCursor(TCursor value) {
  if (value == Cursor())
    return;
  MutableEvents().Cursor = value;
  if (FForm != nullptr)
    FForm->UpdateCursor();
}

void TControl::SetShowHint(bool value) {
  if (value == FShowHint)
    return;
  // Reached when the value differs, so writing the present value leaves the control following its
  // parent.
  FParentShowHint = false;
  FShowHint = value;
  ChildrenParentChanged();
}

void TControl::SetParentShowHint(bool value) {
  if (value == FParentShowHint)
    return;
  FParentShowHint = value;
  if (value)
    ParentChanged();
}

void TControl::ParentChanged(bool parentFontChanged) {
  if (FParent == nullptr)
    return;
  bool fontChanged = false;
  if (FParentFont && FFont == nullptr) {
    // The font shown is the parent's itself: it changed exactly when the
    // parent's did, and there is nothing to copy.
    fontChanged = parentFontChanged;
    if (fontChanged)
      FontChanged();
  } else if (FParentFont) {
    const TFont& parentFont = FParent->EffectiveFont();
    fontChanged = !(*FFont == parentFont);
    FTakingParentFont = true;
    FFont->Assign(parentFont);
    FTakingParentFont = false;
  }
  if (FParentColor && FColor != FParent->Color()) {
    FColor = FParent->Color();
    ColorChanged();
  }
  if (FParentShowHint)
    FShowHint = FParent->ShowHint();
  if (auto* self = dynamic_cast<TWinControl*>(this);
      self != nullptr && self->FParentCtl3D && self->FCtl3D != FParent->Ctl3D())
    self->ApplyCtl3D(FParent->Ctl3D());
  ChildrenParentChanged(fontChanged);
}

void TControl::ChildrenParentChanged(bool fontChanged) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    for (int i = 0; i < self->ControlCount(); ++i)
      self->Controls(i)->ParentChanged(fontChanged);
  }
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (value == PopupMenu())
    return;
  TPopupMenu*& menu = MutableEvents().PopupMenu;
  if (menu != nullptr)
    menu->RemoveFreeNotification(this);
  menu = value;
  if (value != nullptr)
    value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && FEvents && component == FEvents->PopupMenu)
    FEvents->PopupMenu = nullptr;
}

static int SignedLo(std::intptr_t lParam) {
  // The cast restores the sign of a 16-bit coordinate: 0xFFFB becomes -5 rather than 65531.
  // Positions left of or above the control are negative.
  return static_cast<std::int16_t>(LoWord(lParam));
}
static int SignedHi(std::intptr_t lParam) {
  return static_cast<std::int16_t>(HiWord(lParam));
}

void TControl::Dispatch(TMessage& message) {
  // Only the mouse messages below carry a position; every other message
  // (the moves and sizes of a re-layout, thousands a pass) goes on at once.
  if (message.Msg < WM_MOUSEMOVE || message.Msg > WM_MBUTTONUP) {
    if (message.Msg == WM_MOUSEWHEEL) {
      message.Result =
          MouseWheel(TShiftState::FromMask(message.WParam), static_cast<int>(message.LParam)) ? 1
                                                                                              : 0;
      return;
    }
    TComponent::Dispatch(message);
    return;
  }
  auto shift = TShiftState::FromMask(message.WParam);
  int x = SignedLo(message.LParam);
  int y = SignedHi(message.LParam);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      FMouseDownInside = true;
      // An automatic drag is armed by the press and starts past the drag
      // threshold; until then the press is an ordinary one.
      if (DragMode() == dmAutomatic)
        BeginDrag(false);
      MouseDown(mbLeft, shift, x, y);
      return;
    case WM_LBUTTONDBLCLK:
      // The second press clicks nothing when released: the first one did.
      FMouseDownInside = false;
      // A double press arms a drag as any press does.
      if (DragMode() == dmAutomatic)
        BeginDrag(false);
      DblClick();
      MouseDown(mbLeft, shift.Include(TShiftFlag::Double), x, y);
      return;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, shift, x, y);
      return;
    case WM_MBUTTONDOWN:
      MouseDown(mbMiddle, shift, x, y);
      return;
    case WM_LBUTTONUP: {
      bool click = FMouseDownInside && x >= 0 && y >= 0 && x < FWidth && y < FHeight;
      FMouseDownInside = false;
      MouseUp(mbLeft, shift, x, y);
      if (click)
        Click();
      return;
    }
    case WM_RBUTTONUP:
      MouseUp(mbRight, shift, x, y);
      return;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, shift, x, y);
      return;
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      return;
    default:
      TComponent::Dispatch(message);
  }
}

bool TControl::MouseWheel(TShiftState shift, int notches) {
  (void)shift;
  (void)notches;
  return false;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // FEvents stays null until a handler is set through MutableEvents, so both the block and the
  // handler are tested. An override that does not call this method suppresses the event.
  if (FEvents && FEvents->OnMouseDown)
    FEvents->OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (FEvents && FEvents->OnMouseUp)
    FEvents->OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (FEvents && FEvents->OnMouseMove)
    FEvents->OnMouseMove(this, shift, x, y);
}

const TControl::TControlEvents& TControl::Events() const {
  // Controls without handlers share this one empty set, so reading an event allocates nothing.
  static const TControlEvents none;
  return FEvents ? *FEvents : none;
}

TControl::TControlEvents& TControl::MutableEvents() {
  // The block is made on the first write and kept from then on.
  if (!FEvents)
    FEvents = std::make_unique<TControlEvents>();
  return *FEvents;
}

void TControl::Click() {
  if (FEvents && FEvents->OnClick)
    FEvents->OnClick(this);
}

void TControl::BeginDrag(bool immediate, int threshold) {
  BeginDragFrom(*this, immediate, threshold);
}

void TControl::EndDrag(bool drop) {
  EndDragFrom(*this, drop);
}

bool TControl::Dragging() const {
  return IsDragging(*this);
}

void TControl::DoStartDrag(TObject*& dragObject) {
  if (FEvents && FEvents->OnStartDrag)
    FEvents->OnStartDrag(this, dragObject);
}

void TControl::DoDragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  accept = FEvents && FEvents->OnDragOver;
  if (accept)
    FEvents->OnDragOver(this, source, x, y, state, accept);
}

void TControl::DoDragDrop(TObject* source, int x, int y) {
  if (FEvents && FEvents->OnDragDrop)
    FEvents->OnDragDrop(this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (FEvents && FEvents->OnEndDrag)
    FEvents->OnEndDrag(this, target, x, y);
}

void TControl::DblClick() {
  if (FEvents && FEvents->OnDblClick)
    FEvents->OnDblClick(this);
}

void TControl::Resize() {
  // The sizes set while a stored form is being read raise no OnResize.
  if (IsLoading())
    return;
  if (FEvents && FEvents->OnResize)
    FEvents->OnResize(this);
}

void TControl::InvalidateBoundsChange(const TRect& old, bool now) {
  // The parent's origin, the form and the showing state are those the
  // control had before the change: a change of its own bounds moves none
  // of them. So the two areas go into the form's as the two calls of
  // Invalidate before and after the change would put them.
  if (FParent == nullptr || !FShowing || FForm == nullptr)
    return;
  // With now false the old area alone is marked and the current bounds are left out.
  if (now)
    FForm->InvalidateRectsAt(old, BoundsRect(), FParent->FClientOrigin);
  else
    FForm->InvalidateRectAt(old, FParent->FClientOrigin);
}

// Both rectangles are relative to the parent's client area, as BoundsRect is; the parent's origin
// places them on the form.
void TControl::InvalidateInParent(const TRect& a, const TRect& b) {
  if (FParent == nullptr || !FShowing || FForm == nullptr)
    return;
  FForm->InvalidateRectsAt(a, b, FParent->FClientOrigin);
}

void TControl::Invalidate() {
  // The form, the showing state and the parent's client origin are kept up
  // to date as the tree changes, so that the many writes of a re-layout pay
  // a few loads and one union each.
  if (FParent == nullptr || !FShowing || FForm == nullptr)
    return;
  FForm->InvalidateRectAt(BoundsRect(), FParent->FClientOrigin);
}

void TControl::Paint(TCanvas&) {}

void TControl::DescribeAccessible(TAccessibleNode& node) const {
  node.Role = IsWindowed() ? TAccessibleRole::Panel : TAccessibleRole::Unknown;
  node.Name = ParseAccelText(Caption()).Text;
  bool enabled = true;
  for (const TControl* c = this; c != nullptr && enabled; c = c->Parent())
    enabled = c->Enabled();
  std::uint32_t states = 0;
  if (enabled)
    states |= asEnabled;
  if (Visible())
    states |= asVisible;
  const TForm* form = ParentForm();
  if (IsShowing() && form != nullptr && form->Visible() && form->NativeWindow() != 0)
    states |= asShowing;
  if (IsWindowed()) {
    const auto* win = static_cast<const TWinControl*>(this);
    if (win->TabStop())
      states |= asFocusable;
    if (win->Focused() && form->WindowActive())
      states |= asFocused;
  }
  node.States = states;
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Follows the inherited call, which clears the Loading flag. The parent's font, colour and hint
  // setting are taken again here, since they may have been read after this control was placed in
  // it.
  ParentChanged();
}

void TControl::ApplyFont(TCanvas& canvas) const {
  EffectiveFont().ApplyTo(canvas.Font());
}

TSize TControl::TextExtent(const std::string& text) const {
  return Backend().TextExtent(EffectiveFont().Desc(), text);
}

TTextMetric& TControl::TextMetric() const {
  return Backend().TextMetric(EffectiveFont().Desc());
}

}  // namespace cl
