// The faithful sRGB rendering.
#include "colorimetry/faithful_colour.h"

#include <algorithm>
#include <stdexcept>

#include "colorimetry/srgb_space.h"

namespace mavo {

namespace {

// The Bradford cone response matrix (Lam 1985, as used by ICC profiles).
constexpr Matrix3 kBradfordCone = {{
    {0.8951, 0.2664, -0.1614},
    {-0.7502, 1.7135, 0.0367},
    {0.0389, -0.0685, 1.0296},
}};

}  // namespace

Matrix3 bradfordAdaptation(const Vector3& sourceWhite, const Vector3& destinationWhite) {
    const Vector3 source = multiply(kBradfordCone, sourceWhite);
    const Vector3 destination = multiply(kBradfordCone, destinationWhite);
    Matrix3 gain{};
    for (int cone = 0; cone < 3; ++cone) {
        gain[cone][cone] = destination[cone] / source[cone];
    }
    return multiply(inverse(kBradfordCone), multiply(gain, kBradfordCone));
}

Vector3 bringIntoGamut(const Vector3& linear) {
    const double luminance = multiply(linearSrgbToXyz, linear)[1];
    if (luminance <= 0.0) {
        // No grey of this luminance lifts a negative channel: the nearest colour is black.
        return {0.0, 0.0, 0.0};
    }
    // The neutral of that luminance has every channel at g (Y divided by the luminance of
    // (1, 1, 1), which the rounded matrix puts a hair off 1); the least share t of it with
    // (1 − t)·c + t·g ≥ 0 in every channel.
    const double grey = luminance / srgbWhite[1];
    double share = 0.0;
    for (double channel : linear) {
        if (channel < 0.0) {
            share = std::max(share, -channel / (grey - channel));
        }
    }
    Vector3 result = linear;
    for (double& channel : result) {
        channel = std::min(1.0, std::max(0.0, (1.0 - share) * channel + share * grey));
    }
    return result;
}

FaithfulRenderer::FaithfulRenderer(const WeightedCmf& weighted) {
    SpectralTable everything{};
    everything.fill(1.0);
    Vector3 white = toVector(transmittedTristimulus(everything, weighted));
    scale_ = 1.0 / white[1];
    for (double& component : white) {
        component *= scale_;
    }
    toLinearSrgb_ = multiply(xyzToLinearSrgb, bradfordAdaptation(white, srgbWhite));
}

FaithfulColour FaithfulRenderer::render(const Xyz& sums) const {
    const Xyz xyz = {scale_ * sums.x, scale_ * sums.y, scale_ * sums.z};
    const Vector3 linear = bringIntoGamut(multiply(toLinearSrgb_, toVector(xyz)));
    const Rgb srgb = {encodeSrgb(linear[0]), encodeSrgb(linear[1]), encodeSrgb(linear[2])};
    return {xyz, srgb, {eightBitLevel(srgb.r), eightBitLevel(srgb.g), eightBitLevel(srgb.b)}};
}

FaithfulColour renderTransmission(const SpectralTable& transmission, const Illuminant& illuminant,
                                  int observerCode) {
    const std::optional<WeightedCmf> weighted = cieWeightedObserver(illuminant, observerCode);
    if (!weighted) {
        throw std::invalid_argument("no table for this illuminant or observer code");
    }
    return FaithfulRenderer(*weighted).render(transmittedTristimulus(transmission, *weighted));
}

}  // namespace mavo
