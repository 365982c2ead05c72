// A map as CSV, one line per pixel of a rectangle: where it is, its answer, the nearest place of
// another order, and its flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "imaging/photo_map.h"

namespace mavo {

// Writes the header and the pixels of `rect` row by row, and counts them into `statistics`;
// `rowDone`, where given, is told of each row's pixels. `seriesAlone` as for PhotoMap. With the
// plate photograph, the plate column is empty where a pixel was not paired or has no answer.
// Throws std::runtime_error when a read or a write fails.
void writeMapCsv(const MapSources& sources, const MapAnswers& answers,
                 const MapAnswers* seriesAlone, const PixelRect& rect, std::FILE* file,
                 MapStatistics& statistics,
                 const std::function<void(std::uint64_t pixels)>& rowDone = nullptr);

}  // namespace mavo
