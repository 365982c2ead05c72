// The camera's colour processing: styles, the fitted colour matrix, saturation and tone.
#include "camera_rendering.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/faithful_colour.h"
#include "colorimetry/interference.h"
#include "colorimetry/srgb_space.h"
#include "grain_field.h"

namespace mavo {

namespace {

// Linear sRGB's luminance of each primary (IEC 61966-2-1's matrix, its second row).
constexpr Vector3 kLuminance = {0.2126, 0.7152, 0.0722};

// Serves camera and eye alike: the weighted table passed in decides whether the three sums are
// camera channels or XYZ.
Vector3 channelSums(const SpectralTable& reflectance, const WeightedCmf& weighted) {
    return toVector(transmittedTristimulus(reflectance, weighted));
}

}  // namespace

// Built on the first call and kept until the program ends, so the references that pictureStyleOf
// returns stay valid. The order here is also the order of the names in its error message.
const std::vector<PictureStyle>& pictureStyles() {
    static const std::vector<PictureStyle> styles = {
        {"raw", false, 1.0, 0.0},
        {"neutral", true, 1.0, 0.0},
        {"standard", true, 1.2, 0.25},
        {"vivid", true, 1.5, 0.45},
        {"flat", true, 0.85, -0.2},
    };
    return styles;
}

std::string pictureStyleNames() {
    std::string names;
    for (const PictureStyle& style : pictureStyles()) {
        names += (names.empty() ? "" : ", ") + std::string(style.name);
    }
    return names;
}

// The match is exact, so "Raw" is refused.
const PictureStyle& pictureStyleOf(const std::string& name) {
    for (const PictureStyle& style : pictureStyles()) {
        if (name == style.name) {
            return style;
        }
    }
    throw UsageError("--style needs one of " + pictureStyleNames() + ", not '" + name + "'");
}

// The fixed seed makes each call repeat the same sequence. Adding, removing or moving a random
// draw shifts those after it and so changes the fitted matrix.
std::vector<SpectralTable> smoothReflectances(int count) {
    SeededRandom random(0x5eed5);
    std::vector<SpectralTable> spectra;
    for (int i = 0; i < count; ++i) {
        SpectralTable spectrum{};
        spectrum.fill(0.1 + 0.3 * random.uniform());
        // uniform() stays below 1, so this gives 1, 2 or 3.
        const int bumps = 1 + static_cast<int>(3.0 * random.uniform());
        for (int b = 0; b < bumps; ++b) {
            const double centre = 380.0 + 400.0 * random.uniform();
            const double width = 25.0 + 80.0 * random.uniform();
            const double height = (random.uniform() < 0.3 ? -0.4 : 1.0) * random.uniform();
            for (int j = 0; j < kWavelengthSamples; ++j) {
                const double d = (wavelengthNm(j) - centre) / width;
                spectrum[j] += height * std::exp(-0.5 * d * d);
            }
        }
        // The sums can leave the physical range: a base near 0.4 with three full bumps on one
        // wavelength comes to about 3.4, and dips can take it below 0.
        for (double& value : spectrum) {
            value = std::clamp(value, 0.02, 0.98);
        }
        spectra.push_back(spectrum);
    }
    return spectra;
}

Matrix3 fittedColourMatrix(const CameraChannels& channels, const SpectralTable& lamp) {
    const WeightedCmf camera = weightObserver(channels, lamp);
    const WeightedCmf eye = weightObserver(cmf2deg, lamp);
    SpectralTable whole{};
    whole.fill(1.0);
    const Vector3 cameraWhite = channelSums(whole, camera);
    Vector3 eyeWhite = channelSums(whole, eye);
    // Each of these values is a divisor further down, so a zero must stop here.
    if (!(std::min({cameraWhite[0], cameraWhite[1], cameraWhite[2]}) > 0.0) || !(eyeWhite[1] > 0.0)) {
        throw std::invalid_argument("the camera sees nothing of this lamp in some channel");
    }
    // Brings the lamp's white to Y = 1. The same factor is applied to each spectrum's XYZ, which
    // keeps them relative to that white.
    const double scale = 1.0 / eyeWhite[1];
    for (double& component : eyeWhite) {
        component *= scale;
    }
    // Read from right to left: XYZ is first adapted from the lamp's white to sRGB's, then turned
    // into linear sRGB.
    const Matrix3 toSrgb = multiply(xyzToLinearSrgb, bradfordAdaptation(eyeWhite, srgbWhite));
    // sRGB's white is (1, 1, 1) by definition; the rounded matrix sends D65 a hair off it.
    const Vector3 whiteTarget = {1.0, 1.0, 1.0};
    // Each row m of the matrix: least squares of m·c − t over the spectra, with m·(1, 1, 1) the
    // white's target w; m2 = w − m0 − m1 leaves two unknowns, solved by their normal equations.
    double aa = 0.0, ab = 0.0, bb = 0.0;
    Vector3 ar{}, br{};
    for (const SpectralTable& reflectance : smoothReflectances(240)) {
        Vector3 c = channelSums(reflectance, camera);
        for (int k = 0; k < 3; ++k) {
            c[k] /= cameraWhite[k];
        }
        Vector3 xyz = channelSums(reflectance, eye);
        for (double& component : xyz) {
            component *= scale;
        }
        const Vector3 t = multiply(toSrgb, xyz);
        // With m2 replaced by w − m0 − m1, the error m·c − t becomes m0·a + m1·b − r. The sums aa,
        // ab and bb depend on the camera alone and serve all three rows; only ar and br differ by
        // row.
        const double a = c[0] - c[2];
        const double b = c[1] - c[2];
        aa += a * a;
        ab += a * b;
        bb += b * b;
        for (int row = 0; row < 3; ++row) {
            const double r = t[row] - whiteTarget[row] * c[2];
            ar[row] += a * r;
            br[row] += b * r;
        }
    }
    const double determinant = aa * bb - ab * ab;
    Matrix3 matrix{};
    for (int row = 0; row < 3; ++row) {
        // Cramer's rule on the two normal equations.
        const double m0 = (bb * ar[row] - ab * br[row]) / determinant;
        const double m1 = (aa * br[row] - ab * ar[row]) / determinant;
        // Taking the third coefficient from the other two makes the row sum to its white target,
        // so balanced white (1, 1, 1) goes to white however well the spectra fit.
        matrix[row] = {m0, m1, whiteTarget[row] - m0 - m1};
    }
    return matrix;
}

// The luminance weights add up to 1, so each row does too and greys stay unchanged. At 1.2, pure
// red (1, 0, 0) becomes about (1.157, −0.043, −0.043): results can leave 0..1 and are not clamped
// here.
Matrix3 saturationMatrix(double saturation) {
    Matrix3 matrix{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            matrix[row][column] = (1.0 - saturation) * kLuminance[column] + (row == column ? saturation : 0.0);
        }
    }
    return matrix;
}

// Levels outside 0..1 are clamped first. At contrast 0.25 a level of 0.25 falls to about 0.227 and
// 0.75 rises to about 0.773; a negative contrast moves them the other way.
double toneCurve(double encoded, double contrast) {
    const double v = std::clamp(encoded, 0.0, 1.0);
    return (1.0 - contrast) * v + contrast * v * v * (3.0 - 2.0 * v);
}

}  // namespace mavo
