// A colour as a photograph at another exposure records it: the same light scaled, each channel
// then clipped where the sensor saturates.
#pragma once

#include <optional>

#include "colorimetry/rgb8.h"
#include "colorimetry/vector3.h"

namespace mavo {

// Below this luminance (1 % of white, full transmission) a colour carries too little light for
// its hue to be told: scaled up, its 8-bit rounding would decide what it looks like.
constexpr double kLeastHueLuminance = 0.01;

// Whether an 8-bit sRGB colour is bright enough to carry a hue.
bool carriesHue(const Rgb8& colour);

// `linear` (linear sRGB) scaled so that its luminance becomes `luminance`, each channel then
// clipped at 1; nothing when `linear` is darker than kLeastHueLuminance.
std::optional<Vector3> atLuminance(const Vector3& linear, double luminance);

}  // namespace mavo
