// A picture of the grains: the field as the grains were found in it, each grain's outline, its id
// and its retardation (where the grain has room for them), as a PNG read at 100 %.
#pragma once

#include <cstdio>

#include "imaging/grain_survey.h"

namespace mavo {

// Writes the overlay of `survey` as a PNG to `file`. Throws std::runtime_error with cairo's
// reason.
void writeGrainOverlay(const GrainSurvey& survey, std::FILE* file);

}  // namespace mavo
