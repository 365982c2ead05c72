// --minerals bounds what a colour may be read as by the most birefringent of the named minerals at
// the section's thickness (30 um unless given); names not in the table are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/chart_run.h"

namespace mavo::testing {
namespace {

// The highest retardation a lookup's heading says it considers ("..., 0 to 270 nm").
double highestConsidered(const std::string& output) {
    const std::size_t to = output.find(" to ");
    return to == std::string::npos ? NAN : std::stod(output.substr(to + 4));
}

TEST(Minerals, TheMostBirefringentMineralBoundsTheRetardation) {
    const struct {
        std::vector<std::string> more;
        double highestNm;
    } cases[] = {
        {{"--minerals", "quartz"}, 270.0},                                  // 0.009 x 30 um
        {{"--minerals", "Quartz,plagioclase"}, 300.0},                      // 0.010 x 30 um
        {{"--minerals", "quartz,olivine", "--thickness", "20"}, 700.0},     // 0.035 x 20 um
        {{"--minerals", "calcite"}, 5160.0},                                // beyond the chart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more[1]);
        std::vector<std::string> arguments = {"lookup", "f5e6a8"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ChartRun run = runChart(arguments);
        EXPECT_NE(run.status, 2) << run.errors;
        EXPECT_DOUBLE_EQ(highestConsidered(run.output), c.highestNm) << run.output;
    }
}

TEST(Minerals, WhatIsNoMineralOfTheTableIsRefused) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"lookup", "f5e6a8", "--minerals", "quartzz"}, "unknown mineral 'quartzz'"},
        {{"lookup", "f5e6a8", "--minerals", "garnet"}, "names no birefringent mineral"},
        {{"map", "x.png", "--minerals", "quartz", "--max-birefringence", "0.01", "--thickness",
          "30", "--output", "m.tif"},
         "--minerals and --max-birefringence both bound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const ChartRun run = runChart(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace mavo::testing
