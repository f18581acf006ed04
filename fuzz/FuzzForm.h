// What the stored-form fuzzers share: the root form they read into, the
// classes a stream may name, and the one-time set-up of a headless
// application for forms to live in.
//
// A fuzz input is a binary stored form without its signature: the bytes
// after "TPF0". Its root object must name the class TForm1, as the
// program's own main window does, so that the program's definition (with
// its children written out) seeds the fuzzers as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "classlib/Form.h"

namespace fuzzform {

// Stands in for the program's main window class: a form with the published
// methods that the program's definition and the seeds bind events to, each
// of its own shape.
class TForm1 : public cl::TForm {
  CL_CLASS(TForm1)
 public:
  explicit TForm1(cl::TComponent* owner) : cl::TForm(owner) {}
  void FormCreate(cl::TObject*) {}
  void FormDestroy(cl::TObject*) {}
  void FormResize(cl::TObject*) {}
  void Button1Click(cl::TObject*) {}
  void Pressed(cl::TObject*, cl::TMouseButton, cl::TShiftState, int, int) {}
};

// Sets up, once, a headless backend and an application that lives until
// the process ends, and registers the library's controls, the aligning
// panel and TForm1.
void SetUpOnce();

// "TPF0" followed by `data`.
std::vector<std::uint8_t> WithSignature(const std::uint8_t* data, std::size_t size);

// Traps, so that libFuzzer stops with the input, when `condition` is false.
inline void Check(bool condition) {
  if (!condition)
    __builtin_trap();
}

}  // namespace fuzzform
