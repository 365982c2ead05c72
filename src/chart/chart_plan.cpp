// The overlay's line tables and its drawing order.
#include "chart/chart_plan.h"

namespace mavo {

namespace {

// Computes the overlay's grid and order marks as tables of end points, then replays them with the
// frame and notice cells on a caller's target. The tables are built once and only read afterwards,
// so every target gets the same coordinates. Colour is state held by the target, so it is set
// before the shapes that need it.
constexpr std::array<PlanLine, kGridLineCount> makeGridLines() {
    std::array<PlanLine, kGridLineCount> lines{};
    int n = 0;
    for (int row = 0; row <= kRetardationSteps; row += kGridRows) {
        lines[n++] = rowLine(row, 0, kBandWidth);
    }
    // Starts one row late and ends one row late, which puts the second line directly under rows 0,
    // 200, 400 and so on.
    for (int row = 1; row <= kRetardationSteps + 1; row += kHeavyGridRows) {
        lines[n++] = rowLine(row, 0, kBandWidth);
    }
    const int lastRowY = kRowTop + kRetardationSteps - 1;
    for (int x = kBandLeft; x <= kBandLeft + kBandWidth + kMarkStripWidth; x += kColumnWidth) {
        lines[n++] = {x, kRowTop, x, lastRowY};
    }
    return lines;
}

constexpr std::array<PlanLine, kOrderMarkCount> makeOrderMarks() {
    std::array<PlanLine, kOrderMarkCount> marks{};
    for (int order = 1; order <= kOrderMarkCount; ++order) {
        // Truncated, not rounded: 460 and 901, not 461 and 902.
        const int y = static_cast<int>(kRowTop + kOrderSpacingNm / kRetardationStepNm * order);
        marks[order - 1] = {kBandLeft + kBandWidth, y, kBandLeft + kBandWidth + kMarkStripWidth, y};
    }
    return marks;
}

}  // namespace

const std::array<PlanLine, kGridLineCount> gridLines = makeGridLines();
const std::array<PlanLine, kOrderMarkCount> orderMarks = makeOrderMarks();

void drawOverlayPlan(OverlayTarget& target) {
    target.useColour(OverlayColour::black);
    for (const PlanLine& line : gridLines) {
        target.drawLine(line);
    }
    target.useColour(OverlayColour::white);
    for (const PlanLine& mark : orderMarks) {
        target.drawLine(mark);
    }
    // The bottom edge shares its y with the grid line of row kRetardationSteps, and the sides
    // share x = 50 and 450 with grid verticals: drawn before the grid, the frame would be largely
    // blackened.
    target.drawRectangle(kFrame);
    for (int row = 0; row < kNoticeRows; ++row) {
        for (int column = 0; column < kNoticeColumns; ++column) {
            if (noticeImage[row][column] != 0) {
                target.drawRectangle(noticeCell(row, column));
            }
        }
    }
}

}  // namespace mavo
