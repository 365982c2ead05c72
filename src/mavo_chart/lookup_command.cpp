// `mavo-chart lookup COLOUR`: the retardations whose colours are nearest to a colour seen or
// photographed.
#include <cstdio>

#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "colorimetry/interference.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/lookup_report.h"
#include "retardation/exposure.h"
#include "retardation/lookup_answer.h"
#include "text/hex_colour.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

struct LookupValues {
    Light light;
    LookupLimits limits;
    Comparison comparison = Comparison::asTheyAre;
    std::optional<double> thicknessUm;
};

const std::vector<Option<LookupValues>>& table() {
    static const std::vector<Option<LookupValues>> options = joined(
        joined(lightOptions<LookupValues>(ColourMode::srgb), limitOptions<LookupValues>()),
        {{{"--thickness", nullptr, OptionKind::value, "UM",
           "the section's thickness in micrometres: each retardation also gets its "
           "birefringence, retardation / (1000 x UM), to 3 significant digits"},
          [](LookupValues& v, const std::string& s) { v.thicknessUm = thicknessOf("--thickness", s); }},
         {{"--any-brightness", nullptr, OptionKind::flag, nullptr,
           "for a photograph, whose exposure varies: compare with each row's colour brought to "
           "the luminance of COLOUR (its light scaled, each channel clipped at full, as a camera "
           "does), so that hue and saturation decide; rows darker than 1% of full light are left "
           "out"},
          [](LookupValues& v, const std::string&) { v.comparison = Comparison::anyBrightness; }}});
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
          "mavo-chart lookup 196,184,134 --any-brightness --orders 1-2"},
         ""});
}

Rgb8 colourOf(const std::vector<std::string>& operands) {
    if (operands.empty()) {
        throw UsageError("lookup needs a colour, #rrggbb (quote it, or the shell drops it), "
                         "rrggbb or R,G,B");
    }
    if (operands.size() > 1) {
        throw UsageError("lookup takes one colour, not " + quotedArgument(operands[1]));
    }
    const std::optional<Rgb8> colour = parseColour(operands[0]);
    if (!colour) {
        throw UsageError("malformed colour " + quotedArgument(operands[0]) +
                         ": give six hexadecimal digits, #rrggbb, or R,G,B from 0 to 255");
    }
    return *colour;
}

}  // namespace

std::vector<OptionDescription> lookupOptions() { return descriptionsOf(table()); }

int runLookup(const std::vector<std::string>& words) {
    LookupValues values;
    const ReadCommandLine line =
        applyCommandLine(table(), words, "mavo-chart lookup", values, commandsTaking);
    if (answeredHelpOrVersion(line, lookupHelp)) {
        return 0;
    }
    const LookupQuestion question{colourOf(line.operands), values.limits, values.comparison,
                                  values.thicknessUm};
    if (!anyRowWithin(question.limits)) {
        throw UsageError("no retardation of the chart (0 to " +
                         numberText(retardationNm(kRetardationSteps - 1)) +
                         " nm) lies within the limits of --orders and --range");
    }
    if (question.comparison == Comparison::anyBrightness && !carriesHue(question.colour)) {
        throw UsageError("colour " + hexColour(question.colour) +
                         " is too dark to compare at any brightness: it has less than " +
                         numberText(100.0 * kLeastHueLuminance) + "% of the light of white");
    }
    const ColourMode colours = values.light.coloursOr(ColourMode::srgb);
    const std::vector<ChartRow> rows =
        computeChartRows(colours, values.light.illuminantCode, values.light.observerCode);
    printLookup(question, values.light, colours, answerLookup(question, rows), stderr);
    return 0;
}

}  // namespace mavo
