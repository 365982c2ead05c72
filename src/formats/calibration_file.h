// A camera's calibration as a plain text file (mavo-chart calibrate --output, map --calibration):
// comment lines that tell how to read it, then one line per fact, a key and its values:
//
//   mavo-camera-calibration 1        the format and its version, the first line that is no comment
//   illuminant a                     the --illuminant it was fitted under
//   matrix R_X R_Y R_Z               three lines: the camera's linear red, green and blue of a light
//                                    from its CIE 1931 XYZ under the illuminant (Y = 1 for the lamp)
//   tone T0 ... T16                  the sRGB level that each level 0, 1/16, ..., 1 stands for
//                                    (rising; straight lines between), decoded then by the sRGB curve
//   fitted-from wedge                how it was found, and how well it fits:
//   wedge-top-nm, samples, mean-delta-e-ab, largest-delta-e-ab
//
// Lines starting with "#" and empty lines are comments.
#pragma once

#include <cstdio>
#include <string>

#include "retardation/camera_calibration.h"

namespace mavo {

constexpr int kCalibrationFormatVersion = 1;

void writeCalibration(std::FILE* out, const CameraCalibration& calibration);

// Throws std::runtime_error with one line naming the file and what is wrong: not a calibration,
// another version, a line that is not its key's numbers, a fact missing, a tone curve that falls,
// channels not at the engine's wavelengths.
CameraCalibration readCalibrationFile(const std::string& path);

}  // namespace mavo
