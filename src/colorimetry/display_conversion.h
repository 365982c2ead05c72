// Display colours: CIE XYZ to RGB of the CIE 1931 RGB system, negatives clipped, the chart scaled so that
// its largest component is 1.
#pragma once

#include <array>

#include "colorimetry/interference.h"

namespace mavo {

struct Rgb {
    double r, g, b;
};

// One row per output component R, G, B; columns multiply X, Y, Z.
extern const std::array<std::array<double, 3>, 3> xyzToRgbMatrix;

// Row i: R, G, B in 0..1 at retardation 2.5·i nm.
extern std::array<Rgb, kRetardationSteps> displayRows;

Rgb tristimulusToRgb(double x, double y, double z);

// Fills displayRows from tristimulusRows.
void convertAndNormalize();

}  // namespace mavo
