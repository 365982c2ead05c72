// Sampling a photograph on a grid.
#include "imaging/photo_samples.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/colour_difference.h"
#include "imaging/photograph_rows.h"
#include "retardation/exposure.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

LinearSamples sampleLinearLight(const Photograph& photograph, LevelCurve curve) {
    const double pixels = static_cast<double>(photograph.width) * photograph.height;
    const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kMostSamples))));
    const LevelDecoder decoder(photograph.bits, curve);
    LinearSamples samples;
    // One pass from the top, as the photograph is decoded; the grid's rows are kept.
    readRows({&photograph}, 0, 0, photograph.width, photograph.height,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 if (y % step != step / 2) {
                     return;
                 }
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
    return samples;
}

}  // namespace mavo
