// What a program that uses the standard controls does once before it reads
// a stored form or shows a message box.
#pragma once

namespace cl {

// Registers every class of the class library and every standard control,
// so that stored forms can name them, and installs the controls' message
// box as the one the application shows. Calling it again does nothing
// more.
void RegisterStandardClasses();

}  // namespace cl
