// A lamp's relative spectral power from a CSV file (mavo-chart --lamp): a header line
// `wavelength_nm,power`, then rows of a wavelength in nm (rising) and the lamp's relative power
// there (at least 0, any scale), taken onto the engine's wavelength samples by straight lines
// between the rows and 0 outside them. A byte order mark and CR LF line ends, as spreadsheets
// save, are taken; the file is at most 1 MiB.
#pragma once

#include <string>

#include "colorimetry/illuminant.h"

namespace mavo {

// The lamp, named by its file's name and scaled to D65's luminance. Throws std::runtime_error with
// one line naming the file and what is wrong.
Illuminant readLampFile(const std::string& path);

}  // namespace mavo
