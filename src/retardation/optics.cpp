// Retardation per wavelength sample and the light passed by the polarising microscope.
#include "retardation/optics.h"

#include <cmath>
#include <complex>
#include <stdexcept>

namespace mavo {

namespace {

// Turns a retardation into the light that reaches the eye, one wavelength sample at a time. A
// retardation table is made first, constant or scaled by a dispersion, and microscopeTransmission
// then picks the formula that turns it into shares of light. Tristimulus values and rendered
// colours both start from that one choice, so they agree for the same specimen and microscope.
// Angles come in as degrees and retardations as nanometres, and nothing is kept between calls.
constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

using Complex = std::complex<double>;

// A 2 × 2 Jones matrix, row-major.
struct Jones {
    Complex m00, m01, m10, m11;
};

Jones multiply(const Jones& a, const Jones& b) {
    return {a.m00 * b.m00 + a.m01 * b.m10, a.m00 * b.m01 + a.m01 * b.m11,
            a.m10 * b.m00 + a.m11 * b.m10, a.m10 * b.m01 + a.m11 * b.m11};
}

// R(−θ)·diag(1, e^(−iδ))·R(θ), with R(θ) = [[cos θ, sin θ], [−sin θ, cos θ]].
Jones retarder(double slowDeg, double phase) {
    // With no phase, lag is 1 and this is the identity. At 45° with a phase of π, lag is −1: the
    // diagonal becomes 0 and the other two entries 1, so light along 0° leaves along 90°.
    const double c = std::cos(radians(slowDeg));
    const double s = std::sin(radians(slowDeg));
    const Complex lag = std::polar(1.0, -phase);
    return {c * c + s * s * lag, c * s * (1.0 - lag), c * s * (1.0 - lag), s * s + c * c * lag};
}

constexpr double kPlateSlowDeg = 45.0;

}  // namespace

// The comparisons are exact: 135° does not count, though it passes the same light between crossed
// polars.
bool isPlainCrossedDiagonal(const Microscope& microscope) {
    return microscope.analyserDeg == 90.0 && microscope.azimuthDeg == 45.0 &&
           microscope.plateNm == 0.0 && !microscope.circular;
}

bool isClassicChart(const Optics& optics) {
    return isPlainCrossedDiagonal(optics.microscope) && !optics.dispersion;
}

// Two negative signs add as well: a negative plate with the specimen at 135°, where the sine is
// −1, gives a positive product. A plate of 0 never adds.
bool plateAddsAt(double azimuthDeg, double plateNm) {
    return plateNm * std::sin(2.0 * radians(azimuthDeg)) > 0.0;
}

bool inExtinction(double azimuthDeg) {
    // The tolerance absorbs the rounding of radians, which can leave the sine at 90° just off
    // zero. It admits about 0.00003° either side.
    return std::abs(std::sin(2.0 * radians(azimuthDeg))) < 1e-6;
}

bool onDiagonal(double azimuthDeg) {
    return std::abs(std::cos(2.0 * radians(azimuthDeg))) < 1e-6;
}

RetardationTable rowRetardation(double nominalNm, const Optics& optics) {
    return optics.dispersion ? chartRowRetardation(nominalNm, *optics.dispersion)
                             : constantRetardation(nominalNm);
}

RetardationTable constantRetardation(double retardationNm) {
    RetardationTable table{};
    table.fill(retardationNm);
    return table;
}

// The factor 1000 takes micrometres to nanometres: 30 µm at a birefringence of 0.009 gives 270 nm.
RetardationTable plateRetardation(double thicknessUm, const Dispersion& dispersion) {
    RetardationTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        table[j] = 1000.0 * thicknessUm * dispersion.birefringenceAt(wavelengthNm(j));
    }
    return table;
}

RetardationTable chartRowRetardation(double nominalNm, const Dispersion& dispersion) {
    const double reference = dispersion.birefringenceAt(kReferenceWavelengthNm);
    // The magnitude is tested, so a negative birefringence passes; its sign cancels in the ratio
    // below. At the reference wavelength the ratio is 1 and the row keeps its nominal value.
    if (std::abs(reference) < 1e-5) {
        throw std::invalid_argument(
            "a birefringence below 1e-5 at 589.3 nm cannot scale a nominal retardation for charts");
    }
    RetardationTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        table[j] = nominalNm * dispersion.birefringenceAt(wavelengthNm(j)) / reference;
    }
    return table;
}

double closedFormShare(double retardationNm, double wavelengthNm, double analyserDeg,
                       double azimuthDeg) {
    const double phi = radians(analyserDeg);
    const double tau = radians(azimuthDeg);
    const double half = std::sin(kPi * retardationNm / wavelengthNm);
    // Crossed at 45° the first term is 0 and the sines are 1 and −1, leaving sin²: 275 nm at 550
    // nm passes everything, 550 nm nothing. In extinction the second term vanishes and only cos²φ
    // remains.
    return std::cos(phi) * std::cos(phi) -
           std::sin(2.0 * tau) * std::sin(2.0 * (tau - phi)) * half * half;
}

double jonesShare(double specimenNm, double wavelengthNm, const Microscope& microscope) {
    const Jones specimen = retarder(microscope.azimuthDeg, 2.0 * kPi * specimenNm / wavelengthNm);
    const Jones plate = retarder(kPlateSlowDeg, 2.0 * kPi * microscope.plateNm / wavelengthNm);
    // The rightmost matrix meets the light first, so the specimen comes before the plate. With the
    // specimen at 45° both share a slow direction and their phases add: 100 nm under a 530 nm
    // plate acts as 630 nm.
    const Jones path = multiply(plate, specimen);
    // Light from the polariser is (1, 0); the analyser keeps its component along φ.
    const double phi = radians(microscope.analyserDeg);
    const Complex passed = std::cos(phi) * path.m00 + std::sin(phi) * path.m10;
    // std::norm is the squared modulus, which is the intensity; the modulus alone would be an
    // amplitude.
    return std::norm(passed);
}

// The circular flag is not read on this path, so circular polars have to enter through
// microscopeTransmission.
SpectralTable jonesTransmission(const RetardationTable& specimenNm, const Microscope& microscope) {
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        table[j] = jonesShare(specimenNm[j], wavelengthNm(j), microscope);
    }
    return table;
}

SpectralTable microscopeTransmission(const RetardationTable& specimenNm,
                                     const Microscope& microscope) {
    // Tested before the plate, so any plate, analyser angle or azimuth set alongside is ignored.
    // The inner call has circular false and no plate, so it ends in the closed form after one
    // step.
    if (microscope.circular) {
        // As crossed linear polars show a grain on the diagonal, whatever its azimuth.
        return microscopeTransmission(specimenNm, Microscope{90.0, 45.0, 0.0, false});
    }
    if (microscope.plateNm != 0.0) {
        return jonesTransmission(specimenNm, microscope);
    }
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        table[j] = closedFormShare(specimenNm[j], wavelengthNm(j), microscope.analyserDeg,
                                   microscope.azimuthDeg);
    }
    return table;
}

Xyz specimenTristimulus(const RetardationTable& specimenNm, const Microscope& microscope,
                        const WeightedCmf& weighted) {
    return transmittedTristimulus(microscopeTransmission(specimenNm, microscope), weighted);
}

FaithfulColour specimenColour(const RetardationTable& specimenNm, const Microscope& microscope,
                              const Illuminant& illuminant, int observerCode) {
    return renderTransmission(microscopeTransmission(specimenNm, microscope), illuminant,
                              observerCode);
}

}  // namespace mavo
