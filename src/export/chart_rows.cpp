// Both colour modes from one run of the engine's sums.
#include "export/chart_rows.h"

#include <stdexcept>

#include "chart/chart_plan.h"
#include "export/faithful_colour.h"

namespace mavo {

Rgb8 shownOnTrueColour(const Rgb& display) {
    return {static_cast<unsigned char>(colourChannel(display.r) >> 8),
            static_cast<unsigned char>(colourChannel(display.g) >> 8),
            static_cast<unsigned char>(colourChannel(display.b) >> 8)};
}

std::vector<ChartRow> computeChartRows(ColourMode mode, int illuminantCode, int observerCode) {
    if (weightColorMatching(illuminantCode, observerCode) != 0) {
        throw std::invalid_argument("no table for this illuminant or observer code");
    }
    sumTristimulusRows();
    std::vector<ChartRow> rows(kRetardationSteps);
    if (mode == ColourMode::chart) {
        convertAndNormalize();
        for (int i = 0; i < kRetardationSteps; ++i) {
            rows[i] = {kRetardationStepNm * i, tristimulusRows[i], displayRows[i],
                       shownOnTrueColour(displayRows[i])};
        }
        return rows;
    }
    const FaithfulRenderer renderer(weightedCmf);
    for (int i = 0; i < kRetardationSteps; ++i) {
        const FaithfulColour colour = renderer.render(tristimulusRows[i]);
        rows[i] = {kRetardationStepNm * i, colour.xyz, colour.srgb, colour.shown};
    }
    return rows;
}

}  // namespace mavo
