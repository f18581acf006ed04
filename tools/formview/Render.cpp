#include "formview/Render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "base/OutputFile.h"
#include "classlib/Application.h"
#include "formview/Controls.h"
#include "formview/RenderBackend.h"
#include "formview/RowSpool.h"
#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"
#include "graphics/PngWriter.h"

using namespace cl;

namespace formview {

namespace {

constexpr int SheetMargin = 12;
constexpr int SheetLabel = 20;

std::string SizeText(TSize size) {
  return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

long long SheetWidth(const std::vector<TSize>& sizes) {
  long long width = SheetMargin;
  for (const TSize& s : sizes)
    width += s.cx + SheetMargin;
  return width;
}

// The sheet: the pictures side by side on a white ground, a margin before,
// between and after them, each with its size written above it. Its width
// fits an int once CheckRenderSizes has passed the sizes.
TSize SheetSize(const std::vector<TSize>& sizes) {
  int height = 0;
  for (const TSize& s : sizes)
    height = std::max(height, s.cy);
  return {static_cast<int>(SheetWidth(sizes)), height + SheetLabel + 2 * SheetMargin};
}

// Runs `work`, and tells memory that runs out in it in words, as what was
// being done: what the user can do about it is choose a smaller size.
template <class TWork>
void Attempt(const std::string& what, const TWork& work) {
  try {
    work();
  } catch (const std::bad_alloc&) {
    throw EToolError("out of memory " + what);
  }
}

void WritePicture(TFormSession& session, TSize size, TOutputFile& output) {
  Attempt("rendering " + SizeText(size), [&] {
    TPngRowWriter png(output.Stream(), output.Path(), size.cx, size.cy);
    RenderSize(session, size, BandRows,
               [&](const TBitmap32& band, int rows) { png.WriteRows(band, rows); });
    png.Finish();
  });
}

// The sheet: each picture first to the spool, as it is painted, then the
// sheet band by band, the pictures' rows read back into it.
void WriteSheet(TFormSession& session, const std::vector<TSize>& sizes, TOutputFile& output) {
  const std::size_t slash = output.Path().rfind('/');
  TRowSpool spool(slash == std::string::npos ? "." : output.Path().substr(0, slash + 1));
  std::vector<std::uint64_t> places;
  for (const TSize& size : sizes) {
    Attempt("rendering " + SizeText(size), [&] {
      places.push_back(spool.End());
      RenderSize(session, size, BandRows, [&](const TBitmap32& band, int rows) {
        for (int y = 0; y < rows; ++y)
          spool.Add(band.Scanline(y), band.Width());
      });
    });
  }
  const TSize sheet = SheetSize(sizes);
  Attempt("writing the sheet of " + SizeText(sheet), [&] {
    TPngRowWriter png(output.Stream(), output.Path(), sheet.cx, sheet.cy);
    TBitmap32 band(sheet.cx, std::min(BandRows, sheet.cy));
    TCanvas canvas(band);
    canvas.Brush().Style = TBrushStyle::Clear;
    constexpr int PictureTop = SheetMargin + SheetLabel;
    for (int top = 0; top < sheet.cy; top += band.Height()) {
      const int rows = std::min(band.Height(), sheet.cy - top);
      band.Fill(0xFFFFFFFFu);
      // The labels are written in every band, clipped to it, so that one
      // cut by a band's edge comes out as written whole.
      canvas.SetOrigin({0, -top});
      int x = SheetMargin;
      for (const TSize& size : sizes) {
        canvas.TextOut(x, SheetMargin, SizeText(size));
        x += size.cx + SheetMargin;
      }
      x = SheetMargin;
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int end = std::min(top + rows, PictureTop + sizes[i].cy);
        for (int y = std::max(top, PictureTop); y < end; ++y) {
          std::uint32_t* row = band.Scanline(y - top) + x;
          spool.Read(places[i], row, sizes[i].cx);
          for (int k = 0; k < sizes[i].cx; ++k)
            row[k] |= 0xFF000000u;
        }
        x += sizes[i].cx + SheetMargin;
      }
      png.WriteRows(band, rows);
    }
    png.Finish();
  });
}

}  // namespace

void CheckRenderSizes(const std::vector<TSize>& sizes, bool sheet) {
  if (sheet && SheetWidth(sizes) > MaxSheetWidth)
    throw EUsageError("a sheet of these sizes would be " + std::to_string(SheetWidth(sizes)) +
                      " pixels wide, margins included; a sheet may be at most " +
                      std::to_string(MaxSheetWidth));
}

void ShowForRender(TFormSession& session) {
  session.Form().Show();
  Application->ProcessMessagesUnpainted();
  // The bands come next, and a machine short of memory must fail on them,
  // not in fontconfig's load.
  TFontEngine::Default().LoadLibraries();
}

void RenderSize(TFormSession& session, TSize size, int bandRows, const TBandSink& sink) {
  TForm& form = session.Form();
  auto& headless = dynamic_cast<THeadlessBackend&>(Backend());
  headless.ResizeWindow(form.NativeWindow(), size.cx, size.cy);
  // Painting is left to the bands: the loop's painting would allocate a
  // frame of the whole client area.
  Application->ProcessMessagesUnpainted();
  if (form.ClientWidth() != size.cx || form.ClientHeight() != size.cy)
    throw EToolError("the window did not take the size " + SizeText(size));
  TBitmap32 band(size.cx, std::min(bandRows, size.cy));
  for (int top = 0; top < size.cy; top += band.Height()) {
    // Each band starts as a new frame does, so that what the form leaves
    // unpainted is what it leaves in a frame painted whole.
    band.Fill(0xFF000000u);
    form.PaintBand(band, top);
    sink(band, std::min(band.Height(), size.cy - top));
  }
}

// Only a lower-case ".png" after at least one other character is cut: "shot.PNG" gives
// "shot.PNG-640x480.png".
std::string PictureName(const std::string& out, TSize size) {
  std::string stem = out;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
    stem.resize(stem.size() - 4);
  return stem + "-" + SizeText(size) + ".png";
}

int RenderCommand(const std::string& formPath, const std::vector<TSize>& sizes,
                  const std::string& out, bool sheet) {
  CheckRenderSizes(sizes, sheet);
  std::vector<std::unique_ptr<TOutputFile>> outputs;
  if (sheet) {
    outputs.push_back(std::make_unique<TOutputFile>(out));
  } else {
    for (const TSize& size : sizes)
      outputs.push_back(std::make_unique<TOutputFile>(PictureName(out, size)));
  }
  const TPreparedForm prepared = LoadFormFile(formPath);
  for (const std::string& note : prepared.Notes)
    std::fprintf(stderr, "formview: %s\n", note.c_str());
  TFormSession session(prepared, std::make_unique<TRenderBackend>());
  ShowForRender(session);
  if (sheet) {
    WriteSheet(session, sizes, *outputs[0]);
  } else {
    for (std::size_t i = 0; i < sizes.size(); ++i)
      WritePicture(session, sizes[i], *outputs[i]);
  }
  if (session.HandlerErrors() > 0)
    return 1;
  for (auto& output : outputs)
    output->Commit();
  return 0;
}

}  // namespace formview
