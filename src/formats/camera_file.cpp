// Reading and resampling a camera's sensitivities.
#include "formats/camera_file.h"

#include <array>
#include <vector>

#include "formats/wavelength_table.h"

namespace mavo {

namespace {

// A table of sensitivities at a few hundred wavelengths is a few kilobytes; the bound only keeps
// an endless device from being read.
constexpr std::size_t kLargestCameraFileBytes = 1 << 20;
// Sensitivities are relative (fractions, percentages, a sensor's counts): none reaches a million,
// and sums of larger ones over the spectrum would overflow.
constexpr double kLargestSensitivity = 1e6;

}  // namespace

CameraChannels readCameraFile(const std::string& path) {
    const WavelengthTable table(path, "camera file", {"red", "green", "blue"},
                                "needs a wavelength and three sensitivities",
                                kLargestCameraFileBytes);
    const std::vector<WavelengthRow>& rows = table.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const double sensitivity : rows[i].values) {
            if (!(sensitivity >= 0.0) || sensitivity > kLargestSensitivity) {
                throw table.fault(rows[i].line, "a sensitivity must be a number of at least 0 "
                                                "and at most a million");
            }
        }
        if (rows[i].nm < 360.0 || rows[i].nm > 830.0 || (i > 0 && rows[i].nm <= rows[i - 1].nm)) {
            throw table.fault(rows[i].line, "wavelengths must rise within 360-830 nm");
        }
    }
    std::array<SpectralTable, 3> channel;
    for (std::size_t c = 0; c < 3; ++c) {
        channel[c] = table.sampled(c);
    }
    CameraChannels channels{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        channels[j] = {channel[0][j], channel[1][j], channel[2][j]};
    }
    return channels;
}

}  // namespace mavo
