// The 1000 rows of a chart, 0 nm to 2497.5 nm in steps of 2.5 nm, in the colours of either mode:
// the program's own chart colours or the faithful sRGB rendering.
#pragma once

#include <vector>

#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "colorimetry/rgb8.h"
#include "colorimetry/shown_colour.h"

namespace mavo {

enum class ColourMode { chart, srgb };

struct ChartRow {
    double retardationNm;
    // chart: the engine's tristimulus sums and display colour (0..1), as the program draws them;
    // srgb: XYZ with Y = 1 for the illuminant, and the sRGB-encoded colour (0..1).
    Xyz xyz;
    Rgb rgb;
    Rgb8 shown;  // the 8-bit colour on a 24-bit screen or in the image
};

// A row colour in 0..1 at 8 bits, the way the mode makes a row's shown colour: the chart's top
// 8 bits of the 16-bit screen request, the encoded sRGB rounded.
Rgb8 shownColour(ColourMode mode, const Rgb& colour);

// Runs the engine for the illuminant and observer codes (which must have tables) and gives every
// row in the mode's colours.
std::vector<ChartRow> computeChartRows(ColourMode mode, int illuminantCode, int observerCode);

}  // namespace mavo
