// A line drawn across a wedge or a grain's edge: the path of retardations, never decreasing along
// the line, that best matches the colours sampled on it. Dynamic programming over the chart's
// rows (Viterbi's method with a monotone step): the cost of a path is the sum of its samples'
// costs at its rows (their ΔE*ab; greys read by their brightness as profile_costs.h weighs them).
#pragma once

#include <vector>

namespace mavo {

struct ProfileFit {
    std::vector<int> rows;      // the fitted row at each sample
    std::vector<double> distance;  // each sample's cost at its row
    double meanDistance = 0.0;
};

// `distances[s][r]` is sample s's cost at row r (infinite for rows that take no part).
// Every sample needs at least one finite row; throws std::invalid_argument otherwise, or for no
// samples.
ProfileFit fitRisingProfile(const std::vector<std::vector<double>>& distances);

}  // namespace mavo
