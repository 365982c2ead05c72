// The colour field of the Michel-Levy chart: each column shows the colour of its retardation.
#pragma once

#include <cairo.h>

#include <vector>

#include "retardation/chart_rows.h"
#include "michel_levy/michel_levy_layout.h"

namespace mavo {

// Fills the field. On an image surface every pixel column gets the colour of the retardation at
// its centre, written straight into the pixels so nothing smooths it; on a vector surface the
// field is a gradient with a stop at every row, which the viewer interpolates at its own
// resolution.
void paintColourField(cairo_t* cr, const MichelLevyLayout& layout,
                      const std::vector<ChartRow>& rows, ColourMode mode);

}  // namespace mavo
