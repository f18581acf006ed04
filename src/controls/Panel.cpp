/*
 * Registers TPanel's class information by publishing a list of names over TCustomPanel's, and
 * answers by exact type how its bounds are written.
 */
#include "controls/Panel.h"

#include <typeinfo>

namespace cl {

// Keep the bound equal to the names: a larger one leaves null pointers that the loop below hands
// to Publish.
const char* const PanelPublishedNames[36] = {
    "Align",          "Alignment",   "BevelInner",  "BevelOuter",  "BevelWidth",  "BorderWidth",
    "BorderStyle",    "DragCursor",  "DragMode",    "Enabled",     "Caption",     "Color",
    "Ctl3D",          "Font",        "Locked",      "ParentColor", "ParentCtl3D", "ParentFont",
    "ParentShowHint", "PopupMenu",   "ShowHint",    "TabOrder",    "TabStop",     "Visible",
    "OnClick",        "OnDblClick",  "OnDragDrop",  "OnDragOver",  "OnEndDrag",   "OnEnter",
    "OnExit",         "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnResize",    "OnStartDrag"};

const TClassInfo& TPanel::StaticClassInfo() {
  // Built on the first call only; later calls return the same object.
  static const TClassInfo* info = [] {
    TClassBuilder<TPanel> b("TPanel", &TCustomPanel::StaticClassInfo());
    for (const char* name : PanelPublishedNames)
      b.Publish(name);
    return b.Build();
  }();
  return *info;
}

TControl::TBoundsWriting TPanel::OwnBoundsWriting() const {
  // A descendant of TPanel gets Hooks, even if it overrides nothing.
  return typeid(*this) == typeid(TPanel) ? TBoundsWriting::MovesAndSizes : TBoundsWriting::Hooks;
}

}  // namespace cl
