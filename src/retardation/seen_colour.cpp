// One specimen's colour, in the terms of either mode.
#include "retardation/seen_colour.h"

#include "colorimetry/faithful_colour.h"

namespace mavo {

// Sums the specimen's light and that of a fully transmitting sample under one weighting, so their
// ratio gives XYZ and Lab in both modes; only the displayed colour depends on the mode.
SeenColour seenColour(const RetardationTable& specimenNm, const Optics& optics, ColourMode mode,
                      const Illuminant& illuminant, int observerCode) {
    const WeightedCmf weighted = modeWeighting(mode, illuminant, observerCode);
    const Xyz sums = specimenTristimulus(specimenNm, optics.microscope, weighted);
    SpectralTable whole{};
    whole.fill(1.0);
    const Xyz white = transmittedTristimulus(whole, weighted);
    // All three are divided by the white's Y alone, which keeps the illuminant's tint: sums.y of
    // 30 against white.y of 120 gives Y = 0.25.
    const Xyz xyz = {sums.x / white.y, sums.y / white.y, sums.z / white.y};
    const Lab lab = labFromXyz(toVector(xyz), {white.x / white.y, 1.0, white.z / white.y});
    if (mode == ColourMode::srgb) {
        const FaithfulColour colour = FaithfulRenderer(weighted).render(sums);
        return {xyz, lab, colour.srgb, colour.shown};
    }
    // Takes the undivided sums, since the chart's maximum comes from the same weighting and is not
    // scaled by white.y.
    const Rgb rgb = displayColour(sums, displayMaximum(chartSums(weighted, optics)));
    return {xyz, lab, rgb, shownColour(mode, rgb)};
}

}  // namespace mavo
