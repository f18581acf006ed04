// TPanel: the panel as forms use it, with its properties published.
#pragma once

#include "controls/CustomPanel.h"

namespace cl {

class TPanel : public TCustomPanel {
  CL_CLASS(TPanel)
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}

 protected:
  // A panel's change of bounds is a window's, and what it marks of a
  // change of size lies inside both areas (TCustomPanel): MovesAndSizes,
  // for a panel of exactly this class.
  TBoundsWriting OwnBoundsWriting() const override;
};

// The properties and events a panel publishes, in their order; classes
// derived from TCustomPanel publish the same list.
extern const char* const PanelPublishedNames[36];

}  // namespace cl
