// Rescaling a colour's light, as a change of exposure does.
#include "retardation/exposure.h"

#include <algorithm>

#include "colorimetry/colour_difference.h"

namespace mavo {

bool carriesHue(const Rgb8& colour) {
    return luminanceOfLinearSrgb(linearFromSrgb(colour)) >= kLeastHueLuminance;
}

std::optional<Vector3> atLuminance(const Vector3& linear, double luminance) {
    const double own = luminanceOfLinearSrgb(linear);
    // Also keeps the division below away from zero.
    if (own < kLeastHueLuminance) {
        return std::nullopt;
    }
    const double scale = luminance / own;
    Vector3 scaled{};
    for (int channel = 0; channel < 3; ++channel) {
        // Clipping a channel leaves the result darker than `luminance` and shifts its hue: a scale
        // of 3 takes 0.5 and 0.2 to 1.0 and 0.6, no longer 5 to 2.
        scaled[channel] = std::min(1.0, linear[channel] * scale);
    }
    return scaled;
}

}  // namespace mavo
