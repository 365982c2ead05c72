// What a camera makes of its channels before it writes a JPEG: the white balance, its colour
// matrix from the balanced channels to linear sRGB (fitted as camera makers fit theirs, by least
// squares over smooth reflectance spectra under the lamp, white kept white), and a picture style
// (a saturation about each colour's luminance, then an S-shaped tone curve on the encoded levels).
#pragma once

#include <string>
#include <vector>

#include "colorimetry/spectral_tables.h"
#include "colorimetry/vector3.h"
#include "retardation/chart_rows.h"

namespace mavo {

struct PictureStyle {
    const char* name;
    bool matrix;        // false: the raw style, the balanced channels as they are
    double saturation;  // 1 keeps each colour; more pushes it from the grey of its luminance
    double contrast;    // the tone curve's strength: 0 none, > 0 an S (darker shadows, brighter highlights)
};

// raw, neutral, standard, vivid, flat.
const std::vector<PictureStyle>& pictureStyles();
// Throws UsageError naming the styles for a name that is none of them.
const PictureStyle& pictureStyleOf(const std::string& name);
std::string pictureStyleNames();  // "raw, neutral, ..."

// The smooth reflectances the colour matrix is fitted on: sums of Gaussian bumps, 0.02 to 0.98,
// the same every time.
std::vector<SpectralTable> smoothReflectances(int count);

// The matrix from the channels balanced on `lamp` (the lamp itself gives 1, 1, 1) to linear sRGB
// of the colour an eye adapted to the lamp sees (Bradford to D65), fitted over smoothReflectances
// with the lamp's white sent exactly to sRGB's. Throws std::invalid_argument for a channel that
// sees nothing of the lamp.
Matrix3 fittedColourMatrix(const CameraChannels& channels, const SpectralTable& lamp);

// Linear sRGB pushed from (s < 1: towards) the grey of the same luminance by `saturation`.
Matrix3 saturationMatrix(double saturation);

// The S-shaped tone curve on an encoded level of 0..1: (1 − c)·v + c·(3v² − 2v³), monotone for
// contrast c within −0.5..1; 0 and 1 and mid-grey stay where they are.
double toneCurve(double encoded, double contrast);

}  // namespace mavo
