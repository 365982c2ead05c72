// `mavo-chart lookup COLOUR`: the retardations whose colours are nearest to a colour seen or
// photographed.
#include <cmath>
#include <cstdio>

#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "colorimetry/interference.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/lookup_report.h"
#include "retardation/exposure.h"
#include "retardation/lookup_answer.h"
#include "text/hex_colour.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Both stay empty unless their option is given, and runLookup and the report use that to choose
// between one colour and a pair, and whether to show a thickness.
struct LookupValues : ColourComparisonValues {
    std::optional<double> birefringence;
    std::optional<std::string> withPlate;  // the colour with the plate in, as given
};

// Zero is refused because the thickness is found by dividing by this value. The sign is dropped
// after the check, so -0.0091 and 0.0091 give the same answer: a retardation of 546 nm means 546 /
// (1000 x 0.0091) = 60 micrometres.
double birefringenceOfText(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || value == 0.0 || std::abs(value) > kLargestBirefringence) {
        throw UsageError("--birefringence needs the mineral's birefringence, above 0 and at most " +
                         numberText(kLargestBirefringence) + " (its sign is left aside), not " +
                         quotedArgument(text));
    }
    return std::abs(value);
}

// A colour as the user gave it; `what` names it in the message.
Rgb8 colourOfText(const std::string& text) {
    const std::optional<Rgb8> colour = parseColour(text);
    if (!colour) {
        throw UsageError("malformed colour " + quotedArgument(text) +
                         ": give six hexadecimal digits, #rrggbb, or R,G,B from 0 to 255");
    }
    return *colour;
}

// One table, built on first use, serves the parser, the help and lookupOptions. --with-plate keeps
// its text unparsed, because runLookup first checks that the other options allow a pair and only
// then reads the colour.
const std::vector<Option<LookupValues>>& table() {
    static const std::vector<Option<LookupValues>> options = joined(
        comparedColourOptions<LookupValues>(),
        {{{"--with-plate", nullptr, OptionKind::value, "COLOUR2",
           "the same grain seen with the --plate in: each candidate must match both colours; "
           "both ways the grain's slow direction may lie are tried, and the table says which fits "
           "(add: the grain's slow direction lies along the plate's, slow_deg from the polariser)"},
          [](LookupValues& v, const std::string& s) { v.withPlate = s; }},
         {{"--birefringence", nullptr, OptionKind::value, "DN",
           "the mineral's birefringence (quartz 0.0091): each retardation also gets the section's "
           "thickness, retardation / (1000 x DN) micrometres, to 3 significant digits"},
          [](LookupValues& v, const std::string& s) { v.birefringence = birefringenceOfText(s); }}});
    return options;
}

std::string lookupHelp() {
    return helpText(
        {{"mavo-chart lookup COLOUR [OPTION]..."},
         {"Lists the five retardations whose colours are nearest to COLOUR, each the nearest within "
          "25 nm, with its order and CIE dE*ab distance; retardations that tie with the fifth are "
          "listed too. COLOUR is #rrggbb (quote it, or leave out the #) or R,G,B in decimal, 0-255 "
          "each.",
          "lookup compares with the srgb colours unless --colours chart is given, since a colour "
          "seen at the microscope or photographed is what the eye sees, not mavo's vivid chart "
          "colours. A warning on standard error says when even the nearest is farther than dE*ab "
          "10: then no retardation shows a colour like it."},
         lookupOptions(),
         {"mavo-chart lookup '#f5e6a8' --illuminant d32 --thickness 30",
          "mavo-chart lookup 196,184,134 --any-brightness --orders 1-2",
          "mavo-chart lookup c3ffaa --plate 530 --with-plate 55f95d --illuminant d65",
          "mavo-chart lookup faffec --illuminant d65 --dispersion quartz --birefringence 0.0091"},
         ""});
}

// Of several operands the second is quoted in the message, since that is the first one too many;
// an unquoted "196, 184, 134" with spaces arrives as three words and is refused here, naming
// "184,".
Rgb8 colourOf(const std::vector<std::string>& operands) {
    if (operands.empty()) {
        throw UsageError("lookup needs a colour, #rrggbb (quote it, or the shell drops it), "
                         "rrggbb or R,G,B");
    }
    if (operands.size() > 1) {
        throw UsageError("lookup takes one colour, not " + quotedArgument(operands[1]));
    }
    return colourOfText(operands[0]);
}

}  // namespace

std::vector<OptionDescription> lookupOptions() { return descriptionsOf(table()); }

// Builds the question from the options, refuses those that cannot be answered, and only then
// computes the chart rows, which the search and the report depend on. All refusals are exceptions
// thrown before anything of the table is printed.
int runLookup(const std::vector<std::string>& words) {
    LookupValues values;
    const std::optional<ReadCommandLine> opened =
        openCommand(table(), words, "mavo-chart lookup", values, lookupHelp);
    if (!opened) {
        return 0;
    }
    const ReadCommandLine& line = *opened;
    LookupQuestion question;
    question.colour = colourOf(line.operands);
    question.limits = comparedLimits(values);
    question.comparison = values.comparison;
    // The change is made in the question, not in the values, so the dark colour test below, the
    // search and the report's header all see the same comparison.
    if (values.optics.optics.microscope.circular && values.comparison == Comparison::dimmed) {
        // Circular polars show every grain at its brightest: no row is dimmed.
        question.comparison = Comparison::asTheyAre;
    }
    question.thicknessUm = values.thicknessUm;
    question.birefringence = values.birefringence;
    // A reference, not a copy: the report is given values.optics and so describes the same optics
    // the rows were computed with.
    Optics& optics = values.optics.optics;
    // The pair is checked before the second colour is read, so an option missing for the pair is
    // reported ahead of a malformed colour.
    if (values.withPlate) {
        requirePlatePair(values.optics, "colour");
        question.colourWithPlate = colourOfText(*values.withPlate);
    }
    requireChartDispersion(values.optics);
    // Limits that exclude every row would leave nothing to search. Rows are numbered from 0, so
    // the chart's end quoted in the message is the row kRetardationSteps - 1.
    if (!anyRowWithin(question.limits)) {
        throw UsageError("no retardation of the chart (0 to " +
                         numberText(retardationNm(kRetardationSteps - 1)) +
                         " nm) lies within the limits of --orders, --range and "
                         "--max-birefringence");
    }
    // Both colours go through the same test; without --with-plate the second is empty and is
    // skipped. Comparing at any brightness brings the rows to the colour's own luminance, which
    // tells little when there is hardly any. The limit is a fraction and is shown as a percentage,
    // so 0.01 would read as 1%.
    for (const std::optional<Rgb8>& colour :
         {std::optional<Rgb8>(question.colour), question.colourWithPlate}) {
        if (colour && question.comparison == Comparison::anyBrightness && !carriesHue(*colour)) {
            throw UsageError("colour " + hexColour(*colour) +
                             " is too dark to compare at any brightness: it has less than " +
                             numberText(100.0 * kLeastHueLuminance) + "% of the light of white");
        }
    }
    // --colours decides if given; srgb is this command's default.
    const ColourMode colours = values.light.coloursOr(ColourMode::srgb);
    const Illuminant illuminant = illuminantOf(values.light);
    const int observer = values.light.observerCode;
    LookupAnswer answer;
    if (question.colourWithPlate) {
        // The plain colour is seen without the plate, the second with it.
        Optics withoutPlate = optics;
        // Only the copy loses its plate. `optics` keeps it for plateCharts just below and for the
        // header of the report.
        withoutPlate.microscope.plateNm = 0.0;
        const PlateCharts plate = plateCharts(colours, illuminant, observer, optics);
        answer = answerLookup(
            question, computeChartRows(colours, illuminant, observer, withoutPlate), &plate);
    } else {
        // With --plate but no --with-plate the plate stays in these optics, so the single colour
        // is taken as one seen through it.
        answer = answerLookup(question, computeChartRows(colours, illuminant, observer, optics));
    }
    printLookup(question, {values.light, colours, values.optics}, answer);
    return 0;
}

}  // namespace mavo
