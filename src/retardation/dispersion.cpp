// Ghosh's dispersion equations and the user's table of birefringence.
#include "retardation/dispersion.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace mavo {

namespace {

[[noreturn]] void refuseTable(const std::string& reason) {
    throw std::invalid_argument("dispersion table: " + reason);
}

std::string nmText(double wavelengthNm) {
    std::ostringstream text;
    text << wavelengthNm << " nm";
    return text.str();
}

// Stops at the first fault going up the table; interpolate relies on what is checked here and
// tests none of it again.
void checkTable(const std::vector<DispersionPoint>& points) {
    if (points.size() < 2) {
        refuseTable("needs at least two points");
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DispersionPoint& point = points[i];
        // Written so that a NaN fails each test as well.
        if (!(point.wavelengthNm > 0.0) || !std::isfinite(point.wavelengthNm)) {
            refuseTable("wavelength " + nmText(point.wavelengthNm) + " is not positive");
        }
        if (!std::isfinite(point.birefringence)) {
            refuseTable("birefringence at " + nmText(point.wavelengthNm) + " is not a number");
        }
        // Equal wavelengths are refused too: interpolate divides by the gap between neighbours.
        if (i > 0 && !(point.wavelengthNm > points[i - 1].wavelengthNm)) {
            refuseTable("wavelengths must increase strictly, " + nmText(point.wavelengthNm) +
                        " follows " + nmText(points[i - 1].wavelengthNm));
        }
    }
}

double interpolate(const std::vector<DispersionPoint>& points, double wavelengthNm) {
    if (wavelengthNm <= points.front().wavelengthNm) {
        return points.front().birefringence;
    }
    if (wavelengthNm >= points.back().wavelengthNm) {
        return points.back().birefringence;
    }
    // The wavelength now lies strictly between the ends, so the walk stops at the last point at
    // the latest and needs no bounds test. A NaN passes both tests above, stops the walk at once
    // and comes out as NaN.
    std::size_t upper = 1;
    while (points[upper].wavelengthNm < wavelengthNm) {
        ++upper;
    }
    const DispersionPoint& left = points[upper - 1];
    const DispersionPoint& right = points[upper];
    // With 0.0092 at 500 nm and 0.0090 at 600 nm, 525 nm has a share of 0.25 and gives 0.00915.
    const double share =
        (wavelengthNm - left.wavelengthNm) / (right.wavelengthNm - left.wavelengthNm);
    return left.birefringence + share * (right.birefringence - left.birefringence);
}

}  // namespace

double ghoshIndex(const GhoshCoefficients& k, double wavelengthNm) {
    // Square micrometres, the unit of c and e: 589.3 nm gives about 0.347.
    const double squareUm = (wavelengthNm / 1000.0) * (wavelengthNm / 1000.0);
    // A term diverges where the square meets c or e, for quartz's ordinary ray near 100 nm and at
    // 10 µm; visible light lies well between.
    return std::sqrt(k.a + k.b * squareUm / (squareUm - k.c) + k.d * squareUm / (squareUm - k.e));
}

Dispersion::Dispersion(std::vector<DispersionPoint> points) {
    // Checked before the move, which hands the points over; a refused table throws here and no
    // object comes to be.
    checkTable(points);
    source_ = std::move(points);
}

Dispersion::Dispersion(const GhoshMineral& mineral) : source_(mineral) {}

double Dispersion::birefringenceAt(double wavelengthNm) const {
    if (const auto* mineral = std::get_if<GhoshMineral>(&source_)) {
        // Signed: negative where the ordinary index is the greater, as in calcite.
        return ghoshIndex(mineral->extraordinary, wavelengthNm) -
               ghoshIndex(mineral->ordinary, wavelengthNm);
    }
    return interpolate(std::get<std::vector<DispersionPoint>>(source_), wavelengthNm);
}

Dispersion quartzDispersion() { return Dispersion(kGhoshQuartz); }

Dispersion calciteDispersion() { return Dispersion(kGhoshCalcite); }

Dispersion tableDispersion(std::vector<DispersionPoint> points) {
    return Dispersion(std::move(points));
}

}  // namespace mavo
