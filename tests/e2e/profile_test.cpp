// mavo-chart profile across wedges made from the engine's colours: the retardation it reaches at
// the far end and its order, and the profile's files; across first-order greys, map's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "e2e/map_run.h"
#include "retardation/interference_order.h"
#include "text/number_text.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

constexpr int kWedgeWidth = 320;

// The number after `label` and before " nm" in the profile's summary.
double endOf(const std::string& summary) { return summaryNumber(summary, "end "); }

TEST(Profile, FindsTheFarEndOfAWedge) {
    for (const double endNm : {300.0, 800.0, 1400.0, 2000.0}) {
        SCOPED_TRACE(endNm);
        TempDir dir;
        const Field wedge = rampField(kWedgeWidth, 9, 0.0, endNm);
        Camera camera;
        camera.seed = static_cast<unsigned>(endNm);
        writeFieldPhoto(dir.path() + "/wedge.png", wedge, testRows(), camera);
        writeOpenField(dir.path() + "/open.png", wedge.width, wedge.height, camera);
        const ChartRun run =
            runChart({"profile", dir.path() + "/wedge.png", "--flat", dir.path() + "/open.png",
                      "--illuminant", kTestIlluminant, "--from", "0,4", "--to",
                      std::to_string(kWedgeWidth - 1) + ",4"});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NEAR(endOf(run.output), endNm, 15.0) << run.output;
        EXPECT_NE(run.output.find(ordinal(interferenceOrder(endNm)) + " order"),
                  std::string::npos)
            << run.output;
    }
}

// A line drawn the right way is fitted well and quietly; one drawn from the thick end is still
// answered (status 0), with a warning that the fit is poor and why it may be.
TEST(Profile, APoorFitIsWarnedAbout) {
    TempDir dir;
    const Field wedge = rampField(kWedgeWidth, 9, 0.0, 2000.0);
    writeFieldPhoto(dir.path() + "/wedge.png", wedge, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", wedge.width, wedge.height, Camera{});
    const std::string thinEnd = "0,4";
    const std::string thickEnd = std::to_string(kWedgeWidth - 1) + ",4";
    const struct {
        std::string from, to;
        bool warned;
    } cases[] = {{thinEnd, thickEnd, false}, {thickEnd, thinEnd, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " to " + c.to);
        const ChartRun run =
            runChart({"profile", dir.path() + "/wedge.png", "--flat", dir.path() + "/open.png",
                      "--illuminant", kTestIlluminant, "--from", c.from, "--to", c.to});
        ASSERT_EQ(run.status, 0) << run.errors;
        const double meanDistance = summaryNumber(run.output, "mean dE*ab ");
        EXPECT_EQ(meanDistance > 10.0, c.warned) << run.output;
        if (c.warned) {
            EXPECT_EQ(run.errors.rfind("mavo-chart: warning: the fit is poor", 0), 0u) << run.errors;
            EXPECT_NE(run.errors.find("the line may start at the thick end"), std::string::npos);
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        } else {
            EXPECT_EQ(run.errors, "");
        }
    }
}

// The CSV has one line per pixel step, fitted retardations never decreasing, and its last
// retardation is the summary's end.
TEST(Profile, CsvFollowsTheLineAndNeverDecreases) {
    TempDir dir;
    const Field wedge = rampField(120, 60, 0.0, 900.0);
    writeFieldPhoto(dir.path() + "/wedge.png", wedge, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", wedge.width, wedge.height, Camera{});
    const std::vector<std::string> common = {"profile", dir.path() + "/wedge.png", "--flat",
                                             dir.path() + "/open.png", "--from", "5,50", "--to",
                                             "110,10"};
    std::vector<std::string> withCsv = common;
    withCsv.insert(withCsv.end(), {"--output", dir.path() + "/profile.csv"});
    const ChartRun run = runChart(withCsv);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> rows = lines(readFile(dir.path() + "/profile.csv"));
    EXPECT_EQ(rows.front(), "sample,x,y,measured,fitted_nm,fitted,delta_e_ab,flags");
    ASSERT_EQ(rows.size(), 1u + 106u);  // a header and max(|dx|, |dy|) + 1 samples
    double previous = -1.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double nm = std::stod(splitFields(rows[i]).at(4));
        EXPECT_GE(nm, previous) << rows[i];
        previous = nm;
    }
    EXPECT_EQ(splitFields(rows[1]).at(1), "5");
    EXPECT_EQ(splitFields(rows.back()).at(2), "10");
    EXPECT_DOUBLE_EQ(previous, endOf(run.output));
    for (const char* plot : {"profile.svg", "profile.png"}) {
        SCOPED_TRACE(plot);
        std::vector<std::string> withPlot = common;
        withPlot.insert(withPlot.end(), {"--output", dir.path() + "/" + plot});
        const ChartRun drawn = runChart(withPlot);
        ASSERT_EQ(drawn.status, 0) << drawn.errors;
        EXPECT_EQ(drawn.output, run.output);
        const std::string bytes = readFile(dir.path() + "/" + plot);
        EXPECT_NE(bytes.find(std::string(plot).find(".svg") != std::string::npos ? "<svg" : "PNG"),
                  std::string::npos);
    }
}

// A ramp of neutral greys, as a camera's balance leaves the first order's greys, each grey a patch
// of a few pixels: profile reads every sample as map reads its pixel, by its brightness, rising
// through the first order, flagged lower-bound as map flags it, and counts those in its summary.
TEST(ProfileGreys, AGreyRampReadsAsMapReadsItsPixels) {
    TempDir dir;
    const int levels[] = {40, 60, 80, 100, 120, 140, 160, 180, 200, 220};
    constexpr int kPatch = 3;
    const int width = static_cast<int>(std::size(levels)) * kPatch;
    writeImage(dir.path() + "/greys.png", width, 2, 3,
               [&](int x, int, int) { return static_cast<unsigned char>(levels[x / kPatch]); });
    const std::vector<std::string> field = {dir.path() + "/greys.png", "--white", "255,255,255",
                                            "--illuminant", kTestIlluminant};
    std::vector<std::string> mapped = {"map"};
    mapped.insert(mapped.end(), field.begin(), field.end());
    mapped.insert(mapped.end(), {"--output", dir.path() + "/map.csv"});
    const ChartRun map = runChart(mapped);
    ASSERT_EQ(map.status, 0) << map.errors;
    std::vector<std::string> profiled = {"profile"};
    profiled.insert(profiled.end(), field.begin(), field.end());
    profiled.insert(profiled.end(), {"--from", "0,1", "--to", std::to_string(width - 1) + ",1",
                                     "--output", dir.path() + "/profile.csv"});
    const ChartRun profile = runChart(profiled);
    ASSERT_EQ(profile.status, 0) << profile.errors;
    EXPECT_EQ(profile.errors, "");  // a fit that is not poor

    const std::vector<MappedPixel> pixels = readMapCsv(readFile(dir.path() + "/map.csv"));
    const std::vector<std::string> samples = lines(readFile(dir.path() + "/profile.csv"));
    ASSERT_EQ(samples.size(), 1u + width);
    int lowerBound = 0;
    double previous = 0.0;
    for (int x = 0; x < width; ++x) {
        // sample,x,y,measured,fitted_nm,fitted,delta_e_ab,flags
        const std::vector<std::string> fields = splitFields(samples[1 + x]);
        ASSERT_EQ(fields.size(), 8u) << samples[1 + x];
        const MappedPixel& pixel = pixels.at(static_cast<std::size_t>(width + x));
        ASSERT_EQ(pixel.x, x);
        SCOPED_TRACE(samples[1 + x]);
        const double nm = std::stod(fields[4]);
        EXPECT_EQ(nm, pixel.nm);
        EXPECT_NEAR(std::stod(fields[6]), pixel.distance, 1e-4);
        EXPECT_LT(nm, 551.0);
        EXPECT_NE(pixel.flags.find("lower-bound"), std::string::npos) << pixel.flags;
        EXPECT_EQ(fields[7], "lower-bound");
        lowerBound += fields[7] == "lower-bound" ? 1 : 0;
        if (x % kPatch == 0) {
            EXPECT_GT(nm, previous);  // a brighter grey, a greater retardation
        } else {
            EXPECT_EQ(nm, previous);  // one grey, one answer
        }
        previous = nm;
    }
    EXPECT_EQ(summaryNumber(profile.output, "lower-bound "), lowerBound) << profile.output;
    EXPECT_DOUBLE_EQ(endOf(profile.output), previous) << profile.output;
}

}  // namespace
}  // namespace mavo::testing
