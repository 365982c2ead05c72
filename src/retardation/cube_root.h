// A cube root fast enough to take per row and per colour, as CIELAB's compression takes it
// above its knee.
#pragma once

#include "colorimetry/colour_difference.h"

namespace mavo {

// The cube root of t in [kLabKnee, 1.1] to some 10^-15: brought by factors of 8 into
// [0.1375, 1.1], a cubic through cbrt at the Chebyshev nodes of that span (within 1.3 %), then
// two steps of Halley's iteration. Without branches, so that a loop of them runs in vectors.
inline double cubeRootAboveKnee(double t) {
    const bool low = t < 0.1375;
    double x = low ? 8.0 * t : t;
    double root = low ? 0.5 : 1.0;
    const bool lower = x < 0.1375;
    x = lower ? 8.0 * x : x;
    root = lower ? 0.5 * root : root;
    double y = 0.36993545942563794 +
               x * (1.2343684842890172 + x * (-0.9289102437909442 + x * 0.3231314465177088));
    for (int step = 0; step < 2; ++step) {
        const double cube = y * y * y;
        y *= (cube + 2.0 * x) / (2.0 * cube + x);
    }
    return y * root;
}

// CIELAB's compression with that cube root: within some 10^-15 of labCompression for ratios up
// to 1.1.
inline double fastLabCompression(double t) {
    return t > kLabKnee ? cubeRootAboveKnee(t) : t * kLabLineSlope + kLabLineOffset;
}

}  // namespace mavo
