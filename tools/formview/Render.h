// Pictures of a form: the form shown on the headless backend, resized
// through the real size messages in the order given, and what its window
// shows after each size taken as it is.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "formview/FormLoader.h"
#include "graphics/Bitmap.h"

namespace formview {

// Shows the session's form and gives the picture its window shows at each
// client size in turn.
std::vector<cl::TBitmap32> RenderSizes(TFormSession& session, const std::vector<cl::TSize>& sizes);

// One picture with `pictures` side by side on a white ground, each with its
// size written above it.
cl::TBitmap32 MakeSheet(const std::vector<cl::TBitmap32>& pictures);

// The file a picture of `size` goes to for --out `out` without --sheet:
// "shot.png" gives "shot-640x480.png".
std::string PictureName(const std::string& out, cl::TSize size);

// The render command: writes one PNG per size, or the sheet to `out`. The
// outputs are checked before the form is loaded and replaced only by
// complete files. Gives the exit code.
int RenderCommand(const std::string& formPath, const std::vector<cl::TSize>& sizes,
                  const std::string& out, bool sheet);

}  // namespace formview
