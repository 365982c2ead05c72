// The false colours of a retardation map: viridis, a perceptually uniform colour map that reads
// in order from dark violet to yellow, also in grey and to the colour-blind; pixels without a
// trustworthy answer apart from it.
#pragma once

#include "colorimetry/rgb8.h"

namespace mavo {

// Viridis at `fraction` (0..1, clipped).
Rgb8 viridis(double fraction);

// No answer: black. An answer flagged unlike, whose nearest colour is no match: mid grey, outside
// viridis.
constexpr Rgb8 kNoAnswerColour{0, 0, 0};
constexpr Rgb8 kDoubtfulColour{128, 128, 128};

// An answer flagged ambiguous (another order fits nearly as well): its best guess, its colour
// greyed halfway to kDoubtfulColour, so that the grain still shows where its order is in doubt.
Rgb8 greyed(const Rgb8& colour);

// A lower bound (a first-order grey that a dimmer, thicker grain shows too): its viridis colour
// paled halfway to white.
Rgb8 paled(const Rgb8& colour);

// A pixel's colour: its retardation (NaN for none) along lowestNm..highestNm, paled for a lower
// bound and greyed where ambiguous; black without an answer, grey where unlike.
Rgb8 mapColour(double retardationNm, unsigned flags, double lowestNm, double highestNm);

}  // namespace mavo
