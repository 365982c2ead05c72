// An RGB image as an 8-bit PNG file, through libpng.
#pragma once

#include <cstdio>

#include "chart/chart_raster.h"

namespace mavo {

// Writes the whole PNG to `file`; throws std::runtime_error with libpng's reason if it cannot.
void writePng(const RgbImage& image, std::FILE* file);

}  // namespace mavo
