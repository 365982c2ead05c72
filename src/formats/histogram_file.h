// A map's histogram of retardations as CSV (from_nm, to_nm, pixels: one line per bin) or as a
// bar plot in SVG or PNG.
#pragma once

#include <cstdio>
#include <vector>

#include "formats/cairo_plot.h"
#include "retardation/map_statistics.h"

namespace mavo {

void writeHistogramCsv(const std::vector<HistogramBin>& bins, std::FILE* file);
void writeHistogramPlot(const std::vector<HistogramBin>& bins, PlotFormat format,
                        std::FILE* file);

}  // namespace mavo
