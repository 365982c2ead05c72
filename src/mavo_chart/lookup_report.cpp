// The lookup's header, table and warning.
#include "mavo_chart/lookup_report.h"

#include <cmath>
#include <string>

#include "colorimetry/observer_choices.h"
#include "output/output_error.h"
#include "output/standard_streams.h"
#include "text/hex_colour.h"
#include "text/number_text.h"

namespace mavo {

namespace {

// Birefringence is told to three significant digits: a thickness is rarely known better.
constexpr int kBirefringenceDigits = 3;

std::string comparisonText(const LookupQuestion& question) {
    if (question.comparison == Comparison::anyBrightness) {
        return "each row brought to the luminance of " + hexColour(question.colour) +
               " (any brightness)";
    }
    return "rows as they are";
}

std::string limitsText(const LookupLimits& limits) {
    std::string text;
    if (limits.highestOrder != LookupLimits{}.highestOrder) {
        text += limits.lowestOrder == limits.highestOrder
                    ? ", " + ordinal(limits.lowestOrder) + " order"
                    : ", " + ordinal(limits.lowestOrder) + " to " + ordinal(limits.highestOrder) +
                          " orders";
    }
    if (std::isfinite(limits.highestNm)) {
        text += ", " + numberText(limits.lowestNm) + " to " + numberText(limits.highestNm) + " nm";
    }
    return text;
}

std::string distanceText(double distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", kDistanceDecimals, distance);
    return text;
}

// A warning, after the list so that a reader of both streams sees it last.
void warn(std::FILE* warnings, const std::string& text) {
    flushStandardOutput();
    if (std::fprintf(warnings, "mavo-chart: warning: %s\n", text.c_str()) < 0 ||
        std::fflush(warnings) != 0) {
        throw OutputError("cannot write the warning to standard error");
    }
}

}  // namespace

void printLookup(const LookupQuestion& question, const Light& light, ColourMode colours,
                 const LookupAnswer& answer, std::FILE* warnings) {
    const bool anyBrightness = question.comparison == Comparison::anyBrightness;
    std::printf("%s under %s, %s observer, %s colours, %s: nearest retardations%s",
                hexColour(question.colour).c_str(), illuminantShortName(light.illuminantCode).c_str(),
                observerName(light.observerCode), colours == ColourMode::chart ? "chart" : "srgb",
                comparisonText(question).c_str(), limitsText(question.limits).c_str());
    if (question.thicknessUm) {
        std::printf(", birefringence for %s µm", numberText(*question.thicknessUm).c_str());
    }
    std::printf("\n%14s  %5s", "retardation_nm", "order");
    if (question.thicknessUm) {
        std::printf("  %13s", "birefringence");
    }
    std::printf("  %10s  %s%s\n", "delta_E_ab", "colour", anyBrightness ? "    compared_as" : "");

    for (const LookupCandidate& candidate : answer.candidates) {
        const RetardationMatch& match = candidate.match;
        std::printf("%14.1f  %5s", match.retardationNm, ordinal(match.order).c_str());
        if (candidate.birefringence) {
            std::printf("  %13s",
                        significantText(*candidate.birefringence, kBirefringenceDigits).c_str());
        }
        std::printf("  %10s  %s", distanceText(match.distance).c_str(),
                    hexColour(match.shown).c_str());
        if (anyBrightness) {
            std::printf("    %s", hexColour(match.compared).c_str());
        }
        std::printf("\n");
    }
    switch (answer.verdict) {
        case LookupVerdict::alike:
            break;
        case LookupVerdict::nothingBrightEnough:
            warn(warnings,
                 "no retardation within the limits is bright enough to compare at any brightness");
            break;
        case LookupVerdict::nothingAlike: {
            const RetardationMatch& nearest = answer.candidates.front().match;
            char retardation[32];
            std::snprintf(retardation, sizeof retardation, "%.1f", nearest.retardationNm);
            warn(warnings, "no retardation shows a colour like " + hexColour(question.colour) +
                               ": the nearest, " + retardation + " nm, is dE*ab " +
                               distanceText(nearest.distance) + " away (more than " +
                               numberText(kLikeColourDistance) + ")");
            break;
        }
    }
}

}  // namespace mavo
