// From a camera's levels to the colour a map compares: each level decoded to linear light through
// the sRGB curve, divided by the open field's (the share of the lamp's light the specimen passes),
// and quantised to a key of 8 bits per channel on the sRGB curve, so that every distinct key is
// answered once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "colorimetry/vector3.h"

namespace mavo {

// 8 bits per channel of the share's sRGB encoding, red in the high byte.
using ColourKey = std::uint32_t;

// A share of the open field this much above 1 in a channel is beyond a camera's noise.
constexpr double kBrighterThanOpenField = 1.05;
// Whether a pixel's shares are brighter than the open field passes: the brightest channel beyond
// kBrighterThanOpenField (NaN, an open field of 0, as std::max takes it).
inline bool brighterThanOpenField(const Vector3& share) {
    return std::max({share[0], share[1], share[2]}) > kBrighterThanOpenField;
}

// How a camera's levels stand for light: on the sRGB curve, as most images are stored, or
// proportional to it (a raw converter's linear output); or on a camera's own tone curve that a
// calibration found: a level (0..1 of full scale) first taken to the sRGB level it stands for, by
// straight lines between `toneKnots` evenly spaced from 0 to 1 (rising), then decoded by the sRGB
// curve.
struct LevelCurve {
    enum Kind { srgb, linear };
    LevelCurve(Kind curveKind = srgb) : kind(curveKind) {}
    Kind kind;
    std::shared_ptr<const std::vector<double>> toneKnots;  // none: by the kind alone
};

// Linear light of a level of `fullScale`, and the level of a linear light (either may pass full
// scale: an open field brighter than the camera could record).
double linearOfLevel(double level, double fullScale, const LevelCurve& curve);
double levelOfLinear(double linear, double fullScale, const LevelCurve& curve);

// Linear light of every level of an image of `bits` bits per channel (8 or 16), by table.
class LevelDecoder {
public:
    explicit LevelDecoder(int bits, const LevelCurve& curve = LevelCurve::srgb);
    double linear(unsigned level) const { return linear_[level]; }
    unsigned fullScale() const { return static_cast<unsigned>(linear_.size() - 1); }

private:
    std::vector<double> linear_;
};

// The key of a share per channel (shares above 1, brighter than the open field, count as 1).
class ShareQuantiser {
public:
    ShareQuantiser();
    ColourKey key(const Vector3& share) const;
    // The byte of one channel's share in its key.
    std::uint8_t level(double share) const;

private:
    static constexpr int kSteps = 65535;
    std::vector<std::uint8_t> level_;  // the encoded 8-bit level of share i / kSteps
};

// What a pixel's levels tell of it at once: its key, whether it is brighter than the open field
// (brighterThanOpenField) and whether the camera clipped it.
struct LevelsKey {
    ColourKey key;
    bool brighter;
    bool clipped;
};

// One photograph's levels against its open field's: the share of each channel, its key, and
// whether the camera ran out of scale.
class Calibration {
public:
    // `flatBits` 0: no photograph of the open field; its light is then `white` (each channel's
    // linear light, 1 at full scale), or full scale where none is given. Where the photograph of
    // the open field passes no more than `leastOpen` in a channel (a grain boundary or an opaque
    // grain of a plane-polarised photograph), that channel has no share, as where it passes none.
    Calibration(int imageBits, int flatBits, const std::optional<Vector3>& white = std::nullopt,
                const LevelCurve& curve = LevelCurve::srgb,
                const Vector3& leastOpen = {0.0, 0.0, 0.0});
    Vector3 share(const unsigned* levels, const unsigned* flatLevels) const;
    ColourKey key(const unsigned* levels, const unsigned* flatLevels) const {
        return keyOf(share(levels, flatLevels));
    }
    ColourKey keyOf(const Vector3& share) const { return quantiser_.key(share); }
    bool clipped(const unsigned* levels) const;
    // Whether levelsKey may be asked: the image's and the open field's bits together are at most
    // kTabledBits, and each channel's answer is then kept per level (and open field's level).
    static constexpr int kTabledBits = 16;
    bool tabled() const { return tables_ != nullptr; }
    // The key, the brighter and clipped flags of `levels` (against `flatLevels`), read from the
    // tables: the same as of share, without working it out.
    LevelsKey levelsKey(const unsigned* levels, const unsigned* flatLevels) const {
        const std::uint16_t* const table = tables_->data();
        unsigned either = 0;
        ColourKey key = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint16_t entry =
                table[(std::size_t{static_cast<unsigned>(channel)} << tableBits_) |
                      (flat_ ? levels[channel] << flatBits_ | flatLevels[channel]
                             : levels[channel])];
            key = (key << 8) | (entry & 0xff);
            either |= entry;
            // std::max over the channels passes a NaN in the first channel on, and no other.
            if (channel == 0 && (entry & kNotANumber) != 0) {
                either |= kFirstNotANumber;
            }
        }
        return {key, (either & (kBrighter | kFirstNotANumber)) == kBrighter,
                (either & kClipped) != 0};
    }

private:
    double channelShare(int channel, unsigned level, unsigned flatLevel) const;
    // Each entry: the key's byte, and the flags of the channel.
    static constexpr std::uint16_t kBrighter = 0x100;
    static constexpr std::uint16_t kClipped = 0x200;
    static constexpr std::uint16_t kNotANumber = 0x400;
    static constexpr unsigned kFirstNotANumber = 0x10000;
    LevelDecoder image_;
    std::optional<LevelDecoder> flat_;
    std::optional<Vector3> white_;
    Vector3 leastOpen_;
    ShareQuantiser quantiser_;
    int flatBits_ = 0;
    int tableBits_ = 0;                                         // of one channel's table
    std::shared_ptr<const std::vector<std::uint16_t>> tables_;  // the channels', one after another
};

// The linear share a key stands for.
Vector3 linearOfKey(ColourKey key);

}  // namespace mavo
