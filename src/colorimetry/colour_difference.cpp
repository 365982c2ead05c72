// CIELAB (CIE 15) from sRGB, and ΔE*ab.
#include "colorimetry/colour_difference.h"

#include <cmath>

#include "colorimetry/srgb_space.h"

namespace mavo {

// The two branches meet at the knee: at ratio δ³ both give 6/29. A ratio of 0 gives 4/29, which
// labFromXyz turns into L* = 116 · 4/29 − 16 = 0 for black.
double labCompression(double ratio) {
    if (ratio > kLabKnee) {
        return std::cbrt(ratio);
    }
    return ratio / (3.0 * kLabDelta * kLabDelta) + 4.0 / 29.0;
}

Vector3 linearFromSrgb(const Rgb8& colour) {
    return {decodeSrgb(colour.red / 255.0), decodeSrgb(colour.green / 255.0),
            decodeSrgb(colour.blue / 255.0)};
}

double luminanceOfLinearSrgb(const Vector3& linear) {
    // Divided by the white's own Y, because the rounded matrix does not put it at exactly 1.
    return multiply(linearSrgbToXyz, linear)[1] / srgbWhite[1];
}

Lab labFromSrgb(const Rgb8& colour) { return labFromLinearSrgb(linearFromSrgb(colour)); }

Lab labFromXyz(const Vector3& xyz, const Vector3& white) {
    const double fx = labCompression(xyz[0] / white[0]);
    const double fy = labCompression(xyz[1] / white[1]);
    const double fz = labCompression(xyz[2] / white[2]);
    // Equal ratios cancel in a* and b*, so a grey has both at 0; the white itself gives L* = 116 −
    // 16 = 100.
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double hueAngleDeg(const Lab& lab) {
    // atan2 gives −180 to 180, so a negative angle gets a full turn: a* = 0, b* = −1 gives −90,
    // returned as 270.
    const double degrees = std::atan2(lab.b, lab.a) * 180.0 / 3.14159265358979323846;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

Lab labFromLinearSrgb(const Vector3& linear) {
    return labFromXyz(multiply(linearSrgbToXyz, linear), srgbWhite);
}

double deltaEab(const Lab& first, const Lab& second) {
    return std::hypot(first.l - second.l, first.a - second.a, first.b - second.b);
}

}  // namespace mavo
