#include "formview/Render.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/OutputFile.h"
#include "classlib/Application.h"
#include "formview/Controls.h"
#include "formview/RenderBackend.h"
#include "graphics/Canvas.h"
#include "graphics/PngWriter.h"

using namespace cl;

namespace formview {

namespace {

constexpr int SheetMargin = 12;
constexpr int SheetLabel = 20;

std::string SizeText(TSize size) {
  return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

}  // namespace

std::vector<TBitmap32> RenderSizes(TFormSession& session, const std::vector<TSize>& sizes) {
  TForm& form = session.Form();
  form.Show();
  Application->ProcessMessages();
  auto& headless = dynamic_cast<THeadlessBackend&>(Backend());
  std::vector<TBitmap32> pictures;
  pictures.reserve(sizes.size());
  for (const TSize& size : sizes) {
    ResizeClient(form, size.cx, size.cy);
    const THeadlessBackend::TWindowState* window = headless.Window(form.NativeWindow());
    if (window == nullptr || window->Frame.Width() != size.cx || window->Frame.Height() != size.cy)
      throw EToolError("the window did not take the size " + SizeText(size));
    pictures.push_back(window->Frame);
  }
  return pictures;
}

TBitmap32 MakeSheet(const std::vector<TBitmap32>& pictures) {
  long long width = SheetMargin;
  int height = 0;
  for (const TBitmap32& p : pictures) {
    width += p.Width() + SheetMargin;
    height = std::max(height, p.Height());
  }
  if (width > 32767 * 4)
    throw EToolError("the sheet would be wider than " + std::to_string(32767 * 4) + " pixels");
  TBitmap32 sheet(static_cast<int>(width), height + SheetLabel + 2 * SheetMargin, 0xFFFFFFFFu);
  TCanvas canvas(sheet);
  canvas.Brush().Style = TBrushStyle::Clear;
  int x = SheetMargin;
  for (const TBitmap32& p : pictures) {
    canvas.TextOut(x, SheetMargin, SizeText({p.Width(), p.Height()}));
    const int top = SheetMargin + SheetLabel;
    for (int y = 0; y < p.Height(); ++y)
      for (int i = 0; i < p.Width(); ++i)
        sheet.SetPixel(x + i, top + y, p.Pixel(i, y) | 0xFF000000u);
    x += p.Width() + SheetMargin;
  }
  return sheet;
}

std::string PictureName(const std::string& out, TSize size) {
  std::string stem = out;
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
    stem.resize(stem.size() - 4);
  return stem + "-" + SizeText(size) + ".png";
}

int RenderCommand(const std::string& formPath, const std::vector<TSize>& sizes,
                  const std::string& out, bool sheet) {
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
  std::vector<TBitmap32> pictures = RenderSizes(session, sizes);
  if (session.HandlerErrors() > 0)
    return 1;
  try {
    if (sheet) {
      SavePng(MakeSheet(pictures), outputs[0]->TempPath());
    } else {
      for (std::size_t i = 0; i < pictures.size(); ++i)
        SavePng(pictures[i], outputs[i]->TempPath());
    }
  } catch (const EToolError&) {
    throw;
  } catch (const Exception& e) {
    throw EToolError(e.Message());
  }
  for (auto& output : outputs)
    output->Commit();
  return 0;
}

}  // namespace formview
