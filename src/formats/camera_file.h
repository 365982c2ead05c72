// A camera's spectral sensitivities from a CSV file (--camera, and the simulated thin section): a
// header line `wavelength_nm,red,green,blue`, then rows of a wavelength in nm (rising, within
// 360–830) and each channel's relative sensitivity (from 0 to a million), taken onto the engine's
// wavelength samples by straight lines between the rows and 0 outside them. A byte order mark
// and CR LF line ends, as spreadsheets save, are taken; the file is at most 1 MiB.
#pragma once

#include <string>

#include "retardation/chart_rows.h"

namespace mavo {

// Throws std::runtime_error with one line naming the file and what is wrong.
CameraChannels readCameraFile(const std::string& path);

}  // namespace mavo
