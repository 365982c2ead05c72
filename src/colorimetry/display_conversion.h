// Display colours: CIE XYZ to RGB of the CIE 1931 RGB system, negatives clipped, the chart scaled so that
// its largest component is 1.
#pragma once

#include <array>

#include "colorimetry/interference.h"
#include "colorimetry/vector3.h"

namespace mavo {

struct Rgb {
    double r, g, b;
};

// Row i: R, G, B in 0..1 at retardation 2.5·i nm.
using DisplayRows = std::array<Rgb, kRetardationSteps>;

// One row per output component R, G, B; columns multiply X, Y, Z.
extern const Matrix3 xyzToRgbMatrix;

Rgb tristimulusToRgb(double x, double y, double z);

// The largest component of the rows' RGB, 0 when none is positive; a chart above 1 is divided by it.
double displayMaximum(const TristimulusRows& rows);

// The display colour of sums X, Y, Z in a chart of that maximum: negatives clipped to 0, then,
// when the maximum exceeds 1, divided by it.
Rgb displayColour(const Xyz& sums, double maximum);

// The chart's display colours from its tristimulus rows.
DisplayRows normalizedDisplayRows(const TristimulusRows& rows);

}  // namespace mavo
