// The grains of a field's photographs found and read: the map's layers from one pass over the
// photographs (retardation, flags, and for a stage series the extinction angle; the colour each
// pixel shows at its brightest, and its colour's key), answered into memory, the field parted into
// grains, each grain read from its pixels, and each grain's median pixel's colour answered whole
// (the other order's place).
#pragma once

#include <functional>
#include <vector>

#include "imaging/grain_regions.h"
#include "imaging/photo_map.h"
#include "retardation/grain_readings.h"

namespace mavo {

struct GrainSurvey {
    GrainLayers layers;
    std::vector<std::uint8_t> flags;  // each pixel's answer's
    std::vector<ColourKey> keys;      // each pixel's colour's
    GrainRegions regions;
    std::vector<GrainReading> readings;
    // Each grain's median pixel answered whole; no answer where the grain has none.
    std::vector<PixelAnswer> wholeAnswers;
    MapStatistics statistics;  // of every pixel of the field
};

// The grains of the photographs of `sources` (single colours: no plate), those of fewer than
// `leastAreaPx` pixels left out; `answered` is told of the pixels answered, from any thread.
// Throws ReadError naming a photograph that cannot be read, std::runtime_error.
GrainSurvey surveyGrains(const MapSources& sources, const MapAnswers& answers, int leastAreaPx,
                         const std::function<void(std::uint64_t pixels)>& answered);

}  // namespace mavo
