// The chart canvas drawn off-screen, pixel for pixel as the X painter draws it on a 24-bit
// TrueColor screen: the background, one line per row, then the overlay of the shared plan.
#pragma once

#include <vector>

#include "retardation/chart_rows.h"
#include "colorimetry/rgb8.h"

namespace mavo {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // red, green, blue per pixel, row by row from the top

    Rgb8 at(int x, int y) const;
};

// The canvas background of the built-in resources ("*canvas.background: black").
constexpr Rgb8 kCanvasBackground = {0, 0, 0};

// The whole canvas with `rows` (one per retardation step) in their shown colours.
RgbImage rasteriseChart(const std::vector<ChartRow>& rows);

}  // namespace mavo
