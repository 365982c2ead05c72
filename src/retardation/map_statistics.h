// What a map found, as a whole: pixels counted by flag, and the answered ones by retardation (one
// count per chart row, so that the median and quartiles are exact), its histogram and its peaks.
#pragma once

#include <cstdint>
#include <vector>

#include "retardation/map_answers.h"

namespace mavo {

struct MapStatistics {
    std::uint64_t pixels = 0;
    std::uint64_t answered = 0;
    std::uint64_t dark = 0;
    std::uint64_t clipped = 0;
    std::uint64_t ambiguous = 0;
    std::uint64_t unlike = 0;
    std::uint64_t lowerBound = 0;
    std::uint64_t brighter = 0;  // brighter than crossed polars pass any grain
    std::uint64_t darkOrUnlike = 0;  // flagged either, once each: pixels that tell nothing
    std::uint64_t paired = 0;    // answered as a pair with the plate photograph
    std::vector<std::uint64_t> rowCounts;  // answered pixels per chart row
    // Of those, the decided ones: neither ambiguous nor unlike, so their row is the retardation
    // and not one of several that fit alike.
    std::vector<std::uint64_t> decidedRowCounts;

    MapStatistics();
    // A pixel's answer; `paired` where it was matched as a pair with the plate photograph.
    void add(const PixelAnswer& answer, bool paired = false);
    void merge(const MapStatistics& other);
};

// One thread's counts while it answers a map's pixels: each pixel counted once, by its flags and
// by its row, and summed by flag only when folded into MapStatistics.
class StatisticsTally {
public:
    StatisticsTally();
    void add(const PixelAnswer& answer, bool paired) {
        ++byFlags_[(answer.flags & kFlagBits) | (paired ? kPairedBit : 0u)];
        // 0: no answer; the decided answers in the second half.
        const bool decided = (answer.flags & kUndecided) == 0;
        ++byRow_[static_cast<std::size_t>(answer.row + 1) + (decided ? kRowSlots : 0)];
    }
    // Adds what was counted to `statistics`, as MapStatistics::add of each pixel would, and
    // starts again from nothing.
    void foldInto(MapStatistics& statistics);

private:
    static constexpr unsigned kFlagBits = 0x7f;  // every PixelFlag
    static constexpr unsigned kPairedBit = 0x80;
    static constexpr unsigned kUndecided = kAmbiguousPixel | kUnlikePixel;
    static constexpr std::size_t kRowSlots = kRetardationSteps + 1;
    std::vector<std::uint64_t> byFlags_;
    std::vector<std::uint64_t> byRow_;
};

// The retardation below which the share `fraction` (0..1) of the answered pixels lies, the row's
// own; NaN when none is answered.
double retardationQuantileNm(const MapStatistics& statistics, double fraction);

struct HistogramBin {
    double fromNm;  // including
    double toNm;    // excluding
    std::uint64_t pixels;
};

// The decided pixels (neither ambiguous nor unlike) in bins of kHistogramBinNm from 0 nm to the
// chart's end; their counts add up to the decided pixels. An ambiguous pixel's row is one of
// several that fit alike: counted, the pale colours of the high orders would pile up as peaks.
constexpr double kHistogramBinNm = 10.0;
std::vector<HistogramBin> retardationHistogram(const MapStatistics& statistics);

// The bins that hold more pixels than every other bin within kPeakReachNm on either side and at
// least kLeastPeakShare of the fullest bin: the retardations the field is mostly made of, fullest
// first, at most `count`.
constexpr double kPeakReachNm = 50.0;
constexpr double kLeastPeakShare = 0.1;
std::vector<HistogramBin> histogramPeaks(const std::vector<HistogramBin>& bins, int count);

}  // namespace mavo
