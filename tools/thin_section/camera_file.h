// A camera's spectral sensitivities from a CSV file: a header line `wavelength_nm,red,green,blue`,
// then rows of a wavelength in nm (rising, within 360–830) and each channel's relative
// sensitivity (never negative), taken onto the engine's wavelength samples by straight lines
// between the rows and 0 outside them.
#pragma once

#include <string>

#include "colorimetry/spectral_tables.h"

namespace mavo {

// The red, green and blue sensitivities at each wavelength sample, in the engine's table of
// three columns (as an observer's colour-matching values are).
using CameraChannels = ObserverTable;

// Throws std::runtime_error with one line naming the file and what is wrong.
CameraChannels readCameraFile(const std::string& path);

}  // namespace mavo
