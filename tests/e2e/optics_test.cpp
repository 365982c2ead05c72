// The whole microscope through mavo-chart as a user runs it: the colour command's CSV against the
// laws of the polarising microscope, the chart export and michel-levy with the same optics, the
// pair lookup with the λ-plate, the thickness from a known birefringence, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The colour CSV gives every number in full: sums that agree in the program agree here to the
// noise of double arithmetic, far below any rounding to a count of decimals.
constexpr double kRounding = 1e-12;

// The one line of numbers `colour` prints, by column name.
std::map<std::string, std::string> colour(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "colour");
    arguments.insert(arguments.end(), {"--illuminant", "d65"});
    const ChartRun run = runChart(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> text = lines(run.output);
    std::map<std::string, std::string> fields;
    if (text.size() != 2) {
        ADD_FAILURE() << run.output;
        return fields;
    }
    const std::vector<std::string> names = splitFields(text[0]);
    const std::vector<std::string> values = splitFields(text[1]);
    EXPECT_EQ(names.size(), values.size());
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        fields[names[i]] = values[i];
        if (names[i] != "colour") {
            EXPECT_TRUE(isShortestText<double>(values[i])) << names[i] << " " << values[i];
        }
    }
    return fields;
}

// The numbers are those of the sums, each in the shortest text that reads back as it, as in
// every CSV of mavo-chart: what is exactly 0 reads so, what the sums leave near 1 reads as they
// leave it, and nothing is cut to a count of decimals.
TEST(Optics, TheColourCsvGivesTheSumsInFull) {
    const struct {
        std::vector<std::string> grain;
        std::string column;
        double value;
    } cases[] = {
        {{"--retardation", "0"}, "X", 0.0},
        {{"--retardation", "130", "--plate", "530"}, "R", 0.0},
        {{"--retardation", "0", "--polars", "parallel"}, "Y", 1.0},
        {{"--thickness", "30", "--dispersion", "quartz"}, "G", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " " + c.grain[1]);
        const auto fields = colour(c.grain);
        const double value = std::stod(fields.at(c.column));
        EXPECT_NEAR(value, c.value, kRounding);
    }
    // The retardation of quartz's 30 µm at 589.3 nm, more decimals than a rounding to six keeps.
    const std::string quartz = colour({"--thickness", "30", "--dispersion", "quartz"}).at("retardation_nm");
    EXPECT_GT(quartz.size(), std::string("273.001065").size()) << quartz;
    EXPECT_NEAR(std::stod(quartz), 273.001065, 0.5e-6);
}

double number(const std::map<std::string, std::string>& fields, const std::string& name) {
    const auto found = fields.find(name);
    return found == fields.end() ? NAN : std::stod(found->second);
}

double deltaE(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    return std::hypot(number(a, "L") - number(b, "L"), number(a, "a") - number(b, "a"),
                      number(a, "b") - number(b, "b"));
}

TEST(Optics, CrossedAndParallelAddUpToTheLampsWhite) {
    const auto white = colour({"--retardation", "0", "--polars", "parallel"});
    EXPECT_DOUBLE_EQ(number(white, "Y"), 1.0);
    EXPECT_NEAR(number(white, "L"), 100.0, 1e-9);
    for (const char* nm : {"137", "273", "551", "1000", "1777"}) {
        SCOPED_TRACE(nm);
        const auto crossed = colour({"--retardation", nm});
        const auto parallel = colour({"--retardation", nm, "--polars", "parallel"});
        for (const char* axis : {"X", "Y", "Z"}) {
            EXPECT_NEAR(number(crossed, axis) + number(parallel, axis), number(white, axis),
                        3 * kRounding);
        }
    }
}

TEST(Optics, AnalyserAndStageFollowTheirLaws) {
    for (const char* nm : {"100", "551", "1300"}) {
        SCOPED_TRACE(nm);
        // Analyser at 60°, grain along the polariser: Malus, cos² 60° of the light.
        EXPECT_NEAR(number(colour({"--retardation", nm, "--polars", "60", "--azimuth", "0"}), "Y"), 0.25,
                    kRounding);
        // Crossed, grain at 22.5°: sin² 45° of the diagonal position.
        EXPECT_NEAR(number(colour({"--retardation", nm, "--azimuth", "22.5"}), "Y"),
                    0.5 * number(colour({"--retardation", nm}), "Y"), 2 * kRounding);
    }
}

// The λ-plate turns a first-order grey into a second-order blue when it adds, a first-order
// yellow when it subtracts.
TEST(Optics, TheLambdaPlateAddsOrSubtracts) {
    const struct {
        const char* plate;
        double hueDeg;
    } cases[] = {{"530", 256.0}, {"-530", 85.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        const auto seen = colour({"--retardation", "130", "--plate", c.plate});
        double hue = std::atan2(number(seen, "b"), number(seen, "a")) * 180.0 / kPi;
        hue += hue < 0.0 ? 360.0 : 0.0;
        EXPECT_NEAR(hue, c.hueDeg, 5.0);
    }
    // At 135° the plate's sense turns round.
    EXPECT_NEAR(deltaE(colour({"--retardation", "130", "--plate", "530", "--azimuth", "135"}),
                       colour({"--retardation", "130", "--plate", "-530"})),
                0.0, 1e-9);
}

TEST(Optics, GhoshsQuartzAndCalciteAndTheirColours) {
    // A 1 µm plate: the retardation at 589.3 nm is 1000 Δn.
    EXPECT_NEAR(number(colour({"--thickness", "1", "--dispersion", "quartz"}), "retardation_nm") / 1000.0,
                0.00910, 0.000005);
    EXPECT_NEAR(number(colour({"--thickness", "1", "--dispersion", "calcite"}), "retardation_nm") / 1000.0,
                -0.1722, 0.00005);
    // Quartz disperses: against a constant birefringence of its value at 589.3 nm.
    const struct {
        const char* thicknessUm;
        double deltaE, within;
    } cases[] = {{"30", 2.8, 0.3}, {"60", 9.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thicknessUm);
        const auto dispersive = colour({"--thickness", c.thicknessUm, "--dispersion", "quartz"});
        const double birefringence =
            number(dispersive, "retardation_nm") / (1000.0 * std::stod(c.thicknessUm));
        char constant[32];
        std::snprintf(constant, sizeof constant, "%.17g", birefringence);
        const auto fixed = colour({"--thickness", c.thicknessUm, "--birefringence", constant});
        EXPECT_NEAR(deltaE(dispersive, fixed), c.deltaE, c.within);
    }
}

// The chart export with optics holds, row by row, the colour the colour command gives.
TEST(Optics, TheChartOfAMicroscopeHoldsTheColoursOfItsGrains) {
    const std::vector<std::string> optics = {"--plate", "530", "--polars", "80", "--azimuth", "30",
                                             "--dispersion", "quartz"};
    std::vector<std::string> arguments = {"--colours", "srgb", "--illuminant", "d65", "--output", "-"};
    arguments.insert(arguments.end(), optics.begin(), optics.end());
    const ChartRun chart = runChart(arguments);
    ASSERT_EQ(chart.status, 0) << chart.errors;
    const std::vector<std::string> rows = lines(chart.output);
    ASSERT_EQ(rows.size(), 1001u);
    for (int row : {0, 57, 220, 640, 999}) {
        SCOPED_TRACE(row);
        const std::vector<std::string> fields = splitFields(rows[row + 1]);
        std::vector<std::string> grain = {"--retardation", fields[0]};
        grain.insert(grain.end(), optics.begin(), optics.end());
        const auto seen = colour(grain);
        EXPECT_NEAR(std::stod(fields[1]), number(seen, "X"), kRounding);
        EXPECT_NEAR(std::stod(fields[2]), number(seen, "Y"), kRounding);
        EXPECT_NEAR(std::stod(fields[3]), number(seen, "Z"), kRounding);
        EXPECT_EQ(fields[7], seen.at("colour"));
    }
}

// The #rrggbb colour of every row of the srgb chart under D65 with the given optics.
std::vector<std::string> chartColours(const std::vector<std::string>& optics) {
    std::vector<std::string> arguments = {"--colours", "srgb", "--illuminant", "d65", "--output", "-"};
    arguments.insert(arguments.end(), optics.begin(), optics.end());
    const ChartRun run = runChart(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> colours;
    const std::vector<std::string> text = lines(run.output);
    for (std::size_t i = 1; i < text.size(); ++i) {
        colours.push_back(splitFields(text[i]).back());
    }
    EXPECT_EQ(colours.size(), 1000u);
    return colours;
}

// A grain seen without and with the plate, in either orientation and with either sign of the
// plate: the pair lookup names its retardation, the sense and the slow direction.
TEST(Optics, ThePairLookupSettlesTheOrderAndTheSlowDirection) {
    const std::vector<std::string> plain = chartColours({});
    for (const char* plate : {"530", "-530"}) {
        const bool positive = plate[0] != '-';
        const struct {
            const char* azimuth;
            const char* slowDeg;
        } orientations[] = {{"45", "45"}, {"135", "135"}};
        for (const auto& o : orientations) {
            const std::vector<std::string> withPlate =
                chartColours({"--plate", plate, "--azimuth", o.azimuth});
            // At 45° a positive plate adds; turned to 135°, or with a negative plate, it subtracts.
            const bool adds = positive == (std::string(o.azimuth) == "45");
            for (int row : {80, 320, 560, 760}) {
                SCOPED_TRACE(std::string(plate) + " nm, grain at " + o.azimuth + ", row " +
                             std::to_string(row));
                const ChartRun run = runChart({"lookup", plain[row], "--plate", plate, "--with-plate",
                                               withPlate[row], "--illuminant", "d65"});
                ASSERT_EQ(run.status, 0) << run.errors;
                const std::vector<std::string> text = lines(run.output);
                ASSERT_GE(text.size(), 3u);
                std::istringstream best(text[2]);
                double nm = 0.0;
                std::string order, sense, slow;
                best >> nm >> order >> sense >> slow;
                EXPECT_NEAR(nm, 2.5 * row, 2.5) << text[2];
                EXPECT_EQ(sense, adds ? "add" : "sub") << text[2];
                EXPECT_EQ(slow, o.slowDeg) << text[2];
            }
        }
    }
}

TEST(Optics, TheThicknessOfASectionFromItsQuartz) {
    const auto quartz = colour({"--thickness", "30", "--dispersion", "quartz"});
    const ChartRun run = runChart({"lookup", quartz.at("colour"), "--illuminant", "d65", "--dispersion",
                                   "quartz", "--birefringence", "0.0091"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> text = lines(run.output);
    ASSERT_GE(text.size(), 3u);
    EXPECT_NE(text[1].find("thickness_um"), std::string::npos) << text[1];
    std::istringstream best(text[2]);
    double nm = 0.0, thicknessUm = 0.0;
    std::string order;
    best >> nm >> order >> thicknessUm;
    EXPECT_EQ(order, "1st");
    EXPECT_NEAR(thicknessUm, 30.0, 0.5) << text[2];
    EXPECT_NEAR(thicknessUm, nm / 9.1, 0.05) << "three significant digits of R / (1000 DN)";
}

TEST(Optics, TheChartOfAnotherMicroscopeSaysWhichOptics) {
    const struct {
        std::vector<std::string> optics;
        std::string subtitle;
    } cases[] = {
        {{"--plate", "530"}, "crossed polars, grain at 45°, +530 nm plate"},
        {{"--dispersion", "quartz"}, "crossed polars, grain at 45°, quartz dispersion"},
        {{"--dispersion", "400:0.006,550:0.004,700:0.0015"},
         "crossed polars, grain at 45°, birefringence from a table at 3 wavelengths"},
        {{"--polars", "circular", "--azimuth", "10"}, "crossed circular polars"},
    };
    TempDir folder;
    const std::string pdf = folder.path() + "/chart.pdf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        std::vector<std::string> arguments = {"michel-levy", "--output", pdf};
        arguments.insert(arguments.end(), c.optics.begin(), c.optics.end());
        const ChartRun chart = runChart(arguments);
        ASSERT_EQ(chart.status, 0) << chart.errors;
        const ProgramRun text = runProgram({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf, "-"});
        ASSERT_EQ(text.status, 0) << text.errors;
        EXPECT_NE(text.output.find(c.subtitle), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("sRGB colours"), std::string::npos) << "srgb by default";
    }
}

TEST(Optics, BadValuesGetOneLineAndStatusTwo) {
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"colour", "--retardation", "100", "--plate", "10001"}, "--plate needs the plate's retardation"},
        {{"colour", "--retardation", "100", "--plate", "-20000"}, "--plate needs"},
        {{"colour", "--retardation", "100", "--azimuth", "north"}, "--azimuth needs"},
        {{"colour", "--retardation", "100", "--azimuth", "400"}, "in degrees, from -360 to 360, not '400'"},
        {{"colour", "--retardation", "100", "--polars", "crossways"}, "--polars needs crossed, parallel"},
        {{"colour", "--retardation", "100", "--polars", "nan"}, "--polars needs"},
        {{"colour", "--thickness", "30", "--dispersion", "550:0.01"}, "at least two"},
        {{"colour", "--thickness", "30", "--dispersion", "600:0.01,500:0.02"}, "wavelengths must increase"},
        {{"colour", "--thickness", "30", "--dispersion", "500-0.01,600:0.02"}, "--dispersion needs quartz, calcite"},
        {{"colour", "--thickness", "30", "--dispersion", "olivine"}, "--dispersion needs quartz, calcite"},
        {{"colour"}, "say what the grain is"},
        {{"colour", "--thickness", "30"}, "--thickness needs --birefringence"},
        {{"colour", "--retardation", "100", "--thickness", "30"}, "not both"},
        {{"colour", "--thickness", "30", "--birefringence", "0.01", "--dispersion", "quartz"}, "not both"},
        {{"colour", "--retardation", "-5"}, "--retardation needs"},
        {{"lookup", "ffffff", "--with-plate", "ffeedd"}, "--with-plate needs --plate"},
        {{"lookup", "ffffff", "--plate", "530", "--with-plate", "ffeedd", "--azimuth", "0"}, "extinction"},
        {{"lookup", "ffffff", "--plate", "530", "--with-plate", "blue"}, "malformed colour 'blue'"},
        {{"lookup", "ffffff", "--birefringence", "0"}, "--birefringence needs"},
        {{"lookup", "ffffff", "--polars", "circular", "--plate", "530"}, "takes no --plate"},
        {{"colour", "--retardation", "100", "--plate", "530", "--polars", "circular"},
         "takes no --plate"},
        {{"--dispersion", "500:0,600:0", "--output", "-"}, "almost no birefringence at 589.3 nm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        expectRefusal(runChart(c.arguments), c.reason);
    }
}

}  // namespace
}  // namespace mavo::testing
