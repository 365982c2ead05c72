// Started by the full-colormap test: paints the distinct-colour chart rows into a pixmap that the
// test owns, as the program's painter does on its canvas. Usage: paint_rows_child DISPLAY PIXMAP
// On an 8-bit screen the painter ends this process when the colormap is full.
#include <X11/Xlib.h>

#include <cstdlib>

#include "mavo/chart_dialog.h"
#include "mavo/painter.h"
#include "x11/distinct_colours.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    mavo::testing::fillDistinctColourRows();
    mavo::canvasDisplay = XOpenDisplay(argv[1]);
    if (mavo::canvasDisplay == nullptr) {
        return 3;
    }
    mavo::canvasWindow = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    mavo::canvasGC = XCreateGC(mavo::canvasDisplay, mavo::canvasWindow, 0, nullptr);
    mavo::drawColorRows(0, mavo::kRetardationSteps - 1, 0, 400);
    return 91;  // not reached when the colours cannot all be allocated
}
