// Where everything on the chart canvas goes: the row mapping, the grid, the order marks, the frame
// and the notice cells, and how a display colour becomes a 16-bit colour request. No X here: the
// X painter and any off-screen renderer draw from this one description.
#pragma once

#include <array>

#include "chart/notice_image.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"  // the retardation rows
#include "colorimetry/rgb8.h"
#include "colorimetry/shown_colour.h"
#include "retardation/interference_order.h"  // the order marks

namespace mavo {

// A zero-width line through both end points, horizontal or vertical.
struct PlanLine {
    int x1, y1, x2, y2;
};
// The outline of a rectangle as XDrawRectangle draws it: it covers x..x+width and y..y+height.
struct PlanRectangle {
    int x, y, width, height;
};

// The canvas the chart is drawn on; outside the band and the overlay it shows its background.
constexpr int kCanvasWidth = 570;
constexpr int kCanvasHeight = 1100;

constexpr int kBandLeft = 50;    // x of the band's first column at x offset 0
constexpr int kRowTop = 20;      // y of row 0
constexpr int kBandWidth = 400;  // both callers paint the full band

// The line that paints chart row `row` (retardation 2.5·row nm).
constexpr PlanLine rowLine(int row, int xOffset, int width) {
    return {xOffset + kBandLeft, row + kRowTop, xOffset + width + kBandLeft - 1, row + kRowTop};
}

// A 16-bit colour request, as XAllocColor takes it.
struct PlanColour {
    unsigned short red, green, blue;
};

// The request for a display colour.
constexpr PlanColour planColour(const Rgb& display) {
    return {colourChannel(display.r), colourChannel(display.g), colourChannel(display.b)};
}

// The overlay's two colours.
enum class OverlayColour { black, white };
constexpr int kOverlayColourCount = 2;

constexpr PlanColour planColour(OverlayColour colour) {
    return colour == OverlayColour::black ? PlanColour{0, 0, 0}
                                          : PlanColour{65535, 65535, 65535};
}

// Black grid, drawn first: a line every 40 rows (100 nm) from row 0 to the row after the last,
// a second line under every fifth of them (500 nm, so those are two pixels thick), and verticals
// every 100 pixels that split the band into columns and bound the mark strip on its right.
constexpr double kGridSpacingNm = 100.0;
constexpr double kHeavyGridSpacingNm = 500.0;
constexpr int kGridRows = static_cast<int>(kGridSpacingNm / kRetardationStepNm);            // 40
constexpr int kHeavyGridRows = static_cast<int>(kHeavyGridSpacingNm / kRetardationStepNm);  // 200
constexpr int kColumnWidth = 100;
constexpr int kMarkStripWidth = 100;  // right of the band, where the order marks stand

// True for the rows of the band that a horizontal grid line paints over.
constexpr bool gridCoversRow(int row) {
    return row % kGridRows == 0 || row % kHeavyGridRows == 1;
}

constexpr int kGridLineCount = (kRetardationSteps / kGridRows + 1) +
                               (kRetardationSteps / kHeavyGridRows + 1) +
                               ((kBandWidth + kMarkStripWidth) / kColumnWidth + 1);
extern const std::array<PlanLine, kGridLineCount> gridLines;

// White order marks across the mark strip at the ends of the first four orders, every 220.4
// rows, truncated.
constexpr int kOrderMarkCount = 4;
extern const std::array<PlanLine, kOrderMarkCount> orderMarks;

// White frame round the band, drawn after the marks: from the line above row 0 to the line below
// the last row, through x = 50 and x = 450.
constexpr PlanRectangle kFrame = {kBandLeft, kRowTop - 1, kBandWidth, kRetardationSteps + 1};

// The rectangle that draws notice cell (row, column), white, after the frame.
constexpr PlanRectangle noticeCell(int row, int column) {
    return {400 + 2 * column, 220 + row, 2, 1};
}

// Whatever draws the overlay: the X painter on the canvas window, or an off-screen raster.
class OverlayTarget {
public:
    // Makes `colour` the colour of the lines and rectangles that follow.
    virtual void useColour(OverlayColour colour) = 0;
    virtual void drawLine(const PlanLine& line) = 0;
    virtual void drawRectangle(const PlanRectangle& rectangle) = 0;

protected:
    ~OverlayTarget() = default;
};

// Walks the overlay in drawing order: black, the grid; white, the marks, the frame and the
// notice cells. Later parts cover earlier ones where they meet, so the order is part of the plan.
void drawOverlayPlan(OverlayTarget& target);

}  // namespace mavo
