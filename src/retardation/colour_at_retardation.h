// The colour of the Michel-Levy chart's field at any retardation from 0 to 2500 nm, from the 1000
// rows of the chart, so that the field and mavo's chart (and its CSV) agree row for row.
#pragma once

#include <vector>

#include "retardation/chart_rows.h"
#include "colorimetry/rgb8.h"

namespace mavo {

// The colour at `retardationNm`: at 2.5·i nm exactly row i's shown colour; between two rows the
// straight mix of their 0..1 components, made 8-bit as the rows are.
Rgb8 colourAtRetardation(const std::vector<ChartRow>& rows, ColourMode mode, double retardationNm);

}  // namespace mavo
