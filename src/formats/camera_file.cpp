// Reading and resampling a camera's sensitivities.
#include "formats/camera_file.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "imaging/input_file.h"
#include "text/number_text.h"

namespace mavo {

namespace {

// A table of sensitivities at a few hundred wavelengths is a few kilobytes; the bound only keeps
// an endless device from being read.
constexpr std::size_t kLargestCameraFileBytes = 1 << 20;
// Sensitivities are relative (fractions, percentages, a sensor's counts): none reaches a million,
// and sums of larger ones over the spectrum would overflow.
constexpr double kLargestSensitivity = 1e6;
constexpr const char* kByteOrderMark = "\xef\xbb\xbf";

struct SensitivityRow {
    double nm;
    double channel[3];
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) {
        result.push_back(field);
    }
    return result;
}

}  // namespace

CameraChannels readCameraFile(const std::string& path) {
    std::string text = readSmallFile(path, "the camera file '" + path + "'",
                                     kLargestCameraFileBytes);
    // Saved by a spreadsheet: a byte order mark before the header, CR LF at the ends of lines.
    if (text.compare(0, 3, kByteOrderMark) == 0) {
        text.erase(0, 3);
    }
    std::istringstream in(text);
    auto fault = [&](int line, const std::string& what) {
        return std::runtime_error("camera file '" + path + "', line " + std::to_string(line) +
                                  ": " + what);
    };
    std::string line;
    const auto nextLine = [&] {
        if (!std::getline(in, line)) {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    };
    if (!nextLine() || fields(line) != std::vector<std::string>{"wavelength_nm", "red",
                                                                           "green", "blue"}) {
        throw fault(1, "the header must be wavelength_nm,red,green,blue");
    }
    std::vector<SensitivityRow> rows;
    for (int number = 2; nextLine(); ++number) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> values = fields(line);
        SensitivityRow row{};
        if (values.size() != 4 || !readNumber(values[0], row.nm)) {
            throw fault(number, "needs a wavelength and three sensitivities");
        }
        for (int c = 0; c < 3; ++c) {
            if (!readNumber(values[c + 1], row.channel[c]) || !(row.channel[c] >= 0.0) ||
                row.channel[c] > kLargestSensitivity) {
                throw fault(number, "a sensitivity must be a number of at least 0 and at most a "
                                    "million");
            }
        }
        if (row.nm < 360.0 || row.nm > 830.0 || (!rows.empty() && row.nm <= rows.back().nm)) {
            throw fault(number, "wavelengths must rise within 360-830 nm");
        }
        rows.push_back(row);
    }
    if (rows.size() < 2) {
        throw std::runtime_error("camera file '" + path + "' has fewer than two rows");
    }
    CameraChannels channels{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double nm = wavelengthNm(j);
        double value[3] = {0.0, 0.0, 0.0};
        for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
            if (nm >= rows[k].nm && nm <= rows[k + 1].nm) {
                const double t = (nm - rows[k].nm) / (rows[k + 1].nm - rows[k].nm);
                for (int c = 0; c < 3; ++c) {
                    value[c] = (1.0 - t) * rows[k].channel[c] + t * rows[k + 1].channel[c];
                }
                break;
            }
        }
        channels[j] = {value[0], value[1], value[2]};
    }
    return channels;
}

}  // namespace mavo
