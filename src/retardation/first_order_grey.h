// The map's answer of a grey of the first order read by its brightness (firstOrderGreyRow): one
// step after the search of the chart, the same for every way of searching it.
#pragma once

#include "colorimetry/vector3.h"
#include "retardation/pixel_answer.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// The searched answer of a dimmed comparison of `colourLinear` with the row of a grey of the first
// order (firstOrderGreyRow) put first, at its distance, flagged lower-bound; the searched row
// becomes the other candidate and leaves the answer ambiguous where it is of another order. Any
// other answer is returned as it is.
PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, ChartGreys greys,
                                 const Vector3& colourLinear);
// The same where the colour's CIELAB (labFromLinearSrgb of colourLinear) is known already.
PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, ChartGreys greys,
                                 const Vector3& colourLinear, const Lab& colourLab);

}  // namespace mavo
