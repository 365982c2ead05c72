// The desktop program's shared state: the handful of process-wide tables and handles that live from
// start to exit, and the three operations that fill the tables. The operations are thin wrappers:
// the engine computes each table as a value (weightedObserver, tristimulusSums,
// normalizedDisplayRows) and they store it here.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"

namespace mavo {

// ---- The selection, set by the setup dialog.

// Illuminant code of the toggle that is set; the default one's (10, "D68") until the user picks
// another.
extern int illuminantCode;
// Observer code handed to the engine: always the CIE 1931 2-degree observer.
extern int observerCode;

// ---- The chart, filled on every OK press, all zeros at start.

// Row j: the observer's x-bar, y-bar, z-bar times the illuminant's power at wavelength j.
extern WeightedCmf weightedCmf;
// Row i: X, Y, Z at retardation 2.5·i nm.
extern TristimulusRows tristimulusRows;
// Row i: R, G, B in 0..1 at retardation 2.5·i nm; what the painter draws.
extern DisplayRows displayRows;

// 0 until the first OK has drawn a chart; never reset.
extern int chartDrawn;

// ---- The chart window, built once at start.

extern Widget chartForm;  // the form inside the dialog shell; managed while the chart is shown
extern Widget canvas;     // the drawing area named "canvas"

// Set once by createCanvasGC on the first OK; the painter draws through these.
extern Display* canvasDisplay;
extern Window canvasWindow;
extern GC canvasGC;

// ---- The operations that fill the tables, in the order the OK action calls them.

// Fills weightedCmf for an illuminant code and an observer code; 0 when both codes have a table, 1
// otherwise. An observer code without a table leaves weightedCmf as it was; an illuminant code
// without one leaves it holding the unweighted observer.
int weightColorMatching(int illuminant, int observer);

// Fills tristimulusRows from weightedCmf.
void sumTristimulusRows();

// Fills displayRows from tristimulusRows.
void convertAndNormalize();

}  // namespace mavo
