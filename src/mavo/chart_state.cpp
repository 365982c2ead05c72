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

int weightColorMatching(int illuminantCode, int observerCode) {
    const ObserverTable* observer = observerTable(observerCode);
    if (observer == nullptr) {
        return 1;
    }
    const SpectralTable* power = illuminantTable(illuminantCode);
    if (power == nullptr) {
        weightedCmf = *observer;  // unweighted, so that no earlier weighting lingers
        return 1;
    }
    weightedCmf = weightObserver(*observer, *power);
    return 0;
}

void sumTristimulusRows() { tristimulusRows = tristimulusSums(weightedCmf); }

void convertAndNormalize() { displayRows = normalizedDisplayRows(tristimulusRows); }

}  // namespace mavo
