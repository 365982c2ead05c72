// The faithful rendering of interference colours (--colours srgb): the colour an eye adapted to
// the illuminant sees, shown on an sRGB screen. CIE XYZ scaled so that the illuminant alone has
// Y = 1, adapted from the illuminant's white to D65 by the Bradford transform, converted to linear
// sRGB, brought into gamut by adding grey of the same luminance, encoded with the sRGB curve.
#pragma once

#include "colorimetry/display_conversion.h"
#include "colorimetry/illuminant.h"
#include "colorimetry/interference.h"
#include "colorimetry/rgb8.h"
#include "colorimetry/spectral_tables.h"
#include "colorimetry/vector3.h"

namespace mavo {

struct FaithfulColour {
    Xyz xyz;     // under the illuminant, Y = 1 for the illuminant itself
    Rgb srgb;    // sRGB-encoded, 0..1
    Rgb8 shown;  // srgb rounded to 8 bits
};

// Bradford chromatic adaptation: the matrix that takes XYZ seen under `sourceWhite` to the
// corresponding XYZ under `destinationWhite`.
Matrix3 bradfordAdaptation(const Vector3& sourceWhite, const Vector3& destinationWhite);

// Linear sRGB brought into gamut: where a channel is negative, mixed with the grey of the same
// luminance Y, (Y, Y, Y) up to the rounding of the matrix, just enough that no channel stays negative; then what still exceeds 1 is
// clipped to 1.
Vector3 bringIntoGamut(const Vector3& linear);

// The rendering for one illuminant and observer, set up from the weighted colour-matching table.
class FaithfulRenderer {
public:
    explicit FaithfulRenderer(const WeightedCmf& weighted);
    // The colour of the plain sums X, Y, Z of transmission × weighted colour-matching values.
    FaithfulColour render(const Xyz& sums) const;

private:
    double scale_;            // k = 1 / Σ S·ȳ
    Matrix3 toLinearSrgb_;    // the sRGB matrix after the Bradford adaptation to D65
};

// The faithful colour of a spectrum that passes `transmission` (one value per wavelength sample,
// 0..1) of the illuminant's light (its CIE definition, cieIlluminantTable), seen by the observer. Throws std::invalid_argument when
// either code has no table.
FaithfulColour renderTransmission(const SpectralTable& transmission, const Illuminant& illuminant,
                                  int observerCode);

}  // namespace mavo
