// The headless backend with the text metrics of a real window: captions are
// measured with the library's own font engine, as the SDL backend measures
// them, so that labels size themselves, and pictures come out, as the window
// on a display shows them. Frame, screen and density stay the headless
// backend's fixed ones, so that every run lays out the same.
#pragma once

#include "backends/headless/HeadlessBackend.h"

namespace formview {

class TRenderBackend : public cl::THeadlessBackend {
 public:
  cl::TSize TextExtent(const cl::TFontDesc& font, std::string_view text) override;
  // The face TextExtent measures with is its own metric.
  cl::TTextMetric& TextMetric(const cl::TFontDesc& font) override;
};

}  // namespace formview
