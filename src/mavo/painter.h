// Paints the chart on the canvas: one line per row of displayRows, then the overlay.
#pragma once

namespace mavo {

// Rows first..last (inclusive) of displayRows, each in its own colour at y = 20 + row, `width`
// pixels from x = xOffset + 50. Nothing when first > last. Ends the process with status 1 if a
// colour cannot be allocated. Where colours are allocated, the overlay's are requested here too,
// with the rows', so that the overlay drawn next waits for no further reply.
void drawColorRows(int first, int last, int xOffset, int width);

// Grid, order marks, frame and notice image over the band. Leaves the foreground white.
void drawChartOverlay();

}  // namespace mavo
