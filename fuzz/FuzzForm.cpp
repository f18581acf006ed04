#include "FuzzForm.h"

#include <memory>

#include "alpanel/AlPanel.h"
#include "backend/Backend.h"
#include "backends/headless/HeadlessBackend.h"
#include "classlib/Application.h"
#include "controls/StandardControls.h"

namespace fuzzform {

using alpanel::TAligningPanel;
using namespace cl;

const TClassInfo& TForm1::StaticClassInfo() {
  using C = TForm1;
  static const TClassInfo* info = TClassBuilder<C>("TForm1", &TForm::StaticClassInfo())
                                      .Method("FormCreate", &C::FormCreate)
                                      .Method("FormDestroy", &C::FormDestroy)
                                      .Method("FormResize", &C::FormResize)
                                      .Method("Button1Click", &C::Button1Click)
                                      .Method("Pressed", &C::Pressed)
                                      .Build();
  return *info;
}

void SetUpOnce() {
  static const bool done = [] {
    SetBackend(std::make_unique<THeadlessBackend>());
    // Never destroyed: the fuzzer leaves the process with exit(), and every
    // form an input makes is freed before the next input. The pointer is
    // kept so that the leak checker sees the scope as still in use.
    static TApplicationScope* scope = new TApplicationScope();
    (void)scope;
    RegisterStandardClasses();
    RegisterClass(TAligningPanel::StaticClassInfo());
    RegisterClass(TForm1::StaticClassInfo());
    return true;
  }();
  (void)done;
}

std::vector<std::uint8_t> WithSignature(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> stream = {'T', 'P', 'F', '0'};
  stream.insert(stream.end(), data, data + size);
  return stream;
}

}  // namespace fuzzform
