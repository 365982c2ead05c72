// Both colour modes from the engine's sums.
#include "retardation/chart_rows.h"

#include <stdexcept>

#include "colorimetry/faithful_colour.h"
#include "colorimetry/srgb_space.h"

namespace mavo {

// Takes components already on the mode's 0..1 scale, so colourAtRetardation can pass a mix of two
// rows through it and get the same 8-bit step as the rows themselves.
Rgb8 shownColour(ColourMode mode, const Rgb& colour) {
    if (mode == ColourMode::chart) {
        return shownOnTrueColour(colour);
    }
    return {eightBitLevel(colour.r), eightBitLevel(colour.g), eightBitLevel(colour.b)};
}

// The chart mode is the program's chart, from its own illuminant tables; the srgb mode is
// colorimetry of what the eye sees, so it weights with the CIE definition of the illuminant.
WeightedCmf modeWeighting(ColourMode mode, const Illuminant& illuminant, int observerCode) {
    // Both lookups give an empty optional where they have no table, so one check below serves
    // either mode.
    const std::optional<WeightedCmf> weighted = mode == ColourMode::chart
                                                    ? weightedObserver(illuminant, observerCode)
                                                    : cieWeightedObserver(illuminant, observerCode);
    if (!weighted) {
        throw std::invalid_argument("no table for this illuminant or observer code");
    }
    return *weighted;
}

TristimulusRows chartSums(const WeightedCmf& weighted, const Optics& optics) {
    if (isClassicChart(optics)) {
        return tristimulusSums(weighted);
    }
    // Other optics have each row worked out by itself: its nominal retardation is first turned
    // into the specimen's own, then summed through the microscope's optics.
    TristimulusRows sums{};
    for (int i = 0; i < kRetardationSteps; ++i) {
        sums[i] = specimenTristimulus(rowRetardation(retardationNm(i), optics), optics.microscope,
                                      weighted);
    }
    return sums;
}

std::vector<ChartRow> computeChartRows(ColourMode mode, const Illuminant& illuminant,
                                       int observerCode, const Optics& optics) {
    const WeightedCmf weighted = modeWeighting(mode, illuminant, observerCode);
    const TristimulusRows sums = chartSums(weighted, optics);
    std::vector<ChartRow> rows(kRetardationSteps);
    if (mode == ColourMode::chart) {
        // The display conversion takes the whole table of sums at once, so every row must be
        // summed before the first can be coloured.
        const DisplayRows display = normalizedDisplayRows(sums);
        for (int i = 0; i < kRetardationSteps; ++i) {
            rows[i] = {retardationNm(i), sums[i], display[i], shownOnTrueColour(display[i])};
        }
        return rows;
    }
    const FaithfulRenderer renderer(weighted);
    for (int i = 0; i < kRetardationSteps; ++i) {
        const FaithfulColour colour = renderer.render(sums[i]);
        // The row keeps the renderer's XYZ, not the raw sums that the chart mode stores.
        rows[i] = {retardationNm(i), colour.xyz, colour.srgb, colour.shown};
    }
    return rows;
}

std::vector<ChartRow> computeCameraRows(const CameraChannels& camera, const Illuminant& illuminant,
                                        const Optics& optics) {
    const SpectralTable* lamp = cieTableOf(illuminant);
    if (lamp == nullptr) {
        throw std::invalid_argument("no CIE table for this illuminant code");
    }
    // A channel sums the lamp through its sensitivity as an observer's colour-matching values do.
    const WeightedCmf weighted = weightObserver(camera, *lamp);
    // A transmittance of 1 at every sample stands for the open field, whose sums are the divisors
    // below.
    SpectralTable whole{};
    whole.fill(1.0);
    const Xyz open = transmittedTristimulus(whole, weighted);
    // Written as a negated "greater than", so that a NaN sum is refused along with zero; one such
    // channel is enough to throw, since each is divided by.
    if (!(open.x > 0.0 && open.y > 0.0 && open.z > 0.0)) {
        throw std::invalid_argument("the camera sees nothing of this lamp in a channel");
    }
    const TristimulusRows sums = chartSums(weighted, optics);
    std::vector<ChartRow> rows(kRetardationSteps);
    for (int i = 0; i < kRetardationSteps; ++i) {
        // Here x, y and z are the camera's red, green and blue. A sum of 0.5 against an open field
        // of 2.0 is a share of 0.25, encoded as about 0.537 and shown as level 137.
        const Rgb share{encodeSrgb(sums[i].x / open.x), encodeSrgb(sums[i].y / open.y),
                        encodeSrgb(sums[i].z / open.z)};
        // The share is already on the sRGB curve, so the srgb mode's plain rounding applies.
        rows[i] = {retardationNm(i), sums[i], share, shownColour(ColourMode::srgb, share)};
    }
    return rows;
}

}  // namespace mavo
