// From a camera's levels to the colour a map compares: each level decoded to linear light through
// the sRGB curve, divided by the open field's (the share of the lamp's light the specimen passes),
// and quantised to a key of 8 bits per channel on the sRGB curve, so that every distinct key is
// answered once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "colorimetry/vector3.h"

namespace mavo {

// 8 bits per channel of the share's sRGB encoding, red in the high byte.
using ColourKey = std::uint32_t;

// How a camera's levels stand for light: on the sRGB curve, as most images are stored, or
// proportional to it (a raw converter's linear output).
enum class LevelCurve { srgb, linear };

// Linear light of a level of `fullScale`, and the level of a linear light (either may pass full
// scale: an open field brighter than the camera could record).
double linearOfLevel(double level, double fullScale, LevelCurve curve);
double levelOfLinear(double linear, double fullScale, LevelCurve curve);

// Linear light of every level of an image of `bits` bits per channel (8 or 16), by table.
class LevelDecoder {
public:
    explicit LevelDecoder(int bits, LevelCurve curve = LevelCurve::srgb);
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

private:
    static constexpr int kSteps = 65535;
    std::vector<std::uint8_t> level_;  // the encoded 8-bit level of share i / kSteps
};

// One photograph's levels against its open field's: the share of each channel, its key, and
// whether the camera ran out of scale.
class Calibration {
public:
    // `flatBits` 0: no photograph of the open field; its light is then `white` (each channel's
    // linear light, 1 at full scale), or full scale where none is given.
    Calibration(int imageBits, int flatBits, const std::optional<Vector3>& white = std::nullopt,
                LevelCurve curve = LevelCurve::srgb);
    Vector3 share(const unsigned* levels, const unsigned* flatLevels) const;
    ColourKey key(const unsigned* levels, const unsigned* flatLevels) const {
        return keyOf(share(levels, flatLevels));
    }
    ColourKey keyOf(const Vector3& share) const { return quantiser_.key(share); }
    bool clipped(const unsigned* levels) const;

private:
    LevelDecoder image_;
    std::optional<LevelDecoder> flat_;
    std::optional<Vector3> white_;
    ShareQuantiser quantiser_;
};

// The linear share a key stands for.
Vector3 linearOfKey(ColourKey key);

}  // namespace mavo
