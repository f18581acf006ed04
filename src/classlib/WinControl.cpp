#include "classlib/WinControl.h"

#include <algorithm>
#include <limits>

#include "base/Keys.h"
#include "classlib/Form.h"
#include "classlib/ScopeExit.h"

namespace cl {

const TEnumInfo BorderStyleInfo{"TBorderStyle", {"bsNone", "bsSingle"}};

const TClassInfo& TWinControl::StaticClassInfo() {
  using C = TWinControl;
  static const TClassInfo* info =
      TClassBuilder<C>("TWinControl", &TControl::StaticClassInfo())
          .NoCreator()
          .Boolean("Ctl3D", &C::Ctl3D, &C::SetCtl3D, std::nullopt)
          .StoredIf(&C::IsCtl3DStored, "ParentCtl3D is False")
          .Protect()
          .Boolean("ParentCtl3D", &C::ParentCtl3D, &C::SetParentCtl3D, true)
          .Protect()
          .Integer("TabOrder", &C::TabOrder, &C::SetTabOrder, -1, -1, 32767)
          .Protect()
          .Boolean("TabStop", &C::TabStop, &C::SetTabStop, false)
          .Protect()
          .Event("OnEnter", &C::OnEnter, &C::SetOnEnter)
          .Protect()
          .Event("OnExit", &C::OnExit, &C::SetOnExit)
          .Protect()
          .Build();
  return *info;
}

const TClassInfo& TCustomControl::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TCustomControl>("TCustomControl", &TWinControl::StaticClassInfo())
          .NoCreator()
          .Build();
  return *info;
}

const TClassInfo& TGraphicControl::StaticClassInfo() {
  static const TClassInfo* info =
      TClassBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo())
          .NoCreator()
          .Build();
  return *info;
}

namespace {
// Window ids are never reused within a run, so a stale id finds nothing.
THandle NextHandle() {
  static THandle next = 0;
  return ++next;
}
}  // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
  FWindowed = true;
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // The window goes while the object is whole, so that the parent's
  // WM_PARENTNOTIFY handler meets a complete child.
  DestroyHandle();
}

TWinControl::~TWinControl() {
  Destroying();
  DestroyHandle();
  // A parent destroys the controls it shows, last first; each one leaves our
  // lists (and its owner's) as it goes, so nothing is destroyed twice.
  while (ControlCount() > 0)
    Free(Controls(ControlCount() - 1));
  // Leave the parent while this is still a TWinControl: the parent treats a
  // windowed child as one, which TControl's destructor could not offer.
  if (TWinControl* parent = FParent) {
    parent->RemoveControl(this);
    FParent = nullptr;
  }
}

void TWinControl::ControlIndexError(int index) {
  throw EListError("Control index out of bounds (" + IntToStr(index) + ")");
}

bool TWinControl::ContainsControl(const TControl* control) const {
  return control != nullptr && control->Parent() == this;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  // Windowed children lie above the non-windowed ones; later ones above
  // earlier ones.
  for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it) {
    TWinControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled()))
      continue;
    if (!c->BoundsRect().Contains(p.X, p.Y))
      continue;
    TRect b = c->BorderExtents();
    TPoint inner{p.X - c->Left() - b.Left, p.Y - c->Top() - b.Top};
    if (TControl* deeper = c->ControlAtPos(inner, allowDisabled))
      return deeper;
    return c;
  }
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p.X, p.Y))
      return c;
  }
  return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  ++FChildListGeneration;
  if (control->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(control);
    FWinControls.push_back(w);
    if (HandleAllocated() && !w->HandleAllocated())
      w->CreateHandle();
  } else {
    FControls.push_back(control);
  }
  if (control->Align() != alNone) {
    ++FAlignedCount;
    Realign();
  }
}

void TWinControl::RemoveControl(TControl* control) {
  ++FChildListGeneration;
  // The lists say which kind the child is: it may be half destroyed already
  // (its destructor calls us), so its virtual functions are not asked. They
  // are searched from the back, as children mostly go last first.
  bool listed = true;
  auto w = std::find(FWinControls.rbegin(), FWinControls.rend(), control);
  if (w != FWinControls.rend()) {
    TWinControl* child = *w;
    // The child's window goes first, while it is still listed here, as a
    // window is destroyed before its control leaves the parent.
    child->DestroyHandle();
    FWinControls.erase(std::find(FWinControls.rbegin(), FWinControls.rend(), child).base() - 1);
  } else {
    auto c = std::find(FControls.rbegin(), FControls.rend(), control);
    if (c != FControls.rend())
      FControls.erase(c.base() - 1);
    else
      listed = false;
  }
  // The child's Align is a field, which a half-destroyed child still
  // holds; only a child that was listed was counted.
  const bool aligned = control->Align() != alNone;
  if (aligned && listed)
    --FAlignedCount;
  if (TForm* form = ParentForm())
    form->ControlRemoved(control);
  if (aligned && !IsDestroying())
    Realign();
}

THandle TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle != 0)
    return;
  // Parent first: making the parent's window makes ours with it.
  if (Parent() != nullptr)
    Parent()->HandleNeeded();
  if (FHandle == 0)
    CreateHandle();
}

void TWinControl::CreateWnd() {
  if (Parent() == nullptr && !IsTopLevel())
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  FHandle = NextHandle();
  UpdateShortWrites();
}

void TWinControl::DestroyWnd() {
  FHandle = 0;
  UpdateShortWrites();
}

void TWinControl::CreateHandle() {
  if (FHandle != 0 || FCreatingHandle)
    return;
  {
    FCreatingHandle = true;
    TScopeExit created([this] { FCreatingHandle = false; });
    CreateWnd();
  }
  Perform(WM_CREATE);
  SendMoveMessage();
  SendSizeMessage();
  if (Parent() != nullptr && FHandle != 0)
    Parent()->Perform(WM_PARENTNOTIFY, WM_CREATE, static_cast<std::intptr_t>(FHandle));
  // By index: a handler may add children while we go.
  for (std::size_t i = 0; i < FWinControls.size() && FHandle != 0; ++i)
    if (!FWinControls[i]->HandleAllocated())
      FWinControls[i]->CreateHandle();
}

void TWinControl::DestroyHandle() {
  if (FHandle == 0)
    return;
  TWinControl* parent = Parent();
  if (parent != nullptr && parent->HandleAllocated() && !parent->IsDestroying())
    parent->Perform(WM_PARENTNOTIFY, WM_DESTROY, static_cast<std::intptr_t>(FHandle));
  Perform(WM_DESTROY);
  // The children's windows go with ours, without telling us one by one.
  DestroyChildHandlesQuietly();
  DestroyWnd();
}

void TWinControl::DestroyChildHandlesQuietly() {
  for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it) {
    TWinControl* c = *it;
    if (c->FHandle == 0)
      continue;
    c->Perform(WM_DESTROY);
    c->DestroyChildHandlesQuietly();
    c->DestroyWnd();
  }
}

void TWinControl::PlaceOwnClientOrigin() {
  if (Parent() == nullptr) {
    FClientOrigin = {0, 0};
    return;
  }
  TRect b = BorderExtents();
  FClientOrigin = {Parent()->FClientOrigin.X + Left() + b.Left,
                   Parent()->FClientOrigin.Y + Top() + b.Top};
}

void TWinControl::PlaceClientOrigins() {
  // A window inside keeps its place relative to this one: when this origin
  // stays, so do all of theirs (a form moved on the screen, say).
  TPoint old = FClientOrigin;
  PlaceOwnClientOrigin();
  if (FClientOrigin == old)
    return;
  for (TWinControl* c : FWinControls)
    c->PlaceClientOrigins();
}

void TWinControl::MoveChildClientOrigins(long long dx, long long dy) {
  for (TWinControl* c : FWinControls)
    c->MoveClientOrigins(dx, dy);
}

TRect TWinControl::ClientRect() const {
  TRect b = BorderExtents();
  // In 64 bits: a size near the bottom of the int range, which a stored
  // form may give, would otherwise wrap round to a huge client area.
  long long w = static_cast<long long>(Width()) - b.Left - b.Right;
  long long h = static_cast<long long>(Height()) - b.Top - b.Bottom;
  return {0, 0, w < 0 ? 0 : static_cast<int>(w), h < 0 ? 0 : static_cast<int>(h)};
}

void TWinControl::BoundsChanged(const TRect& old) {
  bool moved = old.Left != Left() || old.Top != Top();
  bool sized = old.Width() != Width() || old.Height() != Height();
  if (HandleAllocated()) {
    InvalidateBoundsChange(old, true);
    if (moved)
      SendMoveMessage();
    if (sized)
      SendSizeMessage();
    RequestAlign();
    return;
  }
  // Without a window there are no messages, but the layout must hold all
  // the same, so that the first messages find it in place. Only the area
  // the control left is marked for painting: without a window it shows
  // nothing new.
  InvalidateBoundsChange(old, false);
  if (sized) {
    Realign();
    Resize();
  }
  RequestAlign();
}

void TWinControl::Dispatch(TMessage& message) {
  // The move and the size first, each with one test: a re-layout sends one
  // of them for every write of a windowed child's bounds.
  if (message.Msg == WM_MOVE) {
    // What TControl's Dispatch does with a message that is not the
    // mouse's, without the call through it.
    DefaultHandler(message);
    return;
  }
  if (message.Msg == WM_SIZE) {
    Realign();
    Resize();
    InvalidateSizeMessage();
    return;
  }
  switch (message.Msg) {
    case WM_SETFOCUS:
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DoExit();
      return;
    case WM_KEYDOWN: {
      int key = static_cast<int>(message.WParam);
      KeyDown(key, TShiftState::FromMask(static_cast<std::uint64_t>(message.LParam)));
      message.Result = key == 0 ? 1 : 0;
      return;
    }
    case WM_KEYUP: {
      int key = static_cast<int>(message.WParam);
      KeyUp(key, TShiftState::FromMask(static_cast<std::uint64_t>(message.LParam)));
      return;
    }
    default:
      TControl::Dispatch(message);
  }
}

void TWinControl::AlignControls(TRect rect) {
  ++FAlignLevel;
  TScopeExit aligned([this] { --FAlignLevel; });
  // Edges first, in the order top, bottom, left, right, each taking its
  // strip off what is left; the client-filling ones get the rest.
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c->Align() != pass || !c->Visible())
        continue;
      switch (pass) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
          rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        case alClient:
          c->SetBounds(rect.Left, rect.Top, rect.Width() < 0 ? 0 : rect.Width(),
                       rect.Height() < 0 ? 0 : rect.Height());
          break;
        case alNone:
          break;
      }
    }
  }
}

void TWinControl::SetCtl3D(bool value) {
  if (value == FCtl3D)
    return;
  FParentCtl3D = false;
  ApplyCtl3D(value);
  ChildrenParentChanged();
}

void TWinControl::SetParentCtl3D(bool value) {
  if (value == FParentCtl3D)
    return;
  FParentCtl3D = value;
  if (value && Parent() != nullptr && Parent()->Ctl3D() != FCtl3D) {
    ApplyCtl3D(Parent()->Ctl3D());
    ChildrenParentChanged();
  }
}

void TWinControl::ApplyCtl3D(bool value) {
  TRect oldClient = ClientRect();
  TRect oldBorder = BorderExtents();
  FCtl3D = value;
  if (BorderExtents() != oldBorder)
    BorderChanged();
  Invalidate();
  // A frame drawn in 3-D can be wider than a flat one (a bordered panel's
  // is): the aligned children follow the new client area, and a window is
  // told with a size message, as for any other change of its frame.
  if (ClientRect() == oldClient)
    return;
  if (HandleAllocated())
    SendSizeMessage();
  else
    Realign();
}

void TWinControl::SendMoveMessage() {
  Perform(WM_MOVE, 0,
          MakeLParam(static_cast<std::uint32_t>(Left()), static_cast<std::uint32_t>(Top())));
}

void TWinControl::SendSizeMessage() {
  // One look at the client area gives both halves.
  const TRect client = ClientRect();
  Perform(WM_SIZE, SIZE_RESTORED,
          MakeLParam(static_cast<std::uint32_t>(client.Width()),
                     static_cast<std::uint32_t>(client.Height())));
}

void TWinControl::SetTabOrder(int value) {
  if (value < -1 || value > 32767)
    throw EPropertyError("TabOrder " + IntToStr(value) + " is out of range");
  FTabOrder = value;
}

std::vector<TWinControl*> TWinControl::TabOrderedChildren() const {
  // A control that was never given a TabOrder (-1) comes after all that
  // were, in the order they got the parent, as a control added on the
  // classic desktop takes the next place in the order.
  const auto place = [](const TWinControl* c) {
    return c->TabOrder() < 0 ? std::numeric_limits<unsigned>::max()
                             : static_cast<unsigned>(c->TabOrder());
  };
  std::vector<TWinControl*> children = FWinControls;
  std::stable_sort(children.begin(), children.end(),
                   [&](TWinControl* a, TWinControl* b) { return place(a) < place(b); });
  return children;
}

bool TWinControl::Focused() const {
  TForm* form = ParentForm();
  return form != nullptr && form->ActiveControl() == this;
}

bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled())
      return false;
  return ParentForm() != nullptr;
}

void TWinControl::SetFocus() {
  TForm* form = ParentForm();
  if (form == nullptr || !CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  form->SetActiveControl(this == form ? nullptr : this);
}

void TWinControl::TextInputRectChanged() {
  if (TForm* form = ParentForm(); form != nullptr && form->ActiveControl() == this)
    form->UpdateTextInput();
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  if (!Enabled())
    RemoveFocusInside();
}

void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  if (!Visible())
    RemoveFocusInside();
}

void TWinControl::RemoveFocusInside() {
  TForm* form = ParentForm();
  if (form == nullptr || form == this)
    return;
  for (const TControl* c = form->ActiveControl(); c != nullptr; c = c->Parent())
    if (c == this) {
      form->SetActiveControl(nullptr);
      return;
    }
}

void TWinControl::DoEnter() {
  Invalidate();
  if (const TNotifyEvent& e = OnEnter())
    e(this);
}

void TWinControl::DoExit() {
  Invalidate();
  if (const TNotifyEvent& e = OnExit())
    e(this);
}

void TWinControl::KeyDown(int&, TShiftState) {}
void TWinControl::KeyUp(int&, TShiftState) {}

}  // namespace cl
