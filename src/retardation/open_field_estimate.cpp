// Estimating the open field: a search over the white's colour, then its level from the brightest
// samples.
#include "retardation/open_field_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/exposure.h"

namespace mavo {
namespace {

// Hues are compared at one luminance, where the chart's colours and the samples' are both told
// apart well: a mid grey's.
constexpr double kHueLuminance = 0.2;
// The samples are weighed as colours of 6 bits per channel, the most frequent kept.
constexpr int kBinBits = 6;
constexpr std::size_t kMostColours = 400;
// A sample farther than this from every row's hue (ΔE*ab) is an outlier: it counts as this far.
constexpr double kFarthestHue = 20.0;
// A cast costs, per sample, this much ΔE*ab per unit of log ratio squared: of two whites that fit
// alike, the one nearer to the camera's own balance wins.
constexpr double kCastCost = 2.0;
// The casts searched: log ratios of red and of blue to green, on a coarse grid, then finely around
// the best.
constexpr double kLargestLogCast = 1.2;
constexpr double kCoarseLogStep = 0.2;
constexpr double kFineLogStep = 0.04;
// The level: the share of the samples' weight that may need a row brightened (noise, outliers);
// and the shares that bound how sure it is.
constexpr double kBrightestShare = 0.99;
constexpr double kLeastBrightestShare = 0.95;
constexpr double kMostBrightestShare = 0.999;
// A sample brighter than the white by more than this in a channel counts as brighter.
constexpr double kBrighterTolerance = 1.1;
// Rows whose hue fits within this ΔE*ab of the nearest may show a sample: the brightest of them
// bounds the white's level.
constexpr double kHueTolerance = 3.0;

struct WeightedColour {
    Vector3 linear;
    double weight;
};

std::vector<WeightedColour> frequentColours(const LinearSamples& samples) {
    double brightest = 0.0;
    for (const Vector3& sample : samples) {
        brightest = std::max({brightest, sample[0], sample[1], sample[2]});
    }
    if (!(brightest > 0.0)) {
        return {};
    }
    struct Sum {
        Vector3 linear{};
        double count = 0.0;
    };
    std::map<std::uint32_t, Sum> bins;
    const int top = (1 << kBinBits) - 1;
    for (const Vector3& sample : samples) {
        std::uint32_t key = 0;
        for (double channel : sample) {
            key = (key << kBinBits) |
                  static_cast<std::uint32_t>(std::lround(top * encodeSrgb(channel / brightest)));
        }
        Sum& sum = bins[key];
        for (int c = 0; c < 3; ++c) {
            sum.linear[c] += sample[c];
        }
        sum.count += 1.0;
    }
    std::vector<WeightedColour> colours;
    for (const auto& [key, sum] : bins) {
        colours.push_back({{sum.linear[0] / sum.count, sum.linear[1] / sum.count,
                            sum.linear[2] / sum.count},
                           sum.count});
    }
    // Most frequent first; equal counts by key order, which the map kept.
    std::stable_sort(colours.begin(), colours.end(),
                     [](const WeightedColour& a, const WeightedColour& b) {
                         return a.weight > b.weight;
                     });
    if (colours.size() > kMostColours) {
        colours.resize(kMostColours);
    }
    return colours;
}

Vector3 atHueLuminance(const Vector3& linear) {
    const double luminance = luminanceOfLinearSrgb(linear);
    const double scale = luminance > 0.0 ? kHueLuminance / luminance : 0.0;
    return {linear[0] * scale, linear[1] * scale, linear[2] * scale};
}

struct HueRows {
    std::vector<Lab> lab;        // each row at kHueLuminance
    std::vector<double> luminance;
};

HueRows hueRowsOf(const ComparedRows& rows, const LookupLimits& limits) {
    HueRows hues;
    for (std::size_t i = 0; i < rows.linear.size(); ++i) {
        if (limits.admits(rows.retardationNm[i]) && rows.luminance[i] >= kLeastHueLuminance) {
            hues.lab.push_back(labFromLinearSrgb(atHueLuminance(rows.linear[i])));
            hues.luminance.push_back(rows.luminance[i]);
        }
    }
    return hues;
}

Vector3 divided(const Vector3& linear, const Vector3& white) {
    return {linear[0] / white[0], linear[1] / white[1], linear[2] / white[2]};
}

Vector3 castOf(double logRed, double logBlue) {
    return {std::exp(logRed), 1.0, std::exp(logBlue)};
}

double nearestHueDistance(const Lab& colour, const HueRows& rows) {
    double nearest = kFarthestHue;
    for (const Lab& row : rows.lab) {
        nearest = std::min(nearest, deltaEab(colour, row));
    }
    return nearest;
}

double castCost(const std::vector<WeightedColour>& colours, const HueRows& rows, double logRed,
                double logBlue) {
    const Vector3 cast = castOf(logRed, logBlue);
    double cost = 0.0;
    double weight = 0.0;
    for (const WeightedColour& colour : colours) {
        const Lab lab = labFromLinearSrgb(atHueLuminance(divided(colour.linear, cast)));
        cost += colour.weight * nearestHueDistance(lab, rows);
        weight += colour.weight;
    }
    return cost / weight + kCastCost * (logRed * logRed + logBlue * logBlue);
}

struct Cast {
    double logRed;
    double logBlue;
    double cost;
};

// The best cast on a square grid of `step` around `centre` reaching `reach` either way; the first
// found wins ties, so the search is deterministic.
Cast bestCast(const std::vector<WeightedColour>& colours, const HueRows& rows, Cast centre,
              double reach, double step) {
    Cast best{0.0, 0.0, INFINITY};
    const int steps = static_cast<int>(std::lround(reach / step));
    for (int i = -steps; i <= steps; ++i) {
        for (int j = -steps; j <= steps; ++j) {
            const double logRed = centre.logRed + i * step;
            const double logBlue = centre.logBlue + j * step;
            const double cost = castCost(colours, rows, logRed, logBlue);
            if (cost < best.cost) {
                best = {logRed, logBlue, cost};
            }
        }
    }
    return best;
}

// The least level of the white that lets each share (kBrightestShare and the bounds) of the
// weight be rows dimmed: each colour's luminance over that of the brightest row whose hue fits it.
struct WhiteLevels {
    double least, level, most;
};

WhiteLevels whiteLevels(const std::vector<WeightedColour>& colours, const HueRows& rows,
                        const Vector3& cast) {
    std::vector<std::pair<double, double>> levels;  // needed level, weight
    double total = 0.0;
    for (const WeightedColour& colour : colours) {
        const Vector3 balanced = divided(colour.linear, cast);
        const Lab lab = labFromLinearSrgb(atHueLuminance(balanced));
        std::vector<double> distance(rows.lab.size());
        double nearest = INFINITY;
        for (std::size_t i = 0; i < rows.lab.size(); ++i) {
            distance[i] = deltaEab(lab, rows.lab[i]);
            nearest = std::min(nearest, distance[i]);
        }
        double brightest = 0.0;
        for (std::size_t i = 0; i < rows.lab.size(); ++i) {
            if (distance[i] <= nearest + kHueTolerance) {
                brightest = std::max(brightest, rows.luminance[i]);
            }
        }
        levels.push_back({luminanceOfLinearSrgb(balanced) / brightest, colour.weight});
        total += colour.weight;
    }
    std::sort(levels.begin(), levels.end());
    const auto levelOfShare = [&](double share) {
        double below = 0.0;
        for (const auto& [level, weight] : levels) {
            below += weight;
            if (below >= share * total) {
                return level;
            }
        }
        return levels.back().first;
    };
    return {levelOfShare(kLeastBrightestShare), levelOfShare(kBrightestShare),
            levelOfShare(kMostBrightestShare)};
}

}  // namespace

OpenFieldEstimate estimateOpenField(const LinearSamples& samples, const ComparedRows& rows,
                                    const LookupLimits& limits) {
    const std::vector<WeightedColour> colours = frequentColours(samples);
    const HueRows hues = hueRowsOf(rows, limits);
    if (colours.empty() || hues.lab.empty()) {
        throw std::invalid_argument("no colour to estimate the open field from");
    }
    const Cast coarse = bestCast(colours, hues, {0.0, 0.0, 0.0}, kLargestLogCast, kCoarseLogStep);
    const Cast fine = bestCast(colours, hues, coarse, kCoarseLogStep, kFineLogStep);
    const Vector3 cast = castOf(fine.logRed, fine.logBlue);
    const WhiteLevels levels = whiteLevels(colours, hues, cast);
    OpenFieldEstimate estimate;
    estimate.white = {cast[0] * levels.level, cast[1] * levels.level, cast[2] * levels.level};
    estimate.colours = colours.size();
    estimate.leastLevel = levels.least / levels.level;
    estimate.mostLevel = levels.most / levels.level;
    estimate.castAtLimit = std::max(std::abs(fine.logRed), std::abs(fine.logBlue)) >=
                           kLargestLogCast - kFineLogStep / 2.0;
    double brighter = 0.0;
    double total = 0.0;
    for (const WeightedColour& colour : colours) {
        for (int c = 0; c < 3; ++c) {
            if (colour.linear[c] > kBrighterTolerance * estimate.white[c]) {
                brighter += colour.weight;
                break;
            }
        }
        total += colour.weight;
    }
    estimate.brighterShare = brighter / total;
    return estimate;
}

}  // namespace mavo
