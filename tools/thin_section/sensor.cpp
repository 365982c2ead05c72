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

Sensor Sensor::camera(const CameraChannels& channels, int illuminantCode, bool whiteBalanced) {
    const SpectralTable* lamp = cieIlluminantTable(illuminantCode);
    if (lamp == nullptr) {
        throw std::invalid_argument("no table for this illuminant");
    }
    // A channel's response is Σ transmission · lamp · sensitivity, the sum the engine makes of
    // an observer's weighted colour-matching values.
    Sensor sensor(weightObserver(channels, *lamp));
    SpectralTable whole{};
    whole.fill(1.0);
    const Vector3 white = toVector(transmittedTristimulus(whole, sensor.weighted_));
    const double brightest = std::max({white[0], white[1], white[2]});
    if (!(brightest > 0.0) || (whiteBalanced && !(std::min({white[0], white[1], white[2]}) > 0.0))) {
        throw std::invalid_argument("the camera sees nothing of this lamp in some channel");
    }
    for (int c = 0; c < 3; ++c) {
        sensor.gains_[c] = 1.0 / (whiteBalanced ? white[c] : brightest);
    }
    return sensor;
}

Vector3 Sensor::linear(const SpectralTable& transmission) const {
    const Xyz sums = transmittedTristimulus(transmission, weighted_);
    if (eye_) {
        const Rgb encoded = eye_->render(sums).srgb;
        return {decodeSrgb(encoded.r), decodeSrgb(encoded.g), decodeSrgb(encoded.b)};
    }
    const Vector3 raw = toVector(sums);
    return {raw[0] * gains_[0], raw[1] * gains_[1], raw[2] * gains_[2]};
}

}  // namespace mavo
