// The light as a user gives it beside the eleven illuminants: a CIE typical LED by name, or a
// lamp's own table (--lamp). A lamp written out from a published table is that illuminant, at any
// scale and as a spreadsheet saves it; every command that takes --illuminant takes --lamp; a file
// that is no lamp is refused in one line with status 2, and no output replaces the lamp's file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCieFolder = MAVO_SOURCE_DIR "/data/cie/";

// One column of a published CIE table as a lamp file: `wavelength_nm,power` and a row per
// wavelength, each power times `scale`, with the line end given.
std::string lampFromTable(const std::string& table, int column, double scale = 1.0,
                          const std::string& lineEnd = "\n") {
    const std::vector<std::string> rows = lines(readFile(kCieFolder + table));
    std::string lamp = "wavelength_nm,power" + lineEnd;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> fields = splitFields(rows[i]);
        std::string power = fields.at(column);
        if (scale != 1.0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", std::stod(power) * scale);
            power = text;
        }
        lamp += fields.at(0) + "," + power + lineEnd;
    }
    return lamp;
}

// The chart's CSV of `light` (the words that name it) in `colours`.
std::vector<std::string> chartLines(const std::vector<std::string>& light, const char* colours) {
    std::vector<std::string> arguments = light;
    arguments.insert(arguments.end(), {"--colours", colours, "--output", "-"});
    const ChartRun run = runChart(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    return lines(run.output);
}

// Two charts' CSV alike: every number within a relative 1e-9 (the rounding of a table read at
// another scale, and 1e-12 about 0), every shown colour the same.
void expectSameChart(const std::vector<std::string>& expected,
                     const std::vector<std::string>& actual) {
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(actual[0], expected[0]);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        const std::vector<std::string> want = splitFields(expected[i]);
        const std::vector<std::string> got = splitFields(actual[i]);
        ASSERT_EQ(got.size(), want.size()) << actual[i];
        for (std::size_t column = 0; column + 1 < want.size(); ++column) {
            const double a = std::stod(want[column]);
            EXPECT_NEAR(std::stod(got[column]), a, 1e-9 * std::abs(a) + 1e-12)
                << "row " << i << " column " << column;
        }
        EXPECT_EQ(got.back(), want.back()) << "row " << i;
    }
}

TEST(Lamps, ALampWrittenFromD65sPublishedTableIsD65AtAnyScale) {
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
    } lamps[] = {
        {"as published", lampFromTable("d65_5nm.csv", 1)},
        {"in milliwatts, saved by a spreadsheet",
         "\xef\xbb\xbf" + lampFromTable("d65_5nm.csv", 1, 0.001, "\r\n")},
        {"in counts", lampFromTable("d65_5nm.csv", 1, 4096.0)},
    };
    for (const char* colours : {"chart", "srgb"}) {
        const std::vector<std::string> d65 = chartLines({"--illuminant", "d65"}, colours);
        for (const auto& lamp : lamps) {
            SCOPED_TRACE(std::string(colours) + ", " + lamp.name);
            const std::string path = dir.write("d65.csv", lamp.text);
            expectSameChart(d65, chartLines({"--lamp", path}, colours));
        }
    }
}

// Each LED by name is the lamp of its published column, and a light of its own: not the chart of
// the default illuminant, nor of another LED.
TEST(Lamps, AnLedByNameIsTheLampOfItsPublishedTable) {
    TempDir dir;
    const char* const leds[] = {"led-b1", "LED-B4", "led-bh1", "led-rgb1", "led-v2"};
    const int columns[] = {1, 4, 6, 7, 9};
    const std::vector<std::string> d68 = chartLines({}, "srgb");
    std::vector<std::string> previous = d68;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(leds[i]);
        const std::vector<std::string> named = chartLines({"--illuminant", leds[i]}, "srgb");
        const std::string path =
            dir.write("led.csv", lampFromTable("led_illuminants_cie2018.csv", columns[i]));
        expectSameChart(named, chartLines({"--lamp", path}, "srgb"));
        ASSERT_EQ(named.size(), previous.size());
        EXPECT_NE(named[121], previous[121]) << "300 nm as under the light before";
        previous = named;
    }
}

// lookup's first line tells the light it compared under: the LED's name, the lamp's file's name.
TEST(Lamps, LookupNamesTheLedOrTheLamp) {
    TempDir dir;
    const std::string path = dir.write("halogen.csv", lampFromTable("d65_5nm.csv", 1));
    const struct {
        std::vector<std::string> light;
        const char* said;
    } cases[] = {
        {{"--illuminant", "Led-V1"}, "#c0a080 under led-v1, "},
        {{"--lamp", path}, "#c0a080 under lamp halogen.csv, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> arguments = {"lookup", "c0a080"};
        arguments.insert(arguments.end(), c.light.begin(), c.light.end());
        const ChartRun run = runChart(arguments);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output.rfind(c.said, 0), 0u) << run.output;
    }
}

// The Michel-Lévy chart's caption names its light: an LED as the CIE writes it, a lamp by its
// file's name.
TEST(Lamps, TheMichelLevyCaptionNamesTheLedOrTheLamp) {
    TempDir dir;
    const std::string lamp = dir.write("halogen.csv", lampFromTable("d65_5nm.csv", 1));
    const std::string pdf = dir.path() + "/chart.pdf";
    const struct {
        std::vector<std::string> light;
        const char* caption;
    } cases[] = {
        {{"--illuminant", "led-bh1"}, "Illuminant LED-BH1, 2-degree observer, "},
        {{"--lamp", lamp}, "Lamp halogen.csv, 2-degree observer, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<std::string> arguments = {"michel-levy", "--output", pdf};
        arguments.insert(arguments.end(), c.light.begin(), c.light.end());
        const ChartRun chart = runChart(arguments);
        ASSERT_EQ(chart.status, 0) << chart.errors;
        const ProgramRun text = runProgram({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf, "-"});
        ASSERT_EQ(text.status, 0) << text.errors;
        EXPECT_NE(text.output.find(c.caption), std::string::npos) << text.output;
    }
}

bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

TEST(Lamps, EveryCommandTakesALampAndRefusesItWithAnIlluminant) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeNoiselessRamp(d + "s0.png");
    const std::string lamp = dir.write("lamp.csv", lampFromTable("d65_5nm.csv", 1));
    const std::string headless = dir.write("headless.csv", "500,1\n600,1\n");
    const struct {
        const char* command;
        std::vector<std::string> arguments;
        std::string output;  // what it writes, "" for standard output
    } commands[] = {
        {"chart", {"--output", d + "chart.csv"}, d + "chart.csv"},
        {"lookup", {"lookup", "#808080"}, ""},
        {"michel-levy", {"michel-levy", "--output", d + "ml.svg"}, d + "ml.svg"},
        {"colour", {"colour", "--retardation", "130"}, ""},
        {"map", {"map", d + "s0.png", "--output", d + "map.tif"}, d + "map.tif"},
        {"profile", {"profile", d + "s0.png", "--from", "1,1", "--to", "60,1"}, ""},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const auto with = [&c](const std::vector<std::string>& more) {
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), more.begin(), more.end());
            return runChart(arguments);
        };
        for (const auto& both : {std::vector<std::string>{"--lamp", lamp, "--illuminant", "d65"},
                                 std::vector<std::string>{"--illuminant", "d65", "--lamp", lamp}}) {
            expectRefusal(with(both), "--illuminant and --lamp both give the light: give one");
        }
        expectRefusal(with({"--lamp", headless}),
                      "lamp file '" + headless + "', line 1: the header must be wavelength_nm,power");
        if (!c.output.empty()) {
            EXPECT_FALSE(exists(c.output));
        }
        const ChartRun run = with({"--lamp", lamp});
        EXPECT_EQ(run.status, 0) << run.errors;
        if (c.output.empty()) {
            EXPECT_NE(run.output, "");
        } else {
            EXPECT_TRUE(exists(c.output));
        }
    }
}

TEST(Lamps, AFileThatIsNoLampIsRefusedInOneLine) {
    TempDir dir;
    const struct {
        const char* name;
        const char* text;  // null: the path is given as it is
        std::string path;
        std::string reason;
    } cases[] = {
        {"no header", "400,1\n500,1\n600,1\n", "", "line 1: the header must be wavelength_nm,power"},
        {"another table's header", "wavelength_nm,red,green,blue\n400,1,1,1\n500,1,1,1\n", "",
         "line 1: the header must be wavelength_nm,power"},
        {"one row", "wavelength_nm,power\n550,1\n", "", "has fewer than two rows"},
        {"a negative power", "wavelength_nm,power\n400,1\n500,-0.5\n600,1\n", "",
         "line 3: a power must be a number of at least 0"},
        {"a power that is no number", "wavelength_nm,power\n400,1\n500,bright\n", "",
         "line 3: needs a wavelength and a power"},
        {"falling wavelengths", "wavelength_nm,power\n600,1\n500,1\n", "",
         "line 3: wavelengths must rise"},
        {"a wavelength twice", "wavelength_nm,power\n500,1\n500,2\n", "",
         "line 3: wavelengths must rise"},
        {"all zero", "wavelength_nm,power\n380,0\n780,0\n", "",
         "gives no light that the eye sees between 380 and 780 nm"},
        {"light only in the infrared", "wavelength_nm,power\n800,1\n1000,1\n", "",
         "gives no light that the eye sees between 380 and 780 nm"},
        {"visible light lost beside the invisible",
         "wavelength_nm,power\n380,1e29\n385,0\n550,1e-300\n560,0\n", "",
         "gives far too little light that the eye sees beside the light it does not see"},
        {"an endless device", nullptr, "/dev/zero", "larger than 1024 KiB"},
        {"no such file", nullptr, dir.path() + "/missing.csv", "missing.csv"},
    };
    const std::string out = dir.path() + "/chart.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.text ? dir.write("lamp.csv", c.text) : c.path;
        expectRefusal(runChart({"--lamp", path, "--output", out}), c.reason);
        if (c.text) {
            expectRefusal(runChart({"--lamp", path, "--output", out}), "lamp file '" + path + "'");
            EXPECT_EQ(readFile(path), c.text) << "the lamp's file is kept";
        }
        EXPECT_FALSE(exists(out));
    }
}

// The lamp's file is an input: no command writes over it.
TEST(Lamps, NoOutputReplacesTheLampsFile) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeNoiselessRamp(d + "s0.png");
    const std::string text = lampFromTable("d65_5nm.csv", 1);
    const std::string lamp = dir.write("lamp.csv", text);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the map", {"map", d + "s0.png", "--lamp", lamp, "--output", lamp}},
        {"the map's histogram",
         {"map", d + "s0.png", "--lamp", lamp, "--output", d + "map.tif", "--histogram", lamp}},
        {"the profile", {"profile", d + "s0.png", "--lamp", lamp, "--from", "1,1", "--to", "60,1",
                         "--output", lamp}},
        {"the chart", {"--lamp", lamp, "--output", lamp}},
        {"the chart through a link", {"--lamp", lamp, "--output", d + "link.csv"}},
        {"the Michel-Levy chart through a link",
         {"michel-levy", "--lamp", lamp, "--output", d + "link.svg"}},
    };
    fs::create_symlink(lamp, d + "link.csv");
    fs::create_symlink(lamp, d + "link.svg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(runChart(c.arguments), "is the --lamp file");
        EXPECT_EQ(readFile(lamp), text);
        EXPECT_FALSE(exists(d + "map.tif"));
    }
}

}  // namespace
}  // namespace mavo::testing
