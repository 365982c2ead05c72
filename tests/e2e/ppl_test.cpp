// The plane-polarised photograph of a field (--ppl) as each pixel's own open field: it divides out
// the lamp and a coloured grain's own absorption, and its dark boundaries between grains leave
// those pixels without an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "colorimetry/srgb_space.h"
#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 32;
constexpr int kGrain = 16;  // grains are squares of this side, boundaries two pixels wide
constexpr double kExposure = 0.8;

// Each grain's own absorption per channel: some colourless, some tinted as coloured minerals are.
constexpr std::array<std::array<double, 3>, 4> kAbsorption{
    {{1.0, 1.0, 1.0}, {0.85, 0.75, 0.55}, {0.7, 0.85, 0.7}, {0.95, 0.9, 0.8}}};

bool onBoundary(int x, int y) { return x % kGrain < 2 || y % kGrain < 2; }

const std::array<double, 3>& absorptionAt(int x, int y) {
    return kAbsorption[static_cast<std::size_t>(x / kGrain + y / kGrain) % kAbsorption.size()];
}

// A grain's retardation: one per grain, rising from grain to grain.
double grainNm(int x) { return 120.0 + 70.0 * (x / kGrain); }

unsigned char levelOf(double light) {
    return static_cast<unsigned char>(
        std::lround(255.0 * encodeSrgb(std::clamp(light, 0.0, 1.0))));
}

// The field with the analyser out (`crossed` false) or between crossed polars.
void writeField(const std::string& path, bool crossed) {
    writeImage(path, kWidth, kHeight, 3, [&](int x, int y, int band) {
        if (onBoundary(x, y)) {
            return levelOf(0.01 * kExposure);
        }
        const double share = crossed ? shareAt(testRows(), grainNm(x))[band] : 1.0;
        return levelOf(kExposure * absorptionAt(x, y)[band] * share);
    });
}

TEST(PlanePolarised, DividesOutEachGrainsAbsorptionAndLeavesBoundariesDark) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeField(d + "xpl.png", true);
    writeField(d + "ppl.png", false);
    const ChartRun run = runChart({"map", d + "xpl.png", "--ppl", d + "ppl.png", "--illuminant",
                                   kTestIlluminant, "--output", d + "map.csv"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("plane-polarised photograph (--ppl)"), std::string::npos)
        << run.output;
    std::size_t interior = 0, within = 0, boundary = 0, boundaryAnswered = 0;
    for (const MappedPixel& pixel : readMapCsv(readFile(d + "map.csv"))) {
        if (onBoundary(pixel.x, pixel.y)) {
            ++boundary;
            boundaryAnswered += !std::isnan(pixel.nm);
            continue;
        }
        ++interior;
        within += std::abs(pixel.nm - grainNm(pixel.x)) <= 10.0;
    }
    EXPECT_EQ(boundaryAnswered, 0u) << "of " << boundary;
    EXPECT_GE(within, interior * 95 / 100) << "of " << interior;
}

TEST(PlanePolarised, IsOneOpenFieldAndNoOutput) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeField(d + "xpl.png", true);
    writeField(d + "ppl.png", false);
    const std::string before = readFile(d + "ppl.png");
    const struct {
        std::vector<std::string> more;
        std::string error;
    } cases[] = {
        {{"--ppl", d + "ppl.png", "--flat", d + "ppl.png"}, "--flat and --ppl both give"},
        {{"--ppl", d + "ppl.png", "--white", "200,200,200"}, "--ppl and --white both give"},
        {{"--ppl", d + "xpl.png"}, "--ppl '" + d + "xpl.png' is the image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> arguments = {"map", d + "xpl.png", "--output", d + "map.tif"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ChartRun run = runChart(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    const ChartRun over = runChart({"map", d + "xpl.png", "--ppl", d + "ppl.png", "--output",
                                    d + "ppl.png"});
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.errors.find("--ppl"), std::string::npos) << over.errors;
    EXPECT_EQ(readFile(d + "ppl.png"), before);
}

}  // namespace
}  // namespace mavo::testing
