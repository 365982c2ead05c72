// Conversion of the tristimulus rows to the normalised colours the chart shows.

#include "colorimetry/display_conversion.h"

namespace mavo {

// CIE XYZ to CIE 1931 RGB, four decimals.
constexpr std::array<std::array<double, 3>, 3> xyzToRgbMatrix = {{
    {0.4184, -0.1586, -0.0828},
    {-0.0912, 0.2524, 0.0157},
    {0.0009, -0.0026, 0.1786},
}};

std::array<Rgb, kRetardationSteps> displayRows{};

namespace {

double matrixRow(int row, double x, double y, double z) {
    const std::array<double, 3>& m = xyzToRgbMatrix[row];
    return (m[0] * x + m[1] * y) + m[2] * z;
}

}  // namespace

Rgb tristimulusToRgb(double x, double y, double z) {
    return {matrixRow(0, x, y, z), matrixRow(1, x, y, z), matrixRow(2, x, y, z)};
}

// Two passes: the maximum is taken over the unclipped components first (starting from 0, so negatives
// never count), then every row is clipped and, only when the maximum exceeds 1, divided by it.
void convertAndNormalize() {
    double maximum = 0.0;
    for (int i = 0; i < kRetardationSteps; ++i) {
        const Xyz& t = tristimulusRows[i];
        const Rgb rgb = tristimulusToRgb(t.x, t.y, t.z);
        for (double component : {rgb.r, rgb.g, rgb.b}) {
            if (component > maximum) {
                maximum = component;
            }
        }
        displayRows[i] = rgb;
    }
    for (Rgb& rgb : displayRows) {
        for (double* component : {&rgb.r, &rgb.g, &rgb.b}) {
            if (*component < 0.0) {
                *component = 0.0;
            }
            if (maximum > 1.0) {
                *component /= maximum;
            }
        }
    }
}

}  // namespace mavo
