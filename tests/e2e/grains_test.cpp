// mavo-chart grains and thickness on the simulated thin section (tools/thin_section), photographed
// in the camera's raw linear channels: the grains found and read against the truth, the label
// image and the overlay against the table, a quartzite's thickness, and the command lines refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "e2e/map_run.h"
#include "grain_score.h"
#include "section_images.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "text/number_text.h"
#include "truth_file.h"

namespace mavo::testing {
namespace {

const std::string kCamera = std::string(MAVO_SOURCE_DIR) + "/data/cameras/nikon_d5100.csv";
const std::vector<std::string> kAngles = {"0", "22.5", "45", "67.5"};

// The section of `seed` photographed into `folder` as 16-bit linear TIFFs through the camera:
// s-A.tif at each stage angle, open.tif, truth.csv and cells.png; `extra` adds options
// (--mineral, --thickness).
void photograph(const std::string& folder, const std::string& size, int grains, int seed,
                const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {THIN_SECTION_BINARY, "--size", size, "--grains",
                                     std::to_string(grains), "--seed", std::to_string(seed),
                                     "--camera", kCamera, "--style", "raw", "--noise", "2",
                                     "--stage",
                                     "0,22.5,45,67.5", "--photo", folder + "/s.tif", "--open",
                                     folder + "/open.tif", "--truth", folder + "/truth.csv",
                                     "--cells", folder + "/cells.png"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const ProgramRun run = runProgram(argv);
    ASSERT_EQ(run.status, 0) << run.errors;
}

// The command line of `command` on the series of `folder` (or its first photograph alone), with
// the camera's linear channels, its open field and the lamp.
std::vector<std::string> onPhotographs(const std::string& command, const std::string& folder,
                                       bool series = true) {
    std::vector<std::string> arguments = {command};
    for (const std::string& angle : kAngles) {
        arguments.push_back(folder + "/s-" + angle + ".tif");
        if (!series) {
            break;
        }
    }
    if (series) {
        arguments.insert(arguments.end(), {"--stage", "0,22.5,45,67.5"});
    }
    arguments.insert(arguments.end(), {"--flat", folder + "/open.tif", "--linear", "--camera",
                                       kCamera, "--illuminant", "a"});
    return arguments;
}

std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The grains' table: the header's fields, then each line's.
struct GrainTable {
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    double number(std::size_t row, const std::string& column) const {
        const std::string& text = rows[row].at(column);
        return text.empty() ? NAN : std::stod(text);
    }
};

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
        fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

GrainTable readGrainTable(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    GrainTable table;
    std::getline(in, line);
    table.header = fieldsOf(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = fieldsOf(line);
        EXPECT_EQ(fields.size(), table.header.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < fields.size() && i < table.header.size(); ++i) {
            row[table.header[i]] = fields[i];
        }
        table.rows.push_back(row);
    }
    return table;
}

std::map<std::uint32_t, FoundReading> readingsOf(const GrainTable& table) {
    std::map<std::uint32_t, FoundReading> readings;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const bool series = table.rows[r].count("extinction_deg") != 0;
        readings[static_cast<std::uint32_t>(table.number(r, "grain"))] = {
            table.number(r, "retardation_nm"), series ? table.number(r, "extinction_deg") : NAN};
    }
    return readings;
}

// Four angles with the open field: the true grains of 300 pixels or more are found (a label that
// covers each with an intersection over union of 0.7 or more), read within max(25 nm, 8 %), and
// their extinction angles within 3°; the table, the label image and the overlay agree.
TEST(Grains, AStageSeriesFindsAndReadsTheTrueGrains) {
    TempDir dir;
    photograph(dir.path(), "560x420", 60, 4);
    const ChartRun run = runChart(with(onPhotographs("grains", dir.path()),
                                       {"--output", dir.path() + "/grains.csv", "--labels",
                                        dir.path() + "/found.tif", "--overlay",
                                        dir.path() + "/overlay.png"}));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const GrainTable table = readGrainTable(readFile(dir.path() + "/grains.csv"));
    EXPECT_EQ(table.header,
              (std::vector<std::string>{"grain", "area_px", "centroid_x", "centroid_y",
                                        "retardation_nm", "retardation_q1_nm", "retardation_q3_nm",
                                        "order", "other_retardation_nm", "other_order",
                                        "extinction_deg", "flags"}));
    EXPECT_EQ(summaryNumber(run.output, "grains found "), static_cast<double>(table.rows.size()))
        << run.output;

    int width = 0, height = 0, cellWidth = 0, cellHeight = 0;
    const std::vector<std::uint16_t> found16 =
        readLabelImage(dir.path() + "/found.tif", width, height);
    const std::vector<std::uint16_t> cells =
        readLabelImage(dir.path() + "/cells.png", cellWidth, cellHeight);
    ASSERT_EQ(width, 560);
    ASSERT_EQ(height, 420);
    ASSERT_EQ(cellWidth, width);
    ASSERT_EQ(cellHeight, height);

    // Each line's id and area are its label's; its centroid lies within its pixels' box.
    std::map<int, long> area;
    std::map<int, std::array<int, 4>> box;  // least x, least y, most x, most y
    for (std::size_t i = 0; i < found16.size(); ++i) {
        const int x = static_cast<int>(i % width);
        const int y = static_cast<int>(i / width);
        if (found16[i] == 0) {
            continue;
        }
        auto [at, added] = box.try_emplace(found16[i], std::array<int, 4>{x, y, x, y});
        at->second = {std::min(at->second[0], x), std::min(at->second[1], y),
                      std::max(at->second[2], x), std::max(at->second[3], y)};
        ++area[found16[i]];
    }
    ASSERT_EQ(area.size(), table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int id = static_cast<int>(table.number(r, "grain"));
        SCOPED_TRACE("grain " + std::to_string(id));
        EXPECT_EQ(id, static_cast<int>(r) + 1);
        EXPECT_EQ(table.number(r, "area_px"), static_cast<double>(area[id]));
        EXPECT_GE(table.number(r, "area_px"), 30.0);  // the default --min-area
        EXPECT_GE(table.number(r, "centroid_x"), box[id][0]);
        EXPECT_LE(table.number(r, "centroid_x"), box[id][2] + 1);
        EXPECT_LE(table.number(r, "retardation_q1_nm"), table.number(r, "retardation_nm"));
        EXPECT_GE(table.number(r, "retardation_q3_nm"), table.number(r, "retardation_nm"));
        EXPECT_EQ(table.number(r, "order"),
                  std::floor(table.number(r, "retardation_nm") / 551.0) + 1.0);
    }

    const std::vector<TruthGrain> truth = readTruth(dir.path() + "/truth.csv");
    const std::vector<std::uint32_t> found(found16.begin(), found16.end());
    const GrainScore score = scoreGrains(found, cells, truth, readingsOf(table), {});
    EXPECT_GE(score.counted, 45);
    EXPECT_GE(score.found, 0.9 * score.counted) << score.found << " of " << score.counted;
    EXPECT_GE(score.readWithin, 0.9 * score.found) << score.readWithin << " of " << score.found;
    EXPECT_GE(score.extinctionWithin, 0.9 * score.extinctionCounted)
        << score.extinctionWithin << " of " << score.extinctionCounted;
    // As many grains of 300 pixels or more as the section has, give or take a split or a merge.
    long large = 0;
    for (const auto& [id, pixels] : area) {
        large += pixels >= 300 ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(large), score.counted, 2.0);
    // Grains meet at 0: no two ids side by side. Of the dark boundary lines, the half-lit rims
    // may join their grains; the dark middles stay 0.
    long onLines = 0, labelledOnLines = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i % width + 1 < static_cast<std::size_t>(width) && found[i] != 0 && found[i + 1] != 0) {
            ASSERT_EQ(found[i], found[i + 1]) << i;
        }
        if (i + width < found.size() && found[i] != 0 && found[i + width] != 0) {
            ASSERT_EQ(found[i], found[i + width]) << i;
        }
        if (cells[i] == 0) {
            ++onLines;
            labelledOnLines += found[i] != 0 ? 1 : 0;
        }
    }
    EXPECT_LT(labelledOnLines, 0.5 * onLines) << labelledOnLines << " of " << onLines;

    // The overlay: the field with each grain's outline in yellow where its label meets another.
    const std::vector<unsigned char> overlay =
        readRgbImage(dir.path() + "/overlay.png", width, height);
    ASSERT_EQ(width, 560);
    long outline = 0, outlineOnEdges = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (overlay[3 * i] == 255 && overlay[3 * i + 1] == 230 && overlay[3 * i + 2] == 0) {
            ++outline;
            const int x = static_cast<int>(i % width);
            const bool edge = found[i] != 0 && ((x > 0 && found[i - 1] != found[i]) ||
                                                (x + 1 < width && found[i + 1] != found[i]) ||
                                                (i >= static_cast<std::size_t>(width) &&
                                                 found[i - width] != found[i]) ||
                                                (i + width < found.size() &&
                                                 found[i + width] != found[i]));
            outlineOnEdges += edge ? 1 : 0;
        }
    }
    EXPECT_GT(outline, 20 * static_cast<long>(table.rows.size()));
    EXPECT_EQ(outlineOnEdges, outline);
}

// One photograph: the grains parted by their colour edges, read as map reads them (a grain off
// the diagonal dimmed, its grey a lower bound), and --min-area leaves out the smaller ones.
TEST(Grains, OnePhotographFindsTheGrainsByTheirColours) {
    TempDir dir;
    photograph(dir.path(), "560x420", 60, 4);
    const ChartRun run = runChart(with(onPhotographs("grains", dir.path(), false),
                                       {"--min-area", "300", "--labels",
                                        dir.path() + "/found.tif", "--thickness", "30"}));
    ASSERT_EQ(run.status, 0) << run.errors;
    const GrainTable table = readGrainTable(run.output);  // no --output: the table itself
    ASSERT_EQ(table.header.size(), 12u);
    EXPECT_EQ(table.header[10], "birefringence");
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        EXPECT_GE(table.number(r, "area_px"), 300.0);
        EXPECT_NEAR(table.number(r, "birefringence"),
                    table.number(r, "retardation_nm") / 30000.0,
                    0.006 * table.number(r, "birefringence") + 1e-9);
    }
    int width = 0, height = 0;
    const std::vector<std::uint16_t> found16 =
        readLabelImage(dir.path() + "/found.tif", width, height);
    const std::vector<std::uint16_t> cells = readLabelImage(dir.path() + "/cells.png", width, height);
    const std::vector<std::uint32_t> found(found16.begin(), found16.end());
    const GrainScore score = scoreGrains(found, cells, readTruth(dir.path() + "/truth.csv"),
                                         readingsOf(table), {});
    // Grains near extinction at this angle stay dark: found where the stage series finds all.
    EXPECT_GE(score.found, 0.7 * score.counted) << score.found << " of " << score.counted;
    EXPECT_GE(score.readWithin, 0.8 * score.found) << score.readWithin << " of " << score.found;
}

// A quartzite of 200 grains: the thickness fitted to its grains' spread of retardations, within
// 1.5 µm of the section's, on the last line alone.
TEST(Thickness, AQuartzitesThicknessFromItsGrains) {
    for (const char* thickness : {"30", "22"}) {
        SCOPED_TRACE(thickness);
        TempDir dir;
        photograph(dir.path(), "800x600", 200, 9,
                   {"--mineral", "quartz", "--thickness", thickness});
        const ChartRun run =
            runChart(with(onPhotographs("thickness", dir.path()), {"--mineral", "Quartz"}));
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string last = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
        EXPECT_NEAR(std::stod(last), std::stod(thickness), 1.5) << run.output;
        EXPECT_EQ(last, numberText(std::round(std::stod(last) * 10.0) / 10.0) + "\n");
        EXPECT_GE(summaryNumber(run.output, "used "), 150.0) << run.output;
        // The same with the birefringence given.
        const ChartRun given = runChart(
            with(onPhotographs("thickness", dir.path()), {"--birefringence", "0.009"}));
        ASSERT_EQ(given.status, 0) << given.errors;
        EXPECT_EQ(given.output.substr(given.output.rfind('\n', given.output.size() - 2) + 1),
                  last);
    }
}

TEST(Grains, RefusedWithOneLine) {
    TempDir dir;
    writeNoiselessRamp(dir.path() + "/a.png");
    const std::string a = dir.path() + "/a.png";
    const struct {
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {{"grains", "--output", dir.path() + "/g.csv"}, "grains needs a photograph"},
        {{"thickness", "--mineral", "quartz"}, "thickness needs a photograph"},
        {{"grains", a, a, "--output", dir.path() + "/g.csv"}, "give --stage"},
        {{"grains", a, "--min-area", "0"}, "--min-area needs a whole number"},
        {{"grains", a, "--min-area", "ten"}, "--min-area needs a whole number"},
        {{"grains", a, "--output", dir.path() + "/g.txt"}, "name it FILE.csv"},
        {{"grains", a, "--labels", dir.path() + "/l.png"}, "--labels writes a TIFF"},
        {{"thickness", a, "--mineral", "quartzz"}, "unknown mineral 'quartzz' (did you mean quartz?)"},
        {{"thickness", a, "--mineral", "garnet"}, "isotropic"},
        {{"thickness", a}, "say the grains' mineral"},
        {{"thickness", a, "--mineral", "quartz", "--birefringence", "0.009"}, "give one"},
        {{"thickness", a, "--birefringence", "-1"}, "--birefringence needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        expectRefusal(runChart(c.arguments), c.reason);
    }
    EXPECT_FALSE(std::ifstream(dir.path() + "/g.csv").good());
}

}  // namespace
}  // namespace mavo::testing
