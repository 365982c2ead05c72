// mavo-chart michel-levy as a user runs it: the colour field of its PNG read back pixel by pixel
// against the CSV of the same chart, the text of its PDF, its SVG rendered by another program
// against its PNG, and its refusals of bad input. No display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "michel_levy/michel_levy_layout.h"
#include "support/child_process.h"
#include "support/png_pixels.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

ProgramRun run(const std::vector<std::string>& argv) { return runProgram(argv); }

ProgramRun michelLevy(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {MAVO_CHART_BINARY, "michel-levy"});
    return run(arguments);
}

// An 8-bit colour, 0xRRGGBB.
using Colour = std::uint32_t;
int channel(Colour colour, int c) { return static_cast<int>(colour >> (16 - 8 * c) & 0xff); }

using Picture = PngPixels;

// The chart's rows as its CSV gives them: the 0-1 components R, G, B.
struct CsvRow {
    double component[3];
};

std::vector<CsvRow> csvRows(const std::vector<std::string>& chartOptions) {
    std::vector<std::string> argv = {MAVO_CHART_BINARY, "--output", "-"};
    argv.insert(argv.end(), chartOptions.begin(), chartOptions.end());
    const ProgramRun csv = run(argv);
    EXPECT_EQ(csv.status, 0) << csv.errors;
    std::vector<CsvRow> rows;
    const std::vector<std::string> text = lines(csv.output);
    for (size_t i = 1; i < text.size(); ++i) {
        std::istringstream fields(text[i]);
        std::string field;
        std::vector<std::string> values;
        while (std::getline(fields, field, ',')) {
            values.push_back(field);
        }
        rows.push_back({{std::stod(values.at(4)), std::stod(values.at(5)), std::stod(values.at(6))}});
    }
    EXPECT_EQ(rows.size(), 1000u);
    return rows;
}

// A component as 8 bits the way each mode shows its rows: the chart as a 24-bit screen shows a
// 16-bit colour request (its top 8 bits); the encoded sRGB rounded.
int level(double component, bool chartColours) {
    return chartColours ? static_cast<int>(65535.0 * component) >> 8
                        : static_cast<int>(std::lround(255.0 * component));
}

// The field's edges in pixels, from the chart's own layout at this resolution.
struct FieldPixels {
    int left, top, right, bottom;
};

FieldPixels fieldPixels(double maxThicknessUm, int dpi) {
    const double scale = dpi / kPointsPerInch;
    const MichelLevyLayout layout = michelLevyLayout(maxThicknessUm, scale);
    return {static_cast<int>(std::lround(layout.fieldLeft * scale)),
            static_cast<int>(std::lround(layout.fieldTop * scale)),
            static_cast<int>(std::lround(layout.fieldRight * scale)),
            static_cast<int>(std::lround(layout.fieldBottom * scale))};
}

// Columns of the field's bottom strip that no drawn line crosses: clear of the birefringence
// lines that all start at the origin, of the order boundaries every 551 nm and of the frame.
bool clearColumn(double retardationNm, double nmPerPixel) {
    if (retardationNm < 100.0 || retardationNm > kFieldRetardationNm - 2.0 * nmPerPixel) {
        return false;
    }
    for (int order = 1; order <= 4; ++order) {
        // The boundary's light edge is 2.8 points wide: 5.8 pixels either side at 300 dpi.
        if (std::abs(retardationNm - 551.0 * order) < 8.0 * nmPerPixel) {
            return false;
        }
    }
    return true;
}

struct FieldCase {
    const char* name;
    std::vector<std::string> chartOptions;  // the same for the CSV and the Michel-Levy chart
    int dpi;
    double maxThicknessUm;
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class ColourField : public ::testing::TestWithParam<FieldCase> {};

// Every clear column shows the colour of the retardation at its centre: at 2.5·i nm exactly row
// i of the CSV, between two rows their straight mix, made 8-bit as the mode makes its rows.
TEST_P(ColourField, EveryColumnShowsTheCsvColourOfItsRetardation) {
    const FieldCase& c = GetParam();
    const bool chartColours =
        std::find(c.chartOptions.begin(), c.chartOptions.end(), "srgb") == c.chartOptions.end();
    const std::vector<CsvRow> rows = csvRows(c.chartOptions);
    ASSERT_EQ(rows.size(), 1000u);

    TempDir folder;
    const std::string png = folder.path() + "/chart.png";
    std::vector<std::string> arguments = c.chartOptions;
    arguments.insert(arguments.end(), {"--dpi", std::to_string(c.dpi), "--max-thickness",
                                       std::to_string(c.maxThicknessUm), "--thickness", "10",
                                       "--output", png});
    const ProgramRun chart = michelLevy(arguments);
    ASSERT_EQ(chart.status, 0) << chart.errors;
    const Picture picture = readPng(png);
    const FieldPixels field = fieldPixels(c.maxThicknessUm, c.dpi);
    ASSERT_LE(field.right, picture.width);
    ASSERT_LE(field.bottom, picture.height);

    const int width = field.right - field.left;
    const double nmPerPixel = kFieldRetardationNm / width;
    int checked = 0, nearRows = 0, wrong = 0;
    std::string firstWrong;
    // Three pixels above the bottom edge, where only the birefringence lines' first few
    // nanometres and the order boundaries cross the field.
    const int y = field.bottom - 3;
    for (int x = field.left; x < field.right; ++x) {
        const double retardation = (x + 0.5 - field.left) / width * kFieldRetardationNm;
        if (!clearColumn(retardation, nmPerPixel)) {
            continue;
        }
        const double position = retardation / 2.5;
        const int row = std::min(static_cast<int>(position), 999);
        const int next = std::min(row + 1, 999);
        const double t = row == 999 ? 0.0 : position - row;
        const Colour shown = picture.at(x, y);
        for (int ch = 0; ch < 3; ++ch) {
            const double a = rows[row].component[ch], b = rows[next].component[ch];
            const int expected = level(a + t * (b - a), chartColours);
            if (channel(shown, ch) != expected && wrong++ == 0) {
                std::ostringstream text;
                text << "column " << x << " (" << retardation << " nm), channel " << ch << ": "
                     << channel(shown, ch) << " where the CSV gives " << expected;
                firstWrong = text.str();
            }
        }
        ++checked;
        nearRows += t < 0.02 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
    EXPECT_GT(checked, width * 3 / 4) << "most of the field's columns were read";
    EXPECT_GT(nearRows, 5) << "some columns fall on the rows themselves";
}

INSTANTIATE_TEST_SUITE_P(
    BothColourModes, ColourField,
    ::testing::Values(FieldCase{"chart_d68", {"--colours", "chart", "--illuminant", "d68"}, 150, 50.0},
                      FieldCase{"srgb_d65", {"--colours", "srgb", "--illuminant", "d65"}, 150, 50.0},
                      FieldCase{"chart_a_10deg", {"--colours", "chart", "--illuminant", "a", "--observer", "10"}, 97, 80.0},
                      FieldCase{"srgb_d50_10deg",
                                {"--colours", "srgb", "--illuminant", "d50", "--observer", "10"}, 300, 35.0},
                      // The chart of another microscope: the λ-plate chart, and parallel polars
                      // with a dispersing grain, each against the chart export of the same optics.
                      FieldCase{"srgb_d65_lambda_plate",
                                {"--colours", "srgb", "--illuminant", "d65", "--plate", "530"}, 150, 50.0},
                      FieldCase{"chart_parallel_quartz",
                                {"--colours", "chart", "--polars", "parallel", "--dispersion", "quartz"},
                                120, 50.0}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(MichelLevy, PdfIsA4LandscapeWithItsLabelsAsText) {
    TempDir folder;
    const std::string pdf = folder.path() + "/chart.pdf";
    const ProgramRun chart = michelLevy({"--illuminant", "d65", "--observer", "10", "--colours", "srgb",
                                  "--thickness", "25", "--mark", "quartz=0.009", "--mark",
                                  "green hornblende=0.022", "--output", pdf});
    ASSERT_EQ(chart.status, 0) << chart.errors;
    EXPECT_EQ(chart.output, "");

    const ProgramRun info = run({"/usr/bin/pdfinfo", pdf});
    ASSERT_EQ(info.status, 0) << info.errors;
    EXPECT_NE(info.output.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info.output;

    const ProgramRun text = run({"/usr/bin/pdftotext", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(text.status, 0) << text.errors;
    const std::vector<std::string> labels = {
        // retardations and the orders
        "0", "100", "500", "1000", "1500", "2000", "2500", "Retardation (nm)", "1st order", "2nd order",
        "3rd order", "4th order", "5th order",
        // thicknesses, and the section
        "10", "20", "30", "40", "50", "Section thickness (µm)", "25 µm",
        // every standard birefringence
        "0.001", "0.002", "0.003", "0.004", "0.005", "0.006", "0.007", "0.008", "0.009", "0.01",
        "0.012", "0.014", "0.016", "0.018", "0.02", "0.022", "0.024", "0.026", "0.028", "0.03",
        "0.035", "0.04", "0.045", "0.05", "0.06", "0.07", "0.08", "0.09", "0.10", "0.12", "0.14",
        "0.17", "Birefringence Δn",
        // the marks, and the caption
        "quartz 0.009", "green hornblende 0.022", "Illuminant D65", "10-degree observer", "sRGB colours",
        "Michel-Lévy chart"};
    std::vector<std::string> words;
    for (const std::string& line : lines(text.output)) {
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
    }
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        if (label.find(' ') == std::string::npos) {
            EXPECT_NE(std::find(words.begin(), words.end(), label), words.end()) << "a word of its own";
        } else {
            EXPECT_NE(text.output.find(label), std::string::npos);
        }
    }
}

// The share of pixels of `a` whose colour differs from `b` by more than `tolerance` levels in any
// channel.
double shareDiffering(const Picture& a, const Picture& b, int tolerance) {
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            if (std::abs(channel(a.pixels[i], ch) - channel(b.pixels[i], ch)) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / a.pixels.size();
}

TEST(MichelLevy, SvgIsWellFormedAndRendersAsThePng) {
    TempDir folder;
    const std::string svg = folder.path() + "/chart.svg";
    const std::string png = folder.path() + "/chart.png";
    const std::vector<std::string> options = {"--illuminant", "d40", "--mark", "calcite=0.172"};
    for (const std::string& output : {svg, png}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--output", output});
        const ProgramRun chart = michelLevy(arguments);
        ASSERT_EQ(chart.status, 0) << chart.errors;
    }
    const ProgramRun parsed = run({"/usr/bin/python3", "-c",
                            "import sys, xml.dom.minidom as m; "
                            "print(m.parse(sys.argv[1]).documentElement.tagName)",
                            svg});
    ASSERT_EQ(parsed.status, 0) << parsed.errors;
    EXPECT_EQ(parsed.output, "svg\n");

    const Picture raster = readPng(png);
    const std::string rendered = folder.path() + "/rendered.png";
    const ProgramRun rsvg = run({"/usr/bin/rsvg-convert", "--background-color", "white", "-w",
                          std::to_string(raster.width), "-h", std::to_string(raster.height), "-o",
                          rendered, svg});
    ASSERT_EQ(rsvg.status, 0) << rsvg.errors;
    const Picture vector = readPng(rendered);
    ASSERT_EQ(vector.width, raster.width);
    ASSERT_EQ(vector.height, raster.height);
    // The two differ only where antialiasing differs, along lines and letters, and by the
    // rounding of the gradient between rows.
    EXPECT_LT(shareDiffering(vector, raster, 4), 0.10);
    EXPECT_LT(shareDiffering(vector, raster, 40), 0.03);
    const Picture blank{raster.width, raster.height, std::vector<Colour>(raster.pixels.size(), 0xffffff)};
    EXPECT_GT(shareDiffering(raster, blank, 40), 0.5) << "the comparison can see a missing field";
}

TEST(MichelLevy, BadInputGetsOneLineStatusTwoAndNoFile) {
    TempDir folder;
    const std::string png = folder.path() + "/chart.png";
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--thickness", "0", "--output", png}, "--thickness needs a positive number"},
        {{"--thickness", "-30", "--output", png}, "--thickness needs a positive number"},
        {{"--thickness", "thirty", "--output", png}, "not 'thirty'"},
        {{"--max-thickness", "0", "--output", png}, "--max-thickness needs a positive number"},
        {{"--max-thickness=nan", "--output", png}, "not 'nan'"},
        {{"--max-thickness", "1e400", "--output", png}, "not '1e400'"},
        {{"--max-thickness", "20000", "--output", png}, "at most 10000"},
        {{"--thickness", "60", "--output", png}, "--thickness 60 lies above"},
        {{"--mark", "=0.009", "--output", png}, "has no name"},
        {{"--mark", "quartz", "--output", png}, "--mark needs NAME=BIREFRINGENCE"},
        {{"--mark", "quartz=", "--output", png}, "--mark 'quartz' needs a birefringence"},
        {{"--mark", "quartz=0", "--output", png}, "--mark 'quartz' needs a birefringence"},
        {{"--mark", "quartz=-0.009", "--output", png}, "--mark 'quartz' needs a birefringence"},
        {{"--mark", "quartz=0.009=1", "--output", png},
         "--mark 'quartz' needs a birefringence above 0 and at most 1, not '0.009=1'"},
        {{"--output", png, "--output", png}, "option '--output' given twice"},
        {{"--dpi", "100", "--dpi", "200", "--output", png}, "option '--dpi' given twice"},
        {{"--output", folder.path() + "/chart.jpg"}, "cannot tell the format"},
        {{"--output", folder.path() + "/chart.csv"},
         "cannot tell the format of '" + folder.path() +
             "/chart.csv': name the Michel-Levy chart FILE.pdf, FILE.svg or FILE.png; the chart's "
             "numbers as CSV are mavo-chart --output FILE.csv"},
        {{"--dpi", "10", "--output", png}, "--dpi needs a whole number from 50 to 600"},
        {{"--dpi", "100000", "--output", png}, "--dpi needs a whole number"},
        {{"--dpi", "150.5", "--output", png}, "--dpi needs a whole number"},
        {{"--size", "a3", "--output", png}, "unknown option '--size'"},
        {{"--illuminant", "d100", "--output", png}, "unknown illuminant 'd100'"},
        {{"--mark", "quartz=0.009"}, "say where the chart goes"},
        {{"--output", folder.path() + "/missing/chart.pdf"}, "cannot write"},
        // A name is refused when it is read: not valid text, or too long to fit on the chart.
        {{"--mark", "\xff=0.01", "--output", png}, "--mark '\\xff=0.01': the name is not valid UTF-8"},
        {{"--mark", std::string(300, 'a') + "=0.01", "--output", png},
         "is a name of 300 characters: at most 24 fit on the chart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const ProgramRun chart = michelLevy(c.arguments);
        EXPECT_EQ(chart.status, 2);
        EXPECT_EQ(chart.output, "");
        EXPECT_EQ(chart.errors.rfind("mavo-chart: ", 0), 0u) << chart.errors;
        EXPECT_NE(chart.errors.find(c.reason), std::string::npos) << chart.errors;
        EXPECT_EQ(std::count(chart.errors.begin(), chart.errors.end(), '\n'), 1) << chart.errors;
        EXPECT_TRUE(fs::is_empty(folder.path())) << "no file, not even a temporary one";
    }
}

// The order boundaries show on every colour of the field, the pale high orders included: each
// has dark and light pixels within a few pixels of it, on the default srgb colours.
TEST(MichelLevy, OrderBoundariesShowOnThePaleHighOrders) {
    TempDir folder;
    const std::string png = folder.path() + "/chart.png";
    const int dpi = 150;
    const ProgramRun chart = michelLevy({"--dpi", std::to_string(dpi), "--output", png});
    ASSERT_EQ(chart.status, 0) << chart.errors;
    const Picture picture = readPng(png);
    const FieldPixels field = fieldPixels(50.0, dpi);  // the default top of the thickness axis
    auto luminance = [](Colour c) {
        return 0.2126 * channel(c, 0) + 0.7152 * channel(c, 1) + 0.0722 * channel(c, 2);
    };
    for (double nm : {551.0, 1102.0, 1653.0, 2204.0}) {
        SCOPED_TRACE(nm);
        const int x = field.left + static_cast<int>(nm / kFieldRetardationNm * (field.right - field.left));
        // Near the top, where no birefringence line crosses the boundary; a dash or two long.
        double darkest = 255.0, lightest = 0.0, fieldAround = 0.0;
        for (int y = field.top + 10; y < field.top + 40; ++y) {
            for (int dx = -3; dx <= 3; ++dx) {
                darkest = std::min(darkest, luminance(picture.at(x + dx, y)));
                lightest = std::max(lightest, luminance(picture.at(x + dx, y)));
            }
            fieldAround = std::max(fieldAround, luminance(picture.at(x + 12, y)));
        }
        EXPECT_LT(darkest, 60.0);
        EXPECT_GT(lightest, 240.0);
        EXPECT_LT(fieldAround, 240.0) << "the field itself is not white there";
    }
}

// A mark name of the longest length accepted stays inside the field.
TEST(MichelLevy, TheLongestMarkNameFitsOnThePage) {
    TempDir folder;
    const std::string pdf = folder.path() + "/chart.pdf";
    const std::string name = "Æ" + std::string(23, 'W');  // 24 characters, wide letters
    const ProgramRun chart = michelLevy({"--mark", name + "=0.17", "--output", pdf});
    ASSERT_EQ(chart.status, 0) << chart.errors;
    const ProgramRun text =
        runProgram({"/usr/bin/pdftotext", "-bbox", pdf, folder.path() + "/words.html"});
    ASSERT_EQ(text.status, 0) << text.errors;
    const std::string words = readFile(folder.path() + "/words.html");
    const std::size_t at = words.find(name);
    ASSERT_NE(at, std::string::npos) << "the name is set in one piece";
    const std::size_t tag = words.rfind("<word", at);
    double xMax = 0.0;
    ASSERT_EQ(std::sscanf(words.c_str() + words.find("xMax=\"", tag) + 6, "%lf", &xMax), 1);
    EXPECT_LT(xMax, 297.0 / 25.4 * 72.0) << "the label runs off the page";
}

// With no font that has the chart's letters, the chart is still written, and standard error says
// which letters come out as boxes.
TEST(MichelLevy, AFontWithoutTheChartsLettersIsWarnedAbout) {
    TempDir folder;
    const std::string config = folder.path() + "/fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const std::string pdf = folder.path() + "/chart.pdf";
    const ProgramRun bare = runProgram({MAVO_CHART_BINARY, "michel-levy", "--output", pdf},
                                       {"FONTCONFIG_FILE=" + config});
    EXPECT_EQ(bare.status, 0) << bare.errors;
    EXPECT_TRUE(fs::file_size(pdf) > 0);
    EXPECT_EQ(bare.errors.rfind("mavo-chart: warning: the chart's font has no ", 0), 0u) << bare.errors;
    EXPECT_NE(bare.errors.find("µ"), std::string::npos) << bare.errors;
    EXPECT_EQ(std::count(bare.errors.begin(), bare.errors.end(), '\n'), 1) << bare.errors;

    const ProgramRun usual = michelLevy({"--output", pdf});
    EXPECT_EQ(usual.status, 0);
    EXPECT_EQ(usual.errors, "") << "DejaVu Sans has every letter of the chart";
}

// A mark of a birefringence no rock-forming mineral shows (rutile's 0.287 is the highest) is
// drawn, with one line of warning that names it; the marks of real minerals warn of nothing.
TEST(MichelLevy, AMarkBeyondEveryMineralIsDrawnWithAWarning) {
    const struct {
        std::vector<std::string> marks;
        const char* warning;  // "" for none
    } cases[] = {
        {{"--mark", "quartz=0.9"},
         "mavo-chart: warning: --mark 'quartz=0.9': no rock-forming mineral's birefringence is "
         "above 0.29"},
        {{"--mark", "quartz=0.009", "--mark", "x=0.5", "--mark", "y=1"},
         "mavo-chart: warning: --mark 'x=0.5', 'y=1': "},
        {{"--mark", "rutile=0.287", "--mark", "calcite=0.172"}, ""},
        {{"--mark", "quartz=0.009"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks[1]);
        TempDir folder;
        const std::string svg = folder.path() + "/chart.svg";
        std::vector<std::string> arguments = c.marks;
        arguments.insert(arguments.end(), {"--output", svg});
        const ProgramRun chart = michelLevy(arguments);
        EXPECT_EQ(chart.status, 0) << chart.errors;
        EXPECT_EQ(chart.output, "");
        EXPECT_NE(readFile(svg).find("<svg"), std::string::npos);
        if (*c.warning == '\0') {
            EXPECT_EQ(chart.errors, "");
        } else {
            EXPECT_EQ(chart.errors.rfind(c.warning, 0), 0u) << chart.errors;
            EXPECT_EQ(std::count(chart.errors.begin(), chart.errors.end(), '\n'), 1) << chart.errors;
        }
    }
}

TEST(MichelLevy, HelpNamesItsOptions) {
    const ProgramRun help = michelLevy({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"michel-levy", "--dpi", "--max-thickness", "--thickness", "--mark",
                             "NAME=DN", ".pdf", ".svg", ".png"}) {
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace mavo::testing
