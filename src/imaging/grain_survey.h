// The grains of a field's photographs found and read: the map's layers from one pass over the
// photographs (retardation, flags, and for a stage series the extinction angle; the colour each
// pixel shows at its brightest), the field parted into grains, each grain read from its pixels,
// and each grain's median pixel answered whole (the other order's place) in a second reading.
#pragma once

#include <functional>
#include <vector>

#include "imaging/grain_regions.h"
#include "imaging/photo_map.h"
#include "retardation/grain_readings.h"

namespace mavo {

struct GrainSurvey {
    GrainLayers layers;
    GrainRegions regions;
    std::vector<GrainReading> readings;
    // Each grain's median pixel answered whole; no answer where the grain has none.
    std::vector<PixelAnswer> wholeAnswers;
    MapStatistics statistics;  // of every pixel of the field
};

// `first` and `again`: the same photographs, opened twice (a photograph streams once). `file`: a
// newTemporaryImage the layers are answered into. Throws ReadError naming a photograph that
// cannot be read, std::runtime_error.
GrainSurvey surveyGrains(const MapSources& first, const MapSources& again,
                         const MapAnswers& answers, const MapAnswers* seriesAlone,
                         VipsHandle file, int leastAreaPx,
                         const std::function<void(std::uint64_t pixels)>& answered);

}  // namespace mavo
