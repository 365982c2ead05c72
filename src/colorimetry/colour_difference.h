// How far apart two screen colours look: both read as sRGB, taken to CIE XYZ (D65) and CIELAB,
// and compared by the CIE 1976 colour difference ΔE*ab.
#pragma once

#include "colorimetry/rgb8.h"
#include "colorimetry/vector3.h"

namespace mavo {

struct Lab {
    double l, a, b;
};

// The linear light of an 8-bit sRGB colour: each channel through the sRGB transfer curve.
Vector3 linearFromSrgb(const Rgb8& colour);

// The luminance Y of linear sRGB, 1 for the sRGB white.
double luminanceOfLinearSrgb(const Vector3& linear);

// CIELAB's compression of a ratio to the white, t: its cube root above the knee δ³ (δ = 6/29),
// the line t / (3 δ²) + 4/29 below it.
constexpr double kLabDelta = 6.0 / 29.0;
constexpr double kLabKnee = kLabDelta * kLabDelta * kLabDelta;
constexpr double kLabLineSlope = 1.0 / (3.0 * kLabDelta * kLabDelta);
constexpr double kLabLineOffset = 4.0 / 29.0;
double labCompression(double ratio);

// CIE 015 L*, a*, b* of CIE XYZ relative to `white` (both on the same scale).
Lab labFromXyz(const Vector3& xyz, const Vector3& white);

// The CIELAB hue angle h = atan2(b*, a*), in degrees 0..360.
double hueAngleDeg(const Lab& lab);

// CIELAB of linear sRGB, and of an 8-bit sRGB colour, relative to the sRGB white.
Lab labFromLinearSrgb(const Vector3& linear);
Lab labFromSrgb(const Rgb8& colour);

// Euclidean distance in CIELAB.
double deltaEab(const Lab& first, const Lab& second);

}  // namespace mavo
