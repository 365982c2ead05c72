// A camera's calibration from a wedge: the tone curve of a calibration read both ways, and the
// fit of a wedge computed here through channels that are no combination of the eye's (smooth
// bumps) and a tone curve of its own: the top found, the colours matched, the thin end dark.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "colorimetry/spectral_tables.h"
#include "colorimetry/srgb_space.h"
#include "retardation/camera_calibration.h"
#include "retardation/pixel_calibration.h"
#include "retardation/wedge_fit.h"

namespace mavo {
namespace {

double bump(double nm, double centre, double width) {
    return std::exp(-0.5 * (nm - centre) * (nm - centre) / (width * width));
}

// A contrast curve on the encoded level, as a picture style makes.
double styled(double encoded) { return 0.7 * encoded + 0.3 * encoded * encoded * (3.0 - 2.0 * encoded); }

TEST(LevelCurveTest, aCalibratedCurveReadsLevelsAndBackAndItsStraightKnotsAreTheSrgbCurve) {
    LevelCurve straight;
    std::vector<double> knots(kToneKnots);
    for (int k = 0; k < kToneKnots; ++k) {
        knots[k] = static_cast<double>(k) / (kToneKnots - 1);
    }
    straight.toneKnots = std::make_shared<const std::vector<double>>(knots);
    LevelCurve bent;
    for (double& knot : knots) {
        knot = std::sqrt(knot);
    }
    bent.toneKnots = std::make_shared<const std::vector<double>>(knots);
    for (double level : {0.0, 3.0, 40.0, 128.0, 200.0, 255.0}) {
        SCOPED_TRACE(level);
        EXPECT_NEAR(linearOfLevel(level, 255.0, straight), decodeSrgb(level / 255.0), 1e-12);
        EXPECT_NEAR(levelOfLinear(linearOfLevel(level, 255.0, bent), 255.0, bent), level, 1e-9);
        EXPECT_GE(linearOfLevel(level, 255.0, bent), linearOfLevel(level, 255.0, straight));
    }
}

TEST(WedgeFitTest, aWedgeThroughUnknownChannelsAndCurveFindsItsTopAndMatchesItsColours) {
    // Channels that no 3 x 3 matrix makes of the eye's colour-matching functions.
    CameraChannels channels{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double nm = wavelengthNm(j);
        channels[j] = {bump(nm, 600, 30) + 0.1 * bump(nm, 445, 18), bump(nm, 540, 35),
                       bump(nm, 460, 25)};
    }
    const SpectralTable& lamp = *cieIlluminantTable(3);  // CIE A
    Vector3 white{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        white[0] += lamp[j] * channels[j].xbar;
        white[1] += lamp[j] * channels[j].ybar;
        white[2] += lamp[j] * channels[j].zbar;
    }
    constexpr double kTopNm = 1500.0;
    constexpr int kSamples = 400;
    std::vector<Vector3> levels;
    for (int i = 0; i < kSamples; ++i) {
        const SpectralTable passed = crossedPolariserTransmission(kTopNm * i / (kSamples - 1));
        Vector3 level{};
        for (int j = 0; j < kWavelengthSamples; ++j) {
            level[0] += passed[j] * lamp[j] * channels[j].xbar;
            level[1] += passed[j] * lamp[j] * channels[j].ybar;
            level[2] += passed[j] * lamp[j] * channels[j].zbar;
        }
        for (int c = 0; c < 3; ++c) {
            level[c] = styled(encodeSrgb(0.8 * level[c] / white[c]));
        }
        levels.push_back(level);
    }
    ASSERT_TRUE(anyLight(levels));
    ASSERT_TRUE(beginsDark(levels));
    const WedgeFit fit = fitWedge(levels, {}, lamp);
    EXPECT_NEAR(fit.topNm, kTopNm, 0.03 * kTopNm);
    EXPECT_LT(fit.meanDeltaE, 1.5);
    // The curve found undoes the style's: a quarter's level stands for a brighter sRGB level,
    // three quarters' for a darker one.
    ASSERT_EQ(fit.toneKnots.size(), static_cast<std::size_t>(kToneKnots));
    EXPECT_GT(fit.toneKnots[4], 0.25);
    EXPECT_LT(fit.toneKnots[12], 0.75);

    std::vector<Vector3> backwards(levels.rbegin(), levels.rend());
    EXPECT_FALSE(beginsDark(backwards));
    EXPECT_FALSE(anyLight(std::vector<Vector3>(50, Vector3{0.02, 0.01, 0.03})));
}

}  // namespace
}  // namespace mavo
