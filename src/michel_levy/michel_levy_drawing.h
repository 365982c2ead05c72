// Drawing the Michel-Levy chart with cairo onto any surface: PDF, SVG or an image.
#pragma once

#include <cairo.h>

#include <vector>

#include "retardation/chart_rows.h"
#include "michel_levy/michel_levy_layout.h"
#include "michel_levy/michel_levy_chart.h"

namespace mavo {

// Draws the whole page and returns the characters of its text that its font lacks ("" when it
// has them all). The user space of `cr` is in points with the origin at the top left of
// the page; on an image surface the field is painted pixel by pixel, elsewhere as a gradient.
std::string drawMichelLevyChart(cairo_t* cr, const MichelLevyLayout& layout,
                         const MichelLevyChart& chart, const std::vector<ChartRow>& rows);

}  // namespace mavo
