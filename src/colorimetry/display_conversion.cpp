// Conversion of the tristimulus rows to the normalised colours the chart shows.

#include "colorimetry/display_conversion.h"

namespace mavo {

// CIE XYZ to CIE 1931 RGB, four decimals.
constexpr Matrix3 xyzToRgbMatrix = {{
    {0.4184, -0.1586, -0.0828},
    {-0.0912, 0.2524, 0.0157},
    {0.0009, -0.0026, 0.1786},
}};

Rgb tristimulusToRgb(double x, double y, double z) {
    const Vector3 rgb = multiply(xyzToRgbMatrix, Vector3{x, y, z});
    return {rgb[0], rgb[1], rgb[2]};
}

// The maximum is taken over the unclipped components (starting from 0, so negatives never count).
double displayMaximum(const TristimulusRows& rows) {
    double maximum = 0.0;
    for (const Xyz& t : rows) {
        const Rgb rgb = tristimulusToRgb(t.x, t.y, t.z);
        for (double component : {rgb.r, rgb.g, rgb.b}) {
            if (component > maximum) {
                maximum = component;
            }
        }
    }
    return maximum;
}

Rgb displayColour(const Xyz& sums, double maximum) {
    Rgb rgb = tristimulusToRgb(sums.x, sums.y, sums.z);
    for (double* component : {&rgb.r, &rgb.g, &rgb.b}) {
        if (*component < 0.0) {
            *component = 0.0;
        }
        if (maximum > 1.0) {
            *component /= maximum;
        }
    }
    return rgb;
}

// Two passes: the chart's maximum first, then every row against it.
DisplayRows normalizedDisplayRows(const TristimulusRows& rows) {
    const double maximum = displayMaximum(rows);
    DisplayRows display{};
    for (int i = 0; i < kRetardationSteps; ++i) {
        display[i] = displayColour(rows[i], maximum);
    }
    return display;
}

}  // namespace mavo
