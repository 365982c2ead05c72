// Both colour modes from one run of the engine's sums.
#include "export/chart_rows.h"

#include <stdexcept>

#include "colorimetry/faithful_colour.h"

namespace mavo {

// Both modes start from the same tristimulus sums. Chart mode normalises all the rows together
// before any is stored, while the other mode renders each sum on its own.
std::vector<ChartRow> computeChartRows(ColourMode mode, int illuminantCode, int observerCode) {
    const std::optional<WeightedCmf> weighted = weightedObserver(illuminantCode, observerCode);
    // Must come before the dereference below; an unknown pair of codes ends here.
    if (!weighted) {
        throw std::invalid_argument("no table for this illuminant or observer code");
    }
    const TristimulusRows sums = tristimulusSums(*weighted);
    std::vector<ChartRow> rows(kRetardationSteps);
    if (mode == ColourMode::chart) {
        const DisplayRows display = normalizedDisplayRows(sums);
        for (int i = 0; i < kRetardationSteps; ++i) {
            rows[i] = {retardationNm(i), sums[i], display[i], shownOnTrueColour(display[i])};
        }
        return rows;
    }
    // These rows carry the renderer's XYZ, where chart mode stores the sums themselves.
    const FaithfulRenderer renderer(*weighted);
    for (int i = 0; i < kRetardationSteps; ++i) {
        const FaithfulColour colour = renderer.render(sums[i]);
        rows[i] = {retardationNm(i), colour.xyz, colour.srgb, colour.shown};
    }
    return rows;
}

}  // namespace mavo
