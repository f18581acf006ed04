#include "alpanel/AlPanel.h"

#include "classlib/Bevel.h"
#include "classlib/Label.h"
#include "classlib/Panel.h"

namespace alpanel {

using namespace cl;

namespace {

// Where every panel's records come from and go back to; see
// SetGeometryMemory.
TAligningPanel::TGeometryMemory GeometryMemory{&AllocMemZeroed, &FreeMem};

}  // namespace

TAligningPanel::TGeometryMemory TAligningPanel::SetGeometryMemory(TGeometryMemory memory) {
  TGeometryMemory previous = GeometryMemory;
  GeometryMemory = memory;
  return previous;
}

const TClassInfo& TAligningPanel::StaticClassInfo() {
  using C = TAligningPanel;
  static const TClassInfo* info = [] {
    TClassBuilder<C> b("TAligningPanel", &TCustomPanel::StaticClassInfo());
    b.Boolean("AligningActive", &C::AligningActive, &C::SetAligningActive, false)
        .Integer("MinHeight", &C::MinHeight, &C::SetMinHeight, 0)
        .Integer("MinWidth", &C::MinWidth, &C::SetMinWidth, 0)
        .Boolean("MoveHorizontaly", &C::MoveHorizontaly, &C::SetMoveHorizontaly, true)
        .Boolean("MoveVerticaly", &C::MoveVerticaly, &C::SetMoveVerticaly, true)
        .Boolean("SizePanelsBevels", &C::SizePanelsBevels, &C::SetSizePanelsBevels, false)
        .Boolean("GlueLabels", &C::GlueLabels, &C::SetGlueLabels, false);
    // The panel publishes again what TPanel publishes, in the same order.
    for (const char* name : PanelPublishedNames)
      b.Publish(name);
    return b.Build();
  }();
  return *info;
}

TAligningPanel::TAligningPanel(TComponent* owner) : TCustomPanel(owner) {
  FGeometry = nullptr;
  FGeometryCount = 0;
  // The reference size starts as the size the panel was made with.
  FPrevHeight = Height();
  FPrevWidth = Width();
  FMoveHorizontaly = true;
  FMoveVerticaly = true;
  FMinHeight = 0;
  FMinWidth = 0;
  FSizePanelsBevels = false;
  FAligningActive = false;
  FGlueLabels = false;
  FFirstSize = true;
}

TAligningPanel::~TAligningPanel() {
  if (FGeometryCount > 0)
    FreeGeometry();
}

void TAligningPanel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
      HandleSize(message);
      return;
    case WM_PARENTNOTIFY:
      HandleParentNotify(message);
      return;
    default:
      TCustomPanel::Dispatch(message);
  }
}

bool TAligningPanel::CheckNotActive() {
  if (FAligningActive)
    throw ECannotAssignToActive();
  return false;
}

void TAligningPanel::SetGuarded(bool& field, bool value) {
  if (value == field)
    return;
  if (CheckNotActive())
    return;
  field = value;
}

void TAligningPanel::SetMoveHorizontaly(bool value) {
  SetGuarded(FMoveHorizontaly, value);
}
void TAligningPanel::SetMoveVerticaly(bool value) {
  SetGuarded(FMoveVerticaly, value);
}
void TAligningPanel::SetSizePanelsBevels(bool value) {
  SetGuarded(FSizePanelsBevels, value);
}
void TAligningPanel::SetGlueLabels(bool value) {
  SetGuarded(FGlueLabels, value);
}

void TAligningPanel::SetAligningActive(bool value) {
  if (value == FAligningActive)
    return;
  if (value && FGeometryCount > 0) {
    ClearGeometry();
  } else if (value) {
    FGeometryCount = ControlCount();
    AllocateGeometry();  // on failure the panel stays off, with no records
  } else {
    FreeGeometry();
  }
  FAligningActive = value;
}

void TAligningPanel::AllocateGeometry() {
  const std::int32_t n = FGeometryCount;
  if (n > MaxGeometryCount) {
    FGeometryCount = 0;
    throw ETooManyControls();
  }
  if (n <= 0)
    return;
  try {
    FGeometry = static_cast<TChildGeometry*>(
        GeometryMemory.Allocate(static_cast<std::size_t>(n) * sizeof(TChildGeometry)));
  } catch (...) {
    FGeometryCount = 0;
    throw;
  }
  ++FGeometryGeneration;
  ClearGeometry();
}

void TAligningPanel::ClearGeometry() {
  for (std::int32_t i = 0; i < FGeometryCount; ++i) {
    TChildGeometry& r = FGeometry[i];
    r.Left.SetZero();
    r.Top.SetZero();
    r.Width.SetZero();
    r.Height.SetZero();
  }
}

void TAligningPanel::FreeGeometry() {
  GeometryMemory.Release(FGeometry);
  FGeometry = nullptr;
  FGeometryCount = 0;
  ++FGeometryGeneration;
}

void TAligningPanel::HandleParentNotify(TMessage& message) {
  TCustomPanel::Dispatch(message);
  // Whatever the message reports, a child count that no longer matches the
  // records means they describe other children: stop aligning.
  if (ControlCount() != FGeometryCount)
    SetAligningActive(false);
}

namespace {

// The class tests go through the class library's own class information,
// which accepts derived classes as dynamic_cast does. dynamic_cast compares
// type names at every level of these deep hierarchies and took more of a pass
// than all its arithmetic; the class information is a walk up a few parent
// pointers.
bool IsPanelOrBevel(const TControl& c) {
  return c.InheritsFrom(TCustomPanel::StaticClassInfo()) ||
         c.InheritsFrom(TBevel::StaticClassInfo());
}

// The child as a label that names a focus control, or null.
TLabel* GluedLabel(TControl& c) {
  if (!c.InheritsFrom(TLabel::StaticClassInfo()))
    return nullptr;
  auto* label = static_cast<TLabel*>(&c);
  return label->FocusControl() != nullptr ? label : nullptr;
}

// Scales field `x` of a record by `factor` into one bound of `child`: a
// field still zero is first captured from the child, exactly; the product is
// stored back rounded to 40 bits, and the child gets that stored value
// rounded to an integer, so that the next pass multiplies what was stored,
// not what was shown.
void ScaleInto(Float48& x, const Float48& factor, TControl& child, int current,
               void (TControl::*write)(int)) {
  if (IsZero(LoadFloat48(x)))
    StoreFloat48(ExtendedFromInt(current), x);
  StoreFloat48(LoadFloat48(x) * LoadFloat48(factor), x);
  (child.*write)(RoundToInteger(LoadFloat48(x)));
}

// A glued label's coordinate: its focus control's, less the offset. The
// difference can leave the 32-bit range only for coordinates no window
// has; that is refused as the integer conversion refuses it.
int GluedCoordinate(int focusCoordinate, const Float48& offset) {
  std::int64_t v = static_cast<std::int64_t>(focusCoordinate) - RoundToInteger(LoadFloat48(offset));
  if (v < INT32_MIN || v > INT32_MAX)
    throw EInvalidOp();
  return static_cast<int>(v);
}

void CaptureOffset(Float48& field, int focusCoordinate, int labelCoordinate) {
  // Both are 32-bit, so the difference needs 33 bits: exact in 64 bits,
  // and exact in a Float48, which holds every integer up to 2^40.
  if (IsZero(LoadFloat48(field)))
    StoreFloat48(ExtendedFromInt(static_cast<std::int64_t>(focusCoordinate) - labelCoordinate),
                 field);
}

}  // namespace

// The proportional re-layout, run for every size message.
//
// An axis whose reference size (FPrevWidth or FPrevHeight) or effective size
// is 0 in a pass has no scale factor. Scaling by 0 would turn every stored
// value of the axis into zero, which later passes read as "not captured",
// and dividing by a zero reference has no result at all; so such an axis is
// left alone in that pass: none of its fields is captured, scaled or
// written, and its reference keeps its value, except that a reference of 0
// is replaced by a nonzero effective size, so that the axis scales again
// from there. The other axis and the glue pass run as usual.
void TAligningPanel::HandleSize(TMessage& message) {
  // 1. Inactive, or nothing to move: the inherited handling only.
  if (!FAligningActive || (!FMoveHorizontaly && !FMoveVerticaly)) {
    TCustomPanel::Dispatch(message);
    return;
  }
  // 2. The first handled size message fixes the reference size, read before
  // the inherited handling.
  if (FFirstSize) {
    FPrevHeight = Height();
    FPrevWidth = Width();
    FFirstSize = false;
  }
  // 3.
  TCustomPanel::Dispatch(message);
  // 4. The minimum is compared with the client size the message carries
  // (unsigned 16 bits); otherwise the outer size counts.
  const std::int32_t clientWidth = LoWord(static_cast<std::uintptr_t>(message.LParam));
  const std::int32_t clientHeight = HiWord(static_cast<std::uintptr_t>(message.LParam));
  const std::int32_t effectiveHeight = clientHeight < FMinHeight ? FMinHeight : Height();
  const std::int32_t effectiveWidth = clientWidth < FMinWidth ? FMinWidth : Width();
  // 5.
  const int count = ControlCount();
  if (count == 0)
    return;
  // 6. Records for exactly these children; new ones are zero, so after a
  // change of the count every child is captured afresh.
  if (FGeometryCount == 0) {
    FGeometryCount = count;
    AllocateGeometry();
  } else if (count != FGeometryCount) {
    FreeGeometry();
    FGeometryCount = count;
    AllocateGeometry();
  }
  // 7. The factors as stored Float48 values, the vertical one first.
  const bool vertical = FMoveVerticaly && FPrevHeight != 0 && effectiveHeight != 0;
  const bool horizontal = FMoveHorizontaly && FPrevWidth != 0 && effectiveWidth != 0;
  Float48 verticalFactor = Float48::Zero();
  Float48 horizontalFactor = Float48::Zero();
  if (FPrevHeight != 0 && effectiveHeight != 0)
    StoreFloat48(ExtendedFromInt(effectiveHeight) / ExtendedFromInt(FPrevHeight), verticalFactor);
  if (FPrevWidth != 0 && effectiveWidth != 0)
    StoreFloat48(ExtendedFromInt(effectiveWidth) / ExtendedFromInt(FPrevWidth), horizontalFactor);
  // Every write below can run handlers before it returns: the child's own,
  // and a nested aligning panel's re-layout. One of them may release or
  // remake these records (a child window added to the panel switches it
  // off) or change the children; the record this pass holds would then be
  // gone, or belong to another child. So after each write the pass checks
  // that the records and the number of children are still those it started
  // with, and otherwise ends at once, as at an exception: the reference
  // stays that of the last complete pass.
  const std::uint32_t generation = FGeometryGeneration;
  const std::int32_t recordCount = FGeometryCount;
  auto unchanged = [&] {
    return FGeometryGeneration == generation && FGeometryCount == recordCount &&
           ControlCount() == count;
  };
  // 8. The scaling pass, in child order.
  for (int i = 0; i < count && i < FGeometryCount && i < ControlCount(); ++i) {
    TControl& child = *Controls(i);
    TChildGeometry& r = FGeometry[i];
    if (FGlueLabels) {
      if (TLabel* label = GluedLabel(child)) {
        TWinControl& focus = *label->FocusControl();
        CaptureOffset(r.Height, focus.Top(), label->Top());
        CaptureOffset(r.Width, focus.Left(), label->Left());
      }
    }
    const bool sized = FSizePanelsBevels && IsPanelOrBevel(child);
    if (horizontal) {
      ScaleInto(r.Left, horizontalFactor, child, child.Left(), &TControl::SetLeft);
      if (!unchanged())
        return;
      if (sized) {
        ScaleInto(r.Width, horizontalFactor, child, child.Width(), &TControl::SetWidth);
        if (!unchanged())
          return;
      }
    }
    if (vertical) {
      ScaleInto(r.Top, verticalFactor, child, child.Top(), &TControl::SetTop);
      if (!unchanged())
        return;
      if (sized) {
        ScaleInto(r.Height, verticalFactor, child, child.Height(), &TControl::SetHeight);
        if (!unchanged())
          return;
      }
    }
  }
  // 9. The glue pass: each glued label at its unscaled offset from its
  // focus control, whatever the move flags say.
  if (FGlueLabels) {
    const int glueCount = ControlCount();
    for (int i = 0; i < glueCount && i < FGeometryCount && i < ControlCount(); ++i) {
      TLabel* label = GluedLabel(*Controls(i));
      if (label == nullptr)
        continue;
      const TChildGeometry& r = FGeometry[i];
      TWinControl& focus = *label->FocusControl();
      label->SetTop(GluedCoordinate(focus.Top(), r.Height));
      // The focus control, too, may have gone with the write.
      if (!unchanged() || label->FocusControl() != &focus)
        return;
      label->SetLeft(GluedCoordinate(focus.Left(), r.Width));
      if (!unchanged())
        return;
    }
  }
  // 10. The reference is the clamped size of this pass; an axis whose
  // effective size is 0 keeps the reference it had (see above).
  if (effectiveHeight != 0)
    FPrevHeight = effectiveHeight;
  if (effectiveWidth != 0)
    FPrevWidth = effectiveWidth;
}

}  // namespace alpanel
