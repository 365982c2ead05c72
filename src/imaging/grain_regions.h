// A field parted into grains: connected regions of one colour (and, for a stage series, one
// extinction angle), bounded by the dark grain boundaries and by the edges between colours or
// angles. libvips labels the regions and smooths and widens their masks (median, rank filter).
#pragma once

#include <cstdint>
#include <vector>

namespace mavo {

// A field's pixels as a map answers them, row by row: the retardation (NaN: no answer), the
// extinction angle in degrees (empty for one photograph; NaN where none), and the colour each
// pixel shows at its brightest (8-bit sRGB, three a pixel).
struct GrainLayers {
    int width = 0;
    int height = 0;
    std::vector<float> retardationNm;
    std::vector<float> extinctionDeg;
    std::vector<std::uint8_t> colour;
};

// The grains found: each pixel's grain, 1 ... count in the order their first pixels come row by
// row, 0 on boundaries and where no grain was found; and the interior, the pixels of a grain
// kInteriorReachPx or more from every other label (of a grain too thin for that, all of its pixels).
struct GrainRegions {
    int count = 0;
    std::vector<std::int32_t> labels;
    std::vector<std::uint8_t> interior;
};

constexpr int kInteriorReachPx = 2;

// Colours farther apart than this (the distance of their 8-bit sRGB levels, on which equal steps
// look roughly alike, between neighbours; one photograph's after a 3 x 3 median) part grains.
constexpr int kColourEdgeLevels = 12;
// Extinction angles farther apart than this (degrees, modulo 90) part grains.
constexpr double kExtinctionEdgeDeg = 6.0;

// Grains of fewer pixels than `leastAreaPx` are left out (their pixels 0). Throws
// std::runtime_error with libvips' reason.
GrainRegions findGrainRegions(const GrainLayers& layers, int leastAreaPx);

}  // namespace mavo
