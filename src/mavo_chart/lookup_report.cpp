// The lookup's header, table and warning.
#include "mavo_chart/lookup_report.h"

#include <cmath>
#include <string>

#include "colorimetry/observer_choices.h"
#include "output/standard_streams.h"
#include "text/hex_colour.h"
#include "text/number_text.h"
#include "text/optics_text.h"

namespace mavo {

namespace {

// Birefringence and thickness are told to three significant digits: a thickness is rarely known
// better, nor a birefringence.
constexpr int kBirefringenceDigits = 3;
constexpr int kThicknessDigits = 3;

// Dimmed and any brightness are named first; what remains is the plain comparison. After
// runLookup's change for circular polars the header therefore says "rows as they are", even if the
// user left the comparison at dimmed.
std::string comparisonText(const LookupQuestion& question) {
    if (question.comparison == Comparison::anyBrightness) {
        return "each row brought to the luminance of " + hexColour(question.colour) +
               " (any brightness)";
    }
    if (question.comparison == Comparison::dimmed) {
        return "rows as they are or dimmed (a grain off the diagonal)";
    }
    return "rows as they are";
}

// Names limits that narrow the search, each with its own leading comma so that the result can be
// appended to the header as it is, or be empty. The highest order is held against that of a
// default LookupLimits, so a new default needs no change here. An infinite highest retardation
// means no upper end was set; limits of 400 and 700 add ", 400 to 700 nm".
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

// Used for the table and the warnings alike, so a distance quoted in a warning has the same
// decimals as in its row.
std::string distanceText(double distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", kDistanceDecimals, distance);
    return text;
}

}  // namespace

// Prints one header line, the column names and a row for each candidate, then the warnings apart
// from the table. Columns depend on the question in the heading but on the candidate's own fields
// in the rows, so a candidate must carry a plate match, birefringence or thickness exactly when
// the question asked for it; otherwise its row shifts against the heading.
void printLookup(const LookupQuestion& question, const LookupSetting& setting,
                 const LookupAnswer& answer) {
    const bool anyBrightness = question.comparison == Comparison::anyBrightness;
    const bool pair = question.colourWithPlate.has_value();
    std::string colours = hexColour(question.colour);
    if (pair) {
        colours += ", and " + hexColour(*question.colourWithPlate) + " with the plate,";
    }
    // Stays empty for the classic chart, so the header mentions optics only where they differ from
    // it.
    std::string optics;
    if (!isClassicChart(setting.optics.optics)) {
        optics = ", " + opticsText(setting.optics.optics.microscope, setting.optics.dispersionName);
    }
    // The strings made inside the call live until it has finished, so their c_str() pointers are
    // good for the printf. No newline follows yet, because the two optional parts below continue
    // the line.
    std::printf("%s under %s, %s observer, %s colours%s, %s: nearest %s%s", colours.c_str(),
                illuminantNameOf(setting.light).c_str(),
                observerName(setting.light.observerCode),
                setting.colours == ColourMode::chart ? "chart" : "srgb", optics.c_str(),
                comparisonText(question).c_str(), pair ? "pairs" : "retardations",
                limitsText(question.limits).c_str());
    if (question.thicknessUm) {
        std::printf(", birefringence for %s µm", numberText(*question.thicknessUm).c_str());
    }
    if (question.birefringence) {
        std::printf(", thickness for a birefringence of %s",
                    numberText(*question.birefringence).c_str());
    }
    // The newline in front ends the header line. The widths here and below are repeated in the row
    // formats (14 and 5, then 5 and 8 for a pair, and so on) and have to be changed in both
    // places.
    std::printf("\n%14s  %5s", "retardation_nm", "order");
    if (pair) {
        std::printf("  %5s  %8s", "plate", "slow_deg");
    }
    if (question.thicknessUm) {
        std::printf("  %13s", "birefringence");
    }
    if (question.birefringence) {
        std::printf("  %12s", "thickness_um");
    }
    std::printf("  %10s", "delta_E_ab");
    if (pair) {
        std::printf("  %16s", "delta_E_ab_plate");
    }
    // For a pair, "colour" is padded to nine characters: the seven of #rrggbb and the two spaces
    // before the next column. That puts "colour_plate" right above the second colour.
    std::printf("  %s%s%s\n", pair ? "colour   " : "colour", pair ? "colour_plate" : "",
                anyBrightness ? "    compared_as" : "");

    // The rows appear in the order the answer holds them; nothing is sorted here.
    for (const LookupCandidate& candidate : answer.candidates) {
        const RetardationMatch& match = candidate.match;
        std::printf("%14.1f  %5s", match.retardationNm, ordinal(match.order).c_str());
        if (candidate.withPlate) {
            std::printf("  %5s  %8s",
                        candidate.withPlate->sense == PlateSense::addition ? "add" : "sub",
                        numberText(candidate.withPlate->slowDeg).c_str());
        }
        // Each optional value is printed in the same place as its heading, so the order of these
        // blocks must follow that of the headings above.
        if (candidate.birefringence) {
            std::printf("  %13s",
                        significantText(*candidate.birefringence, kBirefringenceDigits).c_str());
        }
        if (candidate.thicknessUm) {
            std::printf("  %12s", significantText(*candidate.thicknessUm, kThicknessDigits).c_str());
        }
        std::printf("  %10s", distanceText(match.distance).c_str());
        if (candidate.withPlate) {
            std::printf("  %16s", distanceText(candidate.withPlate->distance).c_str());
        }
        std::printf("  %s", hexColour(match.shown).c_str());
        if (candidate.withPlate) {
            std::printf("  %s", hexColour(candidate.withPlate->shown).c_str());
        }
        // The row's colour after it was brought to the luminance of the colour asked for. It is
        // shown beside the row's own colour because the distance was measured from this one.
        if (anyBrightness) {
            std::printf("    %s", hexColour(match.compared).c_str());
        }
        std::printf("\n");
    }
    // The emptiness test comes first because front() needs an element. Only the first candidate is
    // looked at: the warning is about the leading answer, even if a later row is a lower bound
    // too.
    if (!answer.candidates.empty() && answer.candidates.front().match.lowerBound) {
        char retardation[32];
        // The same one decimal as in the table, so the user finds the figure quoted here in the
        // first row.
        std::snprintf(retardation, sizeof retardation, "%.1f",
                      answer.candidates.front().match.retardationNm);
        writeWarning(std::string("a grey of the first order: a grain off the diagonal shows it "
                                 "dimmed, so ") +
                     retardation +
                     " nm is the least retardation that fits (the grain on the diagonal); turn "
                     "the stage to its brightest, or photograph a stage series, to tell");
    }
    // Only the verdict decides on these warnings, apart from the one above, so a lookup can give
    // both. Neither changes the exit status.
    switch (answer.verdict) {
        case LookupVerdict::alike:
            break;
        case LookupVerdict::nothingBrightEnough:
            writeWarning(
                "no retardation within the limits is bright enough to compare at any brightness");
            break;
        // This verdict has to come with at least one candidate, since the nearest one is quoted
        // without a test for an empty list.
        case LookupVerdict::nothingAlike: {
            const LookupCandidate& best = answer.candidates.front();
            char retardation[32];
            std::snprintf(retardation, sizeof retardation, "%.1f", best.match.retardationNm);
            // A pair has two distances, one for each colour, and both are told: the one without
            // the plate may be small while the other is what rules the candidate out.
            if (best.withPlate) {
                writeWarning("no retardation shows colours like " + hexColour(question.colour) +
                             " and " + hexColour(*question.colourWithPlate) +
                             " with the plate: the nearest, " + retardation + " nm, is dE*ab " +
                             distanceText(best.match.distance) + " and " +
                             distanceText(best.withPlate->distance) + " away (more than " +
                             numberText(kLikeColourDistance) + ")");
            } else {
                writeWarning("no retardation shows a colour like " + hexColour(question.colour) +
                             ": the nearest, " + retardation + " nm, is dE*ab " +
                             distanceText(best.match.distance) + " away (more than " +
                             numberText(kLikeColourDistance) + ")");
            }
            break;
        }
    }
}

}  // namespace mavo
