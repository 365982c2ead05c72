// mavo-chart as a user runs it: its PNG against the canvas that the real mavo shows under Xvfb,
// its CSV against the engine's tables, and its refusals of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_plan.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "mavo/chart_state.h"
#include "e2e/chart_run.h"
#include "e2e/mavo_process.h"
#include "support/child_process.h"
#include "support/png_pixels.h"
#include "support/text_files.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

using Image = PngPixels;

// Empty when the canvas shows exactly the image (waiting up to `seconds` for the painting to
// arrive); otherwise the first difference.
std::string waitForCanvasEqualTo(Display* display, Window canvas, const Image& image, double seconds) {
    auto difference = [&image](const Pixels& shown) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint32_t expected = image.pixels[static_cast<size_t>(y) * image.width + x];
                if (shown.at(x, y) != expected) {
                    std::ostringstream text;
                    text << "(" << x << ", " << y << ") shows " << std::hex << shown.at(x, y)
                         << ", the PNG has " << expected;
                    return text.str();
                }
            }
        }
        return std::string();
    };
    return waitForCanvas(display, canvas, image.width, image.height, difference, seconds);
}

// How long a chart may take to reach the screen before the test gives up: far longer than it takes
// on any machine, loaded ones included.
constexpr double kPaintedWithin = 120;

TEST(ChartExport, PngIsTheCanvasOfTheRealProgramPixelForPixel) {
    const struct {
        const char* option;  // mavo-chart's name of the illuminant
        const char* toggle;  // its toggle in mavo's setup window
        int code;
    } illuminants[] = {{"d68", "c", 10}, {"a", "a", 3}};
    XServer server({"1600x1400x24", true});
    TempDir folder;
    for (const auto& illuminant : illuminants) {
        SCOPED_TRACE(illuminant.option);
        const std::string png = folder.path() + "/" + illuminant.option + ".png";
        const ChartRun run = runChart({"--illuminant", illuminant.option, "--output", png});
        ASSERT_EQ(run.status, 0) << run.errors;
        const Image image = readPng(png);
        ASSERT_EQ(image.width, 570);
        ASSERT_EQ(image.height, 1100);

        MavoProcess mavo(server);
        ASSERT_NE(mavo.setupShell(), 0u);
        // OK once the toggle shows itself set, as a user presses it: on a loaded machine a click
        // still on its way would give the chart of the choice before. Each wait ends when the
        // window shows what it waits for; its bound only ends a run that never gets there.
        ASSERT_TRUE(mavo.chooseToggle(illuminant.toggle));
        ASSERT_NE(mavo.pressOk(), 0u);
        ASSERT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expectedChartColumn(illuminant.code), kPaintedWithin), "");
        mavo.moveChartAside();
        EXPECT_EQ(waitForCanvasEqualTo(mavo.display(), mavo.canvas(), image, kPaintedWithin), "");
    }
}

std::string hexOf(unsigned red, unsigned green, unsigned blue) {
    char text[24];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}


TEST(ChartExport, CsvRowsAreTheEngineTablesAndTheShownColours) {
    const struct {
        const char* illuminant;
        const char* observer;
        int code;
        int observerCode;
    } charts[] = {{"d68", "2", 10, 1}, {"d50", "10", 5, 2}};
    TempDir folder;
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.illuminant);
        const std::string csv = folder.path() + "/chart.csv";
        const ChartRun toFile = runChart({"--illuminant", chart.illuminant, "--observer", chart.observer, "--output", csv});
        ASSERT_EQ(toFile.status, 0) << toFile.errors;
        EXPECT_EQ(toFile.output, "");
        const ChartRun toStdout = runChart({"--illuminant", chart.illuminant, "--observer", chart.observer, "--output", "-"});
        ASSERT_EQ(toStdout.status, 0) << toStdout.errors;
        EXPECT_EQ(toStdout.output, readFile(csv)) << "- writes the same CSV to standard output";

        ASSERT_EQ(weightColorMatching(chart.code, chart.observerCode), 0);
        sumTristimulusRows();
        convertAndNormalize();
        const std::vector<std::string> csvLines = lines(toStdout.output);
        ASSERT_EQ(csvLines.size(), 1u + kRetardationSteps);
        EXPECT_EQ(csvLines[0], "retardation_nm,X,Y,Z,R,G,B,colour");
        for (int i = 0; i < kRetardationSteps; ++i) {
            const std::vector<std::string> fields = splitFields(csvLines[i + 1]);
            ASSERT_EQ(fields.size(), 8u) << csvLines[i + 1];
            const Xyz& xyz = tristimulusRows[i];
            const Rgb& rgb = displayRows[i];
            const double expected[] = {2.5 * i, xyz.x, xyz.y, xyz.z, rgb.r, rgb.g, rgb.b};
            for (int column = 0; column < 7; ++column) {
                EXPECT_EQ(std::stod(fields[column]), expected[column]) << "row " << i << " column " << column;
            }
            const Rgb8 shown = shownOnTrueColour(rgb);
            EXPECT_EQ(fields[7], hexOf(shown.red, shown.green, shown.blue))
                << "row " << i;
        }
    }
}

TEST(ChartExport, SrgbCsvScalesToTheIlluminantsLuminanceAndShowsItsEncodedColour) {
    const ChartRun run = runChart({"--colours", "srgb", "--illuminant", "d65", "--output", "-"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(weightColorMatching(1, 1), 0);
    sumTristimulusRows();
    double whiteY = 0.0;  // Σ S·ȳ
    for (const CmfRow& row : weightedCmf) {
        whiteY += row.ybar;
    }
    const std::vector<std::string> csvLines = lines(run.output);
    ASSERT_EQ(csvLines.size(), 1u + kRetardationSteps);
    for (int i = 0; i < kRetardationSteps; ++i) {
        const std::vector<std::string> fields = splitFields(csvLines[i + 1]);
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_NEAR(std::stod(fields[2]), tristimulusRows[i].y / whiteY, 1e-12) << "row " << i;
        unsigned levels[3];
        for (int c = 0; c < 3; ++c) {
            const double encoded = std::stod(fields[4 + c]);
            ASSERT_GE(encoded, 0.0);
            ASSERT_LE(encoded, 1.0);
            levels[c] = static_cast<unsigned>(std::lround(255.0 * encoded));
        }
        EXPECT_EQ(fields[7], hexOf(levels[0], levels[1], levels[2])) << "row " << i;
    }
}

TEST(ChartExport, BadInputGetsOneLineOnStandardErrorStatusTwoAndLeavesNoFile) {
    TempDir folder;
    const std::string directory = folder.path() + "/taken.png";
    fs::create_directory(directory);
    const std::string plainFile = folder.write("plain", "x");
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--size", "2", "--output", folder.path() + "/c.png"}, "unknown option '--size'"},
        {{"--illuminant", "d100", "--output", folder.path() + "/c.png"}, "unknown illuminant 'd100'"},
        {{"--observer", "4", "--output", folder.path() + "/c.csv"}, "unknown observer '4'"},
        {{"lookup", "#gg0000"}, "malformed colour '#gg0000'"},
        {{"lookup", "#fff"}, "malformed colour '#fff'"},
        {{"--output", folder.path() + "/missing/c.png"}, "cannot write '" + folder.path() + "/missing/c.png'"},
        {{"--output", plainFile + "/c.csv"}, "cannot write '" + plainFile + "/c.csv'"},
        {{"--output", directory}, "cannot write '" + directory + "': Is a directory"},
        {{"--output", folder.path() + "/c.gif"}, "cannot tell the format"},
        {{"--output", folder.path() + "/c.pdf"}, "is drawn as PDF or SVG by mavo-chart michel-levy"},
        {{"michel_levy", "--output", folder.path() + "/c.pdf"},
         "unknown command 'michel_levy': did you mean michel-levy?"},
    };
    const std::vector<std::string> before = {"plain", "taken.png"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        expectRefusal(runChart(c.arguments), c.reason);
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            left.push_back(fs::relative(entry.path(), folder.path()).string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, before) << "nothing half-written is left behind";
    }
}

TEST(ChartExport, VersionIsPrintedWithStatusZeroByEveryCommand) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--version"}, {"lookup", "--version"},
          {"michel-levy", "--version"}, {"michel-levy", "--output", "x.pdf", "--version"}}) {
        SCOPED_TRACE(words.front());
        const ChartRun run = runChart(words);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "mavo-chart 3.0\n");
        EXPECT_EQ(run.errors, "");
    }
}

// Each command's help shows that command alone: its own options, not those of the others.
TEST(ChartExport, EachCommandsHelpShowsThatCommandOnly) {
    const struct {
        std::vector<std::string> words;
        std::vector<const char*> own;
        std::vector<const char*> others;
    } cases[] = {
        {{"--help"}, {"  --output FILE", "Commands:", "  lookup", "  michel-levy"},
         {"--dpi", "--any-brightness", "--mark", "--thickness"}},
        {{"lookup", "-h"}, {"mavo-chart lookup COLOUR", "  --thickness UM", "  --any-brightness",
                            "  --orders", "  --range"},
         {"--dpi", "--mark", "--output", "Commands:"}},
        {{"michel-levy", "--help"}, {"mavo-chart michel-levy", "  --dpi N", "  --mark NAME=DN",
                                     "  --max-thickness UM", "  --output FILE"},
         {"--any-brightness", "--orders", "Commands:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        const ChartRun run = runChart(c.words);
        EXPECT_EQ(run.status, 0);
        for (const char* word : c.own) {
            EXPECT_NE(run.output.find(word), std::string::npos) << word << "\n" << run.output;
        }
        for (const char* word : c.others) {
            EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
        }
        for (const char* word : {"  --illuminant NAME", "  --observer 2|10", "  --colours MODE",
                                 "  --help", "  --version"}) {
            EXPECT_NE(run.output.find(word), std::string::npos) << word;
        }
    }
}

TEST(ChartExport, RepeatedOutputIsRefused) {
    TempDir folder;
    const std::string first = folder.path() + "/first.png";
    const std::string second = folder.path() + "/second.csv";
    const ChartRun run = runChart({"--output", first, "--output", second});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("'--output' given twice"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST(ChartExport, HelpNamesEveryOptionAndIlluminant) {
    const ChartRun run = runChart({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"--illuminant", "--observer", "--colours", "--output", "--version", "lookup", "srgb",
                             "chart", "eew", "d68", "d95", ".png", ".csv"}) {
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace mavo::testing
