// A profile's sample weighed against the chart's rows, greys by their brightness as map reads them.
#include "retardation/profile_costs.h"

#include <cmath>

namespace mavo {

ProfileCosts::ProfileCosts(const ComparedRows& rows, const MapQuestion& question)
    : rows_(rows), question_(question), white_(rows.firstOrderWhite) {}

SampleCosts ProfileCosts::of(const Vector3& colourLinear) const {
    SampleCosts costs{
        linearRowDistances(colourLinear, rows_, question_.limits, question_.comparison), -1};
    if (question_.comparison != Comparison::dimmed) {
        return costs;  // the map reads greys by their brightness only in a dimmed comparison
    }
    // The row the map's exhaustive answer searches, then the grey step it takes after it.
    const PixelAnswer searched =
        dimmedAnswerOfDistances(costs.perRow, rows_, colourLinear, question_.marginDeltaE);
    costs.greyRow =
        firstOrderGreyRow(searched.row, colourLinear, rows_, question_.limits, question_.greys);
    if (costs.greyRow < 0) {
        return costs;
    }
    const double readingLightness = rows_.lab[static_cast<std::size_t>(costs.greyRow)].l;
    for (std::size_t row = 0; row < costs.perRow.size(); ++row) {
        double& cost = costs.perRow[row];
        if (!std::isfinite(cost)) {
            continue;  // outside the limits
        }
        cost = withinGreyReach(static_cast<int>(row))
                   ? std::fabs(rows_.lab[row].l - readingLightness)
                   : cost + kDisplacedRowCost;
    }
    return costs;
}

double ProfileCosts::misfit(double cost, int greyRow, int row) const {
    return greyRow >= 0 && !withinGreyReach(row) ? cost - kDisplacedRowCost : cost;
}

}  // namespace mavo
