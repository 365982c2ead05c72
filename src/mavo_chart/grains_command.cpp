// `mavo-chart grains IMAGE... --output grains.csv`: the field parted into grains and each grain
// read, as a table (CSV), a label image and a picture of the grains' outlines and readings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/usage_error.h"
#include "formats/grain_csv.h"
#include "formats/grain_overlay.h"
#include "formats/histogram_file.h"
#include "formats/label_image.h"
#include "formats/michel_levy_page.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/grain_run.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// An empty optional means the option was not given. For `output` that has the same effect as "-":
// runGrains sends the table to standard output in both cases.
struct GrainsValues : GrainValues {
    std::optional<std::string> output;   // FILE.csv or "-"
    std::optional<std::string> labels;   // FILE.tif
    std::optional<std::string> overlay;  // FILE.png
    std::optional<std::string> histogram;
};

// The grains' histogram counts them in bins of this many nm.
constexpr double kGrainBinNm = 25.0;

// Built on the first call and shared afterwards by the parser, the help and grainsOptions, so an
// option added here reaches all three. Each setter checks its file name while the command line is
// read, which lets a wrong extension fail before a photograph is opened.
const std::vector<Option<GrainsValues>>& table() {
    static const std::vector<Option<GrainsValues>> options = joined(
        grainOptions<GrainsValues>(),
        {{{"--output", nullptr, OptionKind::value, "FILE.csv",
           "the table of grains, one line each (- or no --output: standard output): grain (its "
           "id in --labels), area_px, centroid_x, centroid_y, retardation_nm (the median over the "
           "grain's interior), retardation_q1_nm and retardation_q3_nm (its quartiles), order, "
           "other_retardation_nm and other_order (the nearest place of another order), with "
           "--stage extinction_deg, with --thickness birefringence, then the flags that half of "
           "the interior carries"},
          [](GrainsValues& v, const std::string& s) {
              // "-" has no extension, so it has to be let through before the test for .csv.
              if (s != "-" && !hasExtension(s, ".csv")) {
                  throw UsageError("--output writes the table of grains as CSV: name it "
                                   "FILE.csv (or - for standard output), not " +
                                   quotedArgument(s));
              }
              v.output = s;
          }},
         {{"--labels", nullptr, OptionKind::value, "FILE.tif",
           "each pixel's grain id as an integer TIFF (16 bits, or 32 beyond 65535 grains), 0 on "
           "boundaries and where no grain was found"},
          [](GrainsValues& v, const std::string& s) {
              if (!hasExtension(s, ".tif") && !hasExtension(s, ".tiff")) {
                  throw UsageError("--labels writes a TIFF: name it FILE.tif, not " +
                                   quotedArgument(s));
              }
              v.labels = s;
          }},
         {{"--overlay", nullptr, OptionKind::value, "FILE.png",
           "the field (with --stage as every grain looks at its brightest) with each grain's "
           "outline, id and retardation, as a PNG to read at 100 % (a grain too small for them, or "
           "whose label would cover a larger grain's, keeps its id alone or its outline)"},
          [](GrainsValues& v, const std::string& s) {
              if (!hasExtension(s, ".png")) {
                  throw UsageError("--overlay writes a PNG: name it FILE.png, not " +
                                   quotedArgument(s));
              }
              v.overlay = s;
          }},
         {{"--histogram", nullptr, OptionKind::value, "FILE",
           "the histogram of the grains' retardations, 25 nm bins: FILE.svg, FILE.png or "
           "FILE.csv (from_nm,to_nm,grains)"},
          [](GrainsValues& v, const std::string& s) {
              // The returned format is dropped here. runGrains makes the same call with the same
              // arguments when it writes the file, so the two calls must stay alike for the name
              // accepted here to be the one understood there.
              plotFileOf(s, "the histogram", false);
              v.histogram = s;
          }}});
    return options;
}

// The interior's reach is put in from kInteriorReachPx and the option list from table(), so those
// parts follow the code. The examples and the rest of the prose are written out by hand and must
// be changed along with the behaviour.
std::string grainsHelp() {
    return helpText(
        {{"mavo-chart grains IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,... --output FILE.csv "
          "[OPTION]...",
          "mavo-chart grains IMAGE --output FILE.csv [OPTION]..."},
         {"Parts the field into grains and reads each: a table of grains instead of a map of "
          "pixels. Every pixel is answered as map answers it (the same options); the pixels too "
          "dark to carry a hue are the grain boundaries.",
          "From a stage series (--stage), a grain is a connected region of one extinction angle "
          "and one colour at its brightest; from one photograph, of one colour (its colour "
          "edges). A grain's retardation is the median over its interior (the pixels " +
              std::to_string(kInteriorReachPx) +
              " or more from its edge), with its quartiles; its extinction angle the mean of its "
              "pixels' (modulo 90); its flags those that half of its interior carries; the "
              "place of another order that of its median pixel's answer.",
          "--min-area leaves out specks. The summary on standard output counts the grains "
          "(unless the table goes there)."},
         descriptionsOf(table()),
         {"mavo-chart grains section-0.jpg section-22.5.jpg section-45.jpg section-67.5.jpg "
          "--stage 0,22.5,45,67.5 --flat open.jpg --illuminant a --output grains.csv --labels "
          "labels.tif --overlay grains.png",
          "mavo-chart grains section-0.jpg --flat open.jpg --illuminant a --min-area 200 --output -"},
         ""});
}

// Adds up the areas and collects the medians in one pass, then builds the whole text before
// writing it. Shares are taken of the full field, width x height: grains covering 600000 pixels of
// a 1000 x 800 field cover 600000 of 800000, or 75 %. Covered and answered pixels are separate
// figures, since specks left out of the grains may still have been answered.
void printGrainSummary(const FoundGrains& found, int width, int height) {
    const GrainSurvey& survey = found.survey;
    std::uint64_t covered = 0;
    std::vector<float> medians;
    for (const GrainReading& reading : survey.readings) {
        covered += static_cast<std::uint64_t>(reading.areaPx);
        // A grain without a median carries NaN. It still counts as found and its area as covered,
        // but it must stay out of this list: NaN compares false with everything, which breaks the
        // ordering std::sort relies on.
        if (!std::isnan(reading.medianNm)) {
            medians.push_back(static_cast<float>(reading.medianNm));
        }
    }
    // sortedQuantile, as its name asks, gets its values in ascending order; all three quantiles
    // below use this one sort.
    std::sort(medians.begin(), medians.end());
    // Widened before multiplying, as the product of two ints could overflow on a large photograph.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    std::string text = "grains of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, " + found.comparison + "\n";
    text += "grains found " + std::to_string(survey.readings.size()) + ", covering " +
            std::to_string(covered) + " pixels (" + percentText(covered, pixels) +
            "); answered pixels " + percentText(survey.statistics.answered, pixels) + "\n";
    // With no grain, or none with a median, there is no quantile to take, and the line is left out
    // altogether.
    if (!medians.empty()) {
        // Scaling by 10, rounding and scaling back keeps one decimal: 551.27 becomes 5512.7, then
        // 5513, then 551.3.
        text += "grains' retardations (nm): lower quartile " +
                numberText(std::round(sortedQuantile(medians, 0.25) * 10.0) / 10.0) +
                ", median " + numberText(std::round(sortedQuantile(medians, 0.5) * 10.0) / 10.0) +
                ", upper quartile " +
                numberText(std::round(sortedQuantile(medians, 0.75) * 10.0) / 10.0) + "\n";
    }
    std::fputs(text.c_str(), stdout);
}

}  // namespace

std::vector<OptionDescription> grainsOptions() { return descriptionsOf(table()); }

// Checks everything that can be told from the command line first, then hands findGrains a callback
// that writes the results while the survey is still alive. Wrong use is therefore reported before
// the long work starts, and the files are put in place as the last step but the warning.
int runGrains(const std::vector<std::string>& words) {
    GrainsValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart grains", values, grainsHelp);
    // No line to go on with means openCommand has already dealt with the request, so the command
    // ends with success.
    if (!line) {
        return 0;
    }
    const std::vector<std::string> imagePaths = imagePathsOf(
        line->operands, values,
        "grains needs a photograph or a stage series: mavo-chart grains IMAGE --output FILE.csv");
    std::vector<NamedFile> outputs;
    // Standard output is no file that could clash with another, so "-" stays out of the list.
    if (values.output && *values.output != "-") {
        outputs.push_back({"--output", *values.output});
    }
    if (values.labels) {
        outputs.push_back({"--labels", *values.labels});
    }
    if (values.overlay) {
        outputs.push_back({"--overlay", *values.overlay});
    }
    if (values.histogram) {
        outputs.push_back({"--histogram", *values.histogram});
    }
    // The inputs are compared as well as the outputs, so that a result cannot take the place of a
    // photograph being read. This has to come before findGrains, which opens them.
    refuseClashingFiles(outputs, inputFiles(imagePaths, values, std::nullopt));
    // Asked before the survey rather than when the TIFF is written, so that a pipe given as
    // FILE.tif does not cost the user the whole computation first.
    if (values.labels && !canSeekIn(*values.labels)) {
        throw UsageError("cannot write " + quotedArgument(*values.labels) +
                         ": a TIFF needs a file it can seek in; write it to a file");
    }
    // From here on `table` is the output's name and hides the function table(), which cannot be
    // called by that name in the rest of this function.
    const std::string table = values.output.value_or("-");
    const bool stageSeries = !values.stageDeg.empty();
    // Declared before findGrains is called, so it outlives the callback in which the overlay and
    // the plot are drawn; its destructor runs when runGrains is left, by return or by exception.
    const FontCachesRelease fonts;  // the overlay's and the histogram's text
    // Capturing by reference is sound because findGrains calls the function before it returns,
    // while runGrains' locals still exist.
    findGrains(imagePaths, values, "grains", [&](const FoundGrains& found) {
        const GrainSurvey& survey = found.survey;
        const int width = survey.layers.width;
        const int height = survey.layers.height;
        // Every file written whole before any takes its place.
        std::vector<PendingOutput> pending;
        if (table != "-") {
            pending.push_back(prepareOutput(table, [&](std::FILE* file) {
                writeGrainCsv(survey, found.answers, stageSeries, values.thicknessUm, file);
            }));
        }
        if (values.labels) {
            // The region count goes along with the labels because it decides the width of the ids:
            // up to 65535 grains fit 16 bits, as the help promises, and more need 32.
            pending.push_back(prepareOutput(*values.labels, [&](std::FILE* file) {
                writeLabelImage(survey.regions.labels, width, height, survey.regions.count, file);
            }));
        }
        if (values.overlay) {
            pending.push_back(prepareOutput(*values.overlay, [&](std::FILE* file) {
                writeGrainOverlay(survey, file);
            }));
        }
        if (values.histogram) {
            pending.push_back(prepareOutput(*values.histogram, [&](std::FILE* file) {
                // The bin width comes from kGrainBinNm, but "25 nm" is also written out in the
                // heading below and in the description of --histogram. Changing the constant means
                // changing both texts.
                const std::vector<HistogramBin> bins =
                    grainHistogram(survey.readings, kGrainBinNm);
                // Hides the command line's `words` inside this function.
                const HistogramWords words{"grains", "grains per 25 nm of retardation"};
                const PlotFile format = plotFileOf(*values.histogram, "the histogram", false);
                if (format == PlotFile::csv) {
                    writeHistogramCsv(bins, file, words);
                } else {
                    // Csv was handled above, so whatever is not svg is drawn as PNG.
                    writeHistogramPlot(bins, format == PlotFile::svg ? PlotFormat::svg
                                                                     : PlotFormat::png,
                                       file, words);
                }
            }));
        }
        // The table and the summary share standard output, so only one of them is written there; a
        // program reading the CSV from a pipe gets no summary lines in it.
        if (table == "-") {
            writeGrainCsv(survey, found.answers, stageSeries, values.thicknessUm, stdout);
        } else {
            printGrainSummary(found, width, height);
        }
        // Standard output is flushed before any file takes its place. If an exception is thrown up
        // to this point, none of the pending files has been put in place.
        flushStandardOutput();
        // The files take their places one after another in the order they were prepared: table,
        // labels, overlay, histogram. They do not change as one step, so an exception from one
        // leaves those before it in place.
        for (PendingOutput& output : pending) {
            output.putInPlace();
        }
        // Finding nothing is no failure: the requested outputs are written all the same, the
        // warning suggests what to check, and the exit status stays 0.
        if (survey.readings.empty()) {
            writeWarning("no grain found: is the photograph exposed, and are the open field "
                         "(--flat, --white), the camera and the stage angles those it was taken "
                         "with?");
        }
    });
    return 0;
}

}  // namespace mavo
