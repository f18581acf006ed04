// TPanel: the panel as forms use it, with its properties published.
#pragma once

#include "classlib/CustomPanel.h"

namespace cl {

class TPanel : public TCustomPanel {
  CL_CLASS(TPanel)
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// The properties and events a panel publishes, in their order; classes
// derived from TCustomPanel publish the same list.
extern const char* const PanelPublishedNames[36];

}  // namespace cl
