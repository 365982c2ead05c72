// The faithful sRGB rendering, checked against first principles and published values: white and
// the grey of high orders come out neutral under every illuminant, the first-order minimum lies
// where the physics puts it, and the Bradford and sRGB constants match their sources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "colorimetry/colour_difference.h"
#include "colorimetry/faithful_colour.h"
#include "colorimetry/illuminant_choices.h"
#include "colorimetry/srgb_space.h"
#include "text/hex_colour.h"

namespace mavo {
namespace {

SpectralTable constantTransmission(double value) {
    SpectralTable table{};
    table.fill(value);
    return table;
}

// Between crossed polarisers a plate of retardation R passes sin²(πR/λ) of the light.
SpectralTable crossedPolarisers(double retardationNm) {
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double s = std::sin(M_PI * retardationNm / wavelengthNm(j));
        table[j] = s * s;
    }
    return table;
}

TEST(FaithfulColour, FullTransmissionIsWhiteAndHalfIsTheSameGreyForEveryIlluminant) {
    // 0.5 of white in linear light, encoded by the sRGB curve: 1.055·0.5^(1/2.4) − 0.055 = 0.7354,
    // which is 187.5 of 255: #bcbcbc within one level.
    const double greyLevel = 255.0 * (1.055 * std::pow(0.5, 1.0 / 2.4) - 0.055);
    for (int observer : {1, 2}) {
        for (const IlluminantChoice& choice : illuminantChoices) {
            SCOPED_TRACE(std::string(choice.shortName) + " observer " + std::to_string(observer));
            const FaithfulColour white = renderTransmission(constantTransmission(1.0), choice.code, observer);
            EXPECT_EQ(hexColour(white.shown), "#ffffff");
            EXPECT_NEAR(white.xyz.y, 1.0, 1e-12);
            const FaithfulColour grey = renderTransmission(constantTransmission(0.5), choice.code, observer);
            for (int level : {grey.shown.red, grey.shown.green, grey.shown.blue}) {
                EXPECT_LE(std::abs(level - 0xbc), 1);
                EXPECT_LE(std::abs(level - greyLevel), 1.0);
            }
        }
    }
}

// The retardation of least luminance between the first-order white and the second order.
double darkestFirstOrderNm(int illuminantCode) {
    double darkestNm = 0.0;
    double darkestY = 1e9;
    for (double r = 300.0; r <= 800.0; r += 0.5) {
        const double y = renderTransmission(crossedPolarisers(r), illuminantCode, 1).xyz.y;
        if (y < darkestY) {
            darkestY = y;
            darkestNm = r;
        }
    }
    return darkestNm;
}

TEST(FaithfulColour, FirstOrderMinimumMovesToLongerRetardationForTheRedderIlluminant) {
    const double d65 = darkestFirstOrderNm(1);
    EXPECT_GE(d65, 540.0);
    EXPECT_LE(d65, 560.0);
    const double a = darkestFirstOrderNm(3);
    EXPECT_GE(a, 560.0);
    EXPECT_LE(a, 575.0);
}

TEST(FaithfulColour, TransmissionScalesTheColourLinearlyBeforeEncoding) {
    // Y is a plain weighted sum: a quarter of the light has a quarter of the luminance.
    const FaithfulColour full = renderTransmission(crossedPolarisers(800.0), 10, 1);
    SpectralTable quarter = crossedPolarisers(800.0);
    for (double& t : quarter) {
        t *= 0.25;
    }
    const FaithfulColour dim = renderTransmission(quarter, 10, 1);
    EXPECT_NEAR(dim.xyz.x, 0.25 * full.xyz.x, 1e-12);
    EXPECT_NEAR(dim.xyz.y, 0.25 * full.xyz.y, 1e-12);
    EXPECT_NEAR(dim.xyz.z, 0.25 * full.xyz.z, 1e-12);
}

TEST(FaithfulColour, BradfordMatrixFromD50ToD65MatchesThePublishedOne) {
    // Lindbloom's table of chromatic adaptation matrices, Bradford, D50 to D65, with his whites.
    const Matrix3 published = {{
        {0.9555766, -0.0230393, 0.0631636},
        {-0.0282895, 1.0099416, 0.0210077},
        {0.0122982, -0.0204830, 1.3299098},
    }};
    const Matrix3 computed = bradfordAdaptation({0.96422, 1.0, 0.82521}, {0.95047, 1.0, 1.08883});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(computed[row][column], published[row][column], 2e-6) << row << "," << column;
        }
    }
}

TEST(FaithfulColour, SrgbWhiteIsD65OfTheStandard) {
    // IEC 61966-2-1: D65 at x = 0.3127, y = 0.3290, Y = 1.
    EXPECT_NEAR(srgbWhite[0], 0.3127 / 0.3290, 2e-4);
    EXPECT_NEAR(srgbWhite[1], 1.0, 2e-4);
    EXPECT_NEAR(srgbWhite[2], (1.0 - 0.3127 - 0.3290) / 0.3290, 2e-4);
}

double luminance(const Vector3& linear) { return multiply(linearSrgbToXyz, linear)[1]; }

TEST(FaithfulColour, OutOfGamutColoursTakeTheLeastGreyOfTheirLuminance) {
    const Vector3 cases[] = {
        {-0.2, 0.5, 0.3},    // one channel below 0
        {0.9, -0.05, -0.3},  // two
        {-0.01, 0.02, 0.9},  // barely
        {0.05, 0.4, -0.6},
    };
    for (const Vector3& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
        const double y = luminance(c);
        const Vector3 mapped = bringIntoGamut(c);
        // Same luminance, no channel negative, one exactly at 0: no more grey than needed.
        EXPECT_NEAR(luminance(mapped), y, 1e-12);
        EXPECT_NEAR(std::min({mapped[0], mapped[1], mapped[2]}), 0.0, 1e-12);
        // On the line from the colour to the neutral of luminance Y, on the colour's side of it.
        const double grey = y / luminance({1.0, 1.0, 1.0});
        const double share = (mapped[0] - c[0]) / (grey - c[0]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(mapped[i], (1.0 - share) * c[i] + share * grey, 1e-12);
        }
        EXPECT_GT(share, 0.0);
        EXPECT_LT(share, 1.0);
    }
}

TEST(FaithfulColour, InGamutColoursStayAndOnlyTheExcessAboveOneIsClipped) {
    const Vector3 inside = {0.2, 0.7, 0.0};
    EXPECT_EQ(bringIntoGamut(inside), inside);
    EXPECT_EQ(bringIntoGamut(Vector3{1.3, 0.4, 0.9}), (Vector3{1.0, 0.4, 0.9}));
}

TEST(ColourDifference, LabOfSrgbColoursMatchesPublishedValues) {
    struct Case {
        const char* colour;
        Lab lab;
    };
    // Published CIELAB (D65) of sRGB primaries and white.
    const Case cases[] = {
        {"#ffffff", {100.0, 0.0, 0.0}},
        {"#ff0000", {53.24, 80.09, 67.20}},
        {"#00ff00", {87.73, -86.18, 83.18}},
        {"#0000ff", {32.30, 79.19, -107.86}},
        {"#000000", {0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const Lab lab = labFromSrgb(*parseHexColour(c.colour));
        EXPECT_NEAR(lab.l, c.lab.l, 0.05);
        EXPECT_NEAR(lab.a, c.lab.a, 0.05);
        EXPECT_NEAR(lab.b, c.lab.b, 0.05);
    }
    EXPECT_NEAR(deltaEab(labFromSrgb({0, 0, 0}), labFromSrgb({255, 255, 255})), 100.0, 1e-9);
}

}  // namespace
}  // namespace mavo
