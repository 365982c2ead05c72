// The rising path of least total ΔE*ab, by dynamic programming with a running minimum.
#include "retardation/retardation_profile.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace mavo {

ProfileFit fitRisingProfile(const std::vector<std::vector<double>>& distances) {
    if (distances.empty() || distances.front().empty()) {
        throw std::invalid_argument("a profile without samples");
    }
    const std::size_t samples = distances.size();
    const std::size_t rows = distances.front().size();
    constexpr double kNone = std::numeric_limits<double>::infinity();
    // best[r]: the least cost of a path over the samples so far that ends at row r; from[s][r]:
    // the row at sample s - 1 of that path, which is at most r.
    std::vector<double> best = distances.front();
    std::vector<std::vector<int>> from(samples, std::vector<int>(rows, -1));
    for (std::size_t s = 1; s < samples; ++s) {
        double runningCost = kNone;
        int runningRow = -1;
        std::vector<double> next(rows, kNone);
        for (std::size_t r = 0; r < rows; ++r) {
            if (best[r] < runningCost) {
                runningCost = best[r];
                runningRow = static_cast<int>(r);
            }
            next[r] = runningCost + distances[s][r];
            from[s][r] = runningRow;
        }
        best.swap(next);
    }
    int row = -1;
    double least = kNone;
    for (std::size_t r = 0; r < rows; ++r) {
        if (best[r] < least) {
            least = best[r];
            row = static_cast<int>(r);
        }
    }
    if (row < 0) {
        throw std::invalid_argument("no row of the chart takes part in the profile");
    }
    ProfileFit fit{std::vector<int>(samples), std::vector<double>(samples), 0.0};
    for (std::size_t s = samples; s-- > 0;) {
        fit.rows[s] = row;
        fit.distance[s] = distances[s][static_cast<std::size_t>(row)];
        fit.meanDistance += fit.distance[s] / static_cast<double>(samples);
        row = from[s][static_cast<std::size_t>(row)];
    }
    return fit;
}

}  // namespace mavo
