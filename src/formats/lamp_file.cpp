// Reading and resampling a lamp's spectrum.
#include "formats/lamp_file.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "imaging/input_file.h"
#include "text/file_name.h"
#include "text/number_text.h"

namespace mavo {

namespace {

// A spectrometer's table of a few thousand rows is some tens of kilobytes; the bound only keeps
// an endless device from being read.
constexpr std::size_t kLargestLampFileBytes = 1 << 20;
// Relative power comes in any unit (W/nm, counts, percent), but the sums over the spectrum must
// stay finite.
constexpr double kLargestPower = 1e30;
// Wavelengths beyond these are no light at all to a lamp file's reader.
constexpr double kLongestWavelengthNm = 1e6;
constexpr const char* kByteOrderMark = "\xef\xbb\xbf";

struct PowerRow {
    double nm;
    double power;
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

// Straight lines between the rows, 0 outside them.
SpectralTable onWavelengthSamples(const std::vector<PowerRow>& rows) {
    SpectralTable power{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double nm = wavelengthNm(j);
        for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
            if (nm >= rows[k].nm && nm <= rows[k + 1].nm) {
                const double t = (nm - rows[k].nm) / (rows[k + 1].nm - rows[k].nm);
                power[j] = (1.0 - t) * rows[k].power + t * rows[k + 1].power;
                break;
            }
        }
    }
    return power;
}

}  // namespace

Illuminant readLampFile(const std::string& path) {
    std::string text = readSmallFile(path, "the lamp file '" + path + "'", kLargestLampFileBytes);
    // Saved by a spreadsheet: a byte order mark before the header, CR LF at the ends of lines.
    if (text.compare(0, 3, kByteOrderMark) == 0) {
        text.erase(0, 3);
    }
    std::istringstream in(text);
    auto fault = [&](int line, const std::string& what) {
        return std::runtime_error("lamp file '" + path + "', line " + std::to_string(line) +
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
    if (!nextLine() || fields(line) != std::vector<std::string>{"wavelength_nm", "power"}) {
        throw fault(1, "the header must be wavelength_nm,power");
    }
    std::vector<PowerRow> rows;
    for (int number = 2; nextLine(); ++number) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> values = fields(line);
        PowerRow row{};
        if (values.size() != 2 || !readNumber(values[0], row.nm) ||
            !readNumber(values[1], row.power)) {
            throw fault(number, "needs a wavelength and a power");
        }
        if (!(row.power >= 0.0) || row.power > kLargestPower) {
            throw fault(number, "a power must be a number of at least 0 (and below 1e30)");
        }
        if (!(row.nm > 0.0) || row.nm > kLongestWavelengthNm ||
            (!rows.empty() && row.nm <= rows.back().nm)) {
            throw fault(number, "wavelengths must rise, each above 0 nm");
        }
        rows.push_back(row);
    }
    if (rows.size() < 2) {
        throw std::runtime_error("lamp file '" + path + "' has fewer than two rows");
    }
    const SpectralTable power = onWavelengthSamples(rows);
    if (!(whiteLuminance(power) > 0.0)) {
        throw std::runtime_error("lamp file '" + path +
                                 "' gives no light that the eye sees between 380 and 780 nm");
    }
    try {
        return lampIlluminant(power, fileNameOf(path));
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("lamp file '" + path + "' gives far too little light that the "
                                 "eye sees beside the light it does not see");
    }
}

}  // namespace mavo
