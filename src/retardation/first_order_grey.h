// A grey of the first order read by its brightness. In a dimmed comparison a near-neutral grey fits
// a dimmed white of a high order, or a dimmed first-order white, better than the grain on the
// diagonal whose grey a rendering tints (the eye-adapted first-order greys are bluish), so every
// grey would read alike. A camera's balance and compression bring those greys to neutral anyway:
// for such a pixel the answer is the least retardation whose row is at least as bright as it,
// the grain on the diagonal. Rows are only ever dimmed, never brightened, so no thinner grain can
// show the pixel; a brighter grey reads higher by construction, and the answer is a lower bound.
#pragma once

#include "colorimetry/vector3.h"
#include "retardation/map_answers.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// A grey of the first order is near neutral: C*ab at most kGreyChroma at L* 100, and in
// proportion to L* + 16 below (dimming a colour scales L* + 16 and C*ab alike, so a dimmed grain
// of a clear hue stays as far from neutral as on the diagonal).
double greyChromaLimit(double lightness);

// The first order's white: its brightest row.
int firstOrderWhiteRow(const ComparedRows& rows);

// Where a dimmed comparison of `colourLinear` found `searchedRow`, of an order above the first
// (a dimmed white of a high order), and the colour is a grey (greyChromaLimit) no brighter than
// the first order's white: the least row within `limits` at least as bright as the colour, up to
// that white. -1 otherwise: where the search found the first order, the hue has told the place.
int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const ComparedRows& rows,
                      const LookupLimits& limits);

// The searched answer of a dimmed comparison of `colourLinear` with the row of a grey of the first
// order (firstOrderGreyRow) put first, at its distance, flagged lower-bound; the searched row
// becomes the other candidate and leaves the answer ambiguous. Any other answer is returned as it
// is.
PixelAnswer firstOrderGreyAnswer(PixelAnswer searched, const ComparedRows& rows,
                                 const LookupLimits& limits, const Vector3& colourLinear);

}  // namespace mavo
