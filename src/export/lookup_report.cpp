// The lookup's header, table and warning.
#include "export/lookup_report.h"

#include <cmath>
#include <string>

#include "export/number_text.h"
#include "export/output_file.h"
#include "export/standard_streams.h"

namespace mavo {

namespace {

// Birefringence is told to three significant digits: a thickness is rarely known better.
constexpr int kBirefringenceDigits = 3;

std::string comparisonText(const ChartOptions& options) {
    if (options.comparison == Comparison::anyBrightness) {
        return "each row brought to the luminance of " + hexColour(options.lookupColour) +
               " (any brightness)";
    }
    return "rows as they are";
}

// Each part brings its own leading comma, so the result can be appended straight to the heading,
// and an empty text leaves no trace there.
std::string limitsText(const LookupLimits& limits) {
    std::string text;
    // Orders are named only when the highest differs from the default; equal ends are written as a
    // single order instead of a span.
    if (limits.highestOrder != LookupLimits{}.highestOrder) {
        text += limits.lowestOrder == limits.highestOrder
                    ? ", " + ordinal(limits.lowestOrder) + " order"
                    : ", " + ordinal(limits.lowestOrder) + " to " + ordinal(limits.highestOrder) +
                          " orders";
    }
    // An infinite upper end counts as no range and prints nothing.
    if (std::isfinite(limits.highestNm)) {
        text += ", " + numberText(limits.lowestNm) + " to " + numberText(limits.highestNm) + " nm";
    }
    return text;
}

// A warning, after the list so that a reader of both streams sees it last.
void warn(std::FILE* warnings, const std::string& text) {
    // The table may still sit in the buffer of standard output, and without this flush the warning
    // could overtake it on a shared terminal.
    flushStandardOutput();
    // A buffered fprintf can succeed before anything is written, so the flush is tested as well.
    if (std::fprintf(warnings, "mavo-chart: warning: %s\n", text.c_str()) < 0 ||
        std::fflush(warnings) != 0) {
        throw OutputError("cannot write the warning to standard error");
    }
}

}  // namespace

// Prints the heading, the column names and the matches in that order, then at most one warning.
// The tests for thickness and for any brightness are repeated in the column names and in the rows,
// and must agree for the columns to line up.
void printLookup(const ChartOptions& options, const std::vector<ChartRow>& rows,
                 std::FILE* warnings) {
    const bool anyBrightness = options.comparison == Comparison::anyBrightness;
    // The strings behind these c_str() pointers are temporaries that live until the end of the
    // whole statement, so they outlast the call.
    std::printf("%s under %s, %s observer, %s colours, %s: nearest retardations%s",
                hexColour(options.lookupColour).c_str(),
                illuminantShortName(options.illuminantCode).c_str(),
                observerName(options.observerCode).c_str(),
                options.colours == ColourMode::chart ? "chart" : "srgb",
                comparisonText(options).c_str(), limitsText(options.lookupLimits).c_str());
    if (options.thicknessUm) {
        std::printf(", birefringence for %s µm", numberText(*options.thicknessUm).c_str());
    }
    // The widths 14, 5, 13 and 10 are used again for the rows below; change both together.
    std::printf("\n%14s  %5s", "retardation_nm", "order");
    if (options.thicknessUm) {
        std::printf("  %13s", "birefringence");
    }
    std::printf("  %10s  %s%s\n", "delta_E_ab", "colour", anyBrightness ? "    compared_as" : "");

    // The warning further down takes the first match for the nearest, so it relies on this order.
    const std::vector<RetardationMatch> matches = nearestRetardations(
        options.lookupColour, rows, kLookupCount, options.lookupLimits, options.comparison);
    for (const RetardationMatch& match : matches) {
        std::printf("%14.1f  %5s", match.retardationNm, ordinal(match.order).c_str());
        if (options.thicknessUm) {
            // The thickness is turned from micrometres into nanometres, which leaves a plain
            // ratio: 550 nm at 30 µm is 550 / 30000, printed as 0.0183.
            const double birefringence = match.retardationNm / (1000.0 * *options.thicknessUm);
            std::printf("  %13s", significantText(birefringence, kBirefringenceDigits).c_str());
        }
        std::printf("  %10.*f  %s", kDistanceDecimals, match.distance,
                    hexColour(match.shown).c_str());
        if (anyBrightness) {
            std::printf("    %s", hexColour(match.compared).c_str());
        }
        std::printf("\n");
    }
    // Tested first because front() on an empty vector is undefined.
    if (matches.empty()) {
        warn(warnings,
             "no retardation within the limits is bright enough to compare at any brightness");
    } else if (matches.front().distance > kLikeColourDistance) {
        // Formatted with the same decimals as the table, so the warning quotes the figure the
        // reader has just seen in the first row.
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.*f", kDistanceDecimals,
                      matches.front().distance);
        char nearest[32];
        std::snprintf(nearest, sizeof nearest, "%.1f", matches.front().retardationNm);
        warn(warnings, "no retardation shows a colour like " + hexColour(options.lookupColour) +
                           ": the nearest, " + nearest + " nm, is dE*ab " + distance +
                           " away (more than " + numberText(kLikeColourDistance) + ")");
    }
}

}  // namespace mavo
