// One sample of a profile along a line across a photograph: where it lies, the colour seen there,
// and the retardation fitted to it with that row's colour.
#pragma once

#include "colorimetry/rgb8.h"

namespace mavo {

struct ProfileSample {
    int x, y;
    Rgb8 measured;   // the sample's share of the open field, as 8-bit sRGB
    double fittedNm;
    Rgb8 fitted;     // the fitted row's colour
    double distance; // ΔE*ab between the two, as map tells it for the row
    unsigned flags = 0;  // PixelFlag bits: clipped, lower-bound
};

}  // namespace mavo
