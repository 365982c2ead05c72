// The pixel pipeline: levels to shares, a stage series fitted, the key answered and flagged.
#include "retardation/field_pixel.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "colorimetry/colour_difference.h"
#include "retardation/exposure.h"

namespace mavo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The least-squares coefficients of y in the basis 1, cos 4θ, sin 4θ (normal equations solved
// by Cramer's rule; three distinct angles modulo 90° make them regular).
std::array<double, 3> harmonicFit(const std::vector<double>& y, const std::vector<double>& theta) {
    double m[3][3] = {};
    double b[3] = {};
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double basis[3] = {1.0, std::cos(4.0 * theta[i]), std::sin(4.0 * theta[i])};
        for (int r = 0; r < 3; ++r) {
            b[r] += basis[r] * y[i];
            for (int c = 0; c < 3; ++c) {
                m[r][c] += basis[r] * basis[c];
            }
        }
    }
    const auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double whole = det(m);
    std::array<double, 3> coefficients{};
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                replaced[r][c] = c == k ? b[r] : m[r][c];
            }
        }
        coefficients[k] = whole != 0.0 ? det(replaced) / whole : 0.0;
    }
    return coefficients;
}

}  // namespace

int distinctStageAngles(const std::vector<double>& stageDeg) {
    std::vector<double> distinct;
    for (double angle : stageDeg) {
        const double folded = angle - 90.0 * std::floor(angle / 90.0);
        if (std::none_of(distinct.begin(), distinct.end(), [&](double other) {
                const double apart = std::fabs(folded - other);
                return std::min(apart, 90.0 - apart) < 1.0;
            })) {
            distinct.push_back(folded);
        }
    }
    return static_cast<int>(distinct.size());
}

StageFit fitStageSeries(const std::vector<Vector3>& shares, const std::vector<double>& stageDeg,
                        double firstDeg) {
    const std::size_t n = shares.size();
    std::vector<double> theta(n);
    std::vector<double> summed(n);
    for (std::size_t i = 0; i < n; ++i) {
        theta[i] = (stageDeg[i] - firstDeg) * kPi / 180.0;
        summed[i] = shares[i][0] + shares[i][1] + shares[i][2];
    }
    // I = S/2 − (S/2)·cos(4θ − 4τ): the cosine's and sine's coefficients are −(S/2)·cos 4τ and
    // −(S/2)·sin 4τ.
    const std::array<double, 3> a = harmonicFit(summed, theta);
    const double tau = 0.25 * std::atan2(-a[2], -a[1]);
    std::vector<double> curve(n);
    double curveSquared = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = std::sin(2.0 * (theta[i] - tau));
        curve[i] = s * s;
        curveSquared += curve[i] * curve[i];
    }
    StageFit fit;
    for (int c = 0; c < 3; ++c) {
        double along = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            along += shares[i][c] * curve[i];
        }
        fit.diagonal[c] = curveSquared > 0.0 ? std::max(0.0, along / curveSquared) : 0.0;
    }
    const double amplitude = fit.diagonal[0] + fit.diagonal[1] + fit.diagonal[2];
    double residual = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        residual += (summed[i] - amplitude * curve[i]) * (summed[i] - amplitude * curve[i]);
    }
    const bool dark = luminanceOfLinearSrgb(fit.diagonal) < kLeastHueLuminance;
    if (!dark && std::sqrt(residual / static_cast<double>(n)) <= kPoorStageFit * amplitude) {
        // Into 0 ≤ τ < 90: a τ a hair below 0 would round to 90 when lifted.
        const double degrees = tau * 180.0 / kPi;
        const double folded = degrees - 90.0 * std::floor(degrees / 90.0);
        fit.extinctionDeg = folded < 90.0 ? folded : 0.0;
    }
    return fit;
}

bool pairedWithPlate(double extinctionDeg) {
    const double s = std::sin(2.0 * extinctionDeg * kPi / 180.0);
    return s * s >= kPlateNearDiagonal;  // false for NaN
}

PixelPipeline::PixelPipeline(const FieldCalibration& calibration, const MapAnswers& answers,
                             const MapAnswers* seriesAlone)
    : calibration_(calibration), recent_(answers) {
    if (seriesAlone != nullptr) {
        alone_.emplace(*seriesAlone);
    }
    if (calibration.withPlate && !calibration.stageDeg.empty() && !alone_) {
        throw std::logic_error("a stage series with the plate needs its answers without it");
    }
}

LevelsKey photographKeyOfShare(const FieldCalibration& calibration, const unsigned* levels,
                               const unsigned* flatLevels, Vector3* share) {
    const Vector3 found = calibration.plain.share(levels, flatLevels);
    if (share != nullptr) {
        *share = found;
    }
    return {calibration.quantiser.key(found), brighterThanOpenField(found),
            calibration.plain.clipped(levels)};
}

void PixelPipeline::measure(const FieldLevels& levels, FieldPixel& pixel) {
    // Field by field: a whole FieldPixel built aside and copied in stalls on its own stores.
    // The keys and whether the pixel is paired are set below whatever the way.
    pixel.answer = PixelAnswer();
    pixel.share = Vector3{};
    pixel.extinctionDeg = NAN;
    pixel.plateClipped = false;
    pixel.plateBrighter = false;
    if (levels.images.size() == 1) {
        const LevelsKey key =
            photographKey(calibration_, levels.images.front(), levels.flat, &pixel.share);
        pixel.keys = {key.key, 0, key.clipped, key.brighter};
    } else {
        bool clipped = false;
        shares_.clear();
        angles_.clear();
        for (std::size_t i = 0; i < levels.images.size(); ++i) {
            if (levels.images[i] != nullptr) {
                shares_.push_back(calibration_.plain.share(levels.images[i], levels.flat));
                angles_.push_back(calibration_.stageDeg[i]);
                clipped = clipped || calibration_.plain.clipped(levels.images[i]);
            }
        }
        if (angles_.size() == levels.images.size() ||
            distinctStageAngles(angles_) >= kLeastStageAngles) {
            const StageFit fit = fitStageSeries(shares_, angles_, calibration_.stageDeg.front());
            pixel.share = fit.diagonal;
            pixel.extinctionDeg = fit.extinctionDeg;
        } else {
            // Too few photographs reach the pixel to fit: no light is known there (black).
            pixel.share = {NAN, NAN, NAN};
        }
        // No grain between polars passes more than the open field: a brighter channel is beyond
        // it.
        pixel.keys = {calibration_.quantiser.key(pixel.share), 0, clipped,
                      brighterThanOpenField(pixel.share)};
    }
    pixel.paired = calibration_.withPlate &&
                   (calibration_.stageDeg.empty() || pairedWithPlate(pixel.extinctionDeg));
    if (pixel.paired) {
        const Vector3 plateShare = calibration_.withPlate->share(levels.withPlate, levels.flat);
        pixel.keys.withPlate = calibration_.withPlate->keyOf(plateShare);
        pixel.plateClipped = calibration_.withPlate->clipped(levels.withPlate);
        pixel.plateBrighter = brighterThanOpenField(plateShare);
    }
}

void PixelPipeline::answer(FieldPixel& pixel, AnswerDetail detail) {
    if (pixel.paired) {
        PixelKeys pair = pixel.keys;
        pair.clipped = pair.clipped || pixel.plateClipped;
        pair.brighter = pair.brighter || pixel.plateBrighter;
        pixel.answer = answerPixel(recent_, pair, detail);
        // A series' pair that tells no order (ambiguous) or fits no place of the chart (unlike)
        // adds nothing to what the series knows: the series answers alone.
        if (!alone_ || (pixel.answer.flags & (kAmbiguousPixel | kUnlikePixel)) == 0) {
            return;
        }
        pixel.paired = false;
    }
    pixel.answer = answerPixel(calibration_.withPlate ? *alone_ : recent_, pixel.keys, detail);
}

Vector3 PixelPipeline::lightOf(const Vector3& share, const FieldLevels& levels) const {
    Vector3 light{};
    for (int c = 0; c < 3; ++c) {
        light[c] =
            share[c] * (calibration_.openField ? calibration_.openField->linear(levels.flat[c])
                                               : calibration_.white[c]);
    }
    return light;
}

}  // namespace mavo
