// The samples of a line answered and fitted.
#include "imaging/photo_profile.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/interference_order.h"
#include "retardation/profile_costs.h"
#include "retardation/retardation_lookup.h"
#include "retardation/retardation_profile.h"

namespace mavo {

std::vector<PixelPoint> pointsAlong(const PixelPoint& from, const PixelPoint& to) {
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (steps + 1 > kLargestProfileSamples) {
        throw std::invalid_argument("the line has " + std::to_string(steps + 1) +
                                    " samples; at most " +
                                    std::to_string(kLargestProfileSamples) + " are fitted");
    }
    std::vector<PixelPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        points.push_back({static_cast<int>(std::lround(from.x + (to.x - from.x) * t)),
                          static_cast<int>(std::lround(from.y + (to.y - from.y) * t))});
    }
    return points;
}

PhotoProfile profileAlong(const MapSources& sources, const std::vector<ChartRow>& chartRows,
                          const MapQuestion& question, const std::vector<PixelPoint>& along) {
    const MapAnswers answers(chartRows, nullptr, question);
    const std::vector<FieldPixel> pixels = answerPoints(sources, answers, nullptr, along);
    // Each sample's colour is the one map answers at its pixel (its key's); a dark sample has no
    // hue to read and is left out of the fit, as map leaves it unanswered. A grey that map reads
    // by its brightness is weighed so that the fit reads it so too (ProfileCosts).
    const ComparedRows rows = rowsAsShown(chartRows);
    const ProfileCosts weigh(rows, question);
    PhotoProfile profile;
    std::vector<std::size_t> kept;  // the samples fitted, by their place in `along`
    std::vector<Vector3> colours;
    std::vector<int> greyRows;
    std::vector<std::vector<double>> costs;
    for (std::size_t i = 0; i < along.size(); ++i) {
        profile.clipped += (pixels[i].answer.flags & kClippedPixel) != 0 ? 1 : 0;
        if ((pixels[i].answer.flags & kDarkPixel) != 0) {
            ++profile.dark;
            continue;
        }
        kept.push_back(i);
        colours.push_back(linearOfKey(pixels[i].keys.plain));
        SampleCosts sample = weigh.of(colours.back());
        greyRows.push_back(sample.greyRow);
        costs.push_back(std::move(sample.perRow));
    }
    if (costs.empty()) {
        throw std::invalid_argument("every sample is dark");
    }
    const ProfileFit fit = fitRisingProfile(costs);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::size_t i = kept[k];
        const int row = fit.rows[k];
        // The sample's own distance from its row, as map tells it for that row.
        const double distance =
            rowDistance(labFromLinearSrgb(colours[k]), luminanceOfLinearSrgb(colours[k]), rows,
                        static_cast<std::size_t>(row), question.limits, question.comparison);
        // Lower-bound where map says so and the fit, too, reads a grey of the first order.
        unsigned flags = pixels[i].answer.flags & kClippedPixel;
        if ((pixels[i].answer.flags & kLowerBoundPixel) != 0 &&
            interferenceOrder(rows.retardationNm[row]) == 1) {
            flags |= kLowerBoundPixel;
            ++profile.lowerBound;
        }
        profile.samples.push_back({along[i].x, along[i].y, eightBitSrgb(colours[k]),
                                   rows.retardationNm[row], chartRows[row].shown, distance, flags});
        profile.meanMisfit += weigh.misfit(fit.distance[k], greyRows[k], row) /
                              static_cast<double>(kept.size());
    }
    return profile;
}

}  // namespace mavo
