// The wedge's fit: a grid of tops, then a golden-section search about the best; for each top,
// rounds of the channels' sensitivities by least squares and the tone curve by least squares with its ends held
// (0 at 0, 1 at 1), a little smoothness where the levels leave knots without samples, and
// pool-adjacent-violators to keep it rising.
#include "retardation/wedge_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

namespace {

constexpr int kRounds = 10;
constexpr double kGridStepNm = 20.0;
constexpr int kGoldenSteps = 24;
// The share of the samples' weight that holds each end of the curve, and that smooths it.
constexpr double kEndWeight = 0.5;
constexpr double kSmoothWeight = 0.02;
constexpr double kPriorWeight = 0.002;

// The channels' sensitivities are sums of smooth bumps: Gaussians of kBumpWidthNm every
// kBumpStepNm over the visible; a camera's are no combination of the eye's colour-matching
// functions, and a matrix on XYZ leaves several dE*ab on a wedge's saturated orders.
constexpr int kBumps = 19;
constexpr double kFirstBumpNm = 390.0;
constexpr double kBumpStepNm = 20.0;
constexpr double kBumpWidthNm = 22.0;
// How strongly neighbouring bumps are held alike, and every bump small, relative to the data.
constexpr double kBumpSmoothness = 3e-3;
constexpr double kBumpRidge = 1e-6;
// A channel's level this near either end of the scale was clipped: it tells no light. A faint
// channel beside bright ones is where a camera's colour matrix pushes a saturated colour below 0
// and clips it, which no channels of positive light model: it is left out too.
constexpr double kClippedLevel = 0.012;
constexpr double kFaintLevel = 0.2;

bool tellsLight(const Vector3& sample, int channel) {
    const double level = sample[channel];
    if (level < kClippedLevel || level > 1.0 - kClippedLevel) {
        return false;
    }
    return !(level < kFaintLevel && level < 0.5 * std::max({sample[0], sample[1], sample[2]}));
}

using Features = std::vector<double>;

// The sensitivities' shapes: the 2° observer's three colour-matching functions, whose sums are
// XYZ and which pin the wedge's top (bumps could stretch with it: a wedge's colours at k times
// the retardation are its colours at 1/k the wavelengths); or the bumps, which fit the camera's
// colours closely once the top is known.
enum class Shapes { observer, bumps };

double shape(Shapes shapes, int k, int sample) {
    if (shapes == Shapes::observer) {
        const CmfRow& row = cmf2deg[sample];
        return k == 0 ? row.xbar : k == 1 ? row.ybar : row.zbar;
    }
    const double d = (wavelengthNm(sample) - (kFirstBumpNm + kBumpStepNm * k)) / kBumpWidthNm;
    return std::exp(-0.5 * d * d);
}

struct Sampled {
    const std::vector<Vector3>& levels;
    const std::vector<Vector3>& flat;
    Shapes shapes;
    int count;                          // of shapes
    std::vector<Features> lampShapes;  // per wavelength sample: the lamp through each shape
    double whiteY;                     // the lamp's Σ S·ȳ, the scale of the features
};

Sampled sampledFor(const std::vector<Vector3>& levels, const std::vector<Vector3>& flat,
                   const SpectralTable& lamp, Shapes shapes) {
    const int count = shapes == Shapes::observer ? 3 : kBumps;
    Sampled sampled{levels, flat, shapes, count, std::vector<Features>(kWavelengthSamples), 0.0};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        for (int k = 0; k < count; ++k) {
            sampled.lampShapes[j].push_back(lamp[j] * shape(shapes, k, j));
        }
        sampled.whiteY += lamp[j] * cmf2deg[j].ybar;
    }
    return sampled;
}

struct TopFit {
    std::array<Features, 3> weights{};  // each channel's shapes
    std::vector<double> knots;
    double cost = 0.0;
    std::vector<Vector3> predicted;  // the linear light the fit gives each sample
};

LevelCurve curveOf(const std::vector<double>& knots) {
    LevelCurve curve;
    curve.toneKnots = std::make_shared<const std::vector<double>>(knots);
    return curve;
}

// Solves m·x = b in place by Gaussian elimination with partial pivoting.
std::vector<double> solved(std::vector<std::vector<double>> m, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row) {
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) {
                pivot = row;
            }
        }
        std::swap(m[col], m[pivot]);
        std::swap(b[col], b[pivot]);
        for (std::size_t row = col + 1; row < n; ++row) {
            const double factor = m[row][col] / m[col][col];
            for (std::size_t k = col; k < n; ++k) {
                m[row][k] -= factor * m[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    std::vector<double> x(n);
    for (std::size_t row = n; row-- > 0;) {
        double sum = b[row];
        for (std::size_t k = row + 1; k < n; ++k) {
            sum -= m[row][k] * x[k];
        }
        x[row] = sum / m[row][row];
    }
    return x;
}

// Adds `weight` times the squared second differences of the unknowns to normal equations `m`.
void holdSmooth(std::vector<std::vector<double>>& m, double weight) {
    const int n = static_cast<int>(m.size());
    for (int k = 1; k + 1 < n; ++k) {
        const int at[3] = {k - 1, k, k + 1};
        const double d[3] = {1.0, -2.0, 1.0};
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) {
                m[at[p]][at[q]] += weight * d[p] * d[q];
            }
        }
    }
}

// The closest rising sequence (pool adjacent violators, equal weights).
void keepRising(std::vector<double>& values) {
    std::vector<double> means;
    std::vector<int> sizes;
    for (double value : values) {
        means.push_back(value);
        sizes.push_back(1);
        while (means.size() > 1 && means[means.size() - 2] > means.back()) {
            const double merged = (means[means.size() - 2] * sizes[sizes.size() - 2] +
                                   means.back() * sizes.back()) /
                                  (sizes[sizes.size() - 2] + sizes.back());
            const int size = sizes[sizes.size() - 2] + sizes.back();
            means.pop_back();
            sizes.pop_back();
            means.back() = merged;
            sizes.back() = size;
        }
    }
    std::size_t i = 0;
    for (std::size_t block = 0; block < means.size(); ++block) {
        for (int k = 0; k < sizes[block]; ++k) {
            values[i++] = means[block];
        }
    }
}

// The knots whose curve comes nearest the encoded levels `targets` at the levels `levels`.
std::vector<double> fittedKnots(const std::vector<double>& levels,
                                const std::vector<double>& targets) {
    const int n = kToneKnots;
    const double last = n - 1;
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
    std::vector<double> b(n, 0.0);
    for (std::size_t s = 0; s < levels.size(); ++s) {
        const double place = std::clamp(levels[s], 0.0, 1.0) * last;
        const int k = std::min(static_cast<int>(place), n - 2);
        const double t = place - k;
        const double w[2] = {1.0 - t, t};
        for (int p = 0; p < 2; ++p) {
            for (int q = 0; q < 2; ++q) {
                m[k + p][k + q] += w[p] * w[q];
            }
            b[k + p] += w[p] * targets[s];
        }
    }
    const double count = static_cast<double>(levels.size());
    m[0][0] += kEndWeight * count;  // 0 at the level 0
    m[n - 1][n - 1] += kEndWeight * count;
    b[n - 1] += kEndWeight * count;  // 1 at full scale
    const double smooth = kSmoothWeight * count / n;
    // Where no level falls, the curve stays near the sRGB curve's own.
    for (int k = 0; k < n; ++k) {
        m[k][k] += kPriorWeight * count / n;
        b[k] += kPriorWeight * count / n * k / last;
    }
    holdSmooth(m, smooth);
    std::vector<double> knots = solved(m, b);
    keepRising(knots);
    return knots;
}

TopFit fitTop(const Sampled& sampled, double topNm) {
    const std::size_t count = sampled.levels.size();
    const int shapes = sampled.count;
    std::vector<Features> xyz(count, Features(shapes, 0.0));
    for (std::size_t i = 0; i < count; ++i) {
        const double along = static_cast<double>(i) / static_cast<double>(count - 1);
        const SpectralTable passed = crossedPolariserTransmission(topNm * along);
        for (int j = 0; j < kWavelengthSamples; ++j) {
            for (int k = 0; k < shapes; ++k) {
                xyz[i][k] += passed[j] * sampled.lampShapes[j][k];
            }
        }
        for (double& component : xyz[i]) {
            component /= sampled.whiteY;
        }
    }
    TopFit fit;
    fit.knots.resize(kToneKnots);
    for (int k = 0; k < kToneKnots; ++k) {
        fit.knots[k] = static_cast<double>(k) / (kToneKnots - 1);  // the sRGB curve to begin
    }
    const bool flat = !sampled.flat.empty();
    std::vector<double> levels, targets;
    for (int round = 0; round < kRounds; ++round) {
        const LevelCurve curve = curveOf(fit.knots);
        // Each channel's bumps by least squares of the samples' light, held smooth; a level
        // the camera clipped is left out.
        std::vector<Vector3> field(count, Vector3{1.0, 1.0, 1.0});
        for (int c = 0; c < 3; ++c) {
            std::vector<std::vector<double>> gram(shapes, std::vector<double>(shapes, 0.0));
            std::vector<double> moments(shapes, 0.0);
            for (std::size_t i = 0; i < count; ++i) {
                if (flat) {
                    field[i][c] = std::max(linearOfLevel(sampled.flat[i][c], 1.0, curve), 1e-6);
                }
                const double level = sampled.levels[i][c];
                if (!tellsLight(sampled.levels[i], c)) {
                    continue;
                }
                const double light = linearOfLevel(level, 1.0, curve) / field[i][c];
                for (int p = 0; p < shapes; ++p) {
                    moments[p] += xyz[i][p] * light;
                    for (int q = 0; q < shapes; ++q) {
                        gram[p][q] += xyz[i][p] * xyz[i][q];
                    }
                }
            }
            double trace = 0.0;
            for (int p = 0; p < shapes; ++p) {
                trace += gram[p][p];
            }
            const double smooth =
                sampled.shapes == Shapes::bumps ? kBumpSmoothness * trace / shapes : 0.0;
            holdSmooth(gram, smooth);
            for (int p = 0; p < shapes; ++p) {
                gram[p][p] += kBumpRidge * trace / shapes + 1e-300;
            }
            fit.weights[c] = solved(gram, moments);
        }
        // The curve: each level against the encoded light the matrix gives it.
        levels.clear();
        targets.clear();
        fit.predicted.assign(count, Vector3{});
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 light{};
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < shapes; ++k) {
                    light[c] += fit.weights[c][k] * xyz[i][k];
                }
            }
            for (int c = 0; c < 3; ++c) {
                fit.predicted[i][c] = std::max(0.0, light[c] * field[i][c]);
                if (!tellsLight(sampled.levels[i], c) && sampled.levels[i][c] >= kClippedLevel) {
                    continue;  // a black channel still holds the curve at 0
                }
                levels.push_back(sampled.levels[i][c]);
                targets.push_back(encodeSrgb(std::min(fit.predicted[i][c], 2.0)));
            }
        }
        fit.knots = fittedKnots(levels, targets);
    }
    const LevelCurve curve = curveOf(fit.knots);
    double cost = 0.0;
    for (std::size_t s = 0; s < levels.size(); ++s) {
        const double d = encodeSrgb(linearOfLevel(levels[s], 1.0, curve)) - targets[s];
        cost += d * d;
    }
    fit.cost = cost / static_cast<double>(levels.size());
    return fit;
}

}  // namespace

bool anyLight(const std::vector<Vector3>& levels) {
    return std::any_of(levels.begin(), levels.end(), [](const Vector3& level) {
        return std::max({level[0], level[1], level[2]}) >= 0.1;
    });
}

bool beginsDark(const std::vector<Vector3>& levels) {
    const std::size_t first = std::max<std::size_t>(3, levels.size() / 50);
    double start = 0.0, brightest = 0.0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double level = std::max({levels[i][0], levels[i][1], levels[i][2]});
        brightest = std::max(brightest, level);
        if (i < first) {
            start += level / static_cast<double>(first);
        }
    }
    return start < 0.2 * brightest;
}

WedgeFit fitWedge(const std::vector<Vector3>& levels, const std::vector<Vector3>& flat,
                  const SpectralTable& lamp) {
    // The top through the observer's shapes, then the bumps at that top.
    const Sampled sampled = sampledFor(levels, flat, lamp, Shapes::observer);
    double bestTop = kLeastWedgeTopNm;
    double bestCost = fitTop(sampled, bestTop).cost;
    for (double top = kLeastWedgeTopNm + kGridStepNm; top <= kMostWedgeTopNm; top += kGridStepNm) {
        const double cost = fitTop(sampled, top).cost;
        if (cost < bestCost) {
            bestCost = cost;
            bestTop = top;
        }
    }
    // Golden-section search within a grid step either side.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double low = bestTop - kGridStepNm, high = bestTop + kGridStepNm;
    double a = high - ratio * (high - low), b = low + ratio * (high - low);
    double costA = fitTop(sampled, a).cost, costB = fitTop(sampled, b).cost;
    for (int step = 0; step < kGoldenSteps; ++step) {
        if (costA < costB) {
            high = b;
            b = a;
            costB = costA;
            a = high - ratio * (high - low);
            costA = fitTop(sampled, a).cost;
        } else {
            low = a;
            a = b;
            costA = costB;
            b = low + ratio * (high - low);
            costB = fitTop(sampled, b).cost;
        }
    }
    const double top = costA < costB ? a : b;
    const Sampled bumps = sampledFor(levels, flat, lamp, Shapes::bumps);
    const TopFit best = fitTop(bumps, top);
    WedgeFit result{CameraChannels{}, best.knots, top, 0.0, 0.0};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        double channel[3] = {0.0, 0.0, 0.0};
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < bumps.count; ++k) {
                channel[c] += best.weights[c][k] * shape(Shapes::bumps, k, j) / bumps.whiteY;
            }
        }
        result.channels[j] = {channel[0], channel[1], channel[2]};
    }
    const LevelCurve curve = curveOf(best.knots);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Vector3 seen{}, fitted{};
        for (int c = 0; c < 3; ++c) {
            seen[c] = decodeSrgb(std::clamp(levels[i][c], 0.0, 1.0));
            fitted[c] = decodeSrgb(
                std::clamp(levelOfLinear(best.predicted[i][c], 1.0, curve), 0.0, 1.0));
        }
        const double difference = deltaEab(labFromLinearSrgb(seen), labFromLinearSrgb(fitted));
        result.meanDeltaE += difference / static_cast<double>(levels.size());
        result.largestDeltaE = std::max(result.largestDeltaE, difference);
    }
    return result;
}

}  // namespace mavo
