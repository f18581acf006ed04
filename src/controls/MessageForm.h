// The library's message box, the form TApplication::ShowException shows:
// the text, a stop sign and an OK button.
#pragma once

#include <string>

#include "classlib/Form.h"

namespace cl {

// Makes a message box owned by `owner`, centred on the screen, with
// `caption` as its caption, `text` beside the stop sign and one default OK
// button that ends it with mrOk. The caller shows it modally and frees it.
TForm* CreateMessageForm(TComponent* owner, const std::string& caption, const std::string& text);

}  // namespace cl
