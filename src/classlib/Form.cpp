#include "classlib/Form.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "base/Keys.h"
#include "classlib/Application.h"
#include "classlib/Button.h"
#include "classlib/FormReader.h"
#include "classlib/Idents.h"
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
  // A form is hidden until shown, keeps its own font and colour, and has
  // the size a new window gets.
  SetVisible(false);
  SetParentFont(false);
  SetParentShowHint(false);
  SetBounds(0, 0, 320, 240);
  FPixelsPerInch = Screen().PixelsPerInch();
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
      // of the window, after OnCreate.
      int screen = Screen().PixelsPerInch();
      if (FScaled && FPixelsPerInch != screen) {
        ScaleBy(screen, FPixelsPerInch);
        FPixelsPerInch = screen;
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

namespace {

int MulDiv(int value, int numerator, int denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

void ScaleChildren(TWinControl& parent, int m, int d) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    c->SetBounds(MulDiv(c->Left(), m, d), MulDiv(c->Top(), m, d), MulDiv(c->Width(), m, d),
                 MulDiv(c->Height(), m, d));
    if (!c->ParentFont())
      c->Font()->SetHeight(MulDiv(c->Font()->Height(), m, d));
    if (auto* w = dynamic_cast<TWinControl*>(c))
      ScaleChildren(*w, m, d);
  }
}

}  // namespace

void TForm::ScaleBy(int m, int d) {
  if (m <= 0 || d <= 0)
    throw EInvalidOperation("Scaling needs positive factors");
  TRect f = BorderExtents();
  int clientWidth = MulDiv(ClientWidth(), m, d);
  int clientHeight = MulDiv(ClientHeight(), m, d);
  SetBounds(Left(), Top(), clientWidth + f.Left + f.Right, clientHeight + f.Top + f.Bottom);
  Font()->SetHeight(MulDiv(Font()->Height(), m, d));
  FTextHeight = MulDiv(FTextHeight, m, d);
  ScaleChildren(*this, m, d);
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
  DestroyHandle();
  Screen().RemoveForm(this);
}

void TForm::SetPixelsPerInch(int value) {
  if (value <= 0)
    throw EPropertyError("PixelsPerInch must be positive");
  FPixelsPerInch = value;
}

void TForm::CreateWnd() {
  TCustomControl::CreateWnd();
  TNativeWindowDesc desc;
  desc.Left = Left();
  desc.Top = Top();
  desc.ClientWidth = ClientWidth();
  desc.ClientHeight = ClientHeight();
  desc.Title = Caption();
  FNative = Backend().CreateNativeWindow(desc);
  if (Application != nullptr && Application->Icon().Width > 0)
    Backend().SetNativeIcon(FNative, Application->Icon());
  FInvalid = ClientRect();
}

void TForm::DestroyWnd() {
  if (FNative != 0) {
    Backend().DestroyNativeWindow(FNative);
    FNative = 0;
  }
  TCustomControl::DestroyWnd();
}

TRect TForm::BorderExtents() const {
  TFrameExtents f = Backend().FrameExtents(FNative);
  return {f.Left, f.Top, f.Right, f.Bottom};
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
    Screen().SetActiveForm(this);
    // A form that is shown takes keys at once: the first control in tab
    // order gets the focus unless one was chosen before (by code, or on an
    // earlier showing), so Space and Enter work without a Tab or a click.
    if (FActiveControl == nullptr)
      SelectNext(true);
    InvalidateRect(ClientRect());
  } else if (FNative != 0) {
    Backend().ShowNativeWindow(FNative, false);
    if (Screen().ActiveForm() == this)
      Screen().SetActiveForm(nullptr);
  }
}

void TForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl)
    return;
  if (control != nullptr && control->ParentForm() != this)
    throw EInvalidOperation("The control is not on this form");
  TWinControl* old = FActiveControl;
  FActiveControl = control;
  if (old != nullptr)
    old->Perform(WM_KILLFOCUS);
  // The old control's OnExit may have freed the new one (ControlRemoved
  // then cleared the focus) or moved the focus on itself: the new control
  // is told only while it still has the focus.
  if (control != nullptr && FActiveControl == control)
    control->Perform(WM_SETFOCUS);
}

namespace {

// The windowed controls of a form in tab order: by TabOrder within each
// parent, depth first.
void CollectTabOrder(TWinControl* parent, std::vector<TWinControl*>& out) {
  std::vector<TWinControl*> children = parent->WinControls();
  std::stable_sort(children.begin(), children.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* c : children) {
    out.push_back(c);
    CollectTabOrder(c, out);
  }
}

}  // namespace

void TForm::SelectNext(bool forward) {
  std::vector<TWinControl*> order;
  CollectTabOrder(this, order);
  std::erase_if(order, [](TWinControl* c) { return !c->TabStop() || !c->CanFocus(); });
  if (order.empty())
    return;
  auto it = std::find(order.begin(), order.end(), FActiveControl);
  std::size_t i;
  if (it == order.end())
    i = forward ? 0 : order.size() - 1;
  else if (forward)
    i = (static_cast<std::size_t>(it - order.begin()) + 1) % order.size();
  else
    i = (static_cast<std::size_t>(it - order.begin()) + order.size() - 1) % order.size();
  SetActiveControl(order[i]);
}

void TForm::Close() {
  if (FModal) {
    if (FModalResult == mrNone)
      FModalResult = mrCancel;
    return;
  }
  Hide();
  if (Application != nullptr && Application->MainForm() == this)
    Application->Terminate();
}

int TForm::ShowModal() {
  if (FModal)
    throw EInvalidOperation("Cannot make a modal form modal again");
  FModal = true;
  FModalResult = mrNone;
  TForm* previous = Screen().ActiveForm();
  {
    // Showing and painting can fail (a handler of the first size message
    // raises, say); the modal state ends with the exception, or the form
    // could never be shown modally again.
    TScopeExit finish([&] {
      FModal = false;
      Hide();
      if (previous != nullptr && previous != this)
        Screen().SetActiveForm(previous);
    });
    Show();
    while (FModalResult == mrNone) {
      // Every form paints, not only this one: the windows behind a modal
      // form are still on the screen. Their faults are reported, as in the
      // main loop; without an application there is no loop to run.
      if (Application != nullptr)
        Application->PaintPendingForms();
      else
        PaintPending();
      // Painting can end the modal state (a box that cannot be shown).
      if (FModalResult != mrNone)
        break;
      if (Application == nullptr || Application->Terminated() || !Application->HandleMessage()) {
        FModalResult = mrCancel;
        break;
      }
    }
  }
  return FModalResult;
}

void TForm::InvalidateRect(const TRect& rect) {
  TRect r = IntersectRect(rect, ClientRect());
  if (r.IsEmpty())
    return;
  FInvalid = FInvalid.IsEmpty()
                 ? r
                 : TRect{std::min(FInvalid.Left, r.Left), std::min(FInvalid.Top, r.Top),
                         std::max(FInvalid.Right, r.Right), std::max(FInvalid.Bottom, r.Bottom)};
}

void TForm::Invalidate() {
  InvalidateRect(ClientRect());
}

namespace {

void PaintTree(TControl& control, TCanvas& canvas, TPoint origin, const TRect& clip);

// Paints the visible controls of `children` whose client area starts at
// `client` (in the bitmap), within `clip`. A child the clip misses is passed
// over here, at the cost of reading its bounds: a small repaint of a big
// form walks every child, and nearly all of them lie outside it.
template <class TChild>
void PaintChildren(const std::vector<TChild*>& children, TCanvas& canvas, TPoint client,
                   const TRect& clip) {
  for (TChild* c : children) {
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

// Paints `control` (at `origin`, the top-left of its outer bounds in the
// bitmap) and everything inside it. A windowed control paints itself, then
// its non-windowed children, then its windowed children, so that child
// windows lie on top as they do on screen.
void PaintTree(TControl& control, TCanvas& canvas, TPoint origin, const TRect& clip) {
  TRect bounds = Bounds(origin.X, origin.Y, control.Width(), control.Height());
  TRect area = IntersectRect(bounds, clip);
  if (area.IsEmpty())
    return;
  canvas.SetOrigin(origin);
  canvas.SetClipRect(OffsetRect(area, -origin.X, -origin.Y));
  control.Paint(canvas);
  if (!control.IsWindowed())
    return;
  auto& w = static_cast<TWinControl&>(control);
  // Most windowed controls (buttons, the panels of a layout) have no
  // children; their client area is not asked for.
  if (w.ControlCount() == 0)
    return;
  TPoint offset = w.ClientOffset();
  TPoint client{origin.X + offset.X, origin.Y + offset.Y};
  TRect clientRect = w.ClientRect();
  TRect inner =
      IntersectRect(area, Bounds(client.X, client.Y, clientRect.Width(), clientRect.Height()));
  PaintChildren(w.GraphicControls(), canvas, client, inner);
  PaintChildren(w.WinControls(), canvas, client, inner);
}

}  // namespace

namespace {

// Paints the part `area` of the form's client area into `bitmap`, which has
// the client area's size; pixels outside `area` are left as they are.
void PaintArea(TForm& form, TBitmap32& bitmap, const TRect& area) {
  TCanvas canvas(bitmap);
  // The form's own surface is its client area: it paints at (0, 0).
  canvas.SetOrigin({0, 0});
  canvas.SetClipRect(area);
  static_cast<TControl&>(form).Paint(canvas);
  PaintChildren(form.GraphicControls(), canvas, {0, 0}, area);
  PaintChildren(form.WinControls(), canvas, {0, 0}, area);
}

}  // namespace

void TForm::PaintTo(TBitmap32& bitmap) {
  TRect client = ClientRect();
  if (bitmap.Width() != client.Width() || bitmap.Height() != client.Height())
    bitmap = TBitmap32(client.Width(), client.Height());
  PaintArea(*this, bitmap, client);
}

void TForm::PaintPending() {
  if (FInvalid.IsEmpty() || FNative == 0 || !Visible())
    return;
  TRect dirty = FInvalid;
  // Painting may invalidate again (a control that changes while it paints);
  // that area is kept apart from the one painted now.
  FInvalid = {};
  bool refused = false;
  try {
    // The frame keeps what was painted before, so only the invalid part is
    // painted again and the frame presented is always whole. A frame of
    // another size (the window was resized) is painted afresh.
    TRect client = ClientRect();
    if (FFrame.Width() != client.Width() || FFrame.Height() != client.Height()) {
      if (!NewFrame({client.Width(), client.Height()})) {
        refused = true;
        GoBackToPaintableSize({client.Width(), client.Height()});
        // What going back invalidated lies inside the whole client area,
        // which is painted now.
        FInvalid = {};
        client = ClientRect();
        if ((FFrame.Width() != client.Width() || FFrame.Height() != client.Height()) &&
            !NewFrame({client.Width(), client.Height()}))
          throw EOutOfMemory(FrameRefused);
      }
      dirty = client;
    }
    PaintArea(*this, FFrame, dirty);
    Backend().Present(FNative, FFrame, dirty);
  } catch (...) {
    // What was not presented is still to paint: the next call tries again,
    // after the loop has reported the error. (The form may be smaller now;
    // InvalidateRect keeps the part inside it.)
    InvalidateRect(dirty);
    throw;
  }
  // The form shows a whole picture at the size it went back to; the user is
  // told why the window did not take the size asked for.
  if (refused)
    throw EOutOfMemory(FrameRefused);
}

bool TForm::NewFrame(TSize size) {
  try {
    FFrame = Backend().NewFrame(size.cx, size.cy);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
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
  if (inside(FActiveControl))
    FActiveControl = nullptr;
  if (inside(FCapture))
    FCapture = nullptr;
}

void TForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_CLOSE) {
    Close();
    return;
  }
  TCustomControl::Dispatch(message);
}

void TForm::HandleBackendEvent(const TBackendEvent& event) {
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
      RouteMouse(event);
      return;
    case TBackendEventKind::MouseLeave:
      return;
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
      RouteKey(event);
      return;
    case TBackendEventKind::Expose:
      Invalidate();
      return;
    case TBackendEventKind::FocusGained:
    case TBackendEventKind::FocusLost:
      if (FActiveControl != nullptr)
        FActiveControl->Invalidate();
      return;
    case TBackendEventKind::Text:
    case TBackendEventKind::Quit:
      return;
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

void TForm::RouteMouse(const TBackendEvent& event) {
  TPoint p{event.X, event.Y};
  TControl* target = FCapture;
  if (target == nullptr) {
    target = ControlAtPos(p);
    if (target == nullptr)
      target = this;
  }
  TPoint local = ToControl(target, p);
  std::uintptr_t shift = event.Shift;
  if (event.Kind == TBackendEventKind::MouseMove) {
    target->Perform(WM_MOUSEMOVE, shift, PackPoint(local.X, local.Y));
    return;
  }
  std::uint32_t msg = ButtonMessage(event.Kind, event.Button);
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
      a->Perform(WM_PARENTNOTIFY, msg, PackPoint(q.X, q.Y));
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
}

namespace {

// The first showing, enabled button under `parent` that is the default
// button (or, with `isDefault` false, the cancel button), depth first.
TButton* FindDialogButton(TWinControl& parent, bool isDefault) {
  for (TWinControl* c : parent.WinControls()) {
    if (!c->Visible() || !c->Enabled())
      continue;
    if (auto* b = dynamic_cast<TButton*>(c);
        b != nullptr && (isDefault ? b->Default() : b->Cancel()))
      return b;
    if (TButton* inner = FindDialogButton(*c, isDefault))
      return inner;
  }
  return nullptr;
}

}  // namespace

void TForm::RouteKey(const TBackendEvent& event) {
  std::uint32_t msg = event.Kind == TBackendEventKind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
  auto shift = TShiftState::FromMask(event.Shift);
  if (msg == WM_KEYDOWN && event.Key == VK_TAB) {
    SelectNext(!shift.Contains(TShiftFlag::Shift));
    return;
  }
  TWinControl* target = FActiveControl != nullptr ? FActiveControl : this;
  std::intptr_t used = target->Perform(msg, static_cast<std::uintptr_t>(event.Key),
                                       static_cast<std::intptr_t>(event.Shift));
  // Enter and Escape that the focused control leaves alone click the form's
  // default and cancel buttons.
  if (msg == WM_KEYDOWN && used == 0 && (event.Key == VK_RETURN || event.Key == VK_ESCAPE))
    if (TButton* button = FindDialogButton(*this, event.Key == VK_RETURN))
      button->Click();
}

}  // namespace cl
