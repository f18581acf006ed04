#include "controls/Edit.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "backend/Backend.h"
#include "base/Keys.h"
#include "classlib/Clipboard.h"
#include "classlib/Cursors.h"
#include "classlib/Form.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"
#include "graphics/Canvas.h"
#include "graphics/TextMetric.h"
#include "text/CaseMap.h"
#include "text/Utf8.h"

namespace cl {

const TEnumInfo EditCharCaseInfo{"TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}};

namespace {

// How long the caret shows and hides, as the classic desktop blinks it.
constexpr int BlinkMs = 530;
// How often a drag past an edge scrolls the text by one cluster.
constexpr int AutoScrollMs = 50;
// A third press within this time of a double click, and as near to it as
// the double click's own presses must be, selects the whole text. The
// backend counts only double clicks; these are the usual desktop values.
constexpr std::uint64_t TripleClickMs = 500;
constexpr int TripleClickDistance = 4;

// Line breaks (CR LF, LF, CR) become one space each, and every other
// control character (C0, DEL, C1) is left out: a single line holds neither.
std::string FilterLine(std::string_view text) {
  const std::string repaired = Utf8Repair(text);
  std::string out;
  out.reserve(repaired.size());
  for (std::size_t i = 0; i < repaired.size();) {
    const TUtf8Char c = Utf8Decode(repaired, i);
    if (c.CodePoint == '\r' || c.CodePoint == '\n') {
      out += ' ';
      if (c.CodePoint == '\r' && i + 1 < repaired.size() && repaired[i + 1] == '\n')
        ++i;
    } else if (c.CodePoint >= 0x20 && !(c.CodePoint >= 0x7F && c.CodePoint <= 0x9F)) {
      out.append(repaired, i, c.Length);
    }
    i += c.Length;
  }
  return out;
}

}  // namespace

// The caret's blink and the drag's auto-scroll: a timer that calls back
// into its edit, owned by it rather than by a component owner.
class TEdit::TEditTimer : public TTimer {
 public:
  TEditTimer(TEdit& edit, void (TEdit::*tick)(), int interval)
      : TTimer(nullptr), FEdit(edit), FTick(tick) {
    SetEnabled(false);
    SetInterval(interval);
    Update();
  }

 protected:
  void Timer() override { (FEdit.*FTick)(); }
  bool HasWork() const override { return true; }

 private:
  TEdit& FEdit;
  void (TEdit::*FTick)();
};

const TClassInfo& TEdit::StaticClassInfo() {
  using C = TEdit;
  static const TClassInfo* info =
      TClassBuilder<C>("TEdit", &TCustomControl::StaticClassInfo())
          .Publish("Align")
          .Boolean("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true)
          .Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true)
          .Enumeration("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, BorderStyleInfo,
                       std::optional(bsSingle))
          .Enumeration("CharCase", &C::CharCase, &C::SetCharCase, EditCharCaseInfo,
                       std::optional(ecNormal))
          .Publish("Color")
          .DefaultIs(static_cast<std::int64_t>(clWindow))
          .Publish("Ctl3D")
          .Publish("Cursor")
          .DefaultIs(crIBeam)
          .Publish("DragCursor")
          .Publish("DragMode")
          .Publish("Enabled")
          .Publish("Font")
          .Boolean("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Integer("MaxLength", &C::MaxLength, &C::SetMaxLength, 0, 0, INT32_MAX)
          .Publish("ParentColor")
          .Publish("ParentCtl3D")
          .Publish("ParentFont")
          .Publish("ParentShowHint")
          .String("PasswordChar", &C::PasswordChar, &C::SetPasswordChar)
          .Publish("PopupMenu")
          .Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
          .Publish("ShowHint")
          .Publish("TabOrder")
          .Publish("TabStop")
          .DefaultIs(1)
          .String("Text", &C::Text, &C::SetText)
          .Publish("Visible")
          .Event("OnChange", &C::OnChange, &C::SetOnChange)
          .Publish("OnClick")
          .Publish("OnDblClick")
          .Publish("OnDragDrop")
          .Publish("OnDragOver")
          .Publish("OnEndDrag")
          .Publish("OnEnter")
          .Publish("OnExit")
          .Event("OnKeyDown", &C::OnKeyDown, &C::SetOnKeyDown)
          .Event("OnKeyPress", &C::OnKeyPress, &C::SetOnKeyPress)
          .Event("OnKeyUp", &C::OnKeyUp, &C::SetOnKeyUp)
          .Publish("OnMouseDown")
          .Publish("OnMouseMove")
          .Publish("OnMouseUp")
          .Publish("OnStartDrag")
          .Build();
  return *info;
}

TEdit::TEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  FBlink = std::make_unique<TEditTimer>(*this, &TEdit::RestartBlinkTick, BlinkMs);
  FAutoScroll = std::make_unique<TEditTimer>(*this, &TEdit::AutoScrollStep, AutoScrollMs);
  AdjustHeight();
}

TEdit::~TEdit() = default;

void TEdit::SetText(const std::string& value) {
  if (value == FModel.Text())
    return;
  FModel.SetText(value);
  InvalidateStops();
  FScroll = 0;
  ScrollToCaret();
  Invalidate();
  if (FOnChange)
    FOnChange(this);
}

void TEdit::SetMaxLength(int value) {
  if (value < 0)
    throw EPropertyError("MaxLength must be 0 or more");
  FMaxLength = value;
}

void TEdit::SetReadOnly(bool value) {
  if (value == FReadOnly)
    return;
  FReadOnly = value;
  TextInputRectChanged();
}

void TEdit::EnabledChanged() {
  TCustomControl::EnabledChanged();
  TextInputRectChanged();
}

void TEdit::SetPasswordChar(const std::string& value) {
  if (!value.empty() && (!Utf8IsValid(value) || Utf8CodePointCount(value) != 1))
    throw EPropertyError("PasswordChar must be one character");
  if (value == FPasswordChar)
    return;
  FPasswordChar = value;
  InvalidateStops();
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetCharCase(TEditCharCase value) {
  if (value == FCharCase)
    return;
  FCharCase = value;
  if (value == ecNormal || FModel.Text().empty())
    return;
  const std::string mapped =
      value == ecUpperCase ? Utf8ToUpper(FModel.Text()) : Utf8ToLower(FModel.Text());
  if (mapped == FModel.Text())
    return;
  FModel.SelectAll();
  FModel.Replace(mapped, TTextEditKind::Paste);
  TextEdited();
}

void TEdit::SetAutoSize(bool value) {
  if (value == FAutoSize)
    return;
  FAutoSize = value;
  AdjustHeight();
}

void TEdit::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle)
    return;
  FBorderStyle = value;
  AdjustHeight();
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetHideSelection(bool value) {
  if (value == FHideSelection)
    return;
  FHideSelection = value;
  Invalidate();
}

void TEdit::SetSelStart(int value) {
  FModel.MoveTo(static_cast<std::size_t>(std::max(value, 0)), false);
  CaretMoved();
}

void TEdit::SetSelLength(int value) {
  const std::size_t start = FModel.Selection().Start;
  FModel.SetSelection(start, start + static_cast<std::size_t>(std::max(value, 0)));
  CaretMoved();
}

void TEdit::SetSelText(const std::string& value) {
  FModel.Replace(value, TTextEditKind::Paste);
  TextEdited();
}

void TEdit::SelectAll() {
  FModel.SelectAll();
  CaretMoved();
}

void TEdit::ClearSelection() {
  if (!FReadOnly && FModel.DeleteSelection())
    TextEdited();
}

void TEdit::CopyToClipboard() {
  if (!FPasswordChar.empty() || !FModel.HasSelection())
    return;
  Clipboard().SetAsText(FModel.SelectedText());
}

void TEdit::CutToClipboard() {
  if (!FPasswordChar.empty() || FReadOnly || !FModel.HasSelection())
    return;
  Clipboard().SetAsText(FModel.SelectedText());
  ClearSelection();
}

void TEdit::PasteFromClipboard() {
  if (FReadOnly)
    return;
  const std::string text = Clipboard().AsText();
  if (!text.empty())
    InsertUserText(text, TTextEditKind::Paste);
}

void TEdit::PasteFromPrimary() {
  if (FReadOnly || !Clipboard().HasPrimarySelection())
    return;
  const std::string text = Clipboard().Text(TClipboardSelection::Primary).Text;
  if (!text.empty())
    InsertUserText(text, TTextEditKind::Paste);
}

void TEdit::SelectionToPrimary() {
  if (!FPasswordChar.empty() || !FModel.HasSelection() || !Clipboard().HasPrimarySelection())
    return;
  try {
    Clipboard().SetText(TClipboardSelection::Primary, FModel.SelectedText());
  } catch (const EClipboardError&) {
    // Too large, or refused by the platform: PRIMARY keeps what it had.
  }
}

void TEdit::Undo() {
  if (!FReadOnly && FModel.Undo())
    TextEdited();
}

void TEdit::Redo() {
  if (!FReadOnly && FModel.Redo())
    TextEdited();
}

void TEdit::TypeText(const std::string& text) {
  std::string typed = text;
  if (FOnKeyPress)
    FOnKeyPress(this, typed);
  if (!typed.empty() && !FReadOnly)
    InsertUserText(typed, TTextEditKind::Typing);
}

void TEdit::InsertUserText(std::string_view text, TTextEditKind kind) {
  std::string line = FilterLine(text);
  if (FCharCase == ecUpperCase)
    line = Utf8ToUpper(line);
  else if (FCharCase == ecLowerCase)
    line = Utf8ToLower(line);
  std::string_view insert = line;
  if (FMaxLength > 0) {
    // The room left once the selection is gone, in code points.
    const std::size_t kept =
        Utf8CodePointCount(FModel.Text()) - Utf8CodePointCount(FModel.SelectedText());
    const std::size_t limit = static_cast<std::size_t>(FMaxLength);
    insert = TTextBoundaries::CutToCodePoints(line, kept >= limit ? 0 : limit - kept);
  }
  // Nothing left to insert takes nothing away either: a keystroke past
  // the limit keeps the selection it would have replaced.
  if (insert.empty())
    return;
  FModel.Replace(insert, kind);
  TextEdited();
}

void TEdit::TextEdited() {
  InvalidateStops();
  FModified = true;
  ScrollToCaret();
  RestartBlink();
  Invalidate();
  TextInputRectChanged();
  if (FOnChange)
    FOnChange(this);
}

void TEdit::CaretMoved() {
  ScrollToCaret();
  RestartBlink();
  Invalidate();
  TextInputRectChanged();
}

// --- Geometry -------------------------------------------------------------------

TRect TEdit::TextArea() const {
  // The border is two rings of EdgeWidth; the text keeps one edge width
  // more from it on each side, so that the caret at either end shows.
  const int e = EdgeWidth();
  const int border = FBorderStyle == bsSingle ? 2 * e : 0;
  const int inset = border + e;
  return {inset, border, std::max(inset, Width() - inset), std::max(border, Height() - border)};
}

std::string TEdit::DisplayText() const {
  return Masked(FModel.Text());
}

std::string TEdit::Masked(const std::string& text) const {
  if (FPasswordChar.empty())
    return text;
  // The model's own boundaries for its text; another text is cut anew.
  std::optional<TTextEditModel> other;
  if (&text != &FModel.Text())
    other.emplace(text);
  const TTextBoundaries& b = other ? other->Boundaries() : FModel.Boundaries();
  std::string out;
  for (std::size_t at = 0; at < text.size(); at = b.NextCluster(at))
    out += FPasswordChar;
  return out;
}

TRect TEdit::TextInputRect() const {
  const TRect area = TextArea();
  const int line = TextExtent("Wg").cy;
  const int top = area.Top + (area.Height() - line) / 2;
  const int x = OffsetToX(FModel.Caret());
  return {x, top, x + EdgeWidth(), top + line};
}

void TEdit::CompositionChanged(const std::string& text, int cursor, int selectionLength) {
  (void)selectionLength;
  FComposition = Utf8Repair(text);
  FCompositionCursor = std::min(static_cast<std::size_t>(std::max(cursor, 0)), FComposition.size());
  RestartBlink();
  Invalidate();
}

const std::vector<TEdit::TStop>& TEdit::Stops() const {
  // A change of the text that missed InvalidateStops still shows in the
  // last boundary, which is the text's end.
  if (FStopsValid && FStops.back().Offset == FModel.Text().size())
    return FStops;
  // The pen's advance over the shown text, cluster by cluster, with the
  // metric's carry kept across, as the canvas lays the line out.
  std::vector<TStop>& stops = FStops;
  stops.clear();
  const std::string& text = FModel.Text();
  const TTextBoundaries& b = FModel.Boundaries();
  TTextMetric& metric = TextMetric();
  TTextMetric::TCarry carry = 0;
  std::int64_t x = 0;
  stops.push_back({0, 0});
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = b.NextCluster(at);
    if (FPasswordChar.empty()) {
      for (std::size_t pos = at; pos < next;)
        x += metric.Step(text, pos, carry);
    } else {
      for (std::size_t pos = 0; pos < FPasswordChar.size();)
        x += metric.Step(FPasswordChar, pos, carry);
    }
    stops.push_back({next, static_cast<int>(std::min<std::int64_t>(x, INT32_MAX / 2))});
    at = next;
  }
  stops.shrink_to_fit();
  FStopsValid = true;
  return stops;
}

std::size_t TEdit::StopIndex(std::size_t offset) const {
  const std::vector<TStop>& stops = Stops();
  auto it = std::lower_bound(stops.begin(), stops.end(), offset,
                             [](const TStop& s, std::size_t o) { return s.Offset < o; });
  return std::min(static_cast<std::size_t>(it - stops.begin()), stops.size() - 1);
}

int TEdit::OffsetToX(std::size_t offset) const {
  return TextArea().Left + Stops()[StopIndex(offset)].X - FScroll;
}

std::size_t TEdit::XToOffset(int x) const {
  const std::vector<TStop>& stops = Stops();
  const int want = x - TextArea().Left + FScroll;
  // The boundary nearest to the point: past a cluster's middle, its end.
  // The stops' x grows with their index (a cluster never moves the pen
  // back), so the nearest is the first at or past the point or the one
  // before it; of two as near, the earlier.
  auto it = std::lower_bound(stops.begin(), stops.end(), want,
                             [](const TStop& s, int w) { return s.X < w; });
  if (it == stops.end())
    return stops.back().Offset;
  if (it != stops.begin() && want - std::prev(it)->X <= it->X - want)
    --it;
  // Clusters of no width share an x: the first of them is the nearest.
  while (it != stops.begin() && std::prev(it)->X == it->X)
    --it;
  return it->Offset;
}

void TEdit::ScrollToCaret() {
  const std::vector<TStop>& stops = Stops();
  const TRect area = TextArea();
  // The caret stands just right of its x, so the room is the area less
  // the caret's width.
  const int room = std::max(0, area.Width() - EdgeWidth());
  const int caretX = stops[StopIndex(FModel.Caret())].X;
  if (caretX - FScroll > room)
    FScroll = caretX - room;
  if (caretX < FScroll)
    FScroll = caretX;
  // Settles back: no empty room at the right while text lies hidden at
  // the left.
  const int end = stops.back().X;
  if (end - FScroll < room)
    FScroll = std::max(0, end - room);
}

void TEdit::AdjustHeight() {
  if (!FAutoSize)
    return;
  const int line = TextExtent("Wg").cy;
  const int e = EdgeWidth();
  // Two edge widths above and below the line inside a border, as the
  // classic 21-pixel edit around a 13-pixel line of its default font.
  const int frame = FBorderStyle == bsSingle ? 4 * e : 0;
  SetHeight(line + frame + 4 * e);
}

void TEdit::FontChanged() {
  InvalidateStops();
  AdjustHeight();
  ScrollToCaret();
  TCustomControl::FontChanged();
}

void TEdit::ChangeScale(int m, int d) {
  TCustomControl::ChangeScale(m, d);
  InvalidateStops();
  AdjustHeight();
  ScrollToCaret();
}

void TEdit::BoundsChanged(const TRect& old) {
  TCustomControl::BoundsChanged(old);
  if (old.Width() != Width())
    ScrollToCaret();
}

void TEdit::Loaded() {
  TCustomControl::Loaded();
  AdjustHeight();
  ScrollToCaret();
}

// --- Focus and caret ----------------------------------------------------------

void TEdit::DoEnter() {
  // Entered by Tab or an accelerator, the whole text is selected, ready to
  // be typed over; a press that gave the focus places the caret after this.
  if (FAutoSelect)
    FModel.SelectAll();
  CaretMoved();
  TCustomControl::DoEnter();
}

void TEdit::DoExit() {
  FBlink->SetEnabled(false);
  FSelecting = false;
  FAutoScroll->SetEnabled(false);
  Invalidate();
  TCustomControl::DoExit();
}

void TEdit::RestartBlink() {
  FCaretShown = true;
  // Switching it off and on starts the interval anew: the caret shows for
  // a whole period after every key.
  FBlink->SetEnabled(false);
  FBlink->SetEnabled(Focused());
}

void TEdit::RestartBlinkTick() {
  FCaretShown = !FCaretShown;
  Invalidate();
}

// --- Keys ---------------------------------------------------------------------

void TEdit::KeyDown(int& key, TShiftState shift) {
  if (FOnKeyDown)
    FOnKeyDown(this, key, shift);
  if (key == 0)
    return;
  const bool ctrl = shift.Contains(TShiftFlag::Ctrl);
  const bool ext = shift.Contains(TShiftFlag::Shift);
  const bool alt = shift.Contains(TShiftFlag::Alt);
  if (alt)
    return;
  bool moved = true;
  switch (key) {
    case VK_LEFT:
      if (ctrl && FPasswordChar.empty())
        FModel.MoveWordLeft(ext);
      else if (ctrl)
        FModel.MoveHome(ext);
      else
        FModel.MoveLeft(ext);
      break;
    case VK_RIGHT:
      if (ctrl && FPasswordChar.empty())
        FModel.MoveWordRight(ext);
      else if (ctrl)
        FModel.MoveEnd(ext);
      else
        FModel.MoveRight(ext);
      break;
    case VK_HOME:
      FModel.MoveHome(ext);
      break;
    case VK_END:
      FModel.MoveEnd(ext);
      break;
    default:
      moved = false;
  }
  if (moved) {
    key = 0;
    CaretMoved();
    if (ext)
      SelectionToPrimary();
    return;
  }
  const bool edits = !FReadOnly;
  switch (key) {
    case VK_DELETE:
      if (ext)
        CutToClipboard();
      else if (edits && FModel.Delete())
        TextEdited();
      break;
    case VK_BACK:
      if (edits && FModel.Backspace())
        TextEdited();
      break;
    case VK_INSERT:
      if (ctrl)
        CopyToClipboard();
      else if (ext)
        PasteFromClipboard();
      else
        return;
      break;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
    case 'Y':
    case 'Z':
      if (!ctrl)
        return;
      if (key == 'A') {
        SelectAll();
        SelectionToPrimary();
      } else if (key == 'C')
        CopyToClipboard();
      else if (key == 'X')
        CutToClipboard();
      else if (key == 'V')
        PasteFromClipboard();
      else if (key == 'Y' || ext)
        Redo();
      else
        Undo();
      break;
    default:
      // Enter, Escape and the rest are left to the form (a default button).
      return;
  }
  key = 0;
}

void TEdit::KeyUp(int& key, TShiftState shift) {
  if (FOnKeyUp)
    FOnKeyUp(this, key, shift);
}

// --- Mouse --------------------------------------------------------------------

void TEdit::SelectTo(int x, bool extend) {
  FModel.MoveTo(XToOffset(x), extend);
  CaretMoved();
}

void TEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused())
      SetFocus();
    const std::uint64_t now = Backend().TickCount();
    if (shift.Contains(TShiftFlag::Double)) {
      FModel.SelectWordAt(XToOffset(x));
      CaretMoved();
      SelectionToPrimary();
      FDoubleClicked = true;
      FDoubleClickTime = now;
      FDoubleClickAt = {x, y};
    } else if (FDoubleClicked && now - FDoubleClickTime <= TripleClickMs &&
               std::abs(x - FDoubleClickAt.X) <= TripleClickDistance &&
               std::abs(y - FDoubleClickAt.Y) <= TripleClickDistance) {
      FDoubleClicked = false;
      SelectAll();
      SelectionToPrimary();
    } else {
      FDoubleClicked = false;
      SelectTo(x, shift.Contains(TShiftFlag::Shift));
      FSelecting = true;
      FDragX = x;
    }
  } else if (button == mbMiddle && !FReadOnly) {
    // X11's paste of the PRIMARY selection, where the click is: the caret
    // moves there first, so the edit's own selection is not replaced.
    if (CanFocus() && !Focused())
      SetFocus();
    SelectTo(x, false);
    PasteFromPrimary();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TEdit::MouseMove(TShiftState shift, int x, int y) {
  if (FSelecting) {
    FDragX = x;
    const TRect area = TextArea();
    // Out past an edge the caret stops at the edge's cluster, and the
    // timer below scrolls on at its own pace.
    SelectTo(std::clamp(x, area.Left, std::max(area.Left, area.Right - 1)), true);
    // Past an edge the text scrolls on, a cluster at a time, while the
    // pointer stays out there (the form keeps the press's capture).
    FAutoScroll->SetEnabled(x < area.Left || x >= area.Right);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TEdit::AutoScrollStep() {
  if (!FSelecting) {
    FAutoScroll->SetEnabled(false);
    return;
  }
  const TRect area = TextArea();
  if (FDragX < area.Left)
    FModel.MoveLeft(true);
  else if (FDragX >= area.Right)
    FModel.MoveRight(true);
  else {
    FAutoScroll->SetEnabled(false);
    return;
  }
  CaretMoved();
}

void TEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && FSelecting) {
    FSelecting = false;
    FAutoScroll->SetEnabled(false);
    // A drag's selection is offered once, when it is made, not at every
    // move on the way.
    SelectionToPrimary();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TEdit::CancelMode() {
  TCustomControl::CancelMode();
  if (FSelecting)
    SelectionToPrimary();
  FSelecting = false;
  FAutoScroll->SetEnabled(false);
}

// --- The context menu -----------------------------------------------------------

TPopupMenu& TEdit::StandardMenu() {
  if (FMenu == nullptr) {
    FMenu = std::make_unique<TPopupMenu>(nullptr);
    const auto add = [this](const char* caption, auto action) {
      auto* item = new TMenuItem(FMenu.get());
      item->SetCaption(caption);
      item->SetOnClick(TNotifyEvent(nullptr, nullptr, [this, action](TObject*) { action(*this); }));
      FMenu->Items()->Add(item);
    };
    add("&Undo", [](TEdit& e) { e.Undo(); });
    add("-", [](TEdit&) {});
    add("Cu&t", [](TEdit& e) { e.CutToClipboard(); });
    add("&Copy", [](TEdit& e) { e.CopyToClipboard(); });
    add("&Paste", [](TEdit& e) { e.PasteFromClipboard(); });
    add("&Delete", [](TEdit& e) { e.ClearSelection(); });
    add("-", [](TEdit&) {});
    add("Select &All", [](TEdit& e) {
      e.SelectAll();
      e.SelectionToPrimary();
    });
  }
  const bool selection = FModel.HasSelection();
  const bool masked = !FPasswordChar.empty();
  TMenuItem& items = *FMenu->Items();
  items.Items(0)->SetEnabled(!FReadOnly && FModel.CanUndo());
  items.Items(2)->SetEnabled(!FReadOnly && !masked && selection);
  items.Items(3)->SetEnabled(!masked && selection);
  items.Items(4)->SetEnabled(!FReadOnly && Clipboard().HasFormat(CF_TEXT));
  items.Items(5)->SetEnabled(!FReadOnly && selection);
  items.Items(7)->SetEnabled(FModel.Selection().Length() < FModel.Text().size());
  return *FMenu;
}

TPopupMenu* TEdit::OwnPopupMenu() {
  return &StandardMenu();
}

// --- Painting -------------------------------------------------------------------

bool TEdit::IsOpaque() const {
  return (ColorToRGB(Color()) >> 24) != 0;
}

void TEdit::Paint(TCanvas& canvas) {
  TRect r{0, 0, Width(), Height()};
  const int e = EdgeWidth();
  if (FBorderStyle == bsSingle) {
    // The classic sunken field: an outer ring of shadow and highlight, an
    // inner one of dark shadow and light.
    canvas.Frame3D(r, clBtnShadow, clBtnHighlight, e);
    canvas.Frame3D(r, cl3DDkShadow, cl3DLight, e);
  }
  canvas.Brush().Color = Enabled() ? Color() : clBtnFace;
  canvas.FillRect(r);
  const TRect area = TextArea();
  const TCanvasState saved = canvas.SaveState();
  canvas.IntersectClipRect(area);
  ApplyFont(canvas);
  if (!Enabled())
    canvas.Font().Color = clGrayText;
  const int line = TextExtent("Wg").cy;
  const int top = area.Top + (area.Height() - line) / 2;
  const int left = area.Left - FScroll;
  canvas.Brush().Style = TBrushStyle::Clear;
  if (!FComposition.empty()) {
    PaintComposition(canvas, DisplayText(), left, top, line);
    canvas.RestoreState(saved);
    canvas.Brush().Style = TBrushStyle::Solid;
    return;
  }
  // Only the clusters that show are drawn, and one more on each side for
  // a glyph that reaches past its own advance: a text of megabytes is
  // painted as fast as a short one.
  const std::vector<TStop>& stops = Stops();
  const auto firstPast = [&stops](int x) {
    return static_cast<std::size_t>(
        std::upper_bound(stops.begin(), stops.end(), x,
                         [](int w, const TStop& s) { return w < s.X; }) -
        stops.begin());
  };
  const std::size_t from = firstPast(FScroll) >= 2 ? firstPast(FScroll) - 2 : 0;
  const std::size_t to = std::min(firstPast(FScroll + area.Width()) + 1, stops.size() - 1);
  std::string shown;
  if (FPasswordChar.empty()) {
    shown = FModel.Text().substr(stops[from].Offset, stops[to].Offset - stops[from].Offset);
  } else {
    shown.reserve((to - from) * FPasswordChar.size());
    for (std::size_t i = from; i < to; ++i)
      shown += FPasswordChar;
  }
  const int shownLeft = left + stops[from].X;
  canvas.TextOut(shownLeft, top, shown);
  const bool focused = Focused();
  const TTextRange sel = FModel.Selection();
  if (sel.Length() > 0 && (focused || !FHideSelection)) {
    // The selected part again, on the highlight, clipped to its span.
    const int x0 = OffsetToX(sel.Start);
    const int x1 = OffsetToX(sel.End);
    const TRect band{x0, top, x1, top + line};
    canvas.IntersectClipRect(band);
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = clHighlight;
    canvas.FillRect(band);
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.Font().Color = clHighlightText;
    canvas.TextOut(shownLeft, top, shown);
    canvas.RestoreState(saved);
    canvas.IntersectClipRect(area);
  }
  if (focused && FCaretShown) {
    const int x = OffsetToX(FModel.Caret());
    canvas.Brush().Style = TBrushStyle::Solid;
    canvas.Brush().Color = clWindowText;
    canvas.FillRect({x, top, x + e, top + line});
  }
  canvas.RestoreState(saved);
  // The canvas goes on to the next control, so the brush is made solid
  // again.
  canvas.Brush().Style = TBrushStyle::Solid;
}

void TEdit::PaintComposition(TCanvas& canvas, const std::string& shown, int left, int top,
                             int line) {
  // The text before the caret, the composition underlined after it, and
  // the rest of the text pushed on by the composition's width; the
  // selection is not shown meanwhile, as the composition will replace it.
  const TCanvasState clip = canvas.SaveState();
  const int e = EdgeWidth();
  const int x = OffsetToX(FModel.Caret());
  const std::string composition = Masked(FComposition);
  TTextMetric& metric = TextMetric();
  const int width = static_cast<int>(metric.Width(composition));
  const std::size_t split = Masked(FModel.Text().substr(0, FModel.Caret())).size();
  canvas.TextOut(left, top, std::string_view(shown).substr(0, split));
  canvas.TextOut(x, top, composition);
  canvas.TextOut(x + width, top, std::string_view(shown).substr(split));
  canvas.Brush().Style = TBrushStyle::Solid;
  canvas.Brush().Color = clWindowText;
  canvas.FillRect({x, top + line - e, x + width, top + line});
  if (Focused() && FCaretShown) {
    const int cx =
        x + static_cast<int>(metric.Width(Masked(FComposition.substr(0, FCompositionCursor))));
    canvas.FillRect({cx, top, cx + e, top + line});
  }
  canvas.RestoreState(clip);
}

}  // namespace cl
