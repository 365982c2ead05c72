// How one camera records the chart's colours, as a calibration found it: the sensitivities its
// linear channels act as if they had (after its white balance and colour matrix, which act on
// them linearly), and one tone curve from the camera's levels to linear light, shared by its
// channels. Read through it, a camera that wrote
// its JPEGs with a colour matrix and a picture style is compared with the chart as its own raw
// channels would be (computeCameraRows of the channels it stands for).
#pragma once

#include <string>
#include <vector>

#include "colorimetry/vector3.h"
#include "retardation/chart_rows.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

// The tone curve's knots: the sRGB level (0..1) that each of these evenly spaced levels stands for.
constexpr int kToneKnots = 17;

struct CameraCalibration {
    std::string illuminant;  // the name of --illuminant it was fitted under
    CameraChannels channels{};  // at the engine's samples, per unit of the lamp's power
    std::vector<double> toneKnots;  // kToneKnots, rising from the level 0 to the level 1
    // How well it fits, for a reader: what it was fitted on ("wedge"), the wedge's top
    // retardation, the dE*ab left between the photograph and the calibration's colours.
    std::string source;
    double wedgeTopNm = 0.0;
    double meanDeltaE = 0.0;
    double largestDeltaE = 0.0;
    int samples = 0;
};

// Its tone curve as the photographs' level curve.
LevelCurve calibratedCurve(const CameraCalibration& calibration);

}  // namespace mavo
