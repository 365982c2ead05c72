// Drawing the Michel-Levy chart with cairo onto any surface: PDF, SVG or an image.
#pragma once

#include <cairo.h>

#include <vector>

#include "export/chart_rows.h"
#include "export/michel_levy_layout.h"
#include "export/michel_levy_options.h"

namespace mavo {

// Draws the whole page. The user space of `cr` is in points with the origin at the top left of
// the page; on an image surface the field is painted pixel by pixel, elsewhere as a gradient.
void drawMichelLevyChart(cairo_t* cr, const MichelLevyLayout& layout,
                         const MichelLevyOptions& options, const std::vector<ChartRow>& rows);

}  // namespace mavo
