// The desktop program's shared state, defined once, and the operations that fill its tables.
#include "mavo/chart_state.h"

#include "colorimetry/illuminant_choices.h"
#include "colorimetry/spectral_tables.h"

namespace mavo {

int illuminantCode = defaultIlluminant().code;
int observerCode = 1;

WeightedCmf weightedCmf{};
TristimulusRows tristimulusRows{};
DisplayRows displayRows{};

int chartDrawn = 0;

Widget chartForm = nullptr;
Widget canvas = nullptr;
Display* canvasDisplay = nullptr;
Window canvasWindow = 0;
GC canvasGC = nullptr;

int weightColorMatching(int illuminant, int observer) {
    const ObserverTable* colourMatching = observerTable(observer);
    if (colourMatching == nullptr) {
        return 1;
    }
    const SpectralTable* power = illuminantTable(illuminant);
    if (power == nullptr) {
        weightedCmf = *colourMatching;  // unweighted, so that no earlier weighting lingers
        return 1;
    }
    weightedCmf = weightObserver(*colourMatching, *power);
    return 0;
}

void sumTristimulusRows() { tristimulusRows = tristimulusSums(weightedCmf); }

void convertAndNormalize() { displayRows = normalizedDisplayRows(tristimulusRows); }

}  // namespace mavo
