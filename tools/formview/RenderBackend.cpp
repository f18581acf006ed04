/*
 * Answers text queries from the default font engine's face for a name, height, bold and italic.
 */
#include "formview/RenderBackend.h"

#include "graphics/FontEngine.h"

namespace formview {

cl::TSize TRenderBackend::TextExtent(const cl::TFontDesc& font, std::string_view text) {
  return cl::TFontEngine::Default()
      .Face(font.Name, font.Height, font.Bold, font.Italic)
      .TextExtent(text);
}

// The lookup must match TextExtent's field for field, or extents and metrics could come from
// different faces.
cl::TTextMetric& TRenderBackend::TextMetric(const cl::TFontDesc& font) {
  return cl::TFontEngine::Default().Face(font.Name, font.Height, font.Bold, font.Italic);
}

}  // namespace formview
