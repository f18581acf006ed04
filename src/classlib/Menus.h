// Menus: TMenuItem (one command of a menu, or a menu of its own when it has
// items) and TPopupMenu (a shortcut menu that a control names in its
// PopupMenu and that shows at the pointer).
//
// Ownership: an item belongs to its owner like any component (a form's
// items are the form's, and a stored form writes them under their menu);
// an item's place in a menu is a separate link. Destroying an item takes it
// out of its parent and destroys its own items with it; destroying a menu
// destroys its items.
//
// An open menu takes all input of the application until it closes: the
// pointer picks items in its windows, the arrows move in it and between its
// levels, Enter chooses, Escape closes a level, an item's accelerator
// ("&x") chooses it, and a press outside every level closes the whole
// menu. A chosen item's OnClick runs after the menu has closed. Each level
// is a popup window of its own (TPopupWindow) in the classic look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "base/Types.h"
#include "classlib/Component.h"
#include "classlib/Event.h"

namespace cl {

class TControl;
class TMenuWindow;
class TPopupMenu;

// A key with its modifiers, as menus show and match them: the virtual key
// in the low byte, and these bits.
using TShortCut = int;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(int key, TShiftState shift);
// "Ctrl+S", "Shift+F10", "Del"; empty for 0.
std::string ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
  CL_CLASS(TMenuItem)
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  // "-" makes the item a separator line; "&x" marks x as the accelerator
  // ("&&" is one "&").
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value);
  bool IsLine() const { return FCaption == "-"; }
  // A disabled item shows greyed and cannot be chosen.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // A check mark before the caption.
  bool Checked() const { return FChecked; }
  void SetChecked(bool value) { FChecked = value; }
  // The default command, shown in bold.
  bool Default() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  // A hidden item takes no room and cannot be chosen.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // Shown beside the caption; pressed on a control whose popup menu holds
  // the item, it chooses the item without the menu.
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value) { FShortCut = value; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent e) { FOnClick = std::move(e); }

  // --- Sub-items --------------------------------------------------------------
  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError out of range.
  TMenuItem* Items(int index) const;
  TMenuItem* Parent() const { return FParent; }
  // Appends `item`, taking it out of the menu it was in. EInvalidOperation
  // for null, for this item itself and for one of its parents.
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes `item` out (it stays alive); nothing when it is not an item here.
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  // The popup menu this item is (indirectly) part of, or null.
  TPopupMenu* GetParentMenu() const;
  // A count that changes whenever the rows of this item's items may have
  // changed: an item added, removed, shown, hidden or made a separator or
  // a command again. A window that shows the items keeps their rows until
  // it changes, and needs no message for it.
  std::uint64_t RowsVersion() const { return FRowsVersion; }

  // Raises OnClick, when the item is enabled.
  virtual void Click();

  TComponent* GetParentComponent() const override;
  void GetChildComponents(std::vector<TComponent*>& children) const override;
  // An item stands in an item or a menu, or in no menu directly under its
  // owner (the root of a stored form, which writes an item of no menu
  // there); anywhere else raises.
  void SetParentComponent(TComponent* parent) override;

 private:
  friend class TPopupMenu;
  std::string FCaption;
  std::string FHint;
  bool FEnabled = true;
  bool FChecked = false;
  bool FDefault = false;
  bool FVisible = true;
  TShortCut FShortCut = 0;
  TNotifyEvent FOnClick;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  std::uint64_t FRowsVersion = 0;
  // The menu whose Items() this item is, for the root item of a menu.
  TPopupMenu* FMenu = nullptr;
};

// A shortcut menu. Its items stand in Items(), an unnamed item of its own.
class TPopupMenu : public TComponent {
  CL_CLASS(TPopupMenu)
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  TMenuItem* Items() const { return FItems; }
  // Whether a right click (or the menu key, or Shift+F10) on a control that
  // names the menu shows it.
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool value) { FAutoPopup = value; }
  // Raised before the menu shows, when its items may still change.
  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent e) { FOnPopup = std::move(e); }
  // The control the menu was shown for last; null when shown by code.
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* value);

  // Raises OnPopup and shows the menu with its top-left at the screen point
  // (x, y), or to the left of and above it where the screen ends; returns
  // at once, with the menu open (it closes itself, see Menus.h). A menu of
  // no visible items does not show. Closes any other open menu first.
  void Popup(int x, int y);
  // Chooses the enabled, visible item (at any depth) whose ShortCut is
  // `shortCut`; false when there is none.
  bool IsShortCut(TShortCut shortCut);

  void GetChildComponents(std::vector<TComponent*>& children) const override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* FItems = nullptr;
  bool FAutoPopup = true;
  TNotifyEvent FOnPopup;
  TComponent* FPopupComponent = nullptr;
};

// --- The open menu ------------------------------------------------------------
// The menu that is open, or null.
TPopupMenu* OpenPopupMenu();
// The windows of its levels, outermost first (empty when none is open).
std::vector<TMenuWindow*> OpenMenuWindows();
// Closes the open menu, if any, choosing nothing.
void CloseOpenMenu();
// A level's window is being destroyed (by the open menu, or by its owner
// at the end): the open menu no longer shows it, and with no level left is
// closed.
void ForgetMenuWindow(TMenuWindow* window);
// The application's loop hands every event here first: true when the open
// menu took it (then nobody else sees it).
bool RouteToOpenMenu(const TBackendEvent& event);
// Shows the popup menu of `control` (its PopupMenu, else its OwnPopupMenu,
// else that of the nearest parent that has one with AutoPopup), for a right
// click or the menu key, at the screen point `at`; false when there is none.
bool ShowContextMenu(TControl& control, TPoint at);
// A key pressed while `focus` (a form's focused control, or the form) has
// the focus: the menu key and Shift+F10 show its context menu at the
// pointer, and a popup menu's ShortCut of it or of a parent chooses that
// item. True when the key was used so.
bool MenuKeyDown(TControl& focus, int key, std::uint32_t shift);

}  // namespace cl
