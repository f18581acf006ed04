#include "classlib/Form.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

#include "base/Keys.h"
#include "classlib/Accelerators.h"
#include "classlib/Application.h"
#include "classlib/Cursors.h"
#include "classlib/DragManager.h"
#include "classlib/FormReader.h"
#include "classlib/Icon.h"
#include "classlib/Idents.h"
#include "classlib/Menus.h"
#include "classlib/Resources.h"
#include "classlib/ScopeExit.h"
#include "classlib/Screen.h"
#include "graphics/Canvas.h"

namespace cl {

namespace {

// The report of a frame that could not be allocated. It names no size, so
// that the same failure at each step of a drag is one error, which the
// application reports once.
const char* const FrameRefused = "Not enough memory to paint the window at this size";

}  // namespace

const TClassInfo& TForm::StaticClassInfo() {
  using C = TForm;
  static const TClassInfo* info =
      TClassBuilder<C>("TForm", &TCustomControl::StaticClassInfo())
          .Publish("Caption")
          .Publish("Color")
          .Publish("Enabled")
          .Publish("Font")
          .Publish("PopupMenu")
          .Boolean("Scaled", &C::Scaled, &C::SetScaled, true)
          .Publish("ShowHint")
          .DefaultIs(0)
          .Publish("Visible")
          .DefaultIs(0)
          .Publish("OnClick")
          .Event("OnClose", "TCloseEvent", &C::OnClose, &C::SetOnClose)
          .Event("OnCloseQuery", "TCloseQueryEvent", &C::OnCloseQuery, &C::SetOnCloseQuery)
          .Event("OnCreate", &C::OnCreate, &C::SetOnCreate)
          .Publish("OnDblClick")
          .Event("OnDestroy", &C::OnDestroy, &C::SetOnDestroy)
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnResize")
          .Integer("PixelsPerInch", &C::PixelsPerInch, &C::SetPixelsPerInch, std::nullopt, 1, 9600)
          .Integer("TextHeight", &C::TextHeight, &C::SetTextHeight, std::nullopt, 0, 32767)
          .Build();
  return *info;
}

TForm::TForm(TComponent* owner) : TCustomControl(owner) {
  // A form without a parent is its own form: the controls placed on it take
  // it from here.
  FForm = this;
  // Its Invalidate marks the whole client area, not its bounds, so that a
  // change of its bounds is marked before and after (InvalidateBoundsChange).
  SetUnitesBoundsChanges(false);
  // A form is hidden until shown, keeps its own font and colour, and has
  // the size a new window gets.
  SetVisible(false);
  SetParentFont(false);
  SetParentShowHint(false);
  SetBounds(0, 0, 320, 240);
  FPixelsPerInch = Screen().PixelsPerInch();
  FDesignPixelsPerInch = FPixelsPerInch;
  Screen().AddForm(this);
}

void TForm::AfterConstruction() {
  if (FConstructed)
    return;
  FConstructed = true;
  std::string resource = ResourceName();
  if (const TResource* r = FindResource(TResourceType::RCData, resource)) {
    SetLoading(true);
    try {
      ReadComponent(*this, r->Data, r->Size);
      // A definition laid out for another screen density is scaled to this
      // one, as the form's Scaled property asks. The scaling is part of the
      // reading, done while the form still counts as loading, so that it
      // raises no OnResize: the first one comes with the first size message
      // of the window, after OnCreate. PixelsPerInch takes the screen's
      // first, so that the frames that depend on it (EdgeWidth) are those
      // of the new density while the children are placed.
      FDesignPixelsPerInch = FPixelsPerInch;
      const int screen = Screen().PixelsPerInch();
      if (FScaled && FPixelsPerInch != screen) {
        const int design = FPixelsPerInch;
        FPixelsPerInch = screen;
        ScaleBy(screen, design);
      }
    } catch (...) {
      SetLoading(false);
      throw;
    }
    Loaded();
  }
  // OnCreate's exceptions are the application's to report; the form is
  // made all the same.
  try {
    DoCreate();
  } catch (...) {
    if (Application != nullptr)
      Application->HandleException(this);
    else
      throw;
  }
}

void TForm::ChangeScale(int m, int d) {
  FTextHeight = ScaleCoordinate(FTextHeight, m, d);
  TCustomControl::ChangeScale(m, d);
}

std::string TForm::ResourceName() const {
  std::string name = ClassName();
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void TForm::DoCreate() {
  if (FOnCreate)
    FOnCreate(this);
}

void TForm::DoDestroy() {
  if (FOnDestroy)
    FOnDestroy(this);
}

void TForm::BeforeDestruction() {
  // OnDestroy runs first, while the window and every child still exist.
  if (!FDestroyRun) {
    FDestroyRun = true;
    try {
      DoDestroy();
    } catch (...) {
      if (Application != nullptr)
        Application->HandleException(this);
    }
  }
  TCustomControl::BeforeDestruction();
}

TForm::~TForm() {
  Destroying();
  DragControlRemoved(this);
  DestroyHandle();
  Screen().RemoveForm(this);
  // From here on the object is a form no more, and the controls inside it,
  // which the destructors below free, belong to whatever form holds this
  // one, if any.
  FForm = Parent() != nullptr ? Parent()->FForm : nullptr;
  for (TControl* c : GraphicControls())
    c->PlaceInTree();
  for (TWinControl* c : WinControls())
    c->PlaceInTree();
}

void TForm::SetPixelsPerInch(int value) {
  if (value <= 0)
    throw EPropertyError("PixelsPerInch must be positive");
  if (value == FPixelsPerInch)
    return;
  FPixelsPerInch = value;
  // The frames drawn at the density change with it; while a definition is
  // read, the controls it holds come after this property and are placed
  // at the density it names.
  if (!IsLoading())
    DensityChanged();
}

void TForm::CreateWnd() {
  TCustomControl::CreateWnd();
  TNativeWindowDesc desc;
  desc.Left = Left();
  desc.Top = Top();
  desc.ClientWidth = ClientWidth();
  desc.ClientHeight = ClientHeight();
  desc.Title = Caption();
  desc.Popup = IsPopupWindow();
  FNative = Backend().CreateNativeWindow(desc);
  FNativeFrame = Backend().FrameExtents(FNative);
  BorderChanged();
  // The icon at the form's density, as its edges are (EdgeWidth).
  if (Application != nullptr && Application->Icon().Width > 0)
    Backend().SetNativeIcon(FNative, ScaleIcon(Application->Icon(), EdgeWidth()));
  FInvalid.Clear();
  InvalidateRect(ClientRect());
  FPointerSeen = false;
  FCursorAsked = false;
  UpdateCursor();
}

void TForm::DestroyWnd() {
  // Text input goes off before the window goes, as a backend with one text
  // input for all windows would keep it on for the next. A form that is
  // being destroyed tells none of its controls, which go with it.
  if (IsDestroying())
    FComposing = nullptr;
  else
    EndComposition();
  if (FTextInputOn) {
    FTextInputOn = false;
    FTextInputRect = {};
    Backend().SetTextInput(FNative, false, {});
  }
  if (FNative != 0) {
    Backend().DestroyNativeWindow(FNative);
    FNative = 0;
    BorderChanged();
  }
  // Without a window no size message tells what a change of size exposes:
  // the next paint starts from nothing kept.
  FKeptExtent = {};
  TCustomControl::DestroyWnd();
}

TRect TForm::BorderExtents() const {
  TFrameExtents f = Frame();
  return {f.Left, f.Top, f.Right, f.Bottom};
}

void TForm::RefreshFrame() {
  if (FNative == 0)
    return;
  TFrameExtents f = Backend().FrameExtents(FNative);
  if (f == FNativeFrame)
    return;
  FNativeFrame = f;
  BorderChanged();
}

void TForm::BoundsChanged(const TRect& old) {
  // A change made by code goes to the native window at once; a change that
  // came from the native window is already there. Only that one change is
  // the native window's: a handler that resizes the form again while this
  // one's messages run makes a change of its own, which must reach the
  // window as well.
  bool fromNative = FFollowingNative;
  FFollowingNative = false;
  if (FNative != 0 && !fromNative)
    Backend().SetNativeBounds(FNative, Left(), Top(), ClientWidth(), ClientHeight());
  TCustomControl::BoundsChanged(old);
}

void TForm::TextChanged() {
  if (FNative != 0)
    Backend().SetNativeTitle(FNative, Caption());
}

void TForm::VisibleChanged() {
  if (Visible()) {
    HandleNeeded();
    Backend().ShowNativeWindow(FNative, true);
    RefreshFrame();
    if (IsPopupWindow()) {
      InvalidateRect(ClientRect());
      return;
    }
    Screen().SetActiveForm(this);
    FWindowActive = true;
    // A form that is shown takes keys at once: the first control in tab
    // order gets the focus unless one was chosen before (by code, or on an
    // earlier showing), so Space and Enter work without a Tab or a click.
    if (FActiveControl == nullptr)
      SelectNext(true);
    UpdateTextInput();
    InvalidateRect(ClientRect());
  } else if (FNative != 0) {
    FWindowActive = false;
    UpdateTextInput();
    Backend().ShowNativeWindow(FNative, false);
    RefreshFrame();
    if (Screen().ActiveForm() == this)
      Screen().SetActiveForm(nullptr);
  }
}

namespace {

// Sends CM_FOCUSCHANGED to every windowed control under `parent`, depth
// first. The list is copied at each level: a handler may add or remove
// controls.
void BroadcastFocusChanged(TWinControl& parent, TWinControl* focus) {
  const std::vector<TWinControl*> children = parent.WinControls();
  for (TWinControl* c : children) {
    if (!parent.ContainsControl(c))
      continue;
    c->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(focus));
    BroadcastFocusChanged(*c, focus);
  }
}

}  // namespace

void TForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl)
    return;
  if (control != nullptr && control->ParentForm() != this)
    throw EInvalidOperation("The control is not on this form");
  // A composition ends where it was shown, before the control hears that
  // it lost the focus; the input method's own is dropped by turning text
  // input off, so that it does not carry on in the next control.
  const bool composing = FComposing != nullptr;
  EndComposition();
  if (composing && FTextInputOn) {
    FTextInputOn = false;
    FTextInputRect = {};
    Backend().SetTextInput(FNative, false, {});
  }
  TWinControl* old = FActiveControl;
  FActiveControl = control;
  if (old != nullptr)
    old->Perform(WM_KILLFOCUS);
  // The old control's OnExit may have freed the new one (ControlRemoved
  // then cleared the focus) or moved the focus on itself: the new control
  // is told only while it still has the focus.
  if (control != nullptr && FActiveControl == control)
    control->Perform(WM_SETFOCUS);
  UpdateTextInput();
  // Told after the control's own messages, so that what a control shows
  // for the focus (a default button's outline) follows where it ended.
  BroadcastFocusChanged(*this, FActiveControl);
}

TWinControl* TForm::TextInputTarget() const {
  if (FNative == 0 || !Visible() || !FWindowActive || FActiveControl == nullptr || IsDestroying())
    return nullptr;
  return FActiveControl->WantsTextInput() ? FActiveControl : nullptr;
}

void TForm::UpdateTextInput() {
  if (FComposing != nullptr && FComposing != TextInputTarget())
    EndComposition();
  // Asked after the end, whose handler may have moved the focus.
  TWinControl* target = TextInputTarget();
  TRect rect;
  if (target != nullptr) {
    const TPoint origin = target->ClientOrigin();
    rect = OffsetRect(target->TextInputRect(), origin.X, origin.Y);
  }
  const bool on = target != nullptr;
  if (on == FTextInputOn && rect == FTextInputRect)
    return;
  FTextInputOn = on;
  FTextInputRect = rect;
  Backend().SetTextInput(FNative, on, rect);
}

void TForm::EndComposition() {
  TWinControl* composing = FComposing;
  if (composing == nullptr)
    return;
  FComposing = nullptr;
  composing->CompositionChanged({}, 0, 0);
}

void TForm::RouteComposition(const TBackendEvent& event) {
  // One that was queued before text input went off, or before the focus
  // moved to a control that takes none, is for nobody now.
  TWinControl* target = FTextInputOn ? TextInputTarget() : nullptr;
  if (target == nullptr)
    return;
  if (FComposing != target)
    EndComposition();
  if (event.Text.empty()) {
    EndComposition();
    return;
  }
  // The backend gives byte offsets within the text; they are kept there,
  // so that a control can cut the text at them without a check of its own.
  const int size = static_cast<int>(event.Text.size());
  const int cursor = std::clamp(event.X, 0, size);
  const int length = std::clamp(event.Width, 0, size - cursor);
  FComposing = target;
  target->CompositionChanged(event.Text, cursor, length);
}

namespace {

// The windowed controls of a form in tab order: by TabOrder within each
// parent, depth first.
void CollectTabOrder(const TWinControl& parent, std::vector<TWinControl*>& out) {
  for (TWinControl* c : parent.TabOrderedChildren()) {
    out.push_back(c);
    CollectTabOrder(*c, out);
  }
}

}  // namespace

void TForm::SelectNext(bool forward) {
  std::vector<TWinControl*> order;
  CollectTabOrder(*this, order);
  const auto stops = [](const TWinControl* c) { return c->TabStop() && c->CanFocus(); };
  const std::size_t n = order.size();
  // Where the walk starts: at the focused control, wherever it stands
  // (also when it is no stop itself, as a radio button the arrow keys
  // reached may be); before the first or after the last without one.
  const auto at = std::find(order.begin(), order.end(), FActiveControl);
  const bool found = at != order.end();
  const std::size_t from = found ? static_cast<std::size_t>(at - order.begin()) : 0;
  const void* leaving = found ? FActiveControl->TabGroup() : nullptr;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::size_t i =
        found ? (forward ? (from + k) % n : (from + n - k) % n) : (forward ? k - 1 : n - k);
    TWinControl* c = order[i];
    if (!stops(c))
      continue;
    const void* group = c->TabGroup();
    if (group == nullptr) {
      SetActiveControl(c);
      return;
    }
    // The members of the group being left are passed; another group is
    // entered at its entry, else at its end the walk comes from.
    if (group == leaving)
      continue;
    TWinControl* entry = nullptr;
    for (TWinControl* m : order)
      if (m->TabGroup() == group && stops(m)) {
        if (m->TabGroupEntry()) {
          entry = m;
          break;
        }
        if (entry == nullptr || !forward)
          entry = m;
      }
    SetActiveControl(entry);
    return;
  }
}

std::string ModalResultName(int value) {
  static const char* const names[] = {"mrNone",  "mrOk",      "mrCancel",   "mrAbort",
                                      "mrRetry", "mrIgnore",  "mrYes",      "mrNo",
                                      "mrAll",   "mrNoToAll", "mrYesToAll", "mrClose"};
  if (value >= 0 && value < static_cast<int>(std::size(names)))
    return names[value];
  return std::to_string(value);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery)
    FOnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Close() {
  if (FModal) {
    // The loop asks CloseQuery and raises OnClose once it sees the result.
    if (FModalResult == mrNone)
      FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery())
    return;
  TCloseAction action = caHide;
  if (FOnClose)
    FOnClose(this, action);
  if (action == caNone)
    return;
  Hide();
  if (Application != nullptr && Application->MainForm() == this)
    Application->Terminate();
}

bool TForm::MayEndModal() {
  bool may = CloseQuery();
  if (may) {
    TCloseAction action = caHide;
    if (FOnClose)
      FOnClose(this, action);
    may = action != caNone;
  }
  if (!may)
    FModalResult = mrNone;
  return may;
}

void TForm::BringToFront() {
  if (FNative != 0 && Visible())
    Backend().ShowNativeWindow(FNative, true);
}

int TForm::ShowModal() {
  if (FModal)
    throw EInvalidOperation("Cannot make a modal form modal again");
  if (Visible())
    throw EInvalidOperation("Cannot make a visible form modal");
  // The owner is the form the user was working in: the innermost modal
  // one, else the one shown last; a popup or a hidden form is none.
  TForm* previous = Screen().ActiveForm();
  TForm* owner = Screen().ModalForm() != nullptr ? Screen().ModalForm() : previous;
  if (owner == this || (owner != nullptr && (owner->IsPopupWindow() || !owner->Visible())))
    owner = nullptr;
  if (owner == nullptr && Application != nullptr && Application->MainForm() != this &&
      Application->MainForm() != nullptr && Application->MainForm()->Visible())
    owner = Application->MainForm();
  FModal = true;
  FModalResult = mrNone;
  Screen().PushModalForm(this);
  {
    // Showing and painting can fail (a handler of the first size message
    // raises, say); the modal state ends with the exception, or the form
    // could never be shown modally again.
    TScopeExit finish([&] {
      Screen().PopModalForm(this);
      FModal = false;
      Hide();
      if (FNative != 0)
        Backend().SetNativeModalFor(FNative, 0);
      if (previous != nullptr && previous != this && Screen().HasForm(previous)) {
        Screen().SetActiveForm(previous);
        previous->BringToFront();
      }
    });
    HandleNeeded();
    if (owner != nullptr && owner->NativeWindow() != 0)
      Backend().SetNativeModalFor(FNative, owner->NativeWindow());
    Show();
    // Whether a result that was set ends the loop: the questions of any
    // close are asked, and what their handlers raise is reported as a
    // handler's fault, which keeps the form open.
    auto ended = [this] {
      if (FModalResult == mrNone)
        return false;
      try {
        return MayEndModal();
      } catch (...) {
        FModalResult = mrNone;
        if (Application == nullptr)
          throw;
        Application->HandleException(this);
        return false;
      }
    };
    for (;;) {
      // Every form paints, not only this one: the windows behind a modal
      // form are still on the screen. Their faults are reported, as in the
      // main loop; without an application there is no loop to run.
      if (Application != nullptr)
        Application->PaintPendingForms();
      else
        PaintPending();
      // Painting can end the modal state (a box that cannot be shown).
      if (ended())
        break;
      if (Application == nullptr || Application->Terminated() || !Application->HandleMessage() ||
          Application->Terminated()) {
        FModalResult = mrCancel;
        break;
      }
      if (ended())
        break;
    }
  }
  return FModalResult;
}

void TForm::InvalidateBoundsChange(const TRect& old, bool now) {
  if (now && old.Width() == Width() && old.Height() == Height())
    Invalidate();
}

void TForm::AddMovedClipped(const TRect& rect, TPoint origin) {
  // The client area lies within the int range, so a side that a clamped
  // move would have stopped at the range's edge is either clipped to the
  // client's edge all the same or leaves the part empty in both ways of
  // computing it; a part that is not empty lies inside the client area and
  // so fits in an int.
  using W = long long;
  const TRect client = ClientRect();
  const W left = std::max<W>(W{rect.Left} + origin.X, client.Left);
  const W top = std::max<W>(W{rect.Top} + origin.Y, client.Top);
  const W right = std::min<W>(W{rect.Right} + origin.X, client.Right);
  const W bottom = std::min<W>(W{rect.Bottom} + origin.Y, client.Bottom);
  if (right <= left || bottom <= top)
    return;
  FInvalid.Add(TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                     static_cast<int>(bottom)});
}

void TForm::AddMovedClipped(const TRect& a, const TRect& b, TPoint origin) {
  // The area a control left and the one it went to are mostly close (one
  // property written at a time moves one side): one rectangle then, which
  // the next write's look finds whole.
  if (a.IsEmpty() || b.IsEmpty() || TInvalidRegion::Cheap(a, b)) {
    AddMovedClipped(UnionRect(a, b), origin);
    return;
  }
  AddMovedClipped(a, origin);
  AddMovedClipped(b, origin);
}

void TForm::MarkRectsAt(const TRect& a, TRect b, TPoint origin) {
  if (!FInvalid.CoversBoth(a, b, origin))
    AddMovedClipped(a, b, origin);
}

void TForm::Invalidate() {
  InvalidateRect(ClientRect());
}

namespace {

void PaintTree(TControl& control, TCanvas& canvas, TPoint origin, const TRect& clip);

// Paints the visible controls of `children`, from the one at `first` on,
// whose client area starts at `client` (in the bitmap), within `clip`. A
// child the clip misses is passed over here, at the cost of reading its
// bounds: a small repaint of a big form walks every child, and nearly all
// of them lie outside it.
template <class TChild>
void PaintChildren(const std::vector<TChild*>& children, std::size_t first, TCanvas& canvas,
                   TPoint client, const TRect& clip) {
  for (std::size_t i = first; i < children.size(); ++i) {
    TChild* c = children[i];
    if (!c->Visible())
      continue;
    TPoint origin{client.X + c->Left(), client.Y + c->Top()};
    TRect bounds = Bounds(origin.X, origin.Y, c->Width(), c->Height());
    if (std::max(bounds.Left, clip.Left) >= std::min(bounds.Right, clip.Right) ||
        std::max(bounds.Top, clip.Top) >= std::min(bounds.Bottom, clip.Bottom))
      continue;
    PaintTree(*c, canvas, origin, clip);
  }
}

// The place in `children` of the topmost visible opaque child whose bounds
// hold all of `clip` (children are painted in their order, so the last one
// lies on top), or children.size() when none does. Such a child sets every
// pixel of the clip, so what is painted before it there would only be
// painted over. The opacity is asked only of a child that covers the clip,
// so that a big repaint, which no child covers, costs a look at the bounds.
template <class TChild>
std::size_t TopmostCover(const std::vector<TChild*>& children, TPoint client, const TRect& clip) {
  for (std::size_t i = children.size(); i-- > 0;) {
    const TChild* c = children[i];
    if (!c->Visible())
      continue;
    const int left = client.X + c->Left(), top = client.Y + c->Top();
    if (left <= clip.Left && top <= clip.Top && left + c->Width() >= clip.Right &&
        top + c->Height() >= clip.Bottom && c->IsOpaque())
      return i;
  }
  return children.size();
}

// Where painting the children of a windowed control starts within a clip:
// from the topmost child that covers the clip (see TopmostCover), or from
// the first of each list when none does.
struct TPaintStart {
  std::size_t Graphic = 0;
  std::size_t Windowed = 0;
  bool Covered = false;
};

TPaintStart FindPaintStart(const TWinControl& parent, TPoint client, const TRect& clip) {
  const std::vector<TControl*>& graphic = parent.GraphicControls();
  const std::vector<TWinControl*>& windowed = parent.WinControls();
  // Windowed children are painted after, and so lie over, every
  // non-windowed one.
  const std::size_t w = TopmostCover(windowed, client, clip);
  if (w < windowed.size())
    return {graphic.size(), w, true};
  const std::size_t g = TopmostCover(graphic, client, clip);
  if (g < graphic.size())
    return {g, 0, true};
  return {};
}

void PaintChildrenFrom(const TWinControl& parent, const TPaintStart& start, TCanvas& canvas,
                       TPoint client, const TRect& clip) {
  PaintChildren(parent.GraphicControls(), start.Graphic, canvas, client, clip);
  PaintChildren(parent.WinControls(), start.Windowed, canvas, client, clip);
}

// Paints `control` (at `origin`, the top-left of its outer bounds in the
// bitmap) and everything inside it. A windowed control paints itself, then
// its non-windowed children, then its windowed children, so that child
// windows lie on top as they do on screen. Its own painting is left out
// where a child that paints every pixel of its bounds covers all of it.
void PaintTree(TControl& control, TCanvas& canvas, TPoint origin, const TRect& clip) {
  TRect bounds = Bounds(origin.X, origin.Y, control.Width(), control.Height());
  TRect area = IntersectRect(bounds, clip);
  if (area.IsEmpty())
    return;
  const TRect ownClip = OffsetRect(area, -origin.X, -origin.Y);
  // Most windowed controls (buttons, the panels of a layout) have no
  // children; their client area is not asked for.
  if (!control.IsWindowed() || static_cast<TWinControl&>(control).ControlCount() == 0) {
    canvas.SetOrigin(origin);
    canvas.SetClipRect(ownClip);
    control.Paint(canvas);
    return;
  }
  auto& w = static_cast<TWinControl&>(control);
  TPoint offset = w.ClientOffset();
  TPoint client{origin.X + offset.X, origin.Y + offset.Y};
  TRect clientRect = w.ClientRect();
  TRect inner =
      IntersectRect(area, Bounds(client.X, client.Y, clientRect.Width(), clientRect.Height()));
  // The control paints first, under its children; whether one of them
  // covers all it would paint (none of its frame is in the clip) is known
  // before any of them paints.
  const TPaintStart start = inner.IsEmpty() ? TPaintStart{} : FindPaintStart(w, client, inner);
  if (!start.Covered || inner != area) {
    canvas.SetOrigin(origin);
    canvas.SetClipRect(ownClip);
    control.Paint(canvas);
  }
  if (!inner.IsEmpty())
    PaintChildrenFrom(w, start, canvas, client, inner);
}

// Paints the part `area` (client coordinates) of the form's client area
// through `canvas`, whose bitmap holds the client area with its top-left
// corner at `at` (a frame: (0, 0); a band lower down: above the bitmap);
// pixels outside `area` are left as they are. The form's own fill is left
// out where a child covers all of `area`.
void PaintArea(TForm& form, TCanvas& canvas, const TRect& area, TPoint at = {0, 0}) {
  const TRect placed = OffsetRect(area, at.X, at.Y);
  const TPaintStart start = FindPaintStart(form, at, placed);
  if (!start.Covered) {
    // The form's own surface is its client area: it paints at its corner.
    canvas.SetOrigin(at);
    canvas.SetClipRect(area);
    static_cast<TControl&>(form).Paint(canvas);
  }
  PaintChildrenFrom(form, start, canvas, at, placed);
}

}  // namespace

void TForm::PaintTo(TBitmap32& bitmap) {
  TRect client = ClientRect();
  if (bitmap.Width() != client.Width() || bitmap.Height() != client.Height())
    bitmap = TBitmap32(client.Width(), client.Height());
  TCanvas canvas(bitmap);
  PaintArea(*this, canvas, client);
}

void TForm::PaintBand(TBitmap32& band, int top) {
  const TRect rows = IntersectRect(ClientRect(), Bounds(0, top, band.Width(), band.Height()));
  if (rows.IsEmpty())
    return;
  TCanvas canvas(band);
  PaintArea(*this, canvas, rows, {0, -top});
}

void TForm::PaintPending() {
  if (FNative == 0 || !Visible())
    return;
  // The focused control, or a parent of it, may have moved since, and its
  // caret with it.
  if (FTextInputOn)
    UpdateTextInput();
  // A form made smaller has nothing to paint, but its frame takes the new
  // size and is presented at it, as a frame presented is the whole client
  // area.
  if (FInvalid.IsEmpty()) {
    if (FFrame.Empty())
      return;
    TRect client = ClientRect();
    if (FFrame.Width() == client.Width() && FFrame.Height() == client.Height() && !FPresentWhole)
      return;
  }
  TInvalidRegion dirty = FInvalid;
  // Painting may invalidate again (a control that changes while it paints);
  // that area is kept apart from the one painted now.
  FInvalid.Clear();
  bool refused = false;
  try {
    // The frame keeps what was painted before, so only the invalid part is
    // painted again and the frame presented is always whole. A new client
    // size within the frame's room keeps the picture, and what the size
    // exposed is invalid already (the size message said so); a frame that
    // had to be allocated anew is painted whole.
    TRect client = ClientRect();
    if (FFrame.Width() != client.Width() || FFrame.Height() != client.Height()) {
      // What lies beyond the picture the frame keeps is painted whether or
      // not a size message said so (the size may have changed while the
      // form had no window).
      const TSize kept{std::min(FKeptExtent.cx, FFrame.Width()),
                       std::min(FKeptExtent.cy, FFrame.Height())};
      for (const TRect& strip : {TRect{kept.cx, 0, client.Right, client.Bottom},
                                 TRect{0, kept.cy, client.Right, client.Bottom}})
        if (const TRect part = IntersectRect(strip, client); !part.IsEmpty())
          dirty.Add(part);
      TFrameFit fit = FitFrame({client.Width(), client.Height()});
      if (fit == TFrameFit::Refused) {
        refused = true;
        GoBackToPaintableSize({client.Width(), client.Height()});
        // What going back invalidated lies inside the whole client area,
        // which is painted now.
        FInvalid.Clear();
        client = ClientRect();
        if ((FFrame.Width() != client.Width() || FFrame.Height() != client.Height()) &&
            FitFrame({client.Width(), client.Height()}) == TFrameFit::Refused)
          throw EOutOfMemory(FrameRefused);
        dirty.Clear();
        if (!client.IsEmpty())
          dirty.Add(client);
      } else if (fit == TFrameFit::Allocated) {
        dirty.Clear();
        if (!client.IsEmpty())
          dirty.Add(client);
      }
    }
    FKeptExtent = {client.Width(), client.Height()};
    // Rectangles that overlap much are painted as one, so that little is
    // painted twice.
    dirty.Consolidate();
    if (!dirty.IsEmpty()) {
      TCanvas canvas(FFrame);
      for (const TRect& area : dirty)
        PaintArea(*this, canvas, area);
    }
    // A window that lost its pixels is given the whole frame, of which only
    // the dirty part was painted: the rest is the picture it showed.
    if (FPresentWhole)
      Backend().Present(FNative, FFrame, client);
    else
      Backend().PresentRects(FNative, FFrame, {dirty.begin(), dirty.end()});
    FPresentWhole = false;
  } catch (...) {
    // What was not presented is still to paint: the next call tries again,
    // after the loop has reported the error. (The form may be smaller now;
    // InvalidateRect keeps the part inside it.)
    for (const TRect& area : dirty)
      InvalidateRect(area);
    throw;
  }
  // The form shows a whole picture at the size it went back to; the user is
  // told why the window did not take the size asked for.
  if (refused)
    throw EOutOfMemory(FrameRefused);
}

namespace {

// The room a frame for `size` is allocated with: each side rounded up to a
// step, and at least a quarter more than the room it had on a side that
// grows past it, so that a window dragged larger allocates now and then
// rather than at every size.
int FrameRoom(int need, int had) {
  constexpr int Step = 256;
  long long room = need;
  if (need > had)
    room = std::max<long long>(room, had + had / 4LL);
  room = (room + Step - 1) / Step * Step;
  return static_cast<int>(std::min<long long>(room, std::numeric_limits<int>::max()));
}

}  // namespace

TForm::TFrameFit TForm::FitFrame(TSize size) {
  const long long room = static_cast<long long>(FFrame.CapacityWidth()) * FFrame.CapacityHeight();
  const long long area = static_cast<long long>(size.cx) * size.cy;
  // Within the room nothing is allocated, unless the frame has become far
  // larger than the window needs (a window made small again after a very
  // large size): then a smaller one gives the memory back, when it can be
  // had. Below 16 MB of room the frame is kept whatever the size, so that
  // a window dragged to and fro does not allocate again and again.
  const bool fits =
      !FFrame.Empty() && size.cx <= FFrame.CapacityWidth() && size.cy <= FFrame.CapacityHeight();
  const bool roomy = room > 4 * std::max(area, 1LL << 20);
  if (fits && !roomy) {
    FFrame.SetSize(size.cx, size.cy);
    return TFrameFit::Kept;
  }
  // A frame with room to grow first; when that cannot be had, one of the
  // size alone, which is all that painting needs.
  const TSize rooms[] = {{FrameRoom(size.cx, fits ? 0 : FFrame.CapacityWidth()),
                          FrameRoom(size.cy, fits ? 0 : FFrame.CapacityHeight())},
                         size};
  for (const TSize& r : rooms) {
    try {
      TBitmap32 frame = Backend().NewFrame(r.cx, r.cy);
      frame.SetSize(size.cx, size.cy);
      FFrame = std::move(frame);
      return TFrameFit::Allocated;
    } catch (const std::bad_alloc&) {
    }
  }
  if (fits) {
    FFrame.SetSize(size.cx, size.cy);
    return TFrameFit::Kept;
  }
  return TFrameFit::Refused;
}

void TForm::InvalidateExposed() {
  // The frame holds the form's picture up to the smallest client size since
  // it was painted (what was invalidated while the form was smaller was cut
  // to that size); whatever of the client area lies beyond it is new.
  TRect client = ClientRect();
  if (client.Right > FKeptExtent.cx)
    InvalidateRect({FKeptExtent.cx, 0, client.Right, client.Bottom});
  if (client.Bottom > FKeptExtent.cy)
    InvalidateRect({0, FKeptExtent.cy, client.Right, client.Bottom});
  FKeptExtent = {std::min(FKeptExtent.cx, client.Right), std::min(FKeptExtent.cy, client.Bottom)};
}

void TForm::GoBackToPaintableSize(TSize refused) {
  // Carrying on at a size that cannot be painted would leave a stale
  // picture, and the next paint would fail the same way. So the form goes
  // back to the size of the frame it still has, which needs no memory, or,
  // having painted nothing yet, to what the screen holds, the least that a
  // form on the screen can ask for.
  TSize back{FFrame.Width(), FFrame.Height()};
  TRect f = BorderExtents();
  if (FFrame.Empty()) {
    TSize screen = Backend().ScreenSize();
    back = {std::clamp(refused.cx, 0, std::max(screen.cx - f.Left - f.Right, 0)),
            std::clamp(refused.cy, 0, std::max(screen.cy - f.Top - f.Bottom, 0))};
  }
  if (back != refused)
    SetBounds(Left(), Top(), back.cx + f.Left + f.Right, back.cy + f.Top + f.Bottom);
}

void TForm::Paint(TCanvas& canvas) {
  canvas.Brush().Color = Color();
  canvas.FillRect(ClientRect());
}

void TForm::ControlRemoved(TControl* control) {
  // A reference to the control, or to anything inside it, goes. The control
  // may be half destroyed, so it is only compared, never asked: each walk
  // stops when it reaches it.
  auto inside = [control](const TControl* c) {
    for (; c != nullptr; c = c->Parent())
      if (c == control)
        return true;
    return false;
  };
  // A control that goes hears of no end of its composition.
  if (inside(FComposing))
    FComposing = nullptr;
  if (inside(FActiveControl)) {
    FActiveControl = nullptr;
    UpdateTextInput();
  }
  if (inside(FCapture))
    FCapture = nullptr;
  if (inside(FLastPressed))
    FLastPressed = nullptr;
  DragControlRemoved(control);
}

void TForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_CLOSE) {
    Close();
    return;
  }
  if (message.Msg == WM_SIZE) {
    // As for any windowed control, except that only what the new size
    // exposed is painted again: the frame keeps the rest of the picture,
    // and the children that move or change size with it invalidate
    // themselves.
    Realign();
    Resize();
    InvalidateExposed();
    return;
  }
  TCustomControl::Dispatch(message);
}

void TForm::HandleBackendEvent(const TBackendEvent& event) {
  // The frame is taken before the event is looked at, as a Resized one is
  // figured against it.
  RefreshFrame();
  // Committed text replaces the composition, whether or not the input
  // method ended it first.
  if (event.Kind == TBackendEventKind::Text)
    EndComposition();
  switch (event.Kind) {
    case TBackendEventKind::Resized: {
      TRect f = BorderExtents();
      FFollowingNative = true;
      TScopeExit followed([this] { FFollowingNative = false; });
      SetBounds(Left(), Top(), event.Width + f.Left + f.Right, event.Height + f.Top + f.Bottom);
      return;
    }
    case TBackendEventKind::Moved: {
      FFollowingNative = true;
      TScopeExit followed([this] { FFollowingNative = false; });
      SetBounds(event.X, event.Y, Width(), Height());
      return;
    }
    case TBackendEventKind::CloseRequested:
      Perform(WM_CLOSE);
      return;
    case TBackendEventKind::MouseDown:
    case TBackendEventKind::MouseUp:
    case TBackendEventKind::MouseMove:
      FPointer = {event.X, event.Y};
      FPointerSeen = true;
      RouteMouse(event);
      UpdateCursor();
      return;
    case TBackendEventKind::MouseLeave:
      if (Application != nullptr)
        Application->HintMouseMessage(nullptr, event);
      return;
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
      RouteKey(event);
      return;
    case TBackendEventKind::Expose:
      // The window lost its pixels, not the form its picture: the frame
      // keeps it (what is not right in it is invalid already), so it is
      // presented again whole rather than painted again. With no frame
      // yet, there is nothing kept to present.
      if (FFrame.Empty())
        Invalidate();
      else
        FPresentWhole = true;
      return;
    case TBackendEventKind::FocusGained:
    case TBackendEventKind::FocusLost:
      FWindowActive = event.Kind == TBackendEventKind::FocusGained;
      UpdateTextInput();
      if (FActiveControl != nullptr)
        FActiveControl->Invalidate();
      return;
    case TBackendEventKind::Composition:
      RouteComposition(event);
      return;
    case TBackendEventKind::Text:
      // Typed text goes to the focused control alone: the form's own keys
      // (accelerators, Enter) came as key events. Text that comes while text
      // input is off is for no control: an input method on a bus commits
      // the composition that the focus took away just after it left.
      // The text of a key that was an accelerator (a platform that makes
      // text of Alt with a letter, as SDL on X11 does) is not typed: the
      // key did its work, perhaps moving the focus into an edit.
      if (std::exchange(FKeyTextTaken, false))
        return;
      if (FActiveControl != nullptr && !event.Text.empty() && FTextInputOn)
        FActiveControl->TypeText(event.Text);
      return;
    case TBackendEventKind::Quit:
      return;
    case TBackendEventKind::MouseWheel: {
      // An open menu took the wheel before it reached a form
      // (RouteToOpenMenu). Here it goes to the control under the pointer
      // and, while none takes it, to its parents in turn (a scrolling
      // control takes it). A form that takes no presses (disabled, or
      // behind a modal form) takes no wheel either.
      const TForm* active = Screen().ActiveForm();
      if (!Enabled() ||
          (active != nullptr && active != this && active->IsModal() && !IsPopupWindow()))
        return;
      FPointer = {event.X, event.Y};
      FPointerSeen = true;
      for (TControl* c = ControlAtPos(FPointer); c != nullptr; c = c->Parent())
        if (c->Perform(WM_MOUSEWHEEL, event.Shift, event.Wheel) != 0)
          return;
      return;
    }
  }
}

namespace {

std::uint32_t ButtonMessage(TBackendEventKind kind, int button) {
  bool down = kind == TBackendEventKind::MouseDown;
  switch (button) {
    case mbRight:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case mbMiddle:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  }
}

std::intptr_t PackPoint(int x, int y) {
  return MakeLParam(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)),
                    static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)));
}

// A point in form client coordinates, in `c`'s own coordinates.
TPoint ToControl(const TControl* c, TPoint p) {
  if (c->Parent() == nullptr)
    return p;
  TPoint origin = c->Parent()->ClientOrigin();
  return {p.X - origin.X - c->Left(), p.Y - origin.Y - c->Top()};
}

}  // namespace

void TForm::UpdateCursor() {
  if (FNative == 0)
    return;
  TCursor cursor = Screen().Cursor();
  if (DragCursorOver(*this, cursor)) {
    // A drag shows whether the control under the pointer accepts it.
  } else if (cursor == crDefault) {
    const TControl* over = FCapture;
    if (over == nullptr && FPointerSeen)
      over = ControlAtPos(FPointer);
    cursor = EffectiveCursor(over != nullptr ? over : this);
  }
  const TCursorShape shape = CursorShape(cursor);
  if (FCursorAsked && shape == FCursorShape)
    return;
  FCursorShape = shape;
  FCursorAsked = true;
  Backend().SetNativeCursor(FNative, shape);
}

void TForm::RouteMouse(const TBackendEvent& event) {
  if (DragMouseEvent(*this, event))
    return;
  TPoint p{event.X, event.Y};
  TControl* target = FCapture;
  if (target == nullptr) {
    target = ControlAtPos(p);
    if (target == nullptr)
      target = this;
  }
  TPoint local = ToControl(target, p);
  std::uintptr_t shift = event.Shift;
  if (Application != nullptr)
    Application->HintMouseMessage(target, event);
  if (event.Kind == TBackendEventKind::MouseMove) {
    target->Perform(WM_MOUSEMOVE, shift, PackPoint(local.X, local.Y));
    return;
  }
  std::uint32_t msg = ButtonMessage(event.Kind, event.Button);
  // The second press of a double click of the left button comes as a
  // message of its own, and the ancestors hear of it as of any press. As on
  // the classic desktop, both presses must hit the same control: a second
  // press on another one (the first one's control gone meanwhile, say) is a
  // first press of its own.
  const std::uint32_t pressMsg = msg;
  const bool second = event.Clicks == 2 && target == FLastPressed;
  if (event.Kind == TBackendEventKind::MouseDown)
    FLastPressed = event.Clicks == 2 ? nullptr : target;
  if (event.Kind == TBackendEventKind::MouseDown && second) {
    shift |= TShiftState().Include(TShiftFlag::Double).Mask();
    if (event.Button == mbLeft)
      msg = WM_LBUTTONDBLCLK;
  }
  if (event.Kind == TBackendEventKind::MouseDown) {
    // The window under the mouse is the deepest windowed control there; a
    // press in it is reported to each of its ancestors, innermost first,
    // with the point in that ancestor's client coordinates.
    //
    // The target is captured before the ancestors hear of the press, so
    // that a handler which destroys it (or an ancestor, and the target with
    // it) clears the capture through ControlRemoved; the press then ends
    // there, as nothing is left to announce it or to receive it.
    FCapture = target;
    TControl* window = target;
    while (window != nullptr && !window->IsWindowed())
      window = window->Parent();
    for (TWinControl* a = window ? window->Parent() : nullptr; a != nullptr; a = a->Parent()) {
      TPoint q{p.X - a->ClientOrigin().X, p.Y - a->ClientOrigin().Y};
      a->Perform(WM_PARENTNOTIFY, pressMsg, PackPoint(q.X, q.Y));
      if (FCapture != target)
        return;
    }
    if (auto* w = dynamic_cast<TWinControl*>(target);
        w != nullptr && w != this && w->TabStop() && w->CanFocus())
      SetActiveControl(w);
    // The handlers above may have destroyed the target.
    if (FCapture == target)
      target->Perform(msg, shift, PackPoint(local.X, local.Y));
    return;
  }
  if (FCapture == target)
    FCapture = nullptr;
  target->Perform(msg, shift, PackPoint(local.X, local.Y));
  // A right click shows the context menu of what is under the pointer once
  // the button is up; looked up again, since the release's handlers may
  // have destroyed the target.
  if (msg == WM_RBUTTONUP) {
    TControl* under = ControlAtPos(p);
    const TPoint origin = ClientOriginOnScreen();
    ShowContextMenu(under != nullptr ? *under : *this, {origin.X + p.X, origin.Y + p.Y});
  }
}

namespace {

// Offers `key` to the showing, enabled windowed controls under `parent`,
// depth first, until one takes it.
bool OfferDialogKey(TWinControl& parent, int key) {
  for (TWinControl* c : parent.WinControls()) {
    if (!c->Visible() || !c->Enabled())
      continue;
    if (c->DialogKey(key) || OfferDialogKey(*c, key))
      return true;
  }
  return false;
}

}  // namespace

void TForm::RouteKey(const TBackendEvent& event) {
  std::uint32_t msg = event.Kind == TBackendEventKind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
  if (msg == WM_KEYDOWN)
    FKeyTextTaken = false;
  auto shift = TShiftState::FromMask(event.Shift);
  if (Application != nullptr)
    Application->HintMouseMessage(nullptr, event);
  if (msg == WM_KEYDOWN && DragKeyDown(*this, event.Key))
    return;
  if (msg == WM_KEYDOWN && event.Key == VK_TAB) {
    SelectNext(!shift.Contains(TShiftFlag::Shift));
    return;
  }
  TWinControl* target = FActiveControl != nullptr ? FActiveControl : this;
  if (msg == WM_KEYDOWN && MenuKeyDown(*target, event.Key, event.Shift))
    return;
  // Asked now: the key's handler may destroy the control.
  const bool takesChars = target->TakesChars();
  // Alt with a letter is the accelerators' before the focused control's.
  // The key counts as taken before the accelerator acts, since what it
  // does may raise or run a modal loop, in which the key's text arrives.
  if (msg == WM_KEYDOWN && shift.Contains(TShiftFlag::Alt)) {
    FKeyTextTaken = true;
    if (HandleAccelerator(*this, event.Key, shift, takesChars))
      return;
    FKeyTextTaken = false;
  }
  // Enter and Escape that the focused control takes itself (WantsKey) are
  // its alone; otherwise the form's buttons have them once it leaves them.
  const bool dialogKey = msg == WM_KEYDOWN && (event.Key == VK_RETURN || event.Key == VK_ESCAPE) &&
                         !(target != this && target->WantsKey(event.Key));
  std::intptr_t used = target->Perform(msg, static_cast<std::uintptr_t>(event.Key),
                                       static_cast<std::intptr_t>(event.Shift));
  // A letter alone that the focused control left alone, where it takes no
  // characters, is an accelerator too.
  if (msg == WM_KEYDOWN && used == 0 && !shift.Contains(TShiftFlag::Alt)) {
    FKeyTextTaken = true;
    if (HandleAccelerator(*this, event.Key, shift, takesChars))
      return;
    FKeyTextTaken = false;
  }
  // Enter and Escape that the focused control leaves alone click the form's
  // default and cancel buttons.
  if (dialogKey && used == 0)
    OfferDialogKey(*this, event.Key);
}

}  // namespace cl
