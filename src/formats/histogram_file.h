// A histogram of retardations as CSV (from_nm, to_nm, then the count: one line per bin) or as a
// bar plot in SVG or PNG: a map's pixels, or the grains of a table of grains.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "formats/cairo_plot.h"
#include "retardation/map_statistics.h"

namespace mavo {

// What the bins count ("pixels", the default, or "grains"), and the plot's title ("" for a map's:
// "answered pixels per 10 nm of retardation").
struct HistogramWords {
    std::string counted = "pixels";
    std::string title;
};

void writeHistogramCsv(const std::vector<HistogramBin>& bins, std::FILE* file,
                       const HistogramWords& words = {});
void writeHistogramPlot(const std::vector<HistogramBin>& bins, PlotFormat format,
                        std::FILE* file, const HistogramWords& words = {});

}  // namespace mavo
