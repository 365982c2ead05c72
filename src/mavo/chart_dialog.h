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

// Once the top-level shell is realized: gives the dialog's hidden shell the size the dialog is
// shown at (the form's preferred size). Otherwise the first OK would resize the shell as it pops
// it up and wait for the server (or a window manager) to confirm the new size, a round trip
// before the chart could be drawn. The dialog's own windows are still created by the first OK.
void sizeChartDialogShell();

}  // namespace mavo
