// The geometry of the Michel-Levy chart: where the colour field lies on the page, how retardation
// and section thickness map onto it, where each birefringence line leaves it, and which ticks,
// lines and orders it carries. Lengths are in points (1/72 inch) from the top left of the page.
// No drawing here: the cairo drawing and the tests read the same numbers.
#pragma once

#include <string>
#include <vector>

namespace mavo {

constexpr double kPointsPerInch = 72.0;
// A4 landscape, 297 mm by 210 mm.
constexpr double kPageWidthPt = 297.0 / 25.4 * kPointsPerInch;
constexpr double kPageHeightPt = 210.0 / 25.4 * kPointsPerInch;

// The retardation across the field, 0 to 2500 nm, as on mavo's chart.
constexpr double kFieldRetardationNm = 2500.0;
constexpr double kNanometresPerMicrometre = 1000.0;

// Ticks: retardation every 100 nm, labelled every 500 nm at least; thickness every 5 µm,
// labelled every 10 µm, coarser only where a tall chart would crowd them.
constexpr double kRetardationTickNm = 100.0;
constexpr double kRetardationMajorTickNm = 500.0;
constexpr double kThicknessTickUm = 5.0;
constexpr double kThicknessLabelUm = 10.0;

struct MichelLevyLayout {
    double fieldLeft, fieldTop, fieldRight, fieldBottom;
    double maxThicknessUm;

    double x(double retardationNm) const {
        return fieldLeft + retardationNm / kFieldRetardationNm * (fieldRight - fieldLeft);
    }
    double y(double thicknessUm) const {
        return fieldBottom - thicknessUm / maxThicknessUm * (fieldBottom - fieldTop);
    }
};

// The layout for a chart up to `maxThicknessUm`. For a raster of `pixelsPerPoint` (dpi / 72) the
// field's edges fall on whole pixels, so that every pixel column of the field is one colour; for
// a vector file pass 0.
MichelLevyLayout michelLevyLayout(double maxThicknessUm, double pixelsPerPoint);

// The raster's size in whole pixels for a length of the page.
int pixelsFor(double points, double pixelsPerPoint);

// The line of birefringence Δn runs from the origin through retardation = Δn · thickness; it
// leaves the field through the top edge, or through the right edge when it reaches 2500 nm first.
enum class FieldEdge { top, right };
struct LineExit {
    double retardationNm;
    double thicknessUm;
    FieldEdge edge;
};
LineExit lineExit(double birefringence, double maxThicknessUm);

// The standard birefringences of the chart, 0.001 to 0.17, from small to large.
std::vector<double> standardBirefringences();

// A birefringence as its label reads: "0.001", "0.01", "0.035", "0.1", "0.17".
std::string birefringenceText(double birefringence);

struct Tick {
    double value;   // nm or µm
    bool labelled;  // a longer tick with its number
};
// Every 100 nm from 0 to 2500 nm; those at 500 nm steps always labelled, the others as well when
// `labelEveryTick`.
std::vector<Tick> retardationTicks(bool labelEveryTick);
// From 0 to the top of the field, at least `minimumTickGap` points apart and labels at least
// `minimumLabelGap` apart.
std::vector<Tick> thicknessTicks(const MichelLevyLayout& layout, double minimumTickGap,
                                 double minimumLabelGap);

// The ends of the interference orders within the field: 551, 1102, 1653, 2204 nm.
std::vector<double> orderBoundaries();

}  // namespace mavo
