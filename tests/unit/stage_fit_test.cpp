// A stage series fitted by S·sin²(2(θ − τ)): the colour on the diagonal and the extinction angle
// found back from the shares the model gives, for any azimuth and any three or more angles distinct
// modulo 90°; none where the grain stays dark or the series does not follow the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "retardation/field_pixel.h"

namespace mavo {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Vector3> sharesOf(const Vector3& diagonal, double tauDeg,
                              const std::vector<double>& anglesDeg) {
    std::vector<Vector3> shares;
    for (double angle : anglesDeg) {
        const double s = std::sin(2.0 * (angle - anglesDeg.front() - tauDeg) * kPi / 180.0);
        shares.push_back({diagonal[0] * s * s, diagonal[1] * s * s, diagonal[2] * s * s});
    }
    return shares;
}

// The difference of two extinction angles, folded into ±45°.
double apartDeg(double a, double b) { return std::remainder(a - b, 90.0); }

TEST(StageFit, FindsTheDiagonalColourAndExtinctionOfAnyGrain) {
    const std::vector<std::vector<double>> series = {
        {0.0, 22.5, 45.0, 67.5}, {10.0, 40.0, 70.0}, {-30.0, 5.0, 52.0, 100.0, 171.0}};
    const Vector3 diagonal{0.62, 0.35, 0.12};
    for (const std::vector<double>& angles : series) {
        for (double tau = 0.0; tau < 90.0; tau += 7.5) {
            SCOPED_TRACE(testing::Message() << "first " << angles.front() << ", tau " << tau);
            const StageFit fit =
                fitStageSeries(sharesOf(diagonal, tau, angles), angles, angles.front());
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(fit.diagonal[c], diagonal[c], 1e-9);
            }
            ASSERT_FALSE(std::isnan(fit.extinctionDeg));
            EXPECT_GE(fit.extinctionDeg, 0.0);
            EXPECT_LT(fit.extinctionDeg, 90.0);
            EXPECT_NEAR(apartDeg(fit.extinctionDeg, tau), 0.0, 1e-6);
        }
    }
}

TEST(StageFit, TellsNoExtinctionWhereTheGrainStaysDarkOrDoesNotFollowTheCurve) {
    const std::vector<double> angles = {0.0, 22.5, 45.0, 67.5};
    // Dark at every angle: an isotropic grain, or the mounting medium.
    EXPECT_TRUE(std::isnan(
        fitStageSeries(sharesOf({0.001, 0.001, 0.001}, 20.0, angles), angles, 0.0).extinctionDeg));
    // Bright at every angle alike: no extinction (not crossed polars, or light through a hole).
    const std::vector<Vector3> flat(4, Vector3{0.5, 0.5, 0.5});
    EXPECT_TRUE(std::isnan(fitStageSeries(flat, angles, 0.0).extinctionDeg));
    // A series whose brightest and darkest are one angle apart is no extinction curve either.
    const std::vector<Vector3> jumpy = {
        {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}, {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}};
    EXPECT_TRUE(std::isnan(fitStageSeries(jumpy, angles, 0.0).extinctionDeg));
}

TEST(StageFit, CountsAnglesDistinctModuloNinety) {
    EXPECT_EQ(distinctStageAngles({0.0, 22.5, 45.0, 67.5}), 4);
    EXPECT_EQ(distinctStageAngles({0.0, 90.0, 180.0, 45.0}), 2);
    EXPECT_EQ(distinctStageAngles({0.0, 0.5, 89.6, 30.0}), 2);  // within 1° across 90° too
    EXPECT_EQ(distinctStageAngles({-45.0, 45.0, 10.0}), 2);
}

}  // namespace
}  // namespace mavo
