// The overlay's line tables and its drawing order.
#include "chart/chart_plan.h"

namespace mavo {

namespace {

constexpr std::array<PlanLine, kGridLineCount> makeGridLines() {
    std::array<PlanLine, kGridLineCount> lines{};
    int n = 0;
    for (int step = 0; step <= 25; ++step) {
        lines[n++] = {50, 20 + 40 * step, 449, 20 + 40 * step};
    }
    for (int step = 0; step <= 5; ++step) {
        lines[n++] = {50, 21 + 200 * step, 449, 21 + 200 * step};
    }
    for (int step = 0; step <= 5; ++step) {
        lines[n++] = {50 + 100 * step, 20, 50 + 100 * step, 1019};
    }
    return lines;
}

constexpr std::array<PlanLine, kOrderMarkCount> makeOrderMarks() {
    std::array<PlanLine, kOrderMarkCount> marks{};
    for (int order = 1; order <= kOrderMarkCount; ++order) {
        // Truncated, not rounded: 460 and 901, not 461 and 902.
        const int y = static_cast<int>(20.0 + 220.4 * order);
        marks[order - 1] = {450, y, 550, y};
    }
    return marks;
}

}  // namespace

const std::array<PlanLine, kGridLineCount> gridLines = makeGridLines();
const std::array<PlanLine, kOrderMarkCount> orderMarks = makeOrderMarks();

void drawOverlayPlan(OverlayTarget& target) {
    target.useColour(kOverlayBlack);
    for (const PlanLine& line : gridLines) {
        target.drawLine(line);
    }
    target.useColour(kOverlayWhite);
    for (const PlanLine& mark : orderMarks) {
        target.drawLine(mark);
    }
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
