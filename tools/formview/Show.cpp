/*
 * Loads a form file, prints its notes to stderr and runs the application loop on an SDL backend,
 * or raises EToolError when built without FORMVIEW_HAVE_SDL.
 */
#include "formview/Show.h"

#include <cstdio>
#include <memory>

#include "classlib/Application.h"
#include "formview/FormLoader.h"

#ifdef FORMVIEW_HAVE_SDL
#include "backends/sdl/SdlBackend.h"
#endif

namespace formview {

#ifdef FORMVIEW_HAVE_SDL

bool CanShow() {
  return true;
}

int ShowCommand(const std::string& formPath) {
  const TPreparedForm prepared = LoadFormFile(formPath);
  for (const std::string& note : prepared.Notes)
    std::fprintf(stderr, "formview: %s\n", note.c_str());
  std::unique_ptr<cl::TBackend> backend;
  try {
    backend = std::make_unique<cl::TSdlBackend>();
  } catch (const cl::Exception& e) {
    throw EToolError(e.Message());
  }
  // The session takes over the backend and must exist before Run; as a local it outlives the loop.
  TFormSession session(prepared, std::move(backend));
  cl::Application->Run();
  return 0;
}

#else

bool CanShow() {
  return false;
}

int ShowCommand(const std::string&) {
  throw EToolError("show is not available: this build has no SDL2, only the headless backend");
}

#endif

}  // namespace formview
