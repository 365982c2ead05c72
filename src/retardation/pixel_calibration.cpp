// The tables of the calibration: the sRGB curve evaluated once per level.
#include "retardation/pixel_calibration.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/srgb_space.h"

namespace mavo {

namespace {

// The tone curve's sRGB level at `level` (0..1 of full scale), straight on beyond the ends.
double toneOf(const std::vector<double>& knots, double level) {
    // Only the choice of segment is clamped; the line itself is followed with the unclamped level.
    // With knots 0, 0.6, 1 a level of 0.75 falls halfway along the second segment and gives 0.8,
    // while 1.25 runs on to 1.2. At least two knots are needed, or the index below wraps round.
    const double last = static_cast<double>(knots.size() - 1);
    const double place = std::clamp(level * last, 0.0, last);
    // At full scale the place is the last knot, which has no successor, so the last segment is
    // used.
    const std::size_t i = std::min(static_cast<std::size_t>(place), knots.size() - 2);
    const double slope = knots[i + 1] - knots[i];
    return knots[i] + slope * (level * last - static_cast<double>(i));
}

// The level whose tone is `encoded`: the first place the rising knots reach it.
double levelOfTone(const std::vector<double>& knots, double encoded) {
    const double last = static_cast<double>(knots.size() - 1);
    std::size_t i = 0;
    // The search stops at the last segment, so tones beyond either end follow the end segments, as
    // in toneOf. With knots 0, 0.6, 1 a tone of 0.8 comes back as 0.75.
    while (i + 2 < knots.size() && knots[i + 1] < encoded) {
        ++i;
    }
    const double slope = knots[i + 1] - knots[i];
    // A flat segment has no slope to divide by, so its start is taken.
    const double within = slope > 0.0 ? (encoded - knots[i]) / slope : 0.0;
    return (static_cast<double>(i) + within) / last;
}

}  // namespace

double linearOfLevel(double level, double fullScale, const LevelCurve& curve) {
    // Knots take precedence over the kind, here and in levelOfLinear, which keeps the two inverse
    // to each other.
    if (curve.toneKnots) {
        return decodeSrgb(toneOf(*curve.toneKnots, level / fullScale));
    }
    return curve.kind == LevelCurve::linear ? level / fullScale : decodeSrgb(level / fullScale);
}

double levelOfLinear(double linear, double fullScale, const LevelCurve& curve) {
    if (curve.toneKnots) {
        return fullScale * levelOfTone(*curve.toneKnots, encodeSrgb(linear));
    }
    return fullScale * (curve.kind == LevelCurve::linear ? linear : encodeSrgb(linear));
}

// One entry per level, so full scale is the last index: 255 for 8 bits.
LevelDecoder::LevelDecoder(int bits, const LevelCurve& curve) : linear_(std::size_t{1} << bits) {
    const double fullScale = static_cast<double>(linear_.size() - 1);
    for (std::size_t level = 0; level < linear_.size(); ++level) {
        linear_[level] = linearOfLevel(static_cast<double>(level), fullScale, curve);
    }
}

// Both ends are included, hence one entry more than kSteps. The curve is steepest near black,
// where a step still moves the encoded level by only about 0.05, so no byte is skipped.
ShareQuantiser::ShareQuantiser() : level_(kSteps + 1) {
    for (int i = 0; i <= kSteps; ++i) {
        level_[i] = static_cast<std::uint8_t>(
            std::lround(255.0 * encodeSrgb(static_cast<double>(i) / kSteps)));
    }
}

std::uint8_t ShareQuantiser::level(double share) const {
    // NaN (an open field of 0) falls to the first step, as black.
    const double step = std::clamp(share, 0.0, 1.0) * kSteps + 0.5;
    // NaN passes through the clamp and fails this comparison, so it is never cast to an integer,
    // which would be undefined. For other shares, the half added above makes the cast round to the
    // nearest step.
    return level_[step >= 1.0 ? static_cast<int>(step) : 0];
}

ColourKey ShareQuantiser::key(const Vector3& share) const {
    ColourKey key = 0;
    for (double channel : share) {
        key = (key << 8) | level(channel);
    }
    return key;
}

Calibration::Calibration(int imageBits, int flatBits, const std::optional<Vector3>& white,
                         const LevelCurve& curve, const Vector3& leastOpen)
    : image_(imageBits, curve),
      white_(white),
      leastOpen_(leastOpen),
      flatBits_(flatBits),
      tableBits_(imageBits + flatBits) {
    // The open field's decoder must exist before the tables are filled, because channelShare looks
    // at it to choose its divisor.
    if (flatBits != 0) {
        flat_.emplace(flatBits, curve);
    }
    // Two 8-bit images, or one of 16 bits without an open field photograph, just fit. Beyond that
    // tables_ stays null, tabled() is false and levelsKey must not be called.
    if (tableBits_ > kTabledBits) {
        return;
    }
    // Each channel's entry for every level (shifted above the open field's level, where there is
    // one), worked out as share and key work it out.
    const std::size_t size = std::size_t{1} << tableBits_;
    auto tables = std::make_shared<std::vector<std::uint16_t>>(3 * size);
    // Without an open field photograph this is 1, so the inner loop runs once per level with a
    // flat level of 0.
    const unsigned flatLevels = 1u << flatBits;
    for (int channel = 0; channel < 3; ++channel) {
        for (unsigned level = 0; level <= image_.fullScale(); ++level) {
            for (unsigned flatLevel = 0; flatLevel < flatLevels; ++flatLevel) {
                // The index packs both levels: with 8 bits each, level 10 over open field level
                // 200 is entry 2760 of its channel. levelsKey must build the same index and read
                // the same flag bits.
                const double share = channelShare(channel, level, flatLevel);
                (*tables)[channel * size + (level << flatBits | flatLevel)] =
                    static_cast<std::uint16_t>(quantiser_.level(share) |
                                               (share > kBrighterThanOpenField ? kBrighter : 0) |
                                               (level >= image_.fullScale() ? kClipped : 0) |
                                               (std::isnan(share) ? kNotANumber : 0));
            }
        }
    }
    // The finished tables are held as const, so copies of a Calibration share them.
    tables_ = std::move(tables);
}

// A photographed open field wins over `white`. The share is not capped: light of 0.2 over 0.8 is
// 0.25, but a pixel brighter than its open field exceeds 1, which the brighter flag relies on.
double Calibration::channelShare(int channel, unsigned level, unsigned flatLevel) const {
    const double linear = image_.linear(level);
    if (flat_) {
        // An open field of 0 (or of no more than its least) gives NaN, which the key takes for
        // black.
        const double open = flat_->linear(flatLevel);
        return open > 0.0 && open > leastOpen_[channel] ? linear / open : NAN;
    }
    return white_ ? linear / (*white_)[channel] : linear;
}

Vector3 Calibration::share(const unsigned* levels, const unsigned* flatLevels) const {
    Vector3 share{};
    for (int channel = 0; channel < 3; ++channel) {
        // flatLevels is not read without an open field photograph, so it may then be null.
        share[channel] = channelShare(channel, levels[channel], flat_ ? flatLevels[channel] : 0);
    }
    return share;
}

// One channel at full scale is enough. The open field's own levels are not examined.
bool Calibration::clipped(const unsigned* levels) const {
    return levels[0] >= image_.fullScale() || levels[1] >= image_.fullScale() ||
           levels[2] >= image_.fullScale();
}

// The table is built once, on the first call. What the key lost stays lost: shares above 1 come
// back as 1, and a NaN share as 0.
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
