// Reading the map's CSV and weighing its answers.
#include "e2e/map_run.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "colorimetry/illuminant_choices.h"

namespace mavo::testing {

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

std::vector<MappedPixel> readMapCsv(const std::string& text) {
    std::vector<MappedPixel> pixels;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // the header; a pair's map has a plate column before the flags
    const bool pair = splitFields(line).size() == 10;
    while (std::getline(in, line)) {
        std::vector<std::string> fields = splitFields(line);
        fields.resize(10);
        MappedPixel pixel;
        pixel.x = std::stoi(fields[0]);
        pixel.y = std::stoi(fields[1]);
        pixel.nm = fields[2].empty() ? NAN : std::stod(fields[2]);
        pixel.distance = fields[4].empty() ? NAN : std::stod(fields[4]);
        pixel.otherNm = fields[5].empty() ? NAN : std::stod(fields[5]);
        pixel.otherDistance = fields[7].empty() ? NAN : std::stod(fields[7]);
        pixel.plate = pair ? fields[8] : "";
        pixel.flags = fields[pair ? 9 : 8];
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
            result.grossUnflagged += pixel.flags.find("ambiguous") == std::string::npos;
        }
    }
    result.answered = errors.size();
    if (!errors.empty()) {
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        result.medianNm = errors[errors.size() / 2];
        result.grossShare = static_cast<double>(gross) / errors.size();
    }
    return result;
}

double summaryNumber(const std::string& summary, const std::string& label) {
    const std::size_t at = summary.find(label);
    return at == std::string::npos ? NAN : std::stod(summary.substr(at + label.size()));
}

std::size_t expectTiffAsCsv(const std::vector<float>& values, int width,
                            const std::vector<MappedPixel>& pixels) {
    std::size_t answered = 0;
    for (const MappedPixel& pixel : pixels) {
        const float value = values[static_cast<std::size_t>(pixel.y) * width + pixel.x];
        if (std::isnan(pixel.nm)) {
            EXPECT_TRUE(std::isnan(value)) << pixel.x << "," << pixel.y;
        } else {
            ++answered;
            EXPECT_FLOAT_EQ(value, static_cast<float>(pixel.nm)) << pixel.x << "," << pixel.y;
        }
    }
    return answered;
}

}  // namespace mavo::testing
