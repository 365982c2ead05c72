// Counting a map's answers and reading its distribution.
#include "retardation/map_statistics.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/interference.h"

namespace mavo {

// Gathers the answers of a map's pixels into totals and reads quantiles, a histogram and its peaks
// from them. Pixels arrive either one at a time through MapStatistics::add or through a
// StatisticsTally, whose counts reach the totals only in foldInto; merge sums separate totals. The
// quantile reads rowCounts, all answered pixels, while the histogram reads decidedRowCounts, and
// histogramPeaks works on the bins the histogram made.
MapStatistics::MapStatistics()
    : rowCounts(kRetardationSteps, 0), decidedRowCounts(kRetardationSteps, 0) {}

void MapStatistics::add(const PixelAnswer& answer, bool paired) {
    ++pixels;
    // The parameter hides the member of the same name, hence this->; a bool adds 0 or 1.
    this->paired += paired;
    dark += (answer.flags & kDarkPixel) != 0;
    clipped += (answer.flags & kClippedPixel) != 0;
    ambiguous += (answer.flags & kAmbiguousPixel) != 0;
    unlike += (answer.flags & kUnlikePixel) != 0;
    lowerBound += (answer.flags & kLowerBoundPixel) != 0;
    brighter += (answer.flags & kBrighterPixel) != 0;
    // Not dark + unlike: a pixel with both flags would count twice there.
    darkOrUnlike += (answer.flags & (kDarkPixel | kUnlikePixel)) != 0;
    if (answer.answered()) {
        // Raised together with one row's count, so answered stays the sum of rowCounts, which the
        // quantile's rank relies on.
        ++answered;
        ++rowCounts[static_cast<std::size_t>(answer.row)];
        if ((answer.flags & (kAmbiguousPixel | kUnlikePixel)) == 0) {
            ++decidedRowCounts[static_cast<std::size_t>(answer.row)];
        }
    }
}

void MapStatistics::merge(const MapStatistics& other) {
    pixels += other.pixels;
    answered += other.answered;
    dark += other.dark;
    clipped += other.clipped;
    ambiguous += other.ambiguous;
    unlike += other.unlike;
    lowerBound += other.lowerBound;
    brighter += other.brighter;
    darkOrUnlike += other.darkOrUnlike;
    paired += other.paired;
    for (std::size_t i = 0; i < rowCounts.size(); ++i) {
        rowCounts[i] += other.rowCounts[i];
        decidedRowCounts[i] += other.decidedRowCounts[i];
    }
}

StatisticsTally::StatisticsTally() : byFlags_(2 * kPairedBit, 0), byRow_(2 * kRowSlots, 0) {
    static_assert(kBrighterPixel < kPairedBit, "the flags stay below the paired bit");
}

// Each index of byFlags_ is itself a set of flags, so its count goes to every total whose bit it
// holds. Both tables are zeroed on the way, so a second fold adds nothing twice.
void StatisticsTally::foldInto(MapStatistics& statistics) {
    for (unsigned index = 0; index < byFlags_.size(); ++index) {
        const std::uint64_t n = byFlags_[index];
        const auto with = [&](unsigned bit) { return (index & bit) != 0 ? n : 0; };
        statistics.pixels += n;
        statistics.paired += with(kPairedBit);
        statistics.dark += with(kDarkPixel);
        statistics.clipped += with(kClippedPixel);
        statistics.ambiguous += with(kAmbiguousPixel);
        statistics.unlike += with(kUnlikePixel);
        statistics.lowerBound += with(kLowerBoundPixel);
        statistics.brighter += with(kBrighterPixel);
        statistics.darkOrUnlike += with(kDarkPixel | kUnlikePixel);
        byFlags_[index] = 0;
    }
    // Slot 0 of each half holds pixels without an answer (row -1) and is passed over: they count
    // in pixels but not in answered. Row 5, say, is read from slots 6 and kRowSlots + 6.
    for (std::size_t row = 0; row < statistics.rowCounts.size(); ++row) {
        const std::uint64_t decided = byRow_[kRowSlots + row + 1];
        statistics.answered += byRow_[row + 1] + decided;
        statistics.rowCounts[row] += byRow_[row + 1] + decided;
        statistics.decidedRowCounts[row] += decided;
    }
    std::fill(byRow_.begin(), byRow_.end(), 0);
}

double retardationQuantileNm(const MapStatistics& statistics, double fraction) {
    if (statistics.answered == 0) {
        return NAN;
    }
    // The row of the answered pixel at rank ceil(fraction · n), counted from 1.
    const double rank = std::max(1.0, std::ceil(fraction * static_cast<double>(statistics.answered)));
    // With 10 answered pixels and a fraction of 0.25 the rank is 3: the first row whose running
    // count reaches 3 is given. A fraction of 0 still asks for rank 1, the lowest row answered.
    std::uint64_t below = 0;
    for (std::size_t row = 0; row < statistics.rowCounts.size(); ++row) {
        below += statistics.rowCounts[row];
        if (static_cast<double>(below) >= rank) {
            return retardationNm(static_cast<int>(row));
        }
    }
    return retardationNm(kRetardationSteps - 1);
}

std::vector<HistogramBin> retardationHistogram(const MapStatistics& statistics) {
    std::vector<HistogramBin> bins;
    for (std::size_t row = 0; row < statistics.rowCounts.size(); ++row) {
        const double nm = retardationNm(static_cast<int>(row));
        const double from = std::floor(nm / kHistogramBinNm) * kHistogramBinNm;
        // Compares with the last bin only, which suffices while retardation rises with the row. A
        // row at 37 nm opens or joins the bin from 30 to 40.
        if (bins.empty() || bins.back().fromNm != from) {
            bins.push_back({from, from + kHistogramBinNm, 0});
        }
        // Adds even a zero count, so empty bins stay in the list and histogramPeaks can take index
        // steps as steps in nm.
        bins.back().pixels += statistics.decidedRowCounts[row];
    }
    return bins;
}

std::vector<HistogramBin> histogramPeaks(const std::vector<HistogramBin>& bins, int count) {
    std::uint64_t fullest = 0;
    for (const HistogramBin& bin : bins) {
        fullest = std::max(fullest, bin.pixels);
    }
    // 50 nm over bins of 10 nm: 5 bins either side.
    const int reach = static_cast<int>(kPeakReachNm / kHistogramBinNm);
    std::vector<HistogramBin> peaks;
    for (int i = 0; i < static_cast<int>(bins.size()); ++i) {
        // The test for zero is needed when all bins are empty: the share of a fullest bin of 0 is
        // 0, and 0 is not less than 0.
        if (bins[i].pixels == 0 ||
            static_cast<double>(bins[i].pixels) < kLeastPeakShare * static_cast<double>(fullest)) {
            continue;
        }
        bool peak = true;
        // Counts 4, 9, 9, 3 give one peak, the first 9: the second fails against the equal bin
        // before it.
        for (int j = std::max(0, i - reach); j <= std::min<int>(bins.size() - 1, i + reach); ++j) {
            // Strictly fuller than the bins before, as full as those after: a flat top counts once.
            peak = peak && (j < i ? bins[j].pixels < bins[i].pixels
                                  : j == i || bins[j].pixels <= bins[i].pixels);
        }
        if (peak) {
            peaks.push_back(bins[i]);
        }
    }
    // Stable, so peaks equally full stay in order of retardation.
    std::stable_sort(peaks.begin(), peaks.end(), [](const HistogramBin& a, const HistogramBin& b) {
        return a.pixels > b.pixels;
    });
    peaks.resize(std::min(peaks.size(), static_cast<std::size_t>(count)));
    return peaks;
}

}  // namespace mavo
