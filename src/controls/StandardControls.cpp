/*
 * Fills the class registry in one pass, library classes first and then the controls, and hands the
 * application its message box maker; it keeps no state of its own.
 */
#include "controls/StandardControls.h"

#include "classlib/Application.h"
#include "classlib/TypInfo.h"
#include "controls/Bevel.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/CustomPanel.h"
#include "controls/Edit.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/ListBox.h"
#include "controls/MessageForm.h"
#include "controls/Panel.h"
#include "controls/RadioButton.h"
#include "controls/RadioGroup.h"
#include "controls/ScrollBar.h"

namespace cl {

// The demo's main reaches this through RegisterTestUnitClasses, before CreateForm.
void RegisterStandardClasses() {
  RegisterLibraryClasses();
  // The list holds addresses because an initializer list cannot hold references; no TClassInfo is
  // copied into it.
  for (const TClassInfo* info :
       {&TCustomPanel::StaticClassInfo(), &TPanel::StaticClassInfo(), &TBevel::StaticClassInfo(),
        &TLabel::StaticClassInfo(), &TButton::StaticClassInfo(), &TEdit::StaticClassInfo(),
        &TCheckBox::StaticClassInfo(), &TRadioButton::StaticClassInfo(),
        &TGroupBox::StaticClassInfo(), &TRadioGroup::StaticClassInfo()})
    RegisterClass(*info);
  RegisterClass(TScrollBar::StaticClassInfo());
  RegisterClass(TListBox::StaticClassInfo());
  // Only the function's address is passed, so no message form is created here.
  TApplication::SetMessageBoxFactory(&CreateMessageForm);
}

}  // namespace cl
