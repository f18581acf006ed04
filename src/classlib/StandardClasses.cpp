/*
 * Enters the library's component and control classes in the registry, so that FindClass can
 * resolve their names. A repeated call changes nothing, since the registry accepts the same class
 * information again.
 */
#include "classlib/Bevel.h"
#include "classlib/Button.h"
#include "classlib/Form.h"
#include "classlib/Label.h"
#include "classlib/Menus.h"
#include "classlib/Panel.h"
#include "classlib/Timer.h"

namespace cl {

void RegisterStandardClasses() {
  // A class left out here stays unknown to FindClass until something else registers it.
  for (const TClassInfo* info :
       {&TComponent::StaticClassInfo(), &TControl::StaticClassInfo(),
        &TWinControl::StaticClassInfo(), &TCustomControl::StaticClassInfo(),
        &TGraphicControl::StaticClassInfo(), &TCustomPanel::StaticClassInfo(),
        &TPanel::StaticClassInfo(), &TBevel::StaticClassInfo(), &TLabel::StaticClassInfo(),
        &TButton::StaticClassInfo(), &TForm::StaticClassInfo(), &TPopupMenu::StaticClassInfo(),
        &TMenuItem::StaticClassInfo(), &TTimer::StaticClassInfo()})
    RegisterClass(*info);
}

}  // namespace cl
