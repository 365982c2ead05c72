// Sampling a photograph on a grid.
#include "imaging/photo_samples.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/colour_difference.h"
#include "retardation/exposure.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

LinearSamples sampleLinearLight(const Photograph& photograph) {
    const double pixels = static_cast<double>(photograph.width) * photograph.height;
    const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kMostSamples))));
    const LevelDecoder decoder(photograph.bits);
    LinearSamples samples;
    for (int y = step / 2; y < photograph.height; y += step) {
        readRows({&photograph}, 0, y, photograph.width, 1,
                 [&](int, const std::vector<std::vector<unsigned>>& rows) {
                     for (int x = step / 2; x < photograph.width; x += step) {
                         const unsigned* levels = &rows[0][3 * static_cast<std::size_t>(x)];
                         if (*std::max_element(levels, levels + 3) >= decoder.fullScale()) {
                             continue;  // clipped: its colour is not the light's
                         }
                         const Vector3 linear{decoder.linear(levels[0]), decoder.linear(levels[1]),
                                              decoder.linear(levels[2])};
                         if (luminanceOfLinearSrgb(linear) >= kLeastHueLuminance) {
                             samples.push_back(linear);
                         }
                     }
                 });
    }
    return samples;
}

}  // namespace mavo
