// Pictures of a form: the form shown on the headless backend, resized
// through the real size messages in the order given, and what its window
// shows after each size painted a band of rows at a time and written out as
// it is painted.
//
// No picture is ever held whole: the form is never painted into a frame of
// its client area (which at 32767x32767 would take 4 GiB), only into one
// band of BandRows rows, which goes to the PNG before the next is painted.
// So render holds one band of the picture it writes, and a sheet one band
// of the sheet, whatever the sizes; the pictures of a sheet wait on disk
// (RowSpool.h) until the sheet is written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formview/CommandLine.h"
#include "formview/FormLoader.h"
#include "graphics/Bitmap.h"

namespace formview {

// The rows of a band: 64 rows of the widest picture (32767 pixels) are
// 8 MiB.
inline constexpr int BandRows = 64;
// The widest sheet render writes, margins included; its band is 32 MiB.
inline constexpr int MaxSheetWidth = 4 * MaxDimension;

// Raises EUsageError when the sizes make a picture wider than render may
// write (a sheet wider than MaxSheetWidth), so that the command line is
// refused before any work.
void CheckRenderSizes(const std::vector<cl::TSize>& sizes, bool sheet);

// Gets the first `rows` rows of `band`, the next rows of a picture from
// the top down; the band is as wide as the picture.
using TBandSink = std::function<void(const cl::TBitmap32& band, int rows)>;

// Shows the session's form, as the loop would, without painting it.
void ShowForRender(TFormSession& session);

// Resizes the shown form to `size` through the real size messages, then
// paints the picture its window shows there `bandRows` rows at a time,
// giving each band to `sink`: the pixels of TForm::PaintTo at that size.
// Raises EToolError when the window does not take the size.
void RenderSize(TFormSession& session, cl::TSize size, int bandRows, const TBandSink& sink);

// The file a picture of `size` goes to for --out `out` without --sheet:
// "shot.png" gives "shot-640x480.png".
std::string PictureName(const std::string& out, cl::TSize size);

// The render command: writes one PNG per size, or the sheet to `out`. The
// sizes and the outputs are checked before the form is loaded, and the
// outputs replaced only by complete files. Memory that runs out while a
// size is rendered is an EToolError saying so ("out of memory rendering
// 640x480"). Gives the exit code.
int RenderCommand(const std::string& formPath, const std::vector<cl::TSize>& sizes,
                  const std::string& out, bool sheet);

}  // namespace formview
