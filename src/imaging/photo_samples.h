// A photograph's pixels sampled on an even grid, for what is estimated from the whole picture
// (the open field's light): the colours of some 65 thousand pixels, read top to bottom.
#pragma once

#include "imaging/photograph.h"
#include "retardation/open_field_estimate.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

// At most about this many pixels are sampled.
constexpr double kMostSamples = 65536.0;

// The linear light of the grid's pixels (1 at full scale, through `curve`), leaving out
// those the camera clipped and those too dark to carry a hue. Reads `photograph` once: it cannot
// be read again.
LinearSamples sampleLinearLight(const Photograph& photograph, LevelCurve curve);

}  // namespace mavo
