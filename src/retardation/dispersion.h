// The specimen's birefringence Δn = n_e − n_o as a function of wavelength: Ghosh's dispersion
// equations for quartz and calcite, or a user's table of points joined by straight lines.
#pragma once

#include <variant>
#include <vector>

namespace mavo {

// The sodium D line, where a chart's nominal retardation is taken.
constexpr double kReferenceWavelengthNm = 589.3;

// n² = A + B·λ²/(λ² − C) + D·λ²/(λ² − E), λ in micrometres.
struct GhoshCoefficients {
    double a, b, c, d, e;
};

struct GhoshMineral {
    GhoshCoefficients ordinary;
    GhoshCoefficients extraordinary;
};

// G. Ghosh, "Dispersion-equation coefficients for the refractive index and birefringence of
// calcite and quartz crystals", Opt. Commun. 163, 95–102 (1999); the coefficients as
// refractiveindex.info publishes them (CC0).
constexpr GhoshMineral kGhoshQuartz = {
    {1.28604141, 1.07044083, 1.00585997e-2, 1.10202242, 100.0},
    {1.28851804, 1.09509924, 1.02101864e-2, 1.15662475, 100.0},
};
constexpr GhoshMineral kGhoshCalcite = {
    {1.73358749, 0.96464345, 1.94325203e-2, 1.82831454, 120.0},
    {1.35859695, 0.82427830, 1.06689543e-2, 0.14429128, 120.0},
};

// The refractive index that Ghosh's equation gives at a wavelength.
double ghoshIndex(const GhoshCoefficients& coefficients, double wavelengthNm);

// One point of a user's table.
struct DispersionPoint {
    double wavelengthNm;
    double birefringence;
};

class Dispersion {
public:
    // Throws std::invalid_argument, with a one-line message, for fewer than two points, a
    // wavelength that is not positive, wavelengths not strictly increasing or a value that is not
    // finite.
    explicit Dispersion(std::vector<DispersionPoint> points);
    explicit Dispersion(const GhoshMineral& mineral);

    // Δn at a wavelength; a table is joined by straight lines and constant beyond its ends.
    double birefringenceAt(double wavelengthNm) const;

private:
    std::variant<GhoshMineral, std::vector<DispersionPoint>> source_;
};

Dispersion quartzDispersion();
Dispersion calciteDispersion();
Dispersion tableDispersion(std::vector<DispersionPoint> points);

}  // namespace mavo
