// The accessibility contract: how a platform's bridge to assistive
// technology (AT-SPI over D-Bus on Linux, later UI Automation) reads what
// the program's controls say about themselves, and how it gets its turn.
//
// The class library draws every control itself, so to a screen reader a
// window is one picture. Each control therefore describes itself to a model
// (TAccessibleModel), which the class library implements over its forms,
// controls, menus and hints; a bridge reads that model and speaks the
// platform's protocol. Neither side names the other: the program installs a
// bridge here (SetAccessibilityBridge), and the application hands it its
// model and a turn of its loop.
//
// Every node has an id that stays the same for the node's life and is
// never given to another node afterwards, since a client may still hold it.
// All calls come from the one thread that runs the message loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace cl {

class TBackend;

// Names a node of the model; 0 is none.
using TAccessibleId = std::uint64_t;

// What a node is, as assistive technology names it.
enum class TAccessibleRole : std::uint8_t {
  Unknown,
  Application,  // the program: the root, its windows are its children
  Frame,        // a form
  Panel,        // a container (panels, the aligning panel, a bevel holding controls)
  Separator,    // a bevel that holds nothing
  PushButton,
  Label,
  Entry,         // a single-line edit
  PasswordText,  // an edit that masks its text
  PopupMenu,     // a menu's window
  MenuItem,
  ToolTip,  // a hint's window
  CheckBox,
  RadioButton,
  GroupBox,  // a frame with a caption around controls
  ScrollBar,
  List,
  ListItem,
  ComboBox,
};

// The states a node may be in, as bits.
enum TAccessibleState : std::uint32_t {
  asEnabled = 1u << 0,    // it takes input (AT-SPI: enabled and sensitive)
  asVisible = 1u << 1,    // its own visibility
  asShowing = 1u << 2,    // visible, and every parent up to a shown window too
  asFocusable = 1u << 3,  // it can take the keyboard focus
  asFocused = 1u << 4,    // it has the keyboard focus of the active window
  asActive = 1u << 5,     // a window that is the active one
  asEditable = 1u << 6,
  asReadOnly = 1u << 7,
  asSingleLine = 1u << 8,
  asCheckable = 1u << 9,
  asChecked = 1u << 10,
  asSelectable = 1u << 11,
  asSelected = 1u << 12,
  asModal = 1u << 13,
  asResizable = 1u << 14,
  asDefault = 1u << 15,  // the button Enter clicks
  asPressed = 1u << 16,
  asSelectableText = 1u << 17,
  asIndeterminate = 1u << 18,  // neither checked nor unchecked (a grayed check box)
  asHorizontal = 1u << 19,     // laid out across (a scroll bar's kind)
  asVertical = 1u << 20,
  asMultiSelectable = 1u << 21,  // several of its children may be selected at once
};

// MemberOf names each node of the group the node belongs to, itself among
// them (the radio buttons of one group), one relation per member.
enum class TAccessibleRelationKind : std::uint8_t { LabelFor, LabelledBy, MemberOf };

struct TAccessibleRelation {
  TAccessibleRelationKind Kind = TAccessibleRelationKind::LabelFor;
  TAccessibleId Target = 0;
  friend bool operator==(const TAccessibleRelation&, const TAccessibleRelation&) = default;
};

// What a node says about itself at one moment.
struct TAccessibleNode {
  TAccessibleRole Role = TAccessibleRole::Unknown;
  std::string Name;
  std::string Description;
  std::uint32_t States = 0;  // TAccessibleState bits
  // The node's rectangle in the client coordinates of the window that
  // shows it (a form's own client area for the form), and where that
  // client area's top-left lies on the screen. Empty for the application.
  TRect Bounds;
  TPoint WindowOrigin;
  // The names of what DoAction can do, by index ("click").
  std::vector<std::string> Actions;
  // Whether the node holds text that GetText reads, and whether
  // ReplaceText may change it.
  bool HasText = false;
  bool EditableText = false;
  std::vector<TAccessibleRelation> Relations;
  // Whether the node's children may be selected (a list's items), through
  // the model's selection calls.
  bool HasSelection = false;
  // Whether the node holds a number in a range (a scroll bar), which
  // Value gives and SetValue may change.
  bool HasValue = false;
  struct {
    double Minimum = 0;
    double Maximum = 0;
    double Current = 0;
    double Increment = 0;  // the smallest step (0: any)
  } Value;
};

// A node's text and where its caret and selection are, as byte offsets
// into the UTF-8 text; an empty selection has SelStart == SelEnd.
struct TAccessibleText {
  std::string Text;
  int Caret = 0;
  int SelStart = 0;
  int SelEnd = 0;
};

// The class library's side: the tree of nodes. Every method answers for
// a node that is gone as for an unknown id (false, 0, nothing).
class TAccessibleModel {
 public:
  virtual ~TAccessibleModel() = default;

  // The application node, the root of the tree.
  virtual TAccessibleId Root() = 0;
  // Fills `node` in; false when `id` names no node (any more).
  virtual bool Describe(TAccessibleId id, TAccessibleNode& node) = 0;
  // The node's parent: 0 for the root and for an unknown id.
  virtual TAccessibleId Parent(TAccessibleId id) = 0;
  // The node's children in order (replacing what `children` held).
  virtual void Children(TAccessibleId id, std::vector<TAccessibleId>& children) = 0;
  // How many children the node has, and the one at `index` (0 for none),
  // without listing the others: a client walking a container of
  // thousands asks for each child by its index.
  virtual int ChildCount(TAccessibleId id) = 0;
  virtual TAccessibleId ChildAt(TAccessibleId id, int index) = 0;
  // The node's place among its parent's children; -1 for the root and an
  // unknown id.
  virtual int IndexInParent(TAccessibleId id) = 0;
  // The deepest node below `id` whose bounds hold `point` (client
  // coordinates of id's window), the topmost where several do; 0 for none.
  virtual TAccessibleId NodeAtPoint(TAccessibleId id, TPoint point) = 0;
  // The calls that change something (DoAction, GrabFocus, ReplaceText,
  // SetTextSelection) answer at once whether they can be done, and the
  // change itself runs after the bridge's turn, in the program's loop: a
  // handler it reaches (a button's OnClick) may raise or show a modal box,
  // and neither may happen inside the bridge's answer to a client.

  // Runs the node's action `index` (TAccessibleNode::Actions); false when
  // there is no such action or the node cannot act now (disabled).
  virtual bool DoAction(TAccessibleId id, int index) = 0;
  // Gives the node the keyboard focus of its window; false when it cannot
  // take it.
  virtual bool GrabFocus(TAccessibleId id) = 0;
  // The node's text; false when it holds none.
  virtual bool GetText(TAccessibleId id, TAccessibleText& text) = 0;
  // Replaces bytes [start, end) of the node's text by `text` (limits
  // clamped to the text, and to boundaries of characters), as one edit that
  // the user could undo; false when the text may not be changed.
  virtual bool ReplaceText(TAccessibleId id, int start, int end, std::string_view text) = 0;
  // Selects bytes [start, end) of the text (start == end: puts the caret
  // there); false when the node holds no text.
  virtual bool SetTextSelection(TAccessibleId id, int start, int end) = 0;
  // Moves the node's value (TAccessibleNode::Value) to `value`, which the
  // control brings into its range and to its steps; false when the node
  // holds no value or cannot change now (disabled).
  virtual bool SetValue(TAccessibleId id, double value) = 0;
  // The selection among a node's children (TAccessibleNode::HasSelection),
  // which may hold children that are not listed now (a list's items
  // scrolled out of view): how many are selected, and the n-th of them in
  // order (0 for none).
  virtual int SelectedCount(TAccessibleId id) = 0;
  virtual TAccessibleId SelectedChild(TAccessibleId id, int n) = 0;
  // Whether the child at `index` (of Children) is selected.
  virtual bool IsChildSelected(TAccessibleId id, int index) = 0;
  // Selects or deselects the child at `index` (of Children) as the user
  // would (in a list of one selection, selecting one deselects the other);
  // false when there is no such child or the node cannot change now.
  virtual bool SelectChild(TAccessibleId id, int index, bool select) = 0;
  // Selects every child, or none; false where the node cannot (selecting
  // all in a list of one selection).
  virtual bool SelectAll(TAccessibleId id, bool select) = 0;
};

// The platform's side: a bridge, installed by the program.
class TAccessibilityBridge {
 public:
  virtual ~TAccessibilityBridge() = default;

  // One turn of the program's loop, made before the loop waits for the
  // next event, after everything of the last one has been handled and
  // painted: the bridge answers what its clients asked since, and sends
  // what changed in the turn. The first turn starts its connection, which
  // must never keep the program waiting. `backend` is the backend whose wait
  // the bridge wakes when a client asks something (its descriptors watched
  // by the backend, TBackend::WatchDescriptors, or TBackend::Wake from a
  // thread of the bridge's), and `model` the tree, both the same from turn
  // to turn until Detach.
  virtual void Turn(TAccessibleModel& model, TBackend& backend) = 0;
  // The model goes away (the application ends): the bridge forgets it and
  // its backend, and tells its clients that the tree is gone.
  virtual void Detach() = 0;
  // How many nodes a client has asked about since the bridge started, for
  // tests and benchmarks: 0 while no client reads the tree.
  virtual std::uint64_t RequestsServed() const = 0;
};

// The installed bridge, null for none (the default: nothing is exposed).
TAccessibilityBridge* AccessibilityBridge();
// Installs `bridge` (null: none) and returns the one installed before.
// Install before the application's loop first runs; the program does.
std::unique_ptr<TAccessibilityBridge> SetAccessibilityBridge(
    std::unique_ptr<TAccessibilityBridge> bridge);

}  // namespace cl
