// What a Michel-Levy chart shows: for which light and colours, up to which thickness, with which
// section and which extra lines of birefringence.
#pragma once

#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "retardation/chart_rows.h"

namespace mavo {

// An extra birefringence line a user asks for, such as quartz=0.009.
struct BirefringenceMark {
    std::string name;
    double birefringence;
};

// The highest birefringence of the rock-forming minerals: rutile's, 0.287 (calcite's is 0.172).
// A mark beyond it is drawn, since a user may mean a synthetic crystal, but told of.
constexpr double kHighestMineralBirefringence = 0.29;
// Above this a line would leave the chart within a fraction of a micrometre of the origin, far
// beyond any mineral.
constexpr double kMaximumMarkBirefringence = 1.0;
// A mark's label sits on its line inside the field; a longer name would run across the chart.
constexpr int kLongestMarkNameCharacters = 24;

constexpr double kDefaultMaxThicknessUm = 50.0;
constexpr double kDefaultSectionThicknessUm = 30.0;  // the standard petrographic thin section

struct MichelLevyChart {
    Illuminant illuminant = defaultIlluminant().code;  // or a lamp
    int observerCode = 1;  // CIE 1931 2°
    ColourMode colours = ColourMode::chart;
    double maxThicknessUm = kDefaultMaxThicknessUm;
    double thicknessUm = kDefaultSectionThicknessUm;
    std::vector<BirefringenceMark> marks;
    // The microscope's setting in words when it is not the classic chart's ("crossed polars,
    // grain at 45°, +530 nm plate"); "" for crossed polars and nothing else.
    std::string optics;
};

}  // namespace mavo
