// `mavo-chart thickness IMAGE... --mineral NAME | --birefringence DN`: a section's thickness
// fitted to the retardations of its grains of one mineral.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/nearest_word.h"
#include "cli/usage_error.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/grain_run.h"
#include "output/standard_streams.h"
#include "retardation/grain_readings.h"
#include "retardation/minerals.h"
#include "retardation/thickness_fit.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Birefringences beyond this are no mineral's.
constexpr double kLargestBirefringence = 0.3;

// Estimates one thickness from the retardations of many grains of a mineral whose largest
// birefringence is known. The birefringence comes either straight from the command line or from
// the mineral table, and runThickness insists on exactly one of the two. findGrains does the
// finding and reading, then hands the survey to a callback that picks the readable grains, fits
// them and prints the report. The report is put together whole before anything is printed, so a
// failed fit leaves no half report.
struct ThicknessValues : GrainValues {
    std::optional<double> birefringence;
    std::optional<std::string> mineral;
};

// Written as !(value > 0.0) so that a NaN is refused along with 0 and negative numbers. The upper
// limit itself is accepted: 0.009 and 0.3 pass, 0.31 does not.
double birefringenceOf(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || !(value > 0.0) || value > kLargestBirefringence) {
        throw UsageError("--birefringence needs the mineral's largest birefringence, above 0 "
                         "and at most " + numberText(kLargestBirefringence) + ", not " +
                         quotedArgument(text));
    }
    return value;
}

// Returns the table's spelling of the name, not the user's, so the report shows one form and the
// later lookup in runThickness is sure to find it.
std::string mineralOf(const std::string& text) {
    const std::optional<MineralBirefringence> mineral = mineralNamed(text);
    if (!mineral) {
        const std::vector<std::string> names = mineralNames();
        // An empty result means no name is near enough to suggest, and the hint is then left out
        // of the message.
        const std::string nearest = nearestWord(text, names);
        throw UsageError("unknown mineral " + quotedArgument(text) +
                         (nearest.empty() ? "" : " (did you mean " + nearest + "?)") +
                         ": mavo-chart thickness --help lists the minerals");
    }
    // Retardation is thickness times birefringence, so with a birefringence of 0 any thickness
    // would give the same dark grains and nothing could be fitted.
    if (!(mineral->largestBirefringence > 0.0)) {
        throw UsageError(std::string(mineral->name) +
                         " is isotropic: its grains stay dark between crossed polars and tell "
                         "no thickness");
    }
    return mineral->name;
}

std::string mineralList() {
    std::string text;
    for (const MineralBirefringence& mineral : kMineralBirefringence) {
        // The separator depends on whether text is still empty, so the list neither starts nor
        // ends with a comma.
        text += (text.empty() ? "" : ", ") + std::string(mineral.name) + " " +
                numberText(mineral.largestBirefringence);
    }
    return text;
}

// map's options but the thickness, which is the answer here, and the bound that needs it.
std::vector<Option<ThicknessValues>> grainOptionsButThickness() {
    std::vector<Option<ThicknessValues>> options = grainOptions<ThicknessValues>();
    // remove_if moves the options that stay to the front in their old order and returns where they
    // end; erase then cuts off the rest. Without the erase the vector would keep its length, with
    // leftover entries at its end.
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [](const Option<ThicknessValues>& option) {
                                     // The names are matched in full, so an option renamed in
                                     // grainOptions would come back into this command until its
                                     // name is changed here too.
                                     const std::string name = option.about.name;
                                     return name == "--thickness" ||
                                            name == "--max-birefringence" ||
                                            name == "--minerals";
                                 }),
                  options.end());
    return options;
}

// The static is filled on the first call, which is also when mineralList is put into the text of
// --mineral. Both handlers check their value at once, so runThickness receives a usable
// birefringence or a known mineral.
const std::vector<Option<ThicknessValues>>& table() {
    static const std::vector<Option<ThicknessValues>> options = joined(
        grainOptionsButThickness(),
        {{{"--birefringence", nullptr, OptionKind::value, "DN",
           "the largest birefringence of the grains' mineral"},
          [](ThicknessValues& v, const std::string& s) { v.birefringence = birefringenceOf(s); }},
         {{"--mineral", nullptr, OptionKind::value, "NAME",
           "the grains' mineral, its largest birefringence from the table of common minerals "
           "(any case): " + mineralList()},
          [](ThicknessValues& v, const std::string& s) { v.mineral = mineralOf(s); }}});
    return options;
}

// The 1000 in the formula turns um into nm: 30 um of a mineral with birefringence 0.009 gives at
// most 1000 x 30 x 0.009 = 270 nm.
std::string thicknessHelp() {
    return helpText(
        {{"mavo-chart thickness IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,... --mineral NAME "
          "[OPTION]...",
          "mavo-chart thickness IMAGE --birefringence DN [OPTION]..."},
         {"Estimates a section's thickness from its grains of one mineral (a quartzite's quartz). "
          "The grains are found and read as grains finds them. A grain's retardation is "
          "1000 t DN sin^2(theta), theta the angle of its optic axis to the light; with axes at "
          "random, cos(theta) is uniform from 0 to 1, so the grains' retardations spread in a "
          "known way below the largest. The thickness t is fitted to all the grains by maximum "
          "likelihood, each reading blurred by an error fitted with it (some 10 nm and 4 %, "
          "scaled), a few allowed to be misread, a lower bound counted as one; grains below " +
              numberText(kLeastFittedNm) +
              " nm are too dark to be found reliably and are left out, the model cut alike.",
          "Prints the grains used, the fit and its range (where the likelihood stays within "
          "e^1.92 of the best, some 95 %), and last the thickness in um on a line of its own. "
          "A stage series reads every grain at its brightest; from one photograph a grain off "
          "the diagonal reads low, and the thickness with it."},
         descriptionsOf(table()),
         {"mavo-chart thickness q-0.tif q-22.5.tif q-45.tif q-67.5.tif --stage 0,22.5,45,67.5 "
          "--flat q-open.tif --linear --camera camera.csv --illuminant a --mineral quartz",
          "mavo-chart thickness q-0.tif --flat q-open.tif --linear --camera camera.csv "
          "--illuminant a --birefringence 0.009"},
         ""});
}

}  // namespace

std::vector<OptionDescription> thicknessOptions() { return descriptionsOf(table()); }

int runThickness(const std::vector<std::string>& words) {
    ThicknessValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart thickness", values, thicknessHelp);
    if (!line) {
        return 0;
    }
    const std::vector<std::string> imagePaths =
        imagePathsOf(line->operands, values,
                     "thickness needs a photograph or a stage series: mavo-chart thickness "
                     "IMAGE --mineral NAME");
    // Together with the next test this leaves exactly one source, which the choice of
    // birefringence below depends on.
    if (values.birefringence && values.mineral) {
        throw UsageError("--birefringence and --mineral both give the birefringence: give one");
    }
    if (!values.birefringence && !values.mineral) {
        throw UsageError("say the grains' mineral: --mineral NAME (quartz, ...) or "
                         "--birefringence DN");
    }
    // The lookup is dereferenced without a test because mineralOf stored a name it had itself
    // found in the table. A change that sets values.mineral by another way must keep that true.
    const double birefringence =
        values.birefringence ? *values.birefringence
                             : mineralNamed(*values.mineral)->largestBirefringence;
    refuseClashingFiles({}, inputFiles(imagePaths, values, std::nullopt));
    // The callback takes values and birefringence by reference and does the rest of the command's
    // work.
    findGrains(imagePaths, values, "thickness", [&](const FoundGrains& found) {
        std::vector<GrainRetardation> grains;
        for (const GrainReading& reading : found.survey.readings) {
            // A NaN median marks a grain that was found but has no reading. It is left out of the
            // fit, yet still counts in "grains found", so found can exceed read.
            if (!std::isnan(reading.medianNm)) {
                // The flag travels with the reading because a lower bound tells the fit that the
                // true retardation may be higher, not that it is this value.
                grains.push_back({reading.medianNm, (reading.flags & kLowerBoundPixel) != 0});
            }
        }
        ThicknessFit fit;
        try {
            fit = fitThickness(grains, birefringence);
        } catch (const std::invalid_argument&) {
            // A runtime error and not a usage error, since the words given were valid and it is
            // the photograph that has too few grains. The message gives the number read, which may
            // itself be above the least number when many grains are too dark.
            throw std::runtime_error(
                "too few grains to fit a thickness: " + std::to_string(grains.size()) +
                " read, fewer than " + std::to_string(kLeastFittedGrains) + " of " +
                numberText(kLeastFittedNm) + " nm or more");
        }
        std::string text = "grains of " + std::to_string(found.survey.layers.width) + " x " +
                           std::to_string(found.survey.layers.height) + " pixels, " +
                           found.comparison + "\n";
        text += "grains found " + std::to_string(found.survey.readings.size()) + ", read " +
                std::to_string(grains.size()) + ", used " + std::to_string(fit.grainsUsed) +
                " (" + numberText(kLeastFittedNm) + " nm or more)\n";
        text += "birefringence " + numberText(birefringence) +
                (values.mineral ? " (" + *values.mineral + ")" : std::string()) + "\n";
        // The readings from kLeastFittedNm up are gathered again for the quartiles, so that the
        // spread printed leaves out the dark grains, as the fit does.
        std::vector<float> used;
        for (const GrainRetardation& grain : grains) {
            if (grain.nm >= kLeastFittedNm) {
                used.push_back(static_cast<float>(grain.nm));
            }
        }
        // Sorting comes first because sortedQuantile expects ascending values, and front and back
        // are the least and the most only then. Both need a grain in the list, which rests on
        // fitThickness having thrown when there were too few.
        std::sort(used.begin(), used.end());
        text += "grains used (nm): least " + numberText(used.front()) + ", lower quartile " +
                numberText(std::round(sortedQuantile(used, 0.25) * 10.0) / 10.0) + ", median " +
                numberText(std::round(sortedQuantile(used, 0.5) * 10.0) / 10.0) +
                ", upper quartile " +
                numberText(std::round(sortedQuantile(used, 0.75) * 10.0) / 10.0) + ", most " +
                numberText(used.back()) + "\n";
        // Rounding is for print alone: 243.27 nm becomes 2432.7, then 2433, then 243.3. A largest
        // retardation of 270 nm at birefringence 0.009 corresponds to 270 / (1000 x 0.009) = 30
        // um.
        text += "fit: largest retardation " + numberText(std::round(fit.largestNm * 10.0) / 10.0) +
                " nm (an optic axis across the light), readings' spread there " +
                numberText(std::round(fit.spreadNm * 10.0) / 10.0) + " nm, thickness " +
                numberText(std::round(fit.thicknessUm * 100.0) / 100.0) + " um\n";
        text += "range " + numberText(std::round(fit.lowUm * 10.0) / 10.0) + " to " +
                numberText(std::round(fit.highUm * 10.0) / 10.0) + " um (likelihood within e^" +
                "1.92 of the best)\n";
        // The bare number closes the report, so a script can take the last line as the answer. It
        // has one decimal where the fit's line has two: 29.96 there is 30 here.
        text += numberText(std::round(fit.thicknessUm * 10.0) / 10.0) + "\n";
        std::fputs(text.c_str(), stdout);
        flushStandardOutput();
    });
    return 0;
}

}  // namespace mavo
