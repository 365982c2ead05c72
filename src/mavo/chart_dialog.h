// The chart window: a form dialog with a Dismiss button, a separator and the fixed-size canvas.
// Its widgets and display handles are part of the shared state (chart_state.h).
#pragma once

#include <X11/Intrinsic.h>

#include "chart/chart_plan.h"  // the canvas size
#include "mavo/chart_state.h"

namespace mavo {

// Builds the chart dialog on the top-level shell without showing it, sets chartForm and canvas,
// and attaches the canvas's expose repaint.
void buildChartDialog(Widget parent);

}  // namespace mavo
