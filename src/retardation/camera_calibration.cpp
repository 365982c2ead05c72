// A calibration's level curve.
#include "retardation/camera_calibration.h"

#include <memory>

namespace mavo {

LevelCurve calibratedCurve(const CameraCalibration& calibration) {
    LevelCurve curve;
    curve.toneKnots = std::make_shared<const std::vector<double>>(calibration.toneKnots);
    return curve;
}

}  // namespace mavo
