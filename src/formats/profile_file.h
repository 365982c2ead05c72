// A profile along a line as CSV (one line per sample) or as a plot in SVG or PNG: the colours
// measured and fitted, strip over strip, and the fitted retardation along the line.
#pragma once

#include <cstdio>
#include <vector>

#include "colorimetry/rgb8.h"
#include "formats/cairo_plot.h"
#include "retardation/profile_sample.h"

namespace mavo {

void writeProfileCsv(const std::vector<ProfileSample>& samples, std::FILE* file);
void writeProfilePlot(const std::vector<ProfileSample>& samples, PlotFormat format,
                      std::FILE* file);

}  // namespace mavo
