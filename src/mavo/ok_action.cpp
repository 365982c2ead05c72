// The OK action. Every press computes the chart afresh from the current selection, whether or
// not it changed since the last press.
#include "mavo/ok_action.h"

#include "mavo/chart_action.h"
#include "mavo/chart_state.h"

namespace mavo {

void okActivateCallback(Widget, XtPointer, XtPointer) {
    weightColorMatching(illuminantCode, observerCode);  // only offered codes reach it
    sumTristimulusRows();
    convertAndNormalize();
    showChart();
}

}  // namespace mavo
