// How far apart two screen colours look: both read as sRGB, taken to CIE XYZ (D65) and CIELAB,
// and compared by the CIE 1976 colour difference ΔE*ab.
#pragma once

#include "colorimetry/rgb8.h"

namespace mavo {

struct Lab {
    double l, a, b;
};

// CIELAB of an 8-bit sRGB colour, relative to the sRGB white.
Lab labFromSrgb(const Rgb8& colour);

// Euclidean distance in CIELAB.
double deltaEab(const Lab& first, const Lab& second);

}  // namespace mavo
