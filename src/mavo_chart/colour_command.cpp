// `mavo-chart colour`: the forward question, "what colour does this show?", for a retardation or
// a section of a mineral, under any setting of the microscope.
#include <cmath>
#include <cstdio>

#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "formats/seen_colour_csv.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Answers with one CSV record: the colour of a single grain under the chosen light and optics. The
// setters only record what was given, and grainOf then decides which combination describes a grain
// and turns it into a retardation for every wavelength plus one nominal value. seenColour works
// from the former, while the latter is only printed beside the result. Since combinations are
// judged after the whole line is read, the options may come in any order.
struct ColourValues {
    Light light;
    OpticsChoice optics;
    std::optional<double> retardationNm;
    std::optional<double> thicknessUm;
    std::optional<double> birefringence;
};

// Five orders and more: the chart's 2500 nm and far beyond, for thick sections of strongly
// birefringent minerals.
constexpr double kLargestRetardationNm = 100000.0;

// Both limits are themselves accepted. The value is compared only once readNumber has succeeded.
// Unlike a birefringence, a retardation typed here may not be negative.
double retardationOfText(const std::string& text) {
    double nm = 0.0;
    if (!readNumber(text, nm) || nm < 0.0 || nm > kLargestRetardationNm) {
        throw UsageError("--retardation needs a retardation in nm from 0 to " +
                         numberText(kLargestRetardationNm) + ", not " + quotedArgument(text));
    }
    return nm;
}

// The sign is free and only the size is limited, so -0.009 is taken as readily as 0.009. grainOf
// carries the sign on into the retardation.
double birefringenceOfText(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || std::abs(value) > kLargestBirefringence) {
        throw UsageError("--birefringence needs a birefringence from -" +
                         numberText(kLargestBirefringence) + " to " +
                         numberText(kLargestBirefringence) + ", not " + quotedArgument(text));
    }
    return value;
}

// Built once, then used by openCommand for reading and by colourOptions for the help. Each setter
// checks its own number only; whether the options go together is left to grainOf.
const std::vector<Option<ColourValues>>& table() {
    using V = ColourValues;
    static const std::vector<Option<V>> options = joined(
        joined(lightOptions<V>(ColourMode::srgb), opticsOptions<V>()),
        {{{"--retardation", nullptr, OptionKind::value, "NM",
           "the grain's retardation in nm (at 589.3 nm when it disperses)"},
          [](V& v, const std::string& s) { v.retardationNm = retardationOfText(s); }},
         {{"--thickness", nullptr, OptionKind::value, "UM",
           "the section's thickness in micrometres, with --birefringence or --dispersion"},
          [](V& v, const std::string& s) { v.thicknessUm = thicknessOf("--thickness", s); }},
         {{"--birefringence", nullptr, OptionKind::value, "DN",
           "the grain's birefringence, the same at every wavelength"},
          [](V& v, const std::string& s) { v.birefringence = birefringenceOfText(s); }}});
    return options;
}

std::string colourHelp() {
    return helpText(
        {{"mavo-chart colour --retardation NM [OPTION]...",
          "mavo-chart colour --thickness UM --birefringence DN|--dispersion MODEL [OPTION]..."},
         {"Prints the colour that a grain shows under the microscope, as CSV: a header line, then "
          "retardation_nm (at 589.3 nm), X, Y, Z (Y = 1 for the lamp's light passed whole), L, a, "
          "b (CIELAB against that white), R, G, B (0-1) and the colour as #rrggbb; every number in "
          "the shortest form that reads back as the same value, as in every CSV of mavo-chart. "
          "The colours are those the eye sees (srgb) unless --colours "
          "chart is given."},
         colourOptions(),
         {"mavo-chart colour --retardation 550",
          "mavo-chart colour --thickness 30 --dispersion quartz",
          "mavo-chart colour --retardation 130 --plate 530 --illuminant d65",
          "mavo-chart colour --thickness 30 --dispersion 400:0.0060,550:0.0040,700:0.0015"},
         ""});
}

// The grain's retardation at every wavelength, and its nominal value at 589.3 nm.
struct Grain {
    // What the colour is computed from.
    RetardationTable retardationNm;
    // Printed with the result and not used in computing the colour.
    double nominalNm;
};

// Accepts four descriptions of a grain: a retardation, a retardation with a dispersion, a
// thickness with a birefringence, or a thickness with a dispersion. Anything else is refused with
// a message for that case.
Grain grainOf(const ColourValues& values) {
    const std::optional<Dispersion>& dispersion = values.optics.optics.dispersion;
    if (values.retardationNm) {
        if (values.thicknessUm || values.birefringence) {
            throw UsageError("give --retardation, or --thickness with --birefringence or "
                             "--dispersion, not both");
        }
        // Here the given retardation holds at the reference wavelength and the dispersion sets how
        // it changes at the others, which is why --dispersion may accompany --retardation while
        // --thickness may not.
        if (dispersion) {
            requireChartDispersion(values.optics);
            return {chartRowRetardation(*values.retardationNm, *dispersion), *values.retardationNm};
        }
        return {constantRetardation(*values.retardationNm), *values.retardationNm};
    }
    if (!values.thicknessUm) {
        throw UsageError("say what the grain is: --retardation NM, or --thickness UM with "
                         "--birefringence DN or --dispersion MODEL (see mavo-chart colour --help)");
    }
    if (values.birefringence && dispersion) {
        throw UsageError("give --birefringence or --dispersion, not both");
    }
    if (values.birefringence) {
        // Thickness is in micrometres and the result in nanometres, hence the 1000: 30 um with a
        // birefringence of 0.009 gives 270 nm. A negative birefringence gives a negative
        // retardation.
        const double nm = 1000.0 * *values.thicknessUm * *values.birefringence;
        return {constantRetardation(nm), nm};
    }
    if (dispersion) {
        // The table follows the birefringence through the wavelengths, whereas the nominal value
        // takes it at the reference wavelength alone, with the same change of units as above.
        return {plateRetardation(*values.thicknessUm, *dispersion),
                1000.0 * *values.thicknessUm * dispersion->birefringenceAt(kReferenceWavelengthNm)};
    }
    // Reached when a thickness was given with neither of the two options that could turn it into a
    // retardation.
    throw UsageError("--thickness needs --birefringence DN or --dispersion MODEL");
}

}  // namespace

std::vector<OptionDescription> colourOptions() { return descriptionsOf(table()); }

int runColour(const std::vector<std::string>& words) {
    ColourValues values;
    const std::optional<ReadCommandLine> opened =
        openCommand(table(), words, "mavo-chart colour", values, colourHelp);
    if (!opened) {
        return 0;
    }
    const ReadCommandLine& line = *opened;
    refuseOperands(line, "mavo-chart colour");
    // An incomplete or contradictory description throws here, before anything is printed, so
    // standard output never holds part of an answer to a refused command line.
    const Grain grain = grainOf(values);
    // The fallback to ColourMode::srgb matches the mode that table() passes to lightOptions; the
    // two belong together.
    const SeenColour seen =
        seenColour(grain.retardationNm, values.optics.optics, values.light.coloursOr(ColourMode::srgb),
                   illuminantOf(values.light), values.light.observerCode);
    writeSeenColourCsv(grain.nominalNm, seen, stdout);
    return 0;
}

}  // namespace mavo
