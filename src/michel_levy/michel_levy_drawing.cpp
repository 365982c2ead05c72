// The Michel-Levy chart, drawn in this order: the page, the colour field, the order boundaries,
// the birefringence lines, the section thickness, the marked lines, the frame, then every text.
#include "michel_levy/michel_levy_drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "colorimetry/illuminant_choices.h"
#include "colorimetry/observer_choices.h"
#include "text/number_text.h"
#include "michel_levy/michel_levy_field.h"
#include "michel_levy/michel_levy_text.h"
#include "retardation/interference_order.h"

namespace mavo {
namespace {

const Shade kInk = {0.08, 0.08, 0.08};
const Shade kPaper = {1.0, 1.0, 1.0};

// Sizes in points.
constexpr double kTitleSize = 15.0;
constexpr double kAxisTitleSize = 9.0;
constexpr double kLabelSize = 7.5;
// The letters of the chart's text beyond ASCII, and a plain one: a font without them draws boxes.
constexpr char kChartCharacters[] = "Aé×Δµ";
constexpr double kSmallLabelSize = 6.5;
constexpr double kCaptionSize = 7.5;
constexpr double kMinorTick = 3.5;
constexpr double kMajorTick = 6.5;
constexpr double kLabelGap = 3.0;  // between a tick's end or the field's edge and its label

// A line drawn twice, a light edge and then a dark core, reads on black, on white and on every
// interference colour between.
struct LineStyle {
    double coreWidth;
    double edgeWidth;
    double edgeOpacity;
    bool dashed;
};
constexpr LineStyle kBirefringenceLine = {0.45, 1.5, 0.55, false};
constexpr LineStyle kSectionLine = {1.3, 3.4, 0.85, false};
constexpr LineStyle kMarkLine = {1.1, 3.0, 0.85, true};
constexpr double kMarkDash[] = {5.0, 2.5};

void useDash(cairo_t* cr, bool dashed) {
    cairo_set_dash(cr, kMarkDash, dashed ? 2 : 0, 0.0);
}

void strokeLineEdge(cairo_t* cr, double x1, double y1, double x2, double y2, const LineStyle& style) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, style.edgeOpacity);
    cairo_set_line_width(cr, style.edgeWidth);
    useDash(cr, false);  // a dashed line keeps a whole light edge, so its gaps show the edge
    cairo_stroke(cr);
}

void strokeLineCore(cairo_t* cr, double x1, double y1, double x2, double y2, const LineStyle& style) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_set_source_rgb(cr, kInk.red, kInk.green, kInk.blue);
    cairo_set_line_width(cr, style.coreWidth);
    useDash(cr, style.dashed);
    cairo_stroke(cr);
}

void clipToField(cairo_t* cr, const MichelLevyLayout& layout) {
    cairo_rectangle(cr, layout.fieldLeft, layout.fieldTop, layout.fieldRight - layout.fieldLeft,
                    layout.fieldBottom - layout.fieldTop);
    cairo_clip(cr);
}

void useInk(cairo_t* cr) { cairo_set_source_rgb(cr, kInk.red, kInk.green, kInk.blue); }

// Order boundaries as on mavo's chart, every 551 nm: a light line with a dark edge, dashed, so
// they differ from the birefringence lines and read on every colour.
// A dark dash on a light edge: the edge carries it over the dark greys and blues, the dark core
// over the pale pinks and greens of the higher orders.
void drawOrderBoundaries(cairo_t* cr, const MichelLevyLayout& layout) {
    static const double dash[] = {3.0, 3.0};
    for (double nm : orderBoundaries()) {
        const double x = layout.x(nm);
        cairo_move_to(cr, x, layout.fieldBottom);
        cairo_line_to(cr, x, layout.fieldTop);
        cairo_set_dash(cr, dash, 2, 0.0);
        cairo_set_source_rgb(cr, kPaper.red, kPaper.green, kPaper.blue);
        cairo_set_line_width(cr, 2.8);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, kInk.red, kInk.green, kInk.blue);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void drawBirefringenceLines(cairo_t* cr, const MichelLevyLayout& layout) {
    const std::vector<double> lines = standardBirefringences();
    // All edges first, then all cores, so that near the origin, where the lines crowd, no edge
    // covers a neighbour's core.
    for (bool core : {false, true}) {
        for (double birefringence : lines) {
            const LineExit exit = lineExit(birefringence, layout.maxThicknessUm);
            const double x2 = layout.x(exit.retardationNm), y2 = layout.y(exit.thicknessUm);
            if (core) {
                strokeLineCore(cr, layout.x(0.0), layout.y(0.0), x2, y2, kBirefringenceLine);
            } else {
                strokeLineEdge(cr, layout.x(0.0), layout.y(0.0), x2, y2, kBirefringenceLine);
            }
        }
    }
}

void drawSectionLine(cairo_t* cr, const MichelLevyLayout& layout, double thicknessUm) {
    const double y = layout.y(thicknessUm);
    strokeLineEdge(cr, layout.fieldLeft, y, layout.fieldRight, y, kSectionLine);
    strokeLineCore(cr, layout.fieldLeft, y, layout.fieldRight, y, kSectionLine);
}

void drawMarkLines(cairo_t* cr, const MichelLevyLayout& layout,
                   const std::vector<BirefringenceMark>& marks) {
    for (bool core : {false, true}) {
        for (const BirefringenceMark& mark : marks) {
            const LineExit exit = lineExit(mark.birefringence, layout.maxThicknessUm);
            const double x2 = layout.x(exit.retardationNm), y2 = layout.y(exit.thicknessUm);
            if (core) {
                strokeLineCore(cr, layout.x(0.0), layout.y(0.0), x2, y2, kMarkLine);
            } else {
                strokeLineEdge(cr, layout.x(0.0), layout.y(0.0), x2, y2, kMarkLine);
            }
        }
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void drawFrame(cairo_t* cr, const MichelLevyLayout& layout) {
    cairo_rectangle(cr, layout.fieldLeft, layout.fieldTop, layout.fieldRight - layout.fieldLeft,
                    layout.fieldBottom - layout.fieldTop);
    useInk(cr);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void drawTick(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

// Below the field: ticks every 100 nm with their numbers, the order boundaries reaching down
// into a row that names the orders, and the axis title.
void drawRetardationAxis(cairo_t* cr, const MichelLevyLayout& layout) {
    const double bottom = layout.fieldBottom;
    useInk(cr);
    useFont(cr, kSmallLabelSize);
    // Every tick gets its number where the widest number fits with room to spare.
    const double tickGap = layout.x(kRetardationTickNm) - layout.x(0.0);
    const bool labelEveryTick = textWidth(cr, numberText(kFieldRetardationNm)) * 1.6 < tickGap;
    for (const Tick& tick : retardationTicks(labelEveryTick)) {
        const bool major = std::fmod(tick.value, kRetardationMajorTickNm) == 0.0;
        const double x = layout.x(tick.value);
        drawTick(cr, x, bottom, x, bottom + (major ? kMajorTick : kMinorTick));
        if (tick.labelled) {
            useFont(cr, major ? kLabelSize : kSmallLabelSize, major ? Weight::bold : Weight::normal);
            showText(cr, x, bottom + kMajorTick + kLabelGap + kLabelSize, numberText(tick.value),
                     Align::centre);
        }
    }

    // The boundaries run down from under the numbers, through the row of order names.
    const double numbersEnd = bottom + kMajorTick + kLabelGap + kLabelSize + 2.5;
    const double orderRow = numbersEnd + kLabelGap + kLabelSize;
    std::vector<double> edges = orderBoundaries();
    for (double nm : edges) {
        const double x = layout.x(nm);
        drawTick(cr, x, numbersEnd, x, orderRow + 3.0);
    }
    edges.insert(edges.begin(), 0.0);
    edges.push_back(kFieldRetardationNm);
    useFont(cr, kLabelSize);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const double centre = (layout.x(edges[k]) + layout.x(edges[k + 1])) / 2.0;
        showText(cr, centre, orderRow, ordinal(static_cast<int>(k) + 1) + " order", Align::centre);
    }

    useFont(cr, kAxisTitleSize, Weight::bold);
    showText(cr, (layout.fieldLeft + layout.fieldRight) / 2.0, orderRow + kAxisTitleSize + 7.0,
             "Retardation (nm)", Align::centre);
}

// Left of the field: ticks, numbers, the section thickness highlighted, the axis title.
void drawThicknessAxis(cairo_t* cr, const MichelLevyLayout& layout, double sectionUm) {
    useInk(cr);
    useFont(cr, kLabelSize);
    const double sectionY = layout.y(sectionUm);
    const std::string sectionText = numberText(sectionUm) + " µm";
    for (const Tick& tick : thicknessTicks(layout, 3.0, 2.2 * kLabelSize)) {
        const double y = layout.y(tick.value);
        drawTick(cr, layout.fieldLeft, y, layout.fieldLeft - (tick.labelled ? kMajorTick : kMinorTick), y);
        // The section's own label takes the place of a number it would cover.
        if (tick.labelled && std::abs(y - sectionY) > 1.4 * kLabelSize) {
            showText(cr, layout.fieldLeft - kMajorTick - kLabelGap, y + 0.36 * kLabelSize,
                     numberText(tick.value), Align::right);
        }
    }
    useFont(cr, kLabelSize, Weight::bold);
    const double width = textWidth(cr, sectionText);
    const double right = layout.fieldLeft - kMajorTick - kLabelGap + 1.8;
    const Box box = labelBox(cr, right - 1.8 - width / 2.0, sectionY, sectionText);
    drawLabel(cr, box, sectionText, kPaper, kInk);
    useInk(cr);
    drawTick(cr, box.right, sectionY, layout.fieldLeft, sectionY);

    useFont(cr, kAxisTitleSize, Weight::bold);
    showUpwardText(cr, layout.fieldLeft - 46.0, (layout.fieldTop + layout.fieldBottom) / 2.0,
                   "Section thickness (µm)", Align::centre);
}

// Each standard line named where it leaves the field: turned upright above the top edge, level
// beside the right edge. A label that would run into its neighbour is left out; at the usual
// sizes every line has its label.
void drawBirefringenceLabels(cairo_t* cr, const MichelLevyLayout& layout) {
    useInk(cr);
    useFont(cr, kLabelSize);
    const double spacing = 1.1 * kLabelSize;
    double lastTopX = -1e9;
    double lastRightY = -1e9;
    for (double birefringence : standardBirefringences()) {
        const LineExit exit = lineExit(birefringence, layout.maxThicknessUm);
        const std::string text = birefringenceText(birefringence);
        if (exit.edge == FieldEdge::top) {
            const double x = layout.x(exit.retardationNm);
            if (x - lastTopX >= spacing) {
                showUpwardText(cr, x + 0.36 * kLabelSize, layout.fieldTop - kLabelGap, text);
                lastTopX = x;
            }
        } else {
            const double y = layout.y(exit.thicknessUm);
            if (y - lastRightY >= spacing) {
                showText(cr, layout.fieldRight + kLabelGap, y + 0.36 * kLabelSize, text);
                lastRightY = y;
            }
        }
    }
    useFont(cr, kAxisTitleSize, Weight::bold);
    showText(cr, layout.fieldRight, layout.fieldTop - 34.0, "Birefringence Δn", Align::right);
}

// A marked line's label sits on the line inside the field, near where it leaves; where it would
// cover an earlier one it moves down the line towards the origin.
void drawMarkLabels(cairo_t* cr, const MichelLevyLayout& layout,
                    const std::vector<BirefringenceMark>& marks) {
    useFont(cr, kLabelSize, Weight::bold);
    std::vector<Box> taken;
    for (const BirefringenceMark& mark : marks) {
        const LineExit exit = lineExit(mark.birefringence, layout.maxThicknessUm);
        const std::string text = mark.name + " " + numberText(mark.birefringence);
        const double x2 = layout.x(exit.retardationNm), y2 = layout.y(exit.thicknessUm);
        const double x0 = layout.x(0.0), y0 = layout.y(0.0);
        Box box{};
        for (double along = 0.93; along > 0.2; along -= 0.06) {
            box = labelBox(cr, x0 + along * (x2 - x0), y0 + along * (y2 - y0), text);
            // Keep the box inside the field.
            const double dx = std::max(0.0, layout.fieldLeft + 2.0 - box.left) -
                              std::max(0.0, box.right - (layout.fieldRight - 2.0));
            const double dy = std::max(0.0, layout.fieldTop + 2.0 - box.top) -
                              std::max(0.0, box.bottom - (layout.fieldBottom - 2.0));
            box = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
            if (std::none_of(taken.begin(), taken.end(), [&box](const Box& other) { return box.overlaps(other); })) {
                break;
            }
        }
        taken.push_back(box);
        drawLabel(cr, box, text, kInk, kPaper);
    }
}

// "Illuminant D65", "Illuminant LED-B1"; a lamp by its file's name as written: "Lamp lamp.csv".
std::string lightName(const Illuminant& illuminant) {
    if (!illuminant.lampName.empty()) {
        return "Lamp " + illuminant.lampName;
    }
    std::string name = illuminantShortName(illuminant.code);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "Illuminant " + name;
}

void drawTitleAndCaption(cairo_t* cr, const MichelLevyLayout& layout,
                         const MichelLevyChart& chart) {
    useInk(cr);
    useFont(cr, kTitleSize, Weight::bold);
    showText(cr, layout.fieldLeft, 30.0, "Michel-Lévy chart");
    useFont(cr, kLabelSize);
    showText(cr, layout.fieldLeft, 44.0,
             chart.optics.empty()
                 ? "Interference colours between crossed polarisers: retardation = thickness × "
                   "birefringence"
                 : "Interference colours with " + chart.optics +
                       ": retardation = thickness × birefringence");

    const std::string colours =
        chart.colours == ColourMode::chart
            ? "chart colours (as mavo draws them: CIE 1931 RGB, scaled to the brightest row)"
            : "sRGB colours (as an eye adapted to the illuminant sees them)";
    const std::string caption = lightName(chart.illuminant) + ", " +
                                observerName(chart.observerCode) + " observer, " + colours;
    useFont(cr, kCaptionSize);
    showText(cr, layout.fieldLeft, kPageHeightPt - 20.0, caption);
    showText(cr, layout.fieldLeft, kPageHeightPt - 10.0,
             "Section of " + numberText(chart.thicknessUm) +
                 " µm: heavy line. Order boundaries every " + numberText(kOrderSpacingNm) +
                 " nm: dashed. Drawn by mavo-chart.");
}

}  // namespace

std::string drawMichelLevyChart(cairo_t* cr, const MichelLevyLayout& layout,
                         const MichelLevyChart& chart, const std::vector<ChartRow>& rows) {
    cairo_set_source_rgb(cr, kPaper.red, kPaper.green, kPaper.blue);
    cairo_paint(cr);
    paintColourField(cr, layout, rows, chart.colours);

    cairo_save(cr);
    clipToField(cr, layout);
    drawOrderBoundaries(cr, layout);
    drawBirefringenceLines(cr, layout);
    drawSectionLine(cr, layout, chart.thicknessUm);
    drawMarkLines(cr, layout, chart.marks);
    cairo_restore(cr);
    drawFrame(cr, layout);

    drawRetardationAxis(cr, layout);
    drawThicknessAxis(cr, layout, chart.thicknessUm);
    drawBirefringenceLabels(cr, layout);
    drawMarkLabels(cr, layout, chart.marks);
    drawTitleAndCaption(cr, layout, chart);

    std::string missing;
    for (Weight weight : {Weight::normal, Weight::bold}) {
        useFont(cr, kLabelSize, weight);
        addCharactersWithoutGlyph(cr, kChartCharacters, missing);
    }
    return missing;
}

}  // namespace mavo
