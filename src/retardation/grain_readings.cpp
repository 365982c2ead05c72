// The readings of grains, one pass over the pixels and one sort per grain.
#include "retardation/grain_readings.h"

#include <algorithm>
#include <array>

namespace mavo {
namespace {

// The flags a grain reports where half of its interior carries them.
constexpr unsigned kFlagBits = 8;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Interpolates linearly at position q · (n − 1): for 10, 20, 30, 40 and q = 0.25 the position is
// 0.75, which gives 17.5. No values give NaN.
double sortedQuantile(const std::vector<float>& values, double q) {
    if (values.empty()) {
        return NAN;
    }
    const double at = q * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(at));
    // At q = 1 the position is the last index, so its upper neighbour is held there instead of
    // running past the end.
    const std::size_t above = std::min(values.size() - 1, below + 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

std::vector<HistogramBin> grainHistogram(const std::vector<GrainReading>& readings,
                                         double binNm) {
    std::vector<HistogramBin> bins;
    for (const GrainReading& reading : readings) {
        // Skipped before the division, because a NaN cannot be converted to a bin index.
        if (std::isnan(reading.medianNm)) {
            continue;
        }
        // With bins of 50 nm a median of 120 nm falls in bin 2 (100 to 150), and one of exactly
        // 100 nm does too. binNm must be above 0.
        const auto bin = static_cast<std::size_t>(std::max(0.0, reading.medianNm) / binNm);
        // Bins are appended without gaps, empty ones included, so that a bin's index times binNm
        // is always its lower edge.
        while (bins.size() <= bin) {
            const double from = binNm * static_cast<double>(bins.size());
            bins.push_back({from, from + binNm, 0});
        }
        ++bins[bin].pixels;
    }
    return bins;
}

// The first loop gathers sums and pixel lists per grain, the second turns them into means, flags
// and quantiles. Area and centroid take the whole grain; flags, retardations and angles take its
// interior only. Every vector must be as long as the labels, and no label may exceed the count.
std::vector<GrainReading> readGrains(const GrainPixels& pixels) {
    const std::vector<std::int32_t>& labels = *pixels.labels;
    const std::size_t grains = static_cast<std::size_t>(pixels.count);
    std::vector<GrainReading> readings(grains);
    std::vector<std::vector<std::size_t>> answered(grains);
    std::vector<long> interiorPx(grains, 0);
    std::vector<std::array<long, kFlagBits>> flagged(grains, std::array<long, kFlagBits>{});
    std::vector<double> cosines(grains, 0.0);
    std::vector<double> sines(grains, 0.0);
    const bool series = pixels.extinctionDeg != nullptr && !pixels.extinctionDeg->empty();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == 0) {
            continue;
        }
        const std::size_t g = static_cast<std::size_t>(labels[i]) - 1;
        GrainReading& reading = readings[g];
        ++reading.areaPx;
        // The half puts the coordinate at the pixel's centre, since pixel 0 spans 0 to 1.
        reading.centroidX += static_cast<double>(i % pixels.width) + 0.5;
        reading.centroidY += static_cast<double>(i / pixels.width) + 0.5;
        if ((*pixels.interior)[i] == 0) {
            continue;
        }
        ++interiorPx[g];
        for (unsigned bit = 0; bit < kFlagBits; ++bit) {
            flagged[g][bit] += ((*pixels.flags)[i] >> bit) & 1u;
        }
        if (!std::isnan((*pixels.retardationNm)[i])) {
            // Indices are kept rather than values, so that the median can be traced back to its
            // pixel.
            answered[g].push_back(i);
        }
        if (series && !std::isnan((*pixels.extinctionDeg)[i])) {
            // Angles repeat every 90°: averaged as directions of 4θ.
            const double radians = 4.0 * (*pixels.extinctionDeg)[i] * kPi / 180.0;
            cosines[g] += std::cos(radians);
            sines[g] += std::sin(radians);
        }
    }
    for (std::size_t g = 0; g < grains; ++g) {
        GrainReading& reading = readings[g];
        reading.id = static_cast<int>(g) + 1;
        reading.centroidX /= static_cast<double>(std::max(1L, reading.areaPx));
        reading.centroidY /= static_cast<double>(std::max(1L, reading.areaPx));
        reading.answeredPx = static_cast<long>(answered[g].size());
        for (unsigned bit = 0; bit < kFlagBits; ++bit) {
            // Doubling the count avoids a rounded half: of 5 interior pixels, 2 do not set the
            // flag and 3 do. Without the first test a grain with no interior would get every flag,
            // as 0 >= 0 holds.
            if (interiorPx[g] > 0 && 2 * flagged[g][bit] >= interiorPx[g]) {
                reading.flags |= 1u << bit;
            }
        }
        // Both sums are still exactly 0 when no pixel brought an angle, and the reading then keeps
        // its NaN.
        if (cosines[g] != 0.0 || sines[g] != 0.0) {
            // The quarter of atan2's angle lies within −45° to 45°, so negative ones move up by
            // 90°. Angles of 88° and 4° become directions of 352° and 16°, whose mean of 4° gives
            // 1°, where a plain average would say 46°.
            double degrees = std::atan2(sines[g], cosines[g]) * 180.0 / kPi / 4.0;
            reading.extinctionDeg = degrees < 0.0 ? degrees + 90.0 : degrees;
        }
        std::vector<std::size_t>& at = answered[g];
        if (at.empty()) {
            continue;
        }
        const auto byValue = [&pixels](std::size_t a, std::size_t b) {
            return (*pixels.retardationNm)[a] < (*pixels.retardationNm)[b];
        };
        std::sort(at.begin(), at.end(), byValue);
        std::vector<float> values;
        values.reserve(at.size());
        for (const std::size_t i : at) {
            values.push_back((*pixels.retardationNm)[i]);
        }
        // With an even count this is the lower of the two middle pixels, while medianNm lies
        // halfway between them, so the pixel's own value can be a little smaller.
        reading.medianPixel = at[(at.size() - 1) / 2];
        reading.medianNm = sortedQuantile(values, 0.5);
        reading.lowerQuartileNm = sortedQuantile(values, 0.25);
        reading.upperQuartileNm = sortedQuantile(values, 0.75);
    }
    return readings;
}

}  // namespace mavo
