// The OK action. Every press computes the chart afresh from the current selection, whether or
// not it changed since the last press.
#include "app/ok_action.h"

#include "app/selection.h"
#include "chart/chart_action.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"

namespace mavo {

void okActivateCallback(Widget, XtPointer, XtPointer) {
    weightColorMatching(illuminantCode, observerCode);  // only offered codes reach it
    sumTristimulusRows();
    convertAndNormalize();
    showChart();
}

}  // namespace mavo
