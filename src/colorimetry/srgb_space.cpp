// The sRGB constants and transfer curve.
#include "colorimetry/srgb_space.h"

#include <cmath>

namespace mavo {

constexpr Matrix3 xyzToLinearSrgb = {{
    {3.2406, -1.5372, -0.4986},
    {-0.9689, 1.8758, 0.0415},
    {0.0557, -0.2040, 1.0570},
}};

constexpr Matrix3 linearSrgbToXyz = inverse(xyzToLinearSrgb);

constexpr Vector3 srgbWhite = multiply(linearSrgbToXyz, Vector3{1.0, 1.0, 1.0});

// Linear segment near black, then a 1/2.4 power with offset.
double encodeSrgb(double linear) {
    if (linear <= 0.0031308) {
        return 12.92 * linear;
    }
    return 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double decodeSrgb(double encoded) {
    if (encoded <= 0.04045) {
        return encoded / 12.92;
    }
    return std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace mavo
