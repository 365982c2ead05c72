// A chart of a thousand distinct colours, none of them white, for the full-colormap test and the
// program it starts: both fill displayRows with it, the program to paint, the test to predict.
#pragma once

#include "mavo/chart_state.h"

namespace mavo::testing {

inline void fillDistinctColourRows() {
    for (int i = 0; i < kRetardationSteps; ++i) {
        displayRows[i] = {i / 1000.0, (i * 37 % 1000) / 1000.0, (i * 91 % 1000) / 1000.0};
    }
}

}  // namespace mavo::testing
