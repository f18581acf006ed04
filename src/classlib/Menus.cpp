#include "classlib/Menus.h"

#include <algorithm>
#include <cctype>

#include "base/Keys.h"
#include "classlib/Accelerators.h"
#include "classlib/Application.h"
#include "classlib/Control.h"
#include "classlib/Form.h"
#include "classlib/MenuWindow.h"
#include "classlib/Screen.h"

namespace cl {

// --- Shortcuts ----------------------------------------------------------------

TShortCut ShortCut(int key, TShiftState shift) {
  // Ctrl with 'S' (0x53) gives 0x4053. The mask keeps a larger key code from spilling into the
  // modifier bits.
  TShortCut s = key & 0xFF;
  if (shift.Contains(TShiftFlag::Shift))
    s |= scShift;
  if (shift.Contains(TShiftFlag::Ctrl))
    s |= scCtrl;
  if (shift.Contains(TShiftFlag::Alt))
    s |= scAlt;
  return s;
}

namespace {

// Letters and digits are their own key codes, and 0x70 to 0x87 are F1 to F24: 0x79 gives 0x79 -
// 0x70 + 1 = 10, so "F10". A key without a name here shows as its decimal number.
std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key));
  if (key >= 0x70 && key <= 0x87)
    return "F" + IntToStr(key - 0x70 + 1);
  switch (key) {
    case VK_BACK:
      return "BkSp";
    case VK_TAB:
      return "Tab";
    case VK_RETURN:
      return "Enter";
    case VK_ESCAPE:
      return "Esc";
    case VK_SPACE:
      return "Space";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case 0x2D:
      return "Ins";
    case 0x2E:
      return "Del";
    default:
      return "#" + IntToStr(key);
  }
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  if (shortCut == 0)
    return {};
  // The modifiers come out in this fixed order, so 0x6053 reads "Shift+Ctrl+S".
  std::string text;
  if (shortCut & scShift)
    text += "Shift+";
  if (shortCut & scCtrl)
    text += "Ctrl+";
  if (shortCut & scAlt)
    text += "Alt+";
  return text + KeyName(shortCut & 0xFF);
}

// --- TMenuItem ----------------------------------------------------------------

const TClassInfo& TMenuItem::StaticClassInfo() {
  using C = TMenuItem;
  // Built on the first call and then shared by all items. The bound 0xFFFF has room for a key with
  // all three modifiers, at most 0xE0FF.
  static const TClassInfo* info =
      TClassBuilder<C>("TMenuItem", &TComponent::StaticClassInfo())
          .String("Caption", &C::Caption, &C::SetCaption)
          .Boolean("Checked", &C::Checked, &C::SetChecked, false)
          .Boolean("Default", &C::Default, &C::SetDefault, false)
          .Boolean("Enabled", &C::Enabled, &C::SetEnabled, true)
          .String("Hint", &C::Hint, &C::SetHint)
          .Integer("ShortCut", &C::ShortCut, &C::SetShortCut, 0, 0, 0xFFFF)
          .Boolean("Visible", &C::Visible, &C::SetVisible, true)
          .Event("OnClick", &C::OnClick, &C::SetOnClick)
          .Build();
  return *info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// The open menu is checked before any link is cut, because GetParentMenu needs the FParent chain
// to reach the root.
TMenuItem::~TMenuItem() {
  Destroying();
  // An open menu that shows this item, or an item inside it, closes
  // rather than show what is gone.
  if (TPopupMenu* open = OpenPopupMenu(); open != nullptr && GetParentMenu() == open)
    CloseOpenMenu();
  // Each child is unlinked from both sides before it is freed. With FParent still set, its
  // destructor would call Remove on the list that is being emptied here.
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    item->FParent = nullptr;
    Free(item);
  }
  if (FParent != nullptr)
    FParent->Remove(this);
}

void TMenuItem::SetCaption(const std::string& value) {
  if (value == FCaption)
    return;
  // Only a change to or from a separator changes the item's row.
  if (FParent != nullptr && (value == "-") != IsLine())
    ++FParent->FRowsVersion;
  FCaption = value;
}

void TMenuItem::SetVisible(bool value) {
  if (value == FVisible)
    return;
  FVisible = value;
  if (FParent != nullptr)
    ++FParent->FRowsVersion;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("Menu index out of bounds (" + IntToStr(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
  Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr)
    throw EInvalidOperation("Cannot insert no menu item");
  for (const TMenuItem* p = this; p != nullptr; p = p->FParent)
    if (p == item)
      throw EInvalidOperation("A menu item cannot hold itself or a parent of its own");
  if (item->FParent != nullptr)
    item->FParent->Remove(item);
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  ++FRowsVersion;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end())
    return;
  FItems.erase(it);
  item->FParent = nullptr;
  ++FRowsVersion;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Climbs to the topmost item, the one that can carry FMenu. An item whose root belongs to no menu
// gives null.
TPopupMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent != nullptr)
    root = root->FParent;
  return root->FMenu;
}

void TMenuItem::Click() {
  if (FEnabled && FOnClick)
    FOnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  if (FParent == nullptr)
    return nullptr;
  // The parent is a menu's root item, which stays internal: the menu itself is named as the
  // parent, matching what SetParentComponent accepts.
  if (FParent->FMenu != nullptr)
    return FParent->FMenu;
  return FParent;
}

void TMenuItem::GetChildComponents(std::vector<TComponent*>& children) const {
  children.insert(children.end(), FItems.begin(), FItems.end());
}

// The owner is accepted without linking anything, so the item then stays in whatever place it had.
void TMenuItem::SetParentComponent(TComponent* parent) {
  if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
  else if (auto* menu = dynamic_cast<TPopupMenu*>(parent))
    menu->Items()->Add(this);
  else if (parent != Owner())
    throw EInvalidOperation("A menu item stands only in a menu or in another menu item");
}

// --- TPopupMenu ---------------------------------------------------------------

const TClassInfo& TPopupMenu::StaticClassInfo() {
  using C = TPopupMenu;
  static const TClassInfo* info = TClassBuilder<C>("TPopupMenu", &TComponent::StaticClassInfo())
                                      .Boolean("AutoPopup", &C::AutoPopup, &C::SetAutoPopup, true)
                                      .Event("OnPopup", &C::OnPopup, &C::SetOnPopup)
                                      .Build();
  return *info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {
  // The root item is the menu's own and never stored: it has no owner.
  FItems = new TMenuItem(nullptr);
  FItems->FMenu = this;
}

// The root item loses its FMenu before it is freed, so GetParentMenu in its destructor no longer
// leads back to a menu that is half destroyed.
TPopupMenu::~TPopupMenu() {
  Destroying();
  if (OpenPopupMenu() == this)
    CloseOpenMenu();
  TMenuItem* items = FItems;
  FItems = nullptr;
  items->FMenu = nullptr;
  Free(items);
}

// The old component is released from its notification and the new one is asked for one, so that
// Notification can clear the pointer when that component is destroyed first.
void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (value == FPopupComponent)
    return;
  if (FPopupComponent != nullptr)
    FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = value;
  if (value != nullptr)
    value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FPopupComponent)
    FPopupComponent = nullptr;
}

void TPopupMenu::GetChildComponents(std::vector<TComponent*>& children) const {
  FItems->GetChildComponents(children);
}

namespace {

// Searches depth first in menu order, so the first of two items with the same shortcut wins. A
// hidden or disabled item shuts off everything inside it, and an item with sub-items never matches
// itself, only through what it holds.
TMenuItem* FindShortCut(TMenuItem& parent, TShortCut shortCut) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible() || !item->Enabled())
      continue;
    if (item->ShortCut() == shortCut && item->Count() == 0)
      return item;
    if (TMenuItem* inner = FindShortCut(*item, shortCut))
      return inner;
  }
  return nullptr;
}

}  // namespace

bool TPopupMenu::IsShortCut(TShortCut shortCut) {
  // 0 means no shortcut and is what an item starts with; without this test it would match the
  // first usable item that has none.
  if (shortCut == 0)
    return false;
  TMenuItem* item = FindShortCut(*FItems, shortCut);
  if (item == nullptr)
    return false;
  item->Click();
  return true;
}

// --- The open menu --------------------------------------------------------------
//
// One menu is open at a time. Its levels are windows, outermost first; each
// level shows the items of the item selected in the level before.

namespace {

// Menu decides whether a menu counts as open; Levels[0] is the outermost window. Popup sets Menu
// before the first window exists, and CloseOpenMenu clears it before the windows go.
struct TOpenMenu {
  TPopupMenu* Menu = nullptr;
  std::vector<TMenuWindow*> Levels;
};

TOpenMenu& Open() {
  static TOpenMenu open;
  return open;
}

// The pointer's last place on the screen, where the menu key shows a menu.
bool GPointerKnown = false;
TPoint GPointer;

bool Selectable(const TMenuItem& item) {
  return item.Visible() && !item.IsLine();
}

// A disabled item counts as having no sub-menu, so neither pointer nor keys can open it. Popup
// asks the same of the root item to see whether there is anything to show.
bool HasSubMenu(const TMenuItem& item) {
  if (!item.Enabled())
    return false;
  for (int i = 0; i < item.Count(); ++i)
    if (item.Items(i)->Visible())
      return true;
  return false;
}

// Closes the levels after `level` (keeps that many + 1).
void CloseLevelsAfter(std::size_t level) {
  TOpenMenu& open = Open();
  while (open.Levels.size() > level + 1) {
    TMenuWindow* w = open.Levels.back();
    // Taken off the list before it is freed, so nothing that runs during its destruction finds it
    // among the levels.
    open.Levels.pop_back();
    Free(w);
  }
}

// Opens a level for `item`'s items with its client area at `bounds`, kept
// inside the area popups may cover (the screen, or the window drawn in).
TMenuWindow* OpenLevel(TMenuItem* item, TPoint at, int flipRight) {
  auto* w = new TMenuWindow(Application, item);
  Open().Levels.push_back(w);
  const TSize size = w->MeasureSize();
  const TRect area = Backend().PopupArea();
  // To the right of (or below) the point where there is room; otherwise
  // the other way, ending at flipRight (or above the point).
  int left = at.X;
  int top = at.Y;
  if (left + size.cx > area.Right)
    left = flipRight - size.cx;
  if (top + size.cy > area.Bottom && Open().Levels.size() == 1)
    top = at.Y - size.cy;
  w->ShowAt(Bounds(left, top, size.cx, size.cy));
  return w;
}

// Opens the sub-menu of the selected item of `level`, unless it is open.
void OpenSubMenu(std::size_t level, bool selectFirst) {
  TOpenMenu& open = Open();
  TMenuWindow* w = open.Levels[level];
  if (w->Selected() < 0)
    return;
  TMenuItem* item = w->ParentItem()->Items(w->Selected());
  // Pointer moves within one row come here again and again; the open sub-menu is left alone
  // instead of being rebuilt.
  if (open.Levels.size() > level + 1 && open.Levels[level + 1]->ParentItem() == item)
    return;
  // Runs before the test for a sub-menu, so that moving to a plain item also closes the sub-menu
  // of the item selected before.
  CloseLevelsAfter(level);
  if (!HasSubMenu(*item))
    return;
  // For a parent window at 100 with width 120, the sub-menu starts at 217, or ends at 103 when it
  // has to open to the left.
  const TRect row = w->ItemRect(w->Selected());
  // Beside the parent's row, overlapping the parent's frame, so that the
  // first row lies level with the row that opened it.
  TMenuWindow* sub = OpenLevel(
      item,
      {w->Left() + w->Width() - TMenuWindow::Border, w->Top() + row.Top - TMenuWindow::Border},
      w->Left() + TMenuWindow::Border);
  if (selectFirst) {
    for (int i = 0; i < item->Count(); ++i)
      if (Selectable(*item->Items(i))) {
        sub->SetSelected(i);
        break;
      }
  }
}

// Closes the menu and runs the item's OnClick.
void Choose(TMenuItem* item) {
  // The menu closes first so that OnClick runs with no menu taking the input, and may open another
  // one itself.
  CloseOpenMenu();
  item->Click();
}

// Enter on an item, or its accelerator: opens its sub-menu or chooses it.
void Activate(std::size_t level, int index) {
  // The selection is set first because OpenSubMenu works from it. A disabled item, or one whose
  // sub-items are all hidden, is selected and nothing more.
  TMenuWindow* w = Open().Levels[level];
  w->SetSelected(index);
  TMenuItem* item = w->ParentItem()->Items(index);
  if (HasSubMenu(*item))
    OpenSubMenu(level, true);
  else if (item->Enabled() && item->Count() == 0)
    Choose(item);
}

// The next selectable item after `from` in `step` direction, wrapping; -1
// for none.
int NextSelectable(const TMenuItem& parent, int from, int step) {
  // With no selection the search starts just outside the list, so Down finds the first item and Up
  // the last. Of four items, Up from 0 gives -1 % 4 = -1, and adding 4 makes it 3. The last step,
  // k = n, comes back to `from` itself; an empty menu never enters the loop, so there is no
  // division by zero.
  const int n = parent.Count();
  for (int k = 1; k <= n; ++k) {
    int i = ((from < 0 ? (step > 0 ? -1 : n) : from) + step * k) % n;
    if (i < 0)
      i += n;
    if (Selectable(*parent.Items(i)))
      return i;
  }
  return -1;
}

void MenuKey(int key, std::uint32_t shiftMask) {
  TOpenMenu& open = Open();
  // Keys act on the innermost open level. At least one level must exist, or the subtraction would
  // wrap around.
  const std::size_t level = open.Levels.size() - 1;
  TMenuWindow* w = open.Levels[level];
  TMenuItem& parent = *w->ParentItem();
  const TShiftState shift = TShiftState::FromMask(shiftMask);
  switch (key) {
    case VK_DOWN:
    case VK_UP: {
      const int next = NextSelectable(parent, w->Selected(), key == VK_DOWN ? 1 : -1);
      if (next >= 0)
        w->SetSelected(next);
      CloseLevelsAfter(level);
      return;
    }
    case VK_RIGHT:
      if (w->Selected() >= 0 && HasSubMenu(*parent.Items(w->Selected())))
        OpenSubMenu(level, true);
      return;
    case VK_LEFT:
      // Keeps levels 0 to level - 1, so the parent level takes the keys again with its selection
      // intact. The outermost level has no parent and ignores Left.
      if (level > 0)
        CloseLevelsAfter(level - 1);
      return;
    case VK_ESCAPE:
      if (level > 0)
        CloseLevelsAfter(level - 1);
      else
        CloseOpenMenu();
      return;
    case VK_RETURN:
      if (w->Selected() >= 0)
        Activate(level, w->Selected());
      return;
    case VK_APPS:
      CloseOpenMenu();
      return;
    default:
      break;
  }
  if (key == VK_F10 && shift.Contains(TShiftFlag::Shift)) {
    CloseOpenMenu();
    return;
  }
  // An accelerator: the first visible item after the selection whose
  // caption marks the key.
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
    return;
  const int n = parent.Count();
  // Starts after the selection and wraps: with five items, none selected gives (-1 + 1 + 5) % 5 =
  // 0, and the last selected gives (4 + 1 + 5) % 5 = 0. Where items share an accelerator and the
  // first is disabled, it is only selected, and pressing the key again moves on to the next.
  for (int k = 1; k <= n; ++k) {
    const int i = (std::max(w->Selected(), -1) + k + n) % n;
    const TMenuItem& item = *parent.Items(i);
    if (!Selectable(item))
      continue;
    // Letter key codes are upper case, so the key is lowered before it is compared.
    if (AccelChar(item.Caption()) == static_cast<char>(std::tolower(key))) {
      Activate(level, i);
      return;
    }
  }
}

// The level whose window is `window`, or -1.
int LevelOf(TNativeWindow window) {
  const std::vector<TMenuWindow*>& levels = Open().Levels;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i]->NativeWindow() == window)
      return static_cast<int>(i);
  return -1;
}

void NotePointer(const TBackendEvent& event) {
  for (int i = 0; i < Screen().FormCount(); ++i) {
    TForm* form = Screen().Forms(i);
    if (form->NativeWindow() == event.Window) {
      // Event coordinates count from the window's client area: an origin of (200, 100) and an
      // event at (30, 40) give the screen point (230, 140). Events from windows that are not forms
      // leave the last known place as it was.
      const TPoint origin = form->ClientOriginOnScreen();
      GPointer = {origin.X + event.X, origin.Y + event.Y};
      GPointerKnown = true;
      return;
    }
  }
}

}  // namespace

TPopupMenu* OpenPopupMenu() {
  return Open().Menu;
}

// Returns a copy, which does not follow levels opened or closed later.
std::vector<TMenuWindow*> OpenMenuWindows() {
  return Open().Levels;
}

void CloseOpenMenu() {
  TOpenMenu& open = Open();
  if (open.Menu == nullptr)
    return;
  // Cleared before the windows are freed, so a call that comes back here during their destruction
  // returns at once.
  open.Menu = nullptr;
  while (!open.Levels.empty()) {
    TMenuWindow* w = open.Levels.back();
    open.Levels.pop_back();
    Free(w);
  }
}

void ForgetMenuWindow(TMenuWindow* window) {
  TOpenMenu& open = Open();
  // Does nothing for a window that was already taken off the list, as the closing functions here
  // do before they free one.
  std::erase(open.Levels, window);
  if (open.Levels.empty())
    open.Menu = nullptr;
}

// OnPopup runs before the items are examined, so a handler can add, show or hide them and still
// decide whether the menu appears.
void TPopupMenu::Popup(int x, int y) {
  CloseOpenMenu();
  if (FOnPopup)
    FOnPopup(this);
  if (!HasSubMenu(*FItems) || FItems->Count() == 0)
    return;
  if (Application != nullptr)
    Application->CancelHint();
  Open().Menu = this;
  try {
    // A failure must not leave Menu set, since RouteToOpenMenu would go on swallowing input for a
    // menu that has no window.
    OpenLevel(FItems, {x, y}, x);
  } catch (...) {
    CloseOpenMenu();
    throw;
  }
}

bool RouteToOpenMenu(const TBackendEvent& event) {
  if (event.Kind == TBackendEventKind::MouseMove || event.Kind == TBackendEventKind::MouseDown ||
      event.Kind == TBackendEventKind::MouseUp)
    NotePointer(event);
  TOpenMenu& open = Open();
  if (open.Menu == nullptr)
    return false;
  const int level = LevelOf(event.Window);
  switch (event.Kind) {
    case TBackendEventKind::MouseMove:
    case TBackendEventKind::MouseDown:
    case TBackendEventKind::MouseUp: {
      if (level < 0) {
        // A press anywhere but on the menu closes it, and does nothing else.
        if (event.Kind == TBackendEventKind::MouseDown)
          CloseOpenMenu();
        return true;
      }
      TMenuWindow* w = open.Levels[static_cast<std::size_t>(level)];
      const int index = w->ItemAt({event.X, event.Y});
      if (index < 0 || !Selectable(*w->ParentItem()->Items(index)))
        return true;
      w->SetSelected(index);
      OpenSubMenu(static_cast<std::size_t>(level), false);
      TMenuItem* item = w->ParentItem()->Items(index);
      if (event.Kind == TBackendEventKind::MouseUp && item->Enabled() && item->Count() == 0)
        Choose(item);
      return true;
    }
    case TBackendEventKind::MouseWheel:
      // The level under the pointer scrolls, and a sub-menu it opened goes,
      // as its row moved away from it; elsewhere the wheel does nothing
      // while the menu is open.
      if (level >= 0) {
        open.Levels[static_cast<std::size_t>(level)]->ScrollByWheel(event.Wheel);
        CloseLevelsAfter(static_cast<std::size_t>(level));
      }
      return true;
    case TBackendEventKind::KeyDown:
      MenuKey(event.Key, event.Shift);
      return true;
    case TBackendEventKind::KeyUp:
    case TBackendEventKind::Text:
    case TBackendEventKind::MouseLeave:
      return true;
    case TBackendEventKind::CloseRequested:
      // A window is closing: the menu goes, and the event goes on.
      CloseOpenMenu();
      return false;
    case TBackendEventKind::FocusLost:
      // Not a reason to close: where the keyboard focus follows the
      // pointer, a menu that opens under the pointer takes it from the form
      // at once. Keys reach the menu from whichever window has them.
      return false;
    default:
      return false;
  }
}

bool ShowContextMenu(TControl& control, TPoint at) {
  for (TControl* c = &control; c != nullptr; c = c->Parent()) {
    TPopupMenu* menu = c->PopupMenu();
    if (menu == nullptr)
      menu = c->OwnPopupMenu();
    if (menu != nullptr && menu->AutoPopup()) {
      menu->SetPopupComponent(c);
      menu->Popup(at.X, at.Y);
      return true;
    }
  }
  return false;
}

bool MenuKeyDown(TControl& focus, int key, std::uint32_t shift) {
  const TShiftState state = TShiftState::FromMask(shift);
  if (key == VK_APPS || (key == VK_F10 && state.Contains(TShiftFlag::Shift))) {
    TPoint at = GPointer;
    if (!GPointerKnown && focus.ParentForm() != nullptr) {
      // No pointer seen yet: at the control's top-left.
      const TPoint form = focus.ParentForm()->ClientOriginOnScreen();
      const TPoint origin = focus.ClientOrigin();
      at = {form.X + origin.X, form.Y + origin.Y};
    }
    return ShowContextMenu(focus, at);
  }
  // The nearest menu that holds the shortcut wins. AutoPopup plays no part here, so a menu that
  // does not show by itself still answers to its shortcuts.
  const TShortCut shortCut = ShortCut(key, state);
  for (TControl* c = &focus; c != nullptr; c = c->Parent())
    if (c->PopupMenu() != nullptr && c->PopupMenu()->IsShortCut(shortCut))
      return true;
  return false;
}

}  // namespace cl
