// The tables of the calibration: the sRGB curve evaluated once per level.
#include "retardation/pixel_calibration.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/srgb_space.h"

namespace mavo {

double linearOfLevel(double level, double fullScale, LevelCurve curve) {
    return curve == LevelCurve::linear ? level / fullScale : decodeSrgb(level / fullScale);
}

double levelOfLinear(double linear, double fullScale, LevelCurve curve) {
    return fullScale * (curve == LevelCurve::linear ? linear : encodeSrgb(linear));
}

LevelDecoder::LevelDecoder(int bits, LevelCurve curve) : linear_(std::size_t{1} << bits) {
    const double fullScale = static_cast<double>(linear_.size() - 1);
    for (std::size_t level = 0; level < linear_.size(); ++level) {
        linear_[level] = linearOfLevel(static_cast<double>(level), fullScale, curve);
    }
}

ShareQuantiser::ShareQuantiser() : level_(kSteps + 1) {
    for (int i = 0; i <= kSteps; ++i) {
        level_[i] = static_cast<std::uint8_t>(
            std::lround(255.0 * encodeSrgb(static_cast<double>(i) / kSteps)));
    }
}

ColourKey ShareQuantiser::key(const Vector3& share) const {
    ColourKey key = 0;
    for (double channel : share) {
        // NaN (an open field of 0) falls to the first step, as black.
        const double step = std::clamp(channel, 0.0, 1.0) * kSteps + 0.5;
        key = (key << 8) | level_[step >= 1.0 ? static_cast<int>(step) : 0];
    }
    return key;
}

Calibration::Calibration(int imageBits, int flatBits, const std::optional<Vector3>& white,
                         LevelCurve curve)
    : image_(imageBits, curve), white_(white) {
    if (flatBits != 0) {
        flat_.emplace(flatBits, curve);
    }
}

Vector3 Calibration::share(const unsigned* levels, const unsigned* flatLevels) const {
    Vector3 share{};
    for (int channel = 0; channel < 3; ++channel) {
        share[channel] = image_.linear(levels[channel]);
        if (flat_) {
            // An open field of 0 gives NaN, which the key takes for black.
            const double open = flat_->linear(flatLevels[channel]);
            share[channel] = open > 0.0 ? share[channel] / open : NAN;
        } else if (white_) {
            share[channel] /= (*white_)[channel];
        }
    }
    return share;
}

bool Calibration::clipped(const unsigned* levels) const {
    return levels[0] >= image_.fullScale() || levels[1] >= image_.fullScale() ||
           levels[2] >= image_.fullScale();
}

Vector3 linearOfKey(ColourKey key) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> levels{};
        for (std::size_t level = 0; level < levels.size(); ++level) {
            levels[level] = decodeSrgb(level / 255.0);
        }
        return levels;
    }();
    return {linear[(key >> 16) & 0xff], linear[(key >> 8) & 0xff], linear[key & 0xff]};
}

}  // namespace mavo
