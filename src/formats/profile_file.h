// A profile along a line as CSV (one line per sample) or as a plot in SVG or PNG: the colours
// measured and fitted, strip over strip, and the fitted retardation along the line.
#pragma once

#include <cstdio>
#include <vector>

#include "colorimetry/rgb8.h"
#include "formats/cairo_plot.h"

namespace mavo {

struct ProfileSample {
    int x, y;
    Rgb8 measured;   // the sample's share of the open field, as 8-bit sRGB
    double fittedNm;
    Rgb8 fitted;     // the fitted row's colour
    double distance; // ΔE*ab between the two, as map tells it for the row
    unsigned flags = 0;  // PixelFlag bits: clipped, lower-bound
};

void writeProfileCsv(const std::vector<ProfileSample>& samples, std::FILE* file);
void writeProfilePlot(const std::vector<ProfileSample>& samples, PlotFormat format,
                      std::FILE* file);

}  // namespace mavo
