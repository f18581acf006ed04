// The program entry: no arguments, one window, exit code 0.
#include "classlib/Application.h"
#include "demo/TestUnit.h"

int main() {
  cl::TApplicationScope application;
  RegisterTestUnitClasses();
  cl::Application->Initialize();
  cl::Application->CreateForm(Form1);
  cl::Application->Run();
  return 0;
}
