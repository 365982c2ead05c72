// Each grain of a field read from its pixels: its area and centroid, the median and quartiles of
// its interior's retardations, its extinction angle, and the flags most of its interior carries.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "retardation/map_statistics.h"

namespace mavo {

struct GrainReading {
    int id = 0;
    long areaPx = 0;
    double centroidX = 0.0;  // in pixels, from the image's left and top edges
    double centroidY = 0.0;
    long answeredPx = 0;     // of the interior
    double medianNm = NAN;   // over the interior's answered pixels; NaN where none is
    double lowerQuartileNm = NAN;
    double upperQuartileNm = NAN;
    double extinctionDeg = NAN;  // 0..90, a stage series' mean angle (modulo 90); NaN: none
    unsigned flags = 0;          // those that half or more of the interior's pixels carry
    // The interior pixel whose retardation is the median (row by row index), whose whole answer
    // stands for the grain's; npos where none is answered.
    std::size_t medianPixel = static_cast<std::size_t>(-1);
};

// The pixels of a field row by row: grain labels (0 none, 1 ... count), the interior of each
// grain, each pixel's retardation (NaN: none), extinction angle (empty for one photograph) and
// flags.
struct GrainPixels {
    int width = 0;
    int count = 0;
    const std::vector<std::int32_t>* labels = nullptr;
    const std::vector<std::uint8_t>* interior = nullptr;
    const std::vector<float>* retardationNm = nullptr;
    const std::vector<float>* extinctionDeg = nullptr;
    const std::vector<std::uint8_t>* flags = nullptr;
};

// One reading per grain, in the order of their ids.
std::vector<GrainReading> readGrains(const GrainPixels& pixels);

// The grains' retardations in bins of `binNm` from 0 to the bin of the largest, each bin counting
// grains (in HistogramBin's count); none without a reading.
std::vector<HistogramBin> grainHistogram(const std::vector<GrainReading>& readings, double binNm);

// The quantile q (0..1) of `values` (sorted), between its neighbours.
double sortedQuantile(const std::vector<float>& values, double q);

}  // namespace mavo
