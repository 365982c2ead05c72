// The eye through the engine's faithful rendering, or a camera's channels as the engine's sums.
#include "sensor.h"

#include <algorithm>
#include <stdexcept>

#include "colorimetry/srgb_space.h"

namespace mavo {

Sensor Sensor::eye(int illuminantCode) {
    const std::optional<WeightedCmf> weighted = cieWeightedObserver(illuminantCode, 1);
    if (!weighted) {
        throw std::invalid_argument("no table for this illuminant");
    }
    Sensor sensor(*weighted);
    sensor.eye_.emplace(*weighted);
    return sensor;
}

Sensor Sensor::camera(const CameraChannels& channels, int illuminantCode, bool whiteBalanced,
                      std::optional<int> balanceCode) {
    const SpectralTable* lamp = cieIlluminantTable(illuminantCode);
    const SpectralTable* balance = cieIlluminantTable(balanceCode.value_or(illuminantCode));
    if (lamp == nullptr || balance == nullptr) {
        throw std::invalid_argument("no table for this illuminant");
    }
    // A channel's response is Σ transmission · lamp · sensitivity, the sum the engine makes of
    // an observer's weighted colour-matching values.
    Sensor sensor(weightObserver(channels, *lamp));
    SpectralTable whole{};
    whole.fill(1.0);
    const Vector3 white =
        toVector(transmittedTristimulus(whole, weightObserver(channels, *balance)));
    const double brightest = std::max({white[0], white[1], white[2]});
    if (!(brightest > 0.0) || (whiteBalanced && !(std::min({white[0], white[1], white[2]}) > 0.0))) {
        throw std::invalid_argument("the camera sees nothing of this lamp in some channel");
    }
    // A balance on another lamp keeps that lamp's brightness: only the colour is off.
    const double level = toVector(transmittedTristimulus(whole, sensor.weighted_))[1] / white[1];
    for (int c = 0; c < 3; ++c) {
        sensor.gains_[c] = (whiteBalanced ? level / white[c] : 1.0 / brightest);
    }
    return sensor;
}

Vector3 Sensor::linear(const SpectralTable& transmission) const {
    const Xyz sums = transmittedTristimulus(transmission, weighted_);
    Vector3 levels;
    if (eye_) {
        const Rgb encoded = eye_->render(sums).srgb;
        levels = {decodeSrgb(encoded.r), decodeSrgb(encoded.g), decodeSrgb(encoded.b)};
    } else {
        const Vector3 raw = toVector(sums);
        levels = {raw[0] * gains_[0], raw[1] * gains_[1], raw[2] * gains_[2]};
    }
    if (processing_) {
        levels = multiply(*processing_, levels);
        for (double& level : levels) {
            level = std::max(level, 0.0);
        }
    }
    return levels;
}

}  // namespace mavo
