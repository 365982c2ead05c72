// `mavo-chart michel-levy`: the Michel-Levy chart as a PDF, SVG or PNG file.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "formats/michel_levy_page.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "output/output_error.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "text/file_name.h"
#include "text/message_text.h"
#include "text/number_text.h"
#include "text/optics_text.h"

namespace mavo {
namespace {

// The option table's lambdas write here while the command line is read. Each lambda checks only
// its own value; rules that join two values, such as the thickness against the top of its axis,
// wait for runMichelLevy, since the options may come in any order.
struct MichelLevyValues {
    Light light;
    OpticsChoice optics;
    MichelLevyChart chart;
    std::string output;
    PageFormat format = PageFormat::pdf;  // from the output's extension
    int dpi = kDefaultDpi;
};

// The extension alone decides the format, and a path with none of the three is refused.
// "chart.csv" is refused too, but its message gains a clause that points to the command that does
// write CSV.
PageFormat pageFormatOf(const std::string& path) {
    if (hasExtension(path, ".pdf")) {
        return PageFormat::pdf;
    }
    if (hasExtension(path, ".svg")) {
        return PageFormat::svg;
    }
    if (hasExtension(path, ".png")) {
        return PageFormat::png;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) +
                     ": name the Michel-Levy chart FILE.pdf, FILE.svg or FILE.png" +
                     (hasExtension(path, ".csv")
                          ? "; the chart's numbers as CSV are mavo-chart --output FILE.csv"
                          : ""));
}

// Both limits are themselves allowed. `number` is compared only once readWholeNumber has
// succeeded, so text that is no number is refused by the first test and the range tests never
// judge the initial 0.
int dotsPerInch(const std::string& text) {
    int number = 0;
    if (!readWholeNumber(text, number) || number < kMinimumDpi || number > kMaximumDpi) {
        throw UsageError("--dpi needs a whole number from " + std::to_string(kMinimumDpi) + " to " +
                         std::to_string(kMaximumDpi) + ", not " + quotedArgument(text));
    }
    return number;
}

// Splits NAME=DN and checks the name before the number, so that the later messages can quote a
// name known to be valid text. "quartz=0.009" gives the name "quartz" and the value 0.009.
BirefringenceMark markOf(const std::string& text) {
    // The first "=" ends the name: "quartz=0.009=1" is a birefringence of "0.009=1", refused.
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--mark needs NAME=BIREFRINGENCE, as in quartz=0.009, not " +
                         quotedArgument(text));
    }
    const std::string name = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    // Characters are counted, not bytes: "é" is one character though it takes two bytes. No count
    // means malformed UTF-8, which must be refused here because the length check below
    // dereferences the optional.
    const std::optional<std::size_t> characters = utf8CharacterCount(name);
    if (!characters) {
        throw UsageError("--mark " + quotedArgument(text) +
                         ": the name is not valid UTF-8 text, so it cannot be set on the chart");
    }
    // std::all_of is true for an empty range, so "=0.009" is refused here along with a name of
    // spaces only. The lambda takes unsigned char because std::isspace is undefined for the
    // negative values a plain char can give to bytes above 127.
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        throw UsageError("--mark " + quotedArgument(text) +
                         " has no name: give NAME=BIREFRINGENCE, as in quartz=0.009");
    }
    if (*characters > static_cast<std::size_t>(kLongestMarkNameCharacters)) {
        throw UsageError("--mark " + quotedArgument(name) + " is a name of " +
                         std::to_string(*characters) + " characters: at most " +
                         std::to_string(kLongestMarkNameCharacters) + " fit on the chart");
    }
    double birefringence = 0.0;
    // Zero is refused and the maximum itself is accepted. The read comes first, so the range tests
    // see only a number that was really given.
    if (!readNumber(value, birefringence) || birefringence <= 0.0 ||
        birefringence > kMaximumMarkBirefringence) {
        throw UsageError("--mark " + quotedArgument(name) +
                         " needs a birefringence above 0 and at most 1, not " + quotedArgument(value));
    }
    return {name, birefringence};
}

// A birefringence no rock-forming mineral shows is most likely a slip ("quartz=0.9" for 0.009):
// one line names the marks beyond, and they are drawn as given.
void warnOfUnknownBirefringence(const std::vector<BirefringenceMark>& marks) {
    // All the marks beyond the limit gather in one string, so several of them still give a single
    // warning. The marks are const here: nothing is removed or changed.
    std::string beyond;
    for (const BirefringenceMark& mark : marks) {
        // The comparison is strict, so a mark exactly at the limit draws no warning.
        if (mark.birefringence > kHighestMineralBirefringence) {
            beyond += (beyond.empty() ? "" : ", ") + quotedArgument(mark.name + "=" +
                                                                    numberText(mark.birefringence));
        }
    }
    // Nothing gathered means every mark lies within the known range, and the command stays silent.
    if (!beyond.empty()) {
        writeWarning("--mark " + beyond + ": no rock-forming mineral's birefringence is above " +
                     numberText(kHighestMineralBirefringence) +
                     " (rutile's 0.287 is the highest); drawn as given");
    }
}

// The one list of this command's options: runMichelLevy parses with it and michelLevyOptions
// describes it, so the help and the parser cannot drift apart.
const std::vector<Option<MichelLevyValues>>& table() {
    using V = MichelLevyValues;
    // A function-local static is built once, on the first call, which is why a reference to it can
    // be returned. The shared light and optics options come first, then the chart's own.
    static const std::vector<Option<V>> options = joined(
        joined(lightOptions<V>(ColourMode::srgb), opticsOptions<V>()),
        {{{"--output", nullptr, OptionKind::value, "FILE",
           "FILE.pdf (vector, A4 landscape, its text searchable), FILE.svg (vector) or FILE.png "
           "(raster)"},
          [](V& v, const std::string& s) {
              // The format is settled before the path is stored, so a refused extension throws
              // with `output` unchanged and the two members stay in step.
              v.format = pageFormatOf(s);
              v.output = s;
          }},
         {{"--dpi", nullptr, OptionKind::value, "N",
           "resolution of the PNG, " + std::to_string(kMinimumDpi) + " to " +
               std::to_string(kMaximumDpi) + " dots per inch (default " +
               std::to_string(kDefaultDpi) + ")"},
          [](V& v, const std::string& s) { v.dpi = dotsPerInch(s); }},
         {{"--max-thickness", nullptr, OptionKind::value, "UM",
           "top of the thickness axis in micrometres (default " +
               numberText(kDefaultMaxThicknessUm) + ")"},
          [](V& v, const std::string& s) { v.chart.maxThicknessUm = thicknessOf("--max-thickness", s); }},
         {{"--thickness", nullptr, OptionKind::value, "UM",
           "the section thickness, drawn as a heavy line (default " +
               numberText(kDefaultSectionThicknessUm) + ")"},
          [](V& v, const std::string& s) { v.chart.thicknessUm = thicknessOf("--thickness", s); }},
         {{"--mark", nullptr, OptionKind::repeatable, "NAME=DN",
           "an extra line of birefringence DN (above 0, at most 1; above " +
               numberText(kHighestMineralBirefringence) +
               ", beyond every rock-forming mineral, with a warning), labelled NAME (at most " +
               std::to_string(kLongestMarkNameCharacters) + " characters); repeatable"},
          [](V& v, const std::string& s) { v.chart.marks.push_back(markOf(s)); }}});
    return options;
}

std::string michelLevyHelp() {
    return helpText(
        {{"mavo-chart michel-levy [OPTION]... --output FILE"},
         {"Draws the Michel-Levy chart: retardation 0 to 2500 nm across, section thickness up the "
          "side, the lines of constant birefringence from the origin labelled where they leave the "
          "chart, the orders named. Its colours are those the eye sees (srgb) unless --colours "
          "chart is given.",
          "With the optics options it is the chart of that microscope: --plate 530 gives the "
          "lambda-plate chart, the colour field with the plate in; a subtitle names the optics."},
         michelLevyOptions(),
         {"mavo-chart michel-levy --mark quartz=0.009 --mark calcite=0.172 --output chart.pdf",
          "mavo-chart michel-levy --plate 530 --output lambda-plate.pdf"},
         ""});
}

}  // namespace

// Stands outside the unnamed namespace so that other source files can call it; michelLevyHelp
// above uses it too.
std::vector<OptionDescription> michelLevyOptions() { return descriptionsOf(table()); }

// Checks everything it can before the file is written: parse, compare values, fill in the chart,
// compute its rows, write, then warn of missing glyphs. Refusals leave as exceptions, so each
// return gives 0.
int runMichelLevy(const std::vector<std::string>& words) {
    MichelLevyValues values;
    const std::optional<ReadCommandLine> opened =
        openCommand(table(), words, "mavo-chart michel-levy", values, michelLevyHelp);
    // Without a command line to act on there is no chart to draw, and the command ends as a
    // success.
    if (!opened) {
        return 0;
    }
    const ReadCommandLine& line = *opened;
    refuseOperands(line, "mavo-chart michel-levy");
    MichelLevyChart& chart = values.chart;
    // Equal values pass, which puts the heavy line at the very top. One option alone can fail
    // here, when it clashes with the other's default.
    if (chart.thicknessUm > chart.maxThicknessUm) {
        throw UsageError("--thickness " + numberText(chart.thicknessUm) +
                         " lies above the top of the chart, --max-thickness " +
                         numberText(chart.maxThicknessUm));
    }
    // --output is required. Past this point its lambda has run, so `format` comes from the path
    // and not from the initial pdf.
    if (values.output.empty()) {
        throw UsageError("say where the chart goes: --output FILE.pdf, FILE.svg or FILE.png "
                         "(see mavo-chart michel-levy --help)");
    }
    refuseOutputOverLight(values.output, values.light);
    warnOfUnknownBirefringence(chart.marks);
    chart.illuminant = illuminantOf(values.light);
    chart.observerCode = values.light.observerCode;
    chart.colours = values.light.coloursOr(ColourMode::srgb);
    requireChartDispersion(values.optics);
    const Optics& optics = values.optics.optics;
    // The classic chart gets no text about its optics; any other set-up is named, so that a
    // lambda-plate chart cannot be mistaken for the ordinary one.
    if (!isClassicChart(optics)) {
        chart.optics = opticsText(optics.microscope, values.optics.dispersionName);
    }
    // Computed before writeOutput is called, so a failure in the calculation comes before the
    // output is touched.
    const std::vector<ChartRow> rows =
        computeChartRows(chart.colours, chart.illuminant, chart.observerCode, optics);
    // Declared outside the block because the lambda fills it by reference during the write, and it
    // is read only after the write has succeeded.
    std::string missing;
    {
        // The inner braces set this object's lifetime: it exists before the page is drawn and is
        // destroyed straight after, also when writeOutput throws.
        const FontCachesRelease release;
        writeOutput(values.output, [&](std::FILE* file) {
            missing = writeMichelLevyPage(file, values.format, values.dpi, chart, rows);
        });
    }
    if (!missing.empty()) {
        // One character after another, a comma between: "é, ×, Δ, µ".
        std::string listed;
        for (std::size_t i = 0; i < missing.size(); ++i) {
            // UTF-8 continuation bytes have the top bits 10, so a byte whose masked value is not
            // 0x80 starts a character. "é×" is C3 A9 C3 97: A9 and 97 mask to 0x80 and get no
            // comma, the second C3 gets one, and i > 0 keeps a comma from the front.
            if (i > 0 && (static_cast<unsigned char>(missing[i]) & 0xc0) != 0x80) {
                listed += ", ";
            }
            listed += missing[i];
        }
        writeWarning("the chart's font has no " + listed +
                     ": they show as boxes (is fonts-dejavu-core installed, and fontconfig able "
                     "to find it?)");
    }
    // Missing glyphs are only a warning: the file has been written, so the status is still 0.
    return 0;
}

}  // namespace mavo
