// What records the microscope's light: an eye adapted to the lamp whose view is shown in sRGB
// (the colours of mavo-chart's srgb mode), or a camera's own linear channels, white-balanced to
// the lamp (or to another lamp, a cast) or not. Either gives linear levels, 1 for the lamp's light
// passed whole (in the brightest channel of an unbalanced camera); a camera's processing (its
// colour matrix, a style's saturation) then acts on them as one matrix, clipped at 0.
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
    // The camera's channels under the lamp; balanced: each channel's gain makes the lamp white,
    // or the lamp of `balanceCode` where it is given (a white balance set for another lamp).
    static Sensor camera(const CameraChannels& channels, int illuminantCode, bool whiteBalanced,
                         std::optional<int> balanceCode = std::nullopt);

    // The levels from now on: `matrix` times those above, negative ones clipped to 0.
    void process(const Matrix3& matrix) { processing_ = matrix; }

    // Linear levels of the light that passes `transmission` of the lamp's at each sample.
    Vector3 linear(const SpectralTable& transmission) const;

private:
    explicit Sensor(const WeightedCmf& weighted) : weighted_(weighted) {}
    WeightedCmf weighted_;
    std::optional<FaithfulRenderer> eye_;
    Vector3 gains_{1.0, 1.0, 1.0};
    std::optional<Matrix3> processing_;
};

}  // namespace mavo
