// A pixel's answer: the nearest row of the chart, the nearest of another order, their distances,
// and what makes the answer doubtful.
#pragma once

#include <cmath>

namespace mavo {

// What makes a pixel's answer doubtful, one bit each.
enum PixelFlag : unsigned {
    kDarkPixel = 1,         // less light than kLeastHueLuminance of the open field: no hue to read
    kClippedPixel = 2,      // a channel at the camera's full scale
    kAmbiguousPixel = 4,    // a place of another order within the margin of the nearest
    kUnlikePixel = 8,       // even the nearest is farther than kLikeColourDistance
    kSubtractingPixel = 16,  // a pair matched with the plate subtracting (informative)
    kLowerBoundPixel = 32,   // a first-order grey that a dimmer grain of more retardation shows
                             // too: the least retardation that fits, the grain on the diagonal
    kBrighterPixel = 64      // a channel brighter than the open field, which no grain between
                             // polars can be: the analyser out, or the open field wrong
};

struct PixelAnswer {
    int row = -1;       // the nearest row; -1: no answer (too dark at any brightness, no row)
    int otherRow = -1;  // the nearest of another order; -1 when there is none
    float distance = NAN;
    float otherDistance = NAN;
    unsigned flags = 0;

    bool answered() const { return row >= 0; }
};

}  // namespace mavo
