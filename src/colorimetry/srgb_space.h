// The sRGB colour space of IEC 61966-2-1 (its matrix from CIE XYZ to linear RGB, its white and its
// transfer curve).
#pragma once

#include "colorimetry/vector3.h"

namespace mavo {

// CIE XYZ (Y = 1 for the white) to linear sRGB, as IEC 61966-2-1 publishes it.
extern const Matrix3 xyzToLinearSrgb;
// Its inverse, so that a colour read back from sRGB lands where it came from.
extern const Matrix3 linearSrgbToXyz;
// The sRGB white, D65: the XYZ that the matrix sends to (1, 1, 1).
extern const Vector3 srgbWhite;

// The sRGB transfer curve, linear light to encoded value, and back; both on 0..1.
double encodeSrgb(double linear);
double decodeSrgb(double encoded);

}  // namespace mavo
