/*
 * Passes the class information of the library's own components to RegisterClass, one class after
 * another, in a single call.
 */
#include "classlib/Form.h"
#include "classlib/Menus.h"
#include "classlib/Timer.h"

namespace cl {

void RegisterLibraryClasses() {
  // Pointers, since an initializer list cannot hold references.
  for (const TClassInfo* info :
       {&TComponent::StaticClassInfo(), &TControl::StaticClassInfo(),
        &TWinControl::StaticClassInfo(), &TCustomControl::StaticClassInfo(),
        &TGraphicControl::StaticClassInfo(), &TForm::StaticClassInfo(),
        &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo(), &TTimer::StaticClassInfo()})
    RegisterClass(*info);
}

}  // namespace cl
