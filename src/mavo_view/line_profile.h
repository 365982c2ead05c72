// A line dragged across the photograph: its profile fitted as mavo-chart profile fits it, plotted
// beside the panel as profile plots it, and told on standard output:
// "profile X0,Y0 -> X1,Y1: N samples, start S nm, end E nm, ORDER order, mean dE*ab D".
#pragma once

#include <string>

#include "imaging/photo_preview.h"
#include "imaging/photo_profile.h"

namespace mavo {

// The last profile's plot as drawn (empty before the first).
extern PhotoPreview profilePlot;

// Fits, plots and tells the line from `from` to `to` (photograph pixels within it).
void profileLine(const PixelPoint& from, const PixelPoint& to);

// The line printed for a profile.
std::string profileText(const PixelPoint& from, const PixelPoint& to, const PhotoProfile& profile);

// The plot's area drawn.
void paintPlot();

}  // namespace mavo
