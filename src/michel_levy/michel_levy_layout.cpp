// The Michel-Levy chart's geometry.
#include "michel_levy/michel_levy_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "retardation/interference_order.h"

namespace mavo {
namespace {

// Margins round the field: the thickness axis and its title on the left, the labels of lines
// that leave through the right edge on the right, the title and the labels of lines that leave
// through the top above, and the retardation axis, the order names and the caption below.
constexpr double kLeftMargin = 74.0;
constexpr double kRightMargin = 52.0;
constexpr double kTopMargin = 84.0;
constexpr double kBottomMargin = 96.0;

// Enough widening steps for any thickness the command line accepts.
constexpr int kMaximumWidening = 40;

double snapped(double points, double pixelsPerPoint) {
    if (pixelsPerPoint <= 0.0) {
        return points;
    }
    return std::round(points * pixelsPerPoint) / pixelsPerPoint;
}

}  // namespace

MichelLevyLayout michelLevyLayout(double maxThicknessUm, double pixelsPerPoint) {
    return {snapped(kLeftMargin, pixelsPerPoint), snapped(kTopMargin, pixelsPerPoint),
            snapped(kPageWidthPt - kRightMargin, pixelsPerPoint),
            snapped(kPageHeightPt - kBottomMargin, pixelsPerPoint), maxThicknessUm};
}

int pixelsFor(double points, double pixelsPerPoint) {
    return static_cast<int>(std::lround(points * pixelsPerPoint));
}

LineExit lineExit(double birefringence, double maxThicknessUm) {
    const double atTop = birefringence * maxThicknessUm * kNanometresPerMicrometre;
    if (atTop <= kFieldRetardationNm) {
        return {atTop, maxThicknessUm, FieldEdge::top};
    }
    return {kFieldRetardationNm, kFieldRetardationNm / (birefringence * kNanometresPerMicrometre),
            FieldEdge::right};
}

std::vector<double> standardBirefringences() {
    // In thousandths, so the steps add up exactly: by 1 to 10, by 2 to 30, by 5 to 50, by 10 to
    // 100, then 120, 140 and 170.
    struct Run {
        int from, to, step;
    };
    const Run runs[] = {{1, 10, 1}, {12, 30, 2}, {35, 50, 5}, {60, 100, 10}, {120, 140, 20}, {170, 170, 1}};
    std::vector<double> values;
    for (const Run& run : runs) {
        for (int thousandths = run.from; thousandths <= run.to; thousandths += run.step) {
            values.push_back(thousandths / 1000.0);
        }
    }
    return values;
}

std::string birefringenceText(double birefringence) {
    // Three decimals, less the trailing zeros beyond the second.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", birefringence);
    std::string result = text;
    while (result.size() > 4 && result.back() == '0' && result[result.size() - 3] != '.') {
        result.pop_back();
    }
    return result;
}

std::vector<Tick> retardationTicks(bool labelEveryTick) {
    std::vector<Tick> ticks;
    const int count = static_cast<int>(kFieldRetardationNm / kRetardationTickNm);
    const int perMajor = static_cast<int>(kRetardationMajorTickNm / kRetardationTickNm);
    for (int k = 0; k <= count; ++k) {
        ticks.push_back({k * kRetardationTickNm, labelEveryTick || k % perMajor == 0});
    }
    return ticks;
}

std::vector<Tick> thicknessTicks(const MichelLevyLayout& layout, double minimumTickGap,
                                 double minimumLabelGap) {
    const double pointsPerUm = (layout.fieldBottom - layout.fieldTop) / layout.maxThicknessUm;
    // The usual steps; on a tall chart the ticks widen to 10, 25, 50, 100, ... µm and the labels
    // to twice, four times, ... the tick, until they fit.
    double tick = kThicknessTickUm;
    const double widen[] = {2.0, 2.5, 2.0};
    for (int k = 0; tick * pointsPerUm < minimumTickGap && k < kMaximumWidening; ++k) {
        tick *= widen[k % 3];
    }
    double label = std::max(kThicknessLabelUm, 2.0 * tick);
    for (int k = 0; label * pointsPerUm < minimumLabelGap && k < kMaximumWidening; ++k) {
        label *= 2.0;
    }
    std::vector<Tick> ticks;
    // A little slack, so that a top of 50 µm given as 50.0000001 still carries its tick.
    for (int k = 0; k * tick <= layout.maxThicknessUm * (1.0 + 1e-9); ++k) {
        const double value = k * tick;
        ticks.push_back({value, std::fmod(value, label) == 0.0});
    }
    return ticks;
}

std::vector<double> orderBoundaries() {
    std::vector<double> boundaries;
    for (int order = 1; order * kOrderSpacingNm < kFieldRetardationNm; ++order) {
        boundaries.push_back(order * kOrderSpacingNm);
    }
    return boundaries;
}

}  // namespace mavo
