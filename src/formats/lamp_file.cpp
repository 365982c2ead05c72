// Reading and resampling a lamp's spectrum.
#include "formats/lamp_file.h"

#include <stdexcept>
#include <vector>

#include "formats/wavelength_table.h"
#include "text/file_name.h"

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

}  // namespace

Illuminant readLampFile(const std::string& path) {
    const WavelengthTable table(path, "lamp file", {"power"}, "needs a wavelength and a power",
                                kLargestLampFileBytes);
    const std::vector<WavelengthRow>& rows = table.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double power = rows[i].values[0];
        if (!(power >= 0.0) || power > kLargestPower) {
            throw table.fault(rows[i].line,
                              "a power must be a number of at least 0 (and below 1e30)");
        }
        if (!(rows[i].nm > 0.0) || rows[i].nm > kLongestWavelengthNm ||
            (i > 0 && rows[i].nm <= rows[i - 1].nm)) {
            throw table.fault(rows[i].line, "wavelengths must rise, each above 0 nm");
        }
    }
    const SpectralTable power = table.sampled(0);
    if (!(whiteLuminance(power) > 0.0)) {
        throw table.fault("gives no light that the eye sees between 380 and 780 nm");
    }
    try {
        return lampIlluminant(power, fileNameOf(path));
    } catch (const std::invalid_argument&) {
        throw table.fault("gives far too little light that the eye sees beside the light it "
                          "does not see");
    }
}

}  // namespace mavo
