/*
 * Judges a form's layout by really resizing the session's form and measuring its visible controls,
 * then searches for the smallest size that passes. LayoutProblems is the single test: an empty
 * list means sound, and FindMinSize calls it for one candidate size after another. The session's
 * form is the shared state, left at the last size measured, so a caller that needs another size
 * must set it. The two report writers work from the finished result alone and touch no form.
 */
#include "formview/MinSize.h"

#include <algorithm>
#include <cstdio>

#include "backend/Backend.h"
#include "classlib/Accelerators.h"
#include "classlib/Font.h"
#include "controls/Button.h"
#include "controls/ButtonControl.h"
#include "controls/Label.h"
#include "formview/Controls.h"

using namespace cl;

namespace formview {

namespace {

// The room a button's face leaves its caption: the focus outline and the
// two edges on every side.
constexpr int ButtonEdge = 3;

// Walks up the parents, so a visible control inside a hidden panel counts as hidden. The topmost
// control's own Visible is ignored, because the form may be measured without having been shown.
bool ShowsOnForm(const TControl& c) {
  for (const TControl* p = &c; p != nullptr; p = p->Parent())
    if (!p->Visible() && p->Parent() != nullptr)
      return false;
  return true;
}

std::string SizeText(TSize s) {
  return std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", ch);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i ? ", " : "") + Quoted(items[i]);
  return out + "]";
}

}  // namespace

std::vector<std::string> LayoutProblems(TFormSession& session, TSize size) {
  TForm& form = session.Form();
  // The re-layout from the design size: a size is reached from there, not
  // from the size scanned before it.
  const TSize design = session.DesignSize();
  if (size != design) {
    ResizeClient(form, design.cx, design.cy);
    ResizeClient(form, size.cx, size.cy);
  } else if (form.ClientWidth() != size.cx || form.ClientHeight() != size.cy) {
    // At the design size one resize is enough, and none is made when the form already has it.
    ResizeClient(form, size.cx, size.cy);
  }
  const std::vector<TNamedControl> controls = ListControls(form);
  std::vector<std::string> problems;
  // Index -1 stands for the form itself, as in TNamedControl's Parent.
  auto nameOf = [&](int index) {
    return index < 0 ? (form.Name().empty() ? std::string("the form") : form.Name())
                     : controls[static_cast<std::size_t>(index)].Name;
  };
  // Siblings, grouped by parent, visible ones only.
  std::vector<std::vector<int>> children(controls.size() + 1);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const TNamedControl& n = controls[i];
    if (!ShowsOnForm(*n.Control))
      continue;
    // Slot 0 gathers the form's own children (Parent -1), and slot k + 1 those of controls[k].
    children[static_cast<std::size_t>(n.Parent + 1)].push_back(static_cast<int>(i));
    const TControl& c = *n.Control;
    const TRect b = c.BoundsRect();
    const TRect client = c.Parent()->ClientRect();
    if (b.Left < client.Left || b.Top < client.Top || b.Right > client.Right ||
        b.Bottom > client.Bottom)
      problems.push_back(n.Name + " leaves the client area of " + nameOf(n.Parent));
    // A check box's or radio button's caption must fit the room beside its
    // mark, as it is drawn there (wrapped, with WordWrap).
    if (const auto* choice = dynamic_cast<const TButtonControl*>(&c);
        choice != nullptr && !choice->DisplayText().empty()) {
      const TSize text = choice->CaptionExtent();
      const TRect room = choice->CaptionArea();
      if (text.cx > room.Width() || text.cy > room.Height())
        problems.push_back("the caption of " + n.Name + " needs " + SizeText(text) + " in " +
                           SizeText({room.Width(), room.Height()}));
    }
    const bool label = dynamic_cast<const TLabel*>(&c) != nullptr;
    const bool button = dynamic_cast<const TButton*>(&c) != nullptr;
    if ((label || button) && !c.Caption().empty()) {
      // The caption as drawn: an accelerator's mark takes no room.
      const auto* asLabel = dynamic_cast<const TLabel*>(&c);
      const std::string shown =
          asLabel != nullptr ? asLabel->DisplayText() : ParseAccelText(c.Caption()).Text;
      const TSize text = Backend().TextExtent(c.EffectiveFont().Desc(), shown);
      const int edge = button ? 2 * ButtonEdge : 0;
      // A caption that fills the room exactly still fits. A button 75 wide leaves 75 - 6 = 69, so
      // a text of 69 passes and one of 70 is reported. A button narrower than its edges would give
      // a negative room, which the message shows as 0.
      if (text.cx > c.Width() - edge || text.cy > c.Height() - edge)
        problems.push_back(
            "the caption of " + n.Name + " needs " + SizeText(text) + " in " +
            SizeText({std::max(0, c.Width() - edge), std::max(0, c.Height() - edge)}));
    }
  }
  for (std::vector<int>& group : children) {
    // Sorted by left edge, each control is compared only with those that
    // start before it ends, so that a row of many children costs about
    // their number.
    std::sort(group.begin(), group.end(), [&](int a, int b) {
      return controls[a].Control->Left() < controls[b].Control->Left();
    });
    for (std::size_t i = 0; i < group.size(); ++i) {
      const TRect a = controls[group[i]].Control->BoundsRect();
      if (a.IsEmpty())
        continue;
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        const TRect b = controls[group[j]].Control->BoundsRect();
        // With the group in order of Left, every later control starts at or beyond this edge too,
        // so the scan can stop. Controls that merely touch, one ending at 50 and the next starting
        // at 50, do not overlap.
        if (b.Left >= a.Right)
          break;
        if (!b.IsEmpty() && b.Top < a.Bottom && a.Top < b.Bottom)
          problems.push_back(controls[group[i]].Name + " and " + controls[group[j]].Name +
                             " overlap");
      }
    }
  }
  return problems;
}

TMinSizeResult FindMinSize(TFormSession& session) {
  TMinSizeResult r;
  r.Design = session.DesignSize();
  r.DesignProblems = LayoutProblems(session, r.Design);
  if (!r.DesignProblems.empty()) {
    r.DesignSound = false;
    r.Size = r.Design;
    return r;
  }
  int width = r.Design.cx;
  // Stops at the first unsound width: if 200 is sound and 199 is not, the result is 200, even if
  // some width below 199 would be sound again.
  while (width > 1 && LayoutProblems(session, {width - 1, r.Design.cy}).empty())
    --width;
  int height = r.Design.cy;
  while (height > 1 && LayoutProblems(session, {r.Design.cx, height - 1}).empty())
    --height;
  // Ends at the latest at the design size, found sound above. From 100x50 with a design of 102x200
  // it tries 101x51, 102x52, then 102x53, the width staying at its cap.
  while (!LayoutProblems(session, {width, height}).empty() &&
         (width < r.Design.cx || height < r.Design.cy)) {
    width = std::min(width + 1, r.Design.cx);
    height = std::min(height + 1, r.Design.cy);
  }
  r.Size = {width, height};
  // After the joint growth this list can be empty although the width is above 1, since both axes
  // moved together and this pair was not tried before.
  if (width > 1)
    r.NarrowerProblems = LayoutProblems(session, {width - 1, height});
  if (height > 1)
    r.LowerProblems = LayoutProblems(session, {width, height - 1});
  return r;
}

std::string MinSizeText(const TMinSizeResult& r) {
  std::string out;
  if (!r.DesignSound) {
    out = "the form is not sound at its design size " + SizeText(r.Design) + ":\n";
    for (const std::string& p : r.DesignProblems)
      out += "  " + p + "\n";
    return out;
  }
  out = std::to_string(r.Size.cx) + " " + std::to_string(r.Size.cy) + "\n";
  // Writes nothing for an empty list, so a result of 1 on an axis never prints a heading with size
  // 0.
  auto below = [&](const char* what, TSize at, const std::vector<std::string>& problems) {
    if (problems.empty())
      return;
    out += std::string("at ") + SizeText(at) + " (" + what + "):\n";
    for (const std::string& p : problems)
      out += "  " + p + "\n";
  };
  below("one pixel narrower", {r.Size.cx - 1, r.Size.cy}, r.NarrowerProblems);
  below("one pixel lower", {r.Size.cx, r.Size.cy - 1}, r.LowerProblems);
  return out;
}

std::string MinSizeJson(const TMinSizeResult& r) {
  std::string out = "{\"design\": {\"width\": " + std::to_string(r.Design.cx) +
                    ", \"height\": " + std::to_string(r.Design.cy) + "}, ";
  out += "\"sound\": " + std::string(r.DesignSound ? "true" : "false") + ", ";
  // An unsound design ends the object here, with "problems" in place of the size and the two
  // lists, so a reader has to look at "sound" first.
  if (!r.DesignSound)
    return out + "\"problems\": " + JsonList(r.DesignProblems) + "}\n";
  out += "\"width\": " + std::to_string(r.Size.cx) + ", \"height\": " + std::to_string(r.Size.cy);
  out += ", \"narrower\": " + JsonList(r.NarrowerProblems);
  out += ", \"lower\": " + JsonList(r.LowerProblems) + "}\n";
  return out;
}

}  // namespace formview
