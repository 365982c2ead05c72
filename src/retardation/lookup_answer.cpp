// The lookup's answer from the nearest rows, or the nearest pairs of rows.
#include "retardation/lookup_answer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mavo {

namespace {

// Thickness and birefringence are handled independently: each one given yields the other for this
// match, and with neither both stay empty.
LookupCandidate candidateOf(const LookupQuestion& question, const RetardationMatch& match) {
    LookupCandidate candidate{match, std::nullopt, std::nullopt, std::nullopt};
    if (question.thicknessUm) {
        candidate.birefringence = birefringenceOf(match.retardationNm, *question.thicknessUm);
    }
    if (question.birefringence) {
        candidate.thicknessUm = thicknessOf(match.retardationNm, *question.birefringence);
    }
    return candidate;
}

// The worst of a candidate's distances, which decides whether it looks alike.
double largestDistance(const LookupCandidate& candidate) {
    // A pair is only as alike as its worse half: distances of 2 and 9 count as 9 here, whatever
    // their combined distance.
    return candidate.withPlate ? std::max(candidate.match.distance, candidate.withPlate->distance)
                               : candidate.match.distance;
}

// Carries the combined distance for ranking, because the candidate itself keeps only its two
// separate distances.
struct PairCandidate {
    double combined;
    LookupCandidate candidate;
};

// The nearest pairs of one sense.
std::vector<PairCandidate> pairsOfSense(const LookupQuestion& question,
                                        const std::vector<ChartRow>& rows,
                                        const RowDistances& plain,
                                        const std::vector<ChartRow>& plateRows, PlateSense sense,
                                        double slowDeg) {
    // The plain distances come from the caller, which measures them once for both senses.
    const RowDistances withPlate =
        rowDistances(*question.colourWithPlate, plateRows, question.limits, question.comparison);
    const std::vector<double> combined = combinedDistances(plain.distance, withPlate.distance);
    std::vector<PairCandidate> pairs;
    for (int i : nearestRows(combined, kLookupCount)) {
        const ChartRow& row = rows[i];
        // Row i is the same grain in both charts, so the retardation reported is the grain's own,
        // without the plate's share.
        LookupCandidate candidate = candidateOf(
            question, {row.retardationNm, interferenceOrder(row.retardationNm), plain.distance[i],
                       row.shown, plain.compared[i]});
        candidate.withPlate = WithPlate{sense, slowDeg, withPlate.distance[i], plateRows[i].shown};
        pairs.push_back({combined[i], candidate});
    }
    return pairs;
}

std::vector<LookupCandidate> nearestPairs(const LookupQuestion& question,
                                          const std::vector<ChartRow>& rows,
                                          const PlateCharts& plate) {
    // The charts are matched by row index alone, so charts of different lengths cannot be paired.
    if (plate.adding.size() != rows.size() || plate.subtracting.size() != rows.size()) {
        throw std::invalid_argument("the charts with the plate have another number of rows");
    }
    const RowDistances plain =
        rowDistances(question.colour, rows, question.limits, question.comparison);
    std::vector<PairCandidate> pairs =
        pairsOfSense(question, rows, plain, plate.adding, PlateSense::addition, plate.addingSlowDeg);
    const std::vector<PairCandidate> subtracting =
        pairsOfSense(question, rows, plain, plate.subtracting, PlateSense::subtraction,
                     plate.subtractingSlowDeg);
    // Each sense brings its own nearest rows, so the nearest of both together are among them. One
    // retardation can appear twice, once per sense. The sort is stable, so at equal distances
    // addition stays ahead of subtraction.
    pairs.insert(pairs.end(), subtracting.begin(), subtracting.end());
    std::stable_sort(pairs.begin(), pairs.end(), [](const PairCandidate& a, const PairCandidate& b) {
        return a.combined < b.combined;
    });
    std::size_t kept = std::min(pairs.size(), static_cast<std::size_t>(kLookupCount));
    // Extends the list through ties, each pair compared with the one just before it, so a run of
    // close distances is kept whole. The test for kept > 0 protects the index kept - 1 when there
    // are no pairs.
    while (kept > 0 && kept < pairs.size() &&
           toldAlike(pairs[kept].combined, pairs[kept - 1].combined)) {
        ++kept;
    }
    std::vector<LookupCandidate> candidates;
    for (std::size_t i = 0; i < kept; ++i) {
        candidates.push_back(pairs[i].candidate);
    }
    return candidates;
}

}  // namespace

PlateCharts plateCharts(ColourMode mode, const Illuminant& illuminant, int observerCode,
                        const Optics& optics) {
    return plateCharts(
        [&](const Optics& each) {
            return computeChartRows(mode, illuminant, observerCode, each);
        },
        optics);
}

// Computes the chart twice, at the given azimuth and a quarter turn on, then files each under its
// sense. Only the azimuth differs between the two, which is what lets their rows be matched by
// index.
PlateCharts plateCharts(const RowsOfOptics& rowsOf, const Optics& optics) {
    if (optics.microscope.plateNm == 0.0) {
        throw std::invalid_argument("charts with a plate, but no plate");
    }
    Optics turned = optics;
    turned.microscope.azimuthDeg += 90.0;
    std::vector<ChartRow> asGiven = rowsOf(optics);
    std::vector<ChartRow> quarterTurned = rowsOf(turned);
    // fmod keeps the sign of its argument, hence the second round: −30° becomes 150°, and 200°
    // becomes 20°.
    const double given = std::fmod(std::fmod(optics.microscope.azimuthDeg, 180.0) + 180.0, 180.0);
    const double across = std::fmod(given + 90.0, 180.0);
    // Only the given azimuth is tested; the quarter-turned chart takes the opposite sense. Charts
    // and directions must be swapped together, or a candidate would report the slow direction of
    // the other sense.
    if (plateAddsAt(optics.microscope.azimuthDeg, optics.microscope.plateNm)) {
        return {std::move(asGiven), std::move(quarterTurned), given, across};
    }
    return {std::move(quarterTurned), std::move(asGiven), across, given};
}

std::vector<double> combinedDistances(const std::vector<double>& plain,
                                      const std::vector<double>& withPlate) {
    std::vector<double> combined(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Distances of 3 and 4 combine to 5, and an infinite one on either side keeps the row
        // infinitely far. The second vector must be at least as long as the first.
        combined[i] = std::hypot(plain[i], withPlate[i]);
    }
    return combined;
}

double birefringenceOf(double retardationNm, double thicknessUm) {
    // The 1000 turns micrometres into nanometres: 270 nm through 30 µm gives 0.009.
    return retardationNm / (1000.0 * thicknessUm);
}

double thicknessOf(double retardationNm, double birefringence) {
    // The inverse of the above: 270 nm at a birefringence of 0.009 gives 30 µm.
    return retardationNm / (1000.0 * birefringence);
}

// Gathers candidates from pairs when a colour with the plate is given, otherwise from single rows,
// then judges the nearest. The verdict starts as alike and is changed only when the list is empty
// or its nearest is too far.
LookupAnswer answerLookup(const LookupQuestion& question, const std::vector<ChartRow>& rows,
                          const PlateCharts* plate) {
    LookupAnswer answer{{}, LookupVerdict::alike};
    if (question.colourWithPlate) {
        if (plate == nullptr) {
            throw std::invalid_argument("a pair lookup without the charts with the plate");
        }
        answer.candidates = nearestPairs(question, rows, *plate);
    } else {
        for (const RetardationMatch& match :
             nearestRetardations(question.colour, rows, kLookupCount, question.limits,
                                 question.comparison)) {
            answer.candidates.push_back(candidateOf(question, match));
        }
    }
    // A grey of the first order comes first for its brightness, not its distance: the verdict
    // looks at the nearest of the list.
    const auto nearest =
        answer.candidates.empty() || !answer.candidates.front().match.lowerBound
            ? answer.candidates.begin()
            : std::min_element(answer.candidates.begin(), answer.candidates.end(),
                               [](const LookupCandidate& a, const LookupCandidate& b) {
                                   return largestDistance(a) < largestDistance(b);
                               });
    // Tested first, because with an empty list the iterator above points at nothing and must not
    // be read.
    if (answer.candidates.empty()) {
        answer.verdict = LookupVerdict::nothingBrightEnough;
    } else if (largestDistance(*nearest) > kLikeColourDistance) {
        answer.verdict = LookupVerdict::nothingAlike;
    }
    return answer;
}

}  // namespace mavo
