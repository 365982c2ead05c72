// What records the microscope's light: an eye adapted to the lamp whose view is shown in sRGB
// (the colours of mavo-chart's srgb mode), or a camera's own linear channels, white-balanced to
// the lamp or not. Either gives linear levels, 1 for the lamp's light passed whole (in the
// brightest channel of an unbalanced camera).
#pragma once

#include <optional>

#include "formats/camera_file.h"
#include "colorimetry/faithful_colour.h"
#include "colorimetry/interference.h"
#include "colorimetry/vector3.h"

namespace mavo {

class Sensor {
public:
    // The CIE 1931 2° observer under the lamp's CIE definition, through the faithful rendering.
    static Sensor eye(int illuminantCode);
    // The camera's channels under the lamp; balanced: each channel's gain makes the lamp white.
    static Sensor camera(const CameraChannels& channels, int illuminantCode, bool whiteBalanced);

    // Linear levels of the light that passes `transmission` of the lamp's at each sample.
    Vector3 linear(const SpectralTable& transmission) const;

private:
    explicit Sensor(const WeightedCmf& weighted) : weighted_(weighted) {}
    WeightedCmf weighted_;
    std::optional<FaithfulRenderer> eye_;
    Vector3 gains_{1.0, 1.0, 1.0};
};

}  // namespace mavo
