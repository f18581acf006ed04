#include "alpanel/AlPanel.h"

#include <new>

#include "classlib/Form.h"
#include "classlib/ScopeExit.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Panel.h"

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
// pointers, and one walk answers all three tests. It stops at TControl, the
// first ancestor that every child has and none of the three is.
//
// The classes a form is mostly made of are answered before the walk, by
// their own class information: a child of exactly one of them is that kind
// (or none, for a button) without a step up. A pass looks the class
// information up once (KnownClasses) and hands it to every test.
struct TKnownClasses {
  const TClassInfo* Panel = &TCustomPanel::StaticClassInfo();
  const TClassInfo* Bevel = &TBevel::StaticClassInfo();
  const TClassInfo* Label = &TLabel::StaticClassInfo();
  const TClassInfo* Control = &TControl::StaticClassInfo();
  const TClassInfo* PlainPanel = &TPanel::StaticClassInfo();
  const TClassInfo* Button = &TButton::StaticClassInfo();
};

const TKnownClasses& KnownClasses() {
  static const TKnownClasses known;
  return known;
}

TChildKind KindOf(const TControl& c, const TKnownClasses& known) {
  const TClassInfo* const own = &c.ClassInfo();
  if (own == known.Label)
    return TChildKind::Label;
  if (own == known.PlainPanel || own == known.Bevel)
    return TChildKind::PanelOrBevel;
  if (own == known.Button)
    return TChildKind::Other;
  for (const TClassInfo* i = own; i != nullptr && i != known.Control; i = i->Parent()) {
    if (i == known.Panel || i == known.Bevel)
      return TChildKind::PanelOrBevel;
    if (i == known.Label)
      return TChildKind::Label;
  }
  return TChildKind::Other;
}

// The child as a label that names a focus control, or null.
TLabel* GluedLabel(TControl& c, TChildKind kind) {
  if (kind != TChildKind::Label)
    return nullptr;
  auto* label = static_cast<TLabel*>(&c);
  return label->FocusControl() != nullptr ? label : nullptr;
}

// Below the minimum (compared with the client size) the layout stops
// shrinking and the minimum counts; otherwise the outer size does.
std::int32_t EffectiveSize(std::int32_t client, std::int32_t minimum, std::int32_t outer) {
  return client < minimum ? minimum : outer;
}

// Scales field `x` of a record by `factor` and gives the coordinate a child
// shows for it: a field still zero is first captured from `current`, the
// child's coordinate, exactly; the product is stored back rounded to 40
// bits, and the coordinate is that stored value rounded to an integer, so
// that the next pass multiplies what was stored, not what was shown.
inline int ScaledCoordinate(Float48& x, const Float48Scale& factor, int current) {
  if (IsZero(LoadFloat48(x)))
    StoreFloat48(ExtendedFromInt(current), x);
  return factor.ScaleAndRound(x);
}

// A glued label's coordinate: its focus control's, less the offset. The
// difference can leave the 32-bit range only for coordinates no window
// has; that is refused as the integer conversion refuses it.
std::int64_t UncheckedGluedCoordinate(int focusCoordinate, const Float48& offset) {
  return static_cast<std::int64_t>(focusCoordinate) - Float48Scale::Round(offset);
}
bool FitsInt(std::int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}
int GluedCoordinate(int focusCoordinate, const Float48& offset) {
  const std::int64_t v = UncheckedGluedCoordinate(focusCoordinate, offset);
  if (!FitsInt(v))
    throw EInvalidOp();
  return static_cast<int>(v);
}

void CaptureOffset(Float48& field, int focusCoordinate, int labelCoordinate) {
  // Both are 32-bit, so the difference needs 33 bits: exact in 64 bits,
  // and exact in a Float48, which holds every integer up to 2^40.
  // A label level with its control (an offset of 0) is captured again at
  // every pass, since a zero reads as not captured; storing a zero gives
  // six zero bytes, which SetZero writes without the conversions.
  if (!IsZero(LoadFloat48(field)))
    return;
  const std::int64_t offset = static_cast<std::int64_t>(focusCoordinate) - labelCoordinate;
  if (offset == 0)
    field.SetZero();
  else
    StoreFloat48(ExtendedFromInt(offset), field);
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
  // A panel that is not aligning, or may move along neither axis, leaves
  // the message to the inherited handling and keeps its own state as it is.
  if (!FAligningActive || (!FMoveHorizontaly && !FMoveVerticaly) || FScaling) {
    TCustomPanel::Dispatch(message);
    return;
  }
  // The first size message handled takes the panel's size as it stands as
  // the reference, before the inherited handling runs the panel's own
  // handlers, so that this pass scales by the minimum alone and every later
  // one from the size of the pass before it.
  if (FFirstSize) {
    FPrevHeight = Height();
    FPrevWidth = Width();
    FFirstSize = false;
  }
  // The inherited handling comes first: it realigns the children that have
  // an Align of their own and raises OnResize, and the pass then starts
  // from where they stand.
  TCustomPanel::Dispatch(message);
  // The minimum is compared with the client size the message carries (two
  // unsigned 16-bit halves), so that a frame does not count against it.
  const auto clientSize = static_cast<std::uintptr_t>(message.LParam);
  const std::int32_t effectiveHeight = EffectiveSize(HiWord(clientSize), FMinHeight, Height());
  const std::int32_t effectiveWidth = EffectiveSize(LoWord(clientSize), FMinWidth, Width());
  // Without children there is nothing to scale: the pass ends here and
  // leaves the reference as it is.
  const int count = ControlCount();
  if (count == 0)
    return;
  // The records follow the child order, so after a change of the number of
  // children they describe others: all are made afresh, zeroed, and every
  // child is captured where it stands.
  MatchGeometryToChildren(count);
  // Both factors are fixed before the first write, vertical first, as the
  // stored Float48 values that every field of their axis is multiplied by.
  const std::optional<Float48Scale> vertical =
      ScaleFactor(FMoveVerticaly, FPrevHeight, effectiveHeight);
  const std::optional<Float48Scale> horizontal =
      ScaleFactor(FMoveHorizontaly, FPrevWidth, effectiveWidth);
  // Every write below can run handlers before it returns: the child's own,
  // and a nested aligning panel's re-layout. One of them may release or
  // remake these records (a child window added to the panel switches it
  // off) or change the children; the record this pass holds would then be
  // gone, or belong to another child. So both passes write only through
  // WriteBound, which tells after each write whether the records and the
  // children are still those the pass started with; when they are not, the
  // pass ends at once, as at an exception, and the reference stays that of
  // the last complete pass.
  const TPassStart start{FGeometryGeneration, count};
  if (!ScaleChildren(horizontal, vertical, start))
    return;
  // Glued labels go last, so that each ends at its offsets from its focus
  // control as the scaling pass left that control.
  if (FGlueLabels && !GlueLabelsToFocusControls(start))
    return;
  // The reference becomes the clamped size of this complete pass; an axis
  // whose effective size is 0 keeps the reference it had (see above).
  if (effectiveHeight != 0)
    FPrevHeight = effectiveHeight;
  if (effectiveWidth != 0)
    FPrevWidth = effectiveWidth;
}

void TAligningPanel::ChangeScale(int m, int d) {
  FMinWidth = ScaleCoordinate(FMinWidth, m, d);
  FMinHeight = ScaleCoordinate(FMinHeight, m, d);
  {
    const bool wasScaling = FScaling;
    FScaling = true;
    TScopeExit restore([this, wasScaling] { FScaling = wasScaling; });
    TCustomPanel::ChangeScale(m, d);
  }
  if (FGeometryCount > 0)
    ClearGeometry();
  if (!FFirstSize) {
    FPrevWidth = ScaleCoordinate(FPrevWidth, m, d);
    FPrevHeight = ScaleCoordinate(FPrevHeight, m, d);
  }
}

void TAligningPanel::MatchGeometryToChildren(int count) {
  if (count == FGeometryCount)
    return;
  if (FGeometryCount != 0)
    FreeGeometry();
  FGeometryCount = count;
  AllocateGeometry();
}

std::optional<Float48Scale> TAligningPanel::ScaleFactor(bool move, std::int32_t reference,
                                                        std::int32_t effective) {
  if (!move || reference == 0 || effective == 0)
    return std::nullopt;
  Float48 factor = Float48::Zero();
  StoreFloat48(ExtendedFromInt(effective) / ExtendedFromInt(reference), factor);
  return Float48Scale(factor);
}

namespace {

// How many children ahead of the one being written the pass asks for.
constexpr int PrefetchAhead = 4;

// Starts the loads of the parts of a child that a write reads: bytes 104
// to 247 of it, which hold its state, parent, form, bounds and events and,
// for a windowed child, its origin and windowed children (a label's focus
// control lies there too). Its class and the bytes before its state are
// not read on the way a pass nearly always takes (the kinds are kept), so
// they are not asked for: those lines would only crowd the ones the pass
// waits for. The heap aligns an object to 16 bytes, not to a cache line, so
// those bytes can touch four lines: one prefetch every 64 bytes from the
// first and one at the last ask for every one of them. A hint only: it
// changes no result.
inline void PrefetchControl(const TControl* c) {
  const char* p = reinterpret_cast<const char*>(c);
  __builtin_prefetch(p + 104);
  __builtin_prefetch(p + 168);
  __builtin_prefetch(p + 232);
  __builtin_prefetch(p + 247);
}

}  // namespace

bool TAligningPanel::ScaleChildren(const std::optional<Float48Scale>& horizontal,
                                   const std::optional<Float48Scale>& vertical,
                                   const TPassStart& start) {
  const TKnownClasses& known = KnownClasses();
  const TChildKind* kinds = ChildKinds(start.ChildCount);
  // What the form has to paint, as the children's writes at once look at
  // it: taken again after every write that may have marked more.
  TSpan marked = MarkedSpan();
  // The factors, the records, the child lists and the options, held in the
  // pass's own frame. Every write at once stores a record's six-byte parts
  // as bytes, which may alias anything, and the child's bounds through a
  // pointer the compiler cannot tell apart from the panel's members or the
  // caller's factors, so it would load all of these again at every child. Only a write one by one
  // can run code that changes them, and after each the pass takes them again (or ends).
  const std::optional<Float48Scale> h = horizontal, v = vertical;
  TPassView view = View();
  for (int i = 0; i < start.ChildCount; ++i) {
    // The children lie wherever the heap put them, and the paint between
    // two passes has taken them out of the caches: asking for a child a
    // few places ahead lets its memory arrive while this one is written.
    if (i + PrefetchAhead < start.ChildCount)
      PrefetchControl(view.Child(i + PrefetchAhead));
    TControl& child = *view.Child(i);
    TChildGeometry& r = view.Geometry[i];
    const TChildKind kind = kinds != nullptr ? kinds[i] : KindOf(child, known);
    // A glued label's offsets from its focus control are captured, where
    // still zero, before this pass moves the label; the glue pass puts it
    // back at them.
    if (view.GlueLabels) {
      if (TLabel* label = GluedLabel(child, kind)) {
        TWinControl& focus = *label->FocusControl();
        CaptureOffset(r.Height, focus.Top(), label->Top());
        CaptureOffset(r.Width, focus.Left(), label->Left());
      }
    }
    // Panels and bevels grow and shrink with the panel when SizePanelsBevels
    // is on; every other child keeps its size and only moves.
    const bool sized = view.SizePanelsBevels && kind == TChildKind::PanelOrBevel;
    if (child.MayWriteBoundsShort() && ScaleChildAtOnce(child, r, h, v, sized, marked))
      continue;
    if (!ScaleChildOneByOne(child, r, horizontal, vertical, sized, start))
      return false;
    marked = MarkedSpan();
    view = View();
    // A handler may have changed the child lists and left as many children
    // as before: from here on the pass asks each child's class.
    if (kinds != nullptr && !KindsStillValid())
      kinds = nullptr;
  }
  return true;
}

TAligningPanel::TPassView TAligningPanel::View() const {
  const std::vector<TControl*>& windowless = GraphicControls();
  return {windowless.data(), windowless.size(), WinControls().data(),
          FGeometry,         FSizePanelsBevels, FGlueLabels};
}

const TChildKind* TAligningPanel::ChildKinds(int count) {
  if (static_cast<int>(FChildKinds.size()) == count && KindsStillValid())
    return FChildKinds.data();
  try {
    FChildKinds.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    // They only spare the class tests; without them the pass makes those.
    FChildKinds.clear();
    return nullptr;
  }
  const TKnownClasses& known = KnownClasses();
  for (int i = 0; i < count; ++i)
    FChildKinds[static_cast<std::size_t>(i)] = KindOf(*Controls(i), known);
  FChildKindsGeneration = ChildListGeneration();
  return FChildKinds.data();
}

bool TAligningPanel::ScaleChildOneByOne(TControl& child, TChildGeometry& r,
                                        const std::optional<Float48Scale>& horizontal,
                                        const std::optional<Float48Scale>& vertical, bool sized,
                                        const TPassStart& start) {
  if (horizontal) {
    if (!ScaleBound(child, TBound::Left, r.Left, *horizontal, start))
      return false;
    if (sized && !ScaleBound(child, TBound::Width, r.Width, *horizontal, start))
      return false;
  }
  if (vertical) {
    if (!ScaleBound(child, TBound::Top, r.Top, *vertical, start))
      return false;
    if (sized && !ScaleBound(child, TBound::Height, r.Height, *vertical, start))
      return false;
  }
  return true;
}

inline bool TAligningPanel::ScaleChildAtOnce(TControl& child, TChildGeometry& r,
                                             const std::optional<Float48Scale>& horizontal,
                                             const std::optional<Float48Scale>& vertical,
                                             bool sized, const TControl::TSpan& marked) {
  // The order of ScaleChildren's writes, each from the value the child
  // has: with none of them run yet, that is the value it had at the start.
  // The record is scaled where it lies and put back as it was when the
  // child cannot take the bounds at once: a copy scaled aside and copied
  // back would be read whole right after its six-byte parts were written,
  // which the processor cannot hand on from its pending stores and waits
  // for.
  const TChildGeometry before = r;
  int left = child.Left(), top = child.Top(), width = child.Width(), height = child.Height();
  try {
    if (horizontal) {
      left = ScaledCoordinate(r.Left, *horizontal, left);
      if (sized)
        width = ScaledCoordinate(r.Width, *horizontal, width);
    }
    if (vertical) {
      top = ScaledCoordinate(r.Top, *vertical, top);
      if (sized)
        height = ScaledCoordinate(r.Height, *vertical, height);
    }
  } catch (...) {
    // The writes one by one raise it again, after the writes before it.
    r = before;
    return false;
  }
  if (child.WriteBoundsAtOnce(left, top, width, height, marked))
    return true;
  r = before;
  return false;
}

// ScaleBound and WriteBound run at every write of a pass; marked inline, the
// compiler folds them into their callers, and a pass of 2730 children runs
// some 7% fewer instructions than with them out of line.
inline bool TAligningPanel::ScaleBound(TControl& child, TBound bound, Float48& field,
                                       const Float48Scale& factor, const TPassStart& start) {
  int current = 0;
  switch (bound) {
    case TBound::Left:
      current = child.Left();
      break;
    case TBound::Top:
      current = child.Top();
      break;
    case TBound::Width:
      current = child.Width();
      break;
    case TBound::Height:
      current = child.Height();
      break;
  }
  return WriteBound(child, bound, ScaledCoordinate(field, factor, current), start);
}

bool TAligningPanel::GlueLabelsToFocusControls(const TPassStart& start) {
  // Each glued label at its unscaled offsets from its focus control,
  // whatever the move flags say: the label keeps its pixel distance from
  // the control it names however far that control was moved.
  const TKnownClasses& known = KnownClasses();
  const TChildKind* kinds = ChildKinds(start.ChildCount);
  // A label has no window, and the children without one come first in the
  // child order: past the first windowed child there is no label. While
  // the kinds hold, they tell where that is and which children are labels
  // without a look at any other child.
  const int windowless = static_cast<int>(GraphicControls().size());
  TSpan marked = MarkedSpan();
  for (int i = 0; i < start.ChildCount; ++i) {
    if (kinds != nullptr) {
      if (i >= windowless)
        break;
      if (kinds[i] != TChildKind::Label)
        continue;
    }
    TControl& child = *Controls(i);
    if (child.IsWindowed())
      break;
    TLabel* label = GluedLabel(child, kinds != nullptr ? kinds[i] : KindOf(child, known));
    if (label == nullptr)
      continue;
    const TChildGeometry& r = FGeometry[i];
    TWinControl& focus = *label->FocusControl();
    // Both writes at once where the label can take them so: none of them
    // would run any code, so the focus control stays where it is between
    // them, and a left that leaves 32 bits (which raises after the top is
    // written) goes the long way.
    if (label->MayWriteBoundsShort()) {
      const std::int64_t top = UncheckedGluedCoordinate(focus.Top(), r.Height);
      const std::int64_t left = UncheckedGluedCoordinate(focus.Left(), r.Width);
      if (FitsInt(top) && FitsInt(left) &&
          label->WriteBoundsAtOnce(static_cast<int>(left), static_cast<int>(top), label->Width(),
                                   label->Height(), marked))
        continue;
    }
    if (!WriteBound(*label, TBound::Top, GluedCoordinate(focus.Top(), r.Height), start))
      return false;
    // The write may also have taken the focus control away from the label,
    // or given it another; the left offset is one from the control it had.
    if (label->FocusControl() != &focus)
      return false;
    if (!WriteBound(*label, TBound::Left, GluedCoordinate(focus.Left(), r.Width), start))
      return false;
    marked = MarkedSpan();
    if (kinds != nullptr && !KindsStillValid())
      kinds = nullptr;
  }
  return true;
}

inline bool TAligningPanel::WriteBound(TControl& child, TBound bound, int value,
                                       const TPassStart& start) {
  // WriteBounds is SetLeft, SetTop, SetWidth or SetHeight with the other
  // three as they are, which tells whether code outside the library ran:
  // when none did, nothing can have changed the records or the children.
  bool handlersMayHaveRun = false;
  switch (bound) {
    case TBound::Left:
      handlersMayHaveRun = child.WriteBounds(value, child.Top(), child.Width(), child.Height());
      break;
    case TBound::Top:
      handlersMayHaveRun = child.WriteBounds(child.Left(), value, child.Width(), child.Height());
      break;
    case TBound::Width:
      handlersMayHaveRun = child.WriteBounds(child.Left(), child.Top(), value, child.Height());
      break;
    case TBound::Height:
      handlersMayHaveRun = child.WriteBounds(child.Left(), child.Top(), child.Width(), value);
      break;
  }
  return !handlersMayHaveRun ||
         (FGeometryGeneration == start.Generation && FGeometryCount == start.ChildCount &&
          ControlCount() == start.ChildCount);
}

}  // namespace alpanel
