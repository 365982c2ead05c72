// thin_section_grain_score: how well mavo-chart grains parts and reads a simulated section. Prints
// the share of the true grains found, of those read right, and of their extinction angles.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "cli/usage_error.h"
#include "grain_score.h"
#include "section_images.h"
#include "text/number_text.h"
#include "tool_main.h"
#include "truth_file.h"

namespace mavo {
namespace {

// Parses the command line, loads two label images, the truth and the CSV of the grain finder's
// readings, hands them to scoreGrains and prints its counts as shares. The CSV helpers look
// columns up by header name, so their order is free, and give NaN for a missing column or a short
// row, which no tolerance in the scoring accepts. The two images must be of one size, because
// scoreGrains walks both with one index.
struct GrainScoreValues {
    GrainScoreQuestion question;
    std::string found, cells, truth;
};

const std::vector<Option<GrainScoreValues>>& options() {
    static const std::vector<Option<GrainScoreValues>> table = {
        {{"--found", nullptr, OptionKind::value, "FILE.tif",
          "the grains' labels, as mavo-chart grains --labels writes them"},
         [](GrainScoreValues& v, const std::string& text) { v.found = text; }},
        {{"--cells", nullptr, OptionKind::value, "FILE.png",
          "the section's whole grains, as thin_section --cells writes them"},
         [](GrainScoreValues& v, const std::string& text) { v.cells = text; }},
        {{"--truth", nullptr, OptionKind::value, "FILE.csv", "the section's truth"},
         [](GrainScoreValues& v, const std::string& text) { v.truth = text; }},
        {{"--min-area", nullptr, OptionKind::value, "PX",
          "count the true grains of at least PX pixels; default 300"},
         [](GrainScoreValues& v, const std::string& text) {
             int area = 0;
             // At least 1, because scoreGrains gives a true grain without a pixel in the cells'
             // image an area of 0, and a limit of 0 would count it.
             if (!readWholeNumber(text, area) || area < 1) {
                 throw UsageError("--min-area needs a whole number above 0, not '" + text + "'");
             }
             v.question.leastAreaPx = area;
         }},
    };
    return table;
}

// The column of `name` in a CSV header; -1 where it has none.
int columnOf(const std::vector<std::string>& header, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An empty line gives no fields at all; an empty field between two commas is kept, so the later
// columns stay in place.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) {
        fields.push_back(field);
    }
    // getline yields nothing after a final comma: "7,120," would give two fields, and this adds
    // the empty third.
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

double numberOrNan(const std::vector<std::string>& fields, int column) {
    double number = NAN;
    // The sign is tested before the cast, as -1 from columnOf would turn into a huge index.
    if (column >= 0 && static_cast<std::size_t>(column) < fields.size()) {
        readNumber(fields[column], number);
    }
    return number;
}

// The grains' table of mavo-chart grains: each grain's retardation and extinction angle.
// `stageSeries` tells whether it has extinction angles.
std::map<std::uint32_t, FoundReading> readGrainTable(const std::string& path, bool& stageSeries) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        throw std::runtime_error("cannot read '" + path + "'");
    }
    const std::vector<std::string> header = fieldsOf(line);
    const int grain = columnOf(header, "grain");
    const int retardation = columnOf(header, "retardation_nm");
    const int extinction = columnOf(header, "extinction_deg");
    // The extinction column is optional, the other two are not: without it each reading gets NaN
    // for its angle.
    stageSeries = extinction >= 0;
    if (grain < 0 || retardation < 0) {
        throw std::runtime_error("'" + path + "' is no table of grains (grain, retardation_nm)");
    }
    std::map<std::uint32_t, FoundReading> readings;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = fieldsOf(line);
        // A second row for the same grain replaces the first.
        readings[static_cast<std::uint32_t>(numberOrNan(fields, grain))] = {
            numberOrNan(fields, retardation), numberOrNan(fields, extinction)};
    }
    return readings;
}

// The factor 100.0 makes the division a floating one (3 of 8 is 37.5 %), and a whole of 0 prints
// 0.0 instead of dividing by it.
void report(const char* what, int part, int whole) {
    std::printf("%s: %d of %d (%.1f %%)\n", what, part, whole,
                whole > 0 ? 100.0 * part / whole : 0.0);
}

int run(const std::vector<std::string>& words) {
    GrainScoreValues values;
    const ReadCommandLine line =
        applyCommandLine(options(), words, "thin_section_grain_score", values);
    // A request for the version prints the usage as well.
    if (line.request != Request::run) {
        std::printf("usage: thin_section_grain_score GRAINS.csv --found FILE.tif --cells FILE.png "
                    "--truth FILE.csv [OPTION...]\n\n%s",
                    optionsHelp(descriptionsOf(options())).c_str());
        return 0;
    }
    if (line.operands.size() != 1 || values.found.empty() || values.cells.empty() ||
        values.truth.empty()) {
        throw UsageError("needs one table of grains, --found, --cells and --truth");
    }
    int width = 0, height = 0, cellWidth = 0, cellHeight = 0;
    const std::vector<std::uint16_t> found16 = readLabelImage(values.found, width, height);
    const std::vector<std::uint16_t> cells = readLabelImage(values.cells, cellWidth, cellHeight);
    if (width != cellWidth || height != cellHeight) {
        throw UsageError("the found labels and the cells differ in size");
    }
    // Widened because scoreGrains and the table of readings know labels as 32-bit numbers.
    const std::vector<std::uint32_t> found(found16.begin(), found16.end());
    bool stageSeries = false;
    const std::map<std::uint32_t, FoundReading> readings =
        readGrainTable(line.operands[0], stageSeries);
    const GrainScore score =
        scoreGrains(found, cells, readTruth(values.truth), readings, values.question);
    report("found", score.found, score.counted);
    // The base changes from line to line: 100 counted, 80 found and 60 read right print 80 % and
    // then 75 %.
    report("read within", score.readWithin, score.found);
    // Without the column the angles are NaN, and the line would show a misleading 0 for something
    // that was not measured.
    if (stageSeries) {
        report("extinction within", score.extinctionWithin, score.extinctionCounted);
    }
    return 0;
}

}  // namespace
}  // namespace mavo

int main(int argc, char* argv[]) {
    return mavo::toolMain("thin_section_grain_score", argc, argv, mavo::run);
}
