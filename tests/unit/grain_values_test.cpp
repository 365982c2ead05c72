// The values of grains: the minerals' table by name, each grain read from its pixels, and a
// section's thickness fitted to its grains' retardations as random optic axes spread them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "retardation/grain_readings.h"
#include "retardation/minerals.h"
#include "retardation/pixel_answer.h"
#include "retardation/thickness_fit.h"

namespace mavo {
namespace {

TEST(Minerals, NamedInAnyCaseAndListedInTheTablesOrder) {
    const struct {
        const char* name;
        double birefringence;
    } cases[] = {{"quartz", 0.009}, {"Quartz", 0.009}, {"CALCITE", 0.172}, {"olivine", 0.035},
                 {"muscovite", 0.040}, {"garnet", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MineralBirefringence> mineral = mineralNamed(c.name);
        ASSERT_TRUE(mineral.has_value());
        EXPECT_DOUBLE_EQ(mineral->largestBirefringence, c.birefringence);
    }
    EXPECT_FALSE(mineralNamed("quartzz").has_value());
    EXPECT_FALSE(mineralNamed("").has_value());
    const std::vector<std::string> names = mineralNames();
    ASSERT_EQ(names.size(), kMineralBirefringence.size());
    EXPECT_EQ(names.front(), "quartz");
    for (const std::string& name : names) {
        EXPECT_TRUE(mineralNamed(name).has_value()) << name;
    }
}

// Two grains side by side, 6 x 4 pixels each, in a field of 12 x 4: the left one reads 100 nm but
// for one pixel of 400, the right one has no answer in half of its interior; the flags that half
// the interior carries are the grain's.
TEST(GrainReadings, MedianQuartilesCentroidExtinctionAndFlagsOfEachGrain) {
    const int width = 12;
    const int height = 4;
    std::vector<std::int32_t> labels(width * height);
    std::vector<std::uint8_t> interior(width * height, 1);
    std::vector<float> nm(width * height);
    std::vector<float> extinction(width * height);
    std::vector<std::uint8_t> flags(width * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            labels[i] = x < 6 ? 1 : 2;
            nm[i] = x < 6 ? 100.0f : (y < 2 ? 700.0f : NAN);
            // Grain 1 lies either side of 0° (89° and 1°): its mean is 0, not 45.
            extinction[i] = x < 6 ? (x % 2 == 0 ? 89.0f : 1.0f) : 30.0f;
            flags[i] = static_cast<std::uint8_t>(x < 6 ? (y < 2 ? kAmbiguousPixel : 0u) : (y < 1 ? kLowerBoundPixel : 0u));
        }
    }
    nm[0] = 400.0f;
    GrainPixels pixels{width, 2, &labels, &interior, &nm, &extinction, &flags};
    const std::vector<GrainReading> grains = readGrains(pixels);
    ASSERT_EQ(grains.size(), 2u);
    EXPECT_EQ(grains[0].id, 1);
    EXPECT_EQ(grains[0].areaPx, 24);
    EXPECT_DOUBLE_EQ(grains[0].centroidX, 3.0);
    EXPECT_DOUBLE_EQ(grains[0].centroidY, 2.0);
    EXPECT_DOUBLE_EQ(grains[0].medianNm, 100.0);
    EXPECT_DOUBLE_EQ(grains[0].upperQuartileNm, 100.0);
    EXPECT_NEAR(std::remainder(grains[0].extinctionDeg, 90.0), 0.0, 1e-9);
    EXPECT_EQ(grains[0].flags, static_cast<unsigned>(kAmbiguousPixel));
    EXPECT_EQ(nm[grains[0].medianPixel], 100.0f);
    EXPECT_EQ(grains[1].answeredPx, 12);
    EXPECT_DOUBLE_EQ(grains[1].medianNm, 700.0);
    EXPECT_DOUBLE_EQ(grains[1].centroidX, 9.0);
    EXPECT_NEAR(grains[1].extinctionDeg, 30.0, 1e-9);
    EXPECT_EQ(grains[1].flags, 0u);  // a quarter is lower-bound: not the grain's
    // One photograph: no extinction angle.
    const std::vector<float> none;
    pixels.extinctionDeg = &none;
    EXPECT_TRUE(std::isnan(readGrains(pixels)[1].extinctionDeg));
}

TEST(GrainReadings, HistogramCountsGrainsPerBin) {
    std::vector<GrainReading> grains(4);
    grains[0].medianNm = 10.0;
    grains[1].medianNm = 60.0;
    grains[2].medianNm = 74.9;
    grains[3].medianNm = NAN;
    const std::vector<HistogramBin> bins = grainHistogram(grains, 25.0);
    ASSERT_EQ(bins.size(), 3u);
    EXPECT_EQ(bins[0].pixels, 1u);
    EXPECT_EQ(bins[1].pixels, 0u);
    EXPECT_EQ(bins[2].pixels, 2u);
    EXPECT_DOUBLE_EQ(bins[2].fromNm, 50.0);
    EXPECT_DOUBLE_EQ(bins[2].toNm, 75.0);
}

// Grains whose optic axes are evenly spread over the hemisphere (cos θ on an even grid), read with
// a small error: the fit gives the thickness back, whatever it is, within its range.
std::vector<GrainRetardation> quartzGrains(double thicknessUm, int count, double errorNm) {
    std::vector<GrainRetardation> grains;
    for (int i = 0; i < count; ++i) {
        const double cosine = (i + 0.5) / count;
        const double wobble = errorNm * std::sin(12.9898 * i);  // a fixed, zero-mean error
        grains.push_back({1000.0 * thicknessUm * 0.009 * (1.0 - cosine * cosine) + wobble, false});
    }
    return grains;
}

TEST(ThicknessFit, GivesTheThicknessBackFromTheGrainsSpread) {
    for (const double thickness : {15.0, 22.0, 30.0, 45.0}) {
        for (const double error : {0.0, 8.0}) {
            SCOPED_TRACE(testing::Message() << thickness << " um, error " << error << " nm");
            const ThicknessFit fit = fitThickness(quartzGrains(thickness, 200, error), 0.009);
            EXPECT_NEAR(fit.thicknessUm, thickness, 0.03 * thickness);
            EXPECT_LE(fit.lowUm, fit.thicknessUm);
            EXPECT_GE(fit.highUm, fit.thicknessUm);
            EXPECT_NEAR(fit.largestNm, 1000.0 * fit.thicknessUm * 0.009, 1e-9);
            EXPECT_GT(fit.grainsUsed, 150);
        }
    }
}

// A few grains misread far too high (another mineral, another order) move the fit little; the
// highest grain alone would have given twice the thickness.
TEST(ThicknessFit, AFewMisreadGrainsHardlyMoveIt) {
    std::vector<GrainRetardation> grains = quartzGrains(30.0, 200, 3.0);
    for (int i = 0; i < 4; ++i) {
        grains.push_back({560.0 + 50.0 * i, false});
    }
    EXPECT_NEAR(fitThickness(grains, 0.009).thicknessUm, 30.0, 1.0);
}

TEST(ThicknessFit, RefusesTooFewGrainsOrNoBirefringence) {
    EXPECT_THROW(fitThickness(quartzGrains(30.0, 4, 0.0), 0.009), std::invalid_argument);
    // Grains below the least fitted retardation do not count.
    EXPECT_THROW(fitThickness(std::vector<GrainRetardation>(20, {20.0, false}), 0.009),
                 std::invalid_argument);
    EXPECT_THROW(fitThickness(quartzGrains(30.0, 50, 0.0), 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace mavo
