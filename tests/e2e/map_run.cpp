// Reading the map's CSV and weighing its answers.
#include "e2e/map_run.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "colorimetry/illuminant_choices.h"

namespace mavo::testing {

// Supplies the chart the test photographs are made with, then reads back what mavo-chart answered
// and measures it against the known field or against another output of the same map. Charts are
// computed once per plate and kept for the life of the process; std::map leaves its entries in
// place, so references handed out earlier stay valid. CSV text becomes MappedPixel records, in
// which NaN marks a missing number, and both comparisons rely on that mark.
const std::vector<ChartRow>& testRows(double plateNm) {
    static std::map<double, std::vector<ChartRow>> charts;
    auto found = charts.find(plateNm);
    if (found == charts.end()) {
        Optics optics;
        optics.microscope.plateNm = plateNm;
        found = charts
                    .emplace(plateNm, computeChartRows(ColourMode::srgb,
                                                       illuminantByShortName(kTestIlluminant)->code,
                                                       1, optics))
                    .first;
    }
    return found->second;
}

void writeNoiselessRamp(const std::string& path) {
    Camera camera;
    camera.noiseLevels = 0.0;
    writeFieldPhoto(path, rampField(64, 48, 100.0, 1500.0), testRows(), camera);
}

std::vector<MappedPixel> readMapCsv(const std::string& text) {
    std::vector<MappedPixel> pixels;
    std::istringstream in(text);
    std::string line;
    // The header names the columns: a pair's map has a plate column before the flags, a stage
    // series' an extinction_deg column.
    std::getline(in, line);
    const std::vector<std::string> names = splitFields(line);
    // A name that is not in the header gives names.size(), one past the last real column.
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    };
    const auto number = [](const std::string& field) {
        return field.empty() ? NAN : std::stod(field);
    };
    while (std::getline(in, line)) {
        std::vector<std::string> fields = splitFields(line);
        // With 8 header names each row gets 9 fields, and index 8 stays empty for absent columns
        // to read. A row that came out short is padded the same way.
        fields.resize(names.size() + 1);  // the field of a column not there is empty
        const auto field = [&](const std::string& name) -> const std::string& {
            return fields[std::min(column(name), names.size())];
        };
        MappedPixel pixel;
        // The coordinates have no fallback: std::stoi throws on an empty field, so every row must
        // carry x and y.
        pixel.x = std::stoi(field("x"));
        pixel.y = std::stoi(field("y"));
        pixel.nm = number(field("retardation_nm"));
        pixel.order = field("order").empty() ? 0 : std::stoi(field("order"));
        pixel.distance = number(field("delta_e_ab"));
        pixel.otherNm = number(field("other_retardation_nm"));
        pixel.otherDistance = number(field("other_delta_e_ab"));
        pixel.plate = field("plate");
        pixel.extinctionDeg = number(field("extinction_deg"));
        pixel.flags = field("flags");
        pixels.push_back(pixel);
    }
    return pixels;
}

MapErrors mapErrors(const Field& field, const std::vector<MappedPixel>& pixels) {
    std::vector<double> errors;
    MapErrors result;
    std::size_t gross = 0;
    for (const MappedPixel& pixel : pixels) {
        if (std::isnan(pixel.nm)) {
            continue;
        }
        const double error = std::abs(pixel.nm - field.at(pixel.x, pixel.y));
        errors.push_back(error);
        if (error > 100.0) {
            ++gross;
            // Adds 1 when the flags do not contain "ambiguous", so this never exceeds the gross
            // count.
            result.grossUnflagged += pixel.flags.find("ambiguous") == std::string::npos;
        }
    }
    result.answered = errors.size();
    // With no answers the median and share stay 0, which looks like a perfect map; callers need to
    // look at the answered count as well.
    if (!errors.empty()) {
        // Only the middle element has to be in place, so no full sort is done. For an even count
        // this is the upper middle: errors 1, 4, 2, 9 give 4.
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        result.medianNm = errors[errors.size() / 2];
        result.grossShare = static_cast<double>(gross) / errors.size();
    }
    return result;
}

double summaryNumber(const std::string& summary, const std::string& label) {
    const std::size_t at = summary.find(label);
    // The first occurrence of the label counts, and std::stod stops at the first character that is
    // not part of the number. A missing label gives NaN, which fails any ordered comparison.
    return at == std::string::npos ? NAN : std::stod(summary.substr(at + label.size()));
}

std::size_t expectTiffAsCsv(const std::vector<float>& values, int width,
                            const std::vector<MappedPixel>& pixels, double MappedPixel::*column) {
    std::size_t answered = 0;
    for (const MappedPixel& pixel : pixels) {
        // Pixels are stored row by row: at width 64, pixel (3, 2) is value 2 * 64 + 3 = 131.
        const float value = values[static_cast<std::size_t>(pixel.y) * width + pixel.x];
        if (std::isnan(pixel.*column)) {
            EXPECT_TRUE(std::isnan(value)) << pixel.x << "," << pixel.y;
        } else {
            ++answered;
            // The CSV number is narrowed to float first, because the TIFF holds no more precision
            // than that.
            EXPECT_FLOAT_EQ(value, static_cast<float>(pixel.*column))
                << pixel.x << "," << pixel.y;
        }
    }
    return answered;
}

}  // namespace mavo::testing
