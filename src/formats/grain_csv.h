// A table of grains as CSV, one line per grain: its id (the value of its pixels in the label
// image), area, centroid, the median and quartiles of its retardations, its order, the nearest
// place of another order, its flags, and with a stage series its extinction angle, with a
// thickness its birefringence.
#pragma once

#include <cstdio>
#include <optional>

#include "imaging/grain_survey.h"

namespace mavo {

// The place of another order that a grain's reading might be: from its median pixel's whole
// answer, the nearest place whose order differs from the median's; none where there is none.
std::optional<double> otherOrderNm(const GrainReading& reading, const PixelAnswer& whole,
                                   const MapAnswers& answers);

// Writes the header and a line per grain. Throws std::runtime_error when a write fails.
void writeGrainCsv(const GrainSurvey& survey, const MapAnswers& answers, bool stageSeries,
                   const std::optional<double>& thicknessUm, std::FILE* file);

}  // namespace mavo
