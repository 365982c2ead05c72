// `mavo-chart map IMAGE --output OUT...`: the retardation of every pixel of a photograph, as a
// float TIFF, a false-colour PNG with its legend and CSV lines, any of them from one run, with a
// summary on standard output and, on a terminal, the run's progress.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "cli/map_options.h"
#include "cli/usage_error.h"
#include "formats/histogram_file.h"
#include "formats/map_csv.h"
#include "formats/map_legend.h"
#include "formats/michel_levy_page.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "cli/photo_question.h"
#include "mavo_chart/kept_answers.h"
#include "output/output_file.h"
#include "output/progress_line.h"
#include "output/standard_streams.h"
#include "output/temporary_file.h"
#include "retardation/field_pixel.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Turns a command line into map files in stages: the option table fills a MapValues, runMap checks
// it, opens the photographs and builds the answers, and the writers leave each result as a
// PendingOutput. Image layers share one pass over the photographs; a CSV asked for beside them
// reads the photographs again. The counts gathered on the way, in one MapStatistics, feed the
// histogram, the summary and the closing warnings, so those steps must come after the writers. The
// pending files are put in place only after the summary is flushed, which is why an earlier
// failure leaves the old files alone. The values of this enum index MapValues::outputs and
// kFormatNames, so their order matters to both.
enum class MapFormat { tiff, png, csv };

// Beyond this many pixels a CSV of one line each is no longer a file to read: ask for a crop.
constexpr double kLargestCsvPixels = 1e6;
// A map whose pixels are this share dark or unlike tells nothing: the photograph or what was said
// of it is wrong, and a warning says so.
constexpr double kNearlyEveryPixel = 0.95;

// The pixels too dark to carry a hue or unlike every colour of the chart, or without an answer.
std::uint64_t pixelsTellingNothing(const MapStatistics& statistics) {
    // The larger count, not the sum, so that a pixel in both groups is not counted twice: with 100
    // pixels, 90 answered and 30 dark or unlike, the result is 30, not 40. The subtraction is
    // unsigned and relies on answered never exceeding pixels.
    return std::max(statistics.darkOrUnlike, statistics.pixels - statistics.answered);
}

// What the command line asked for. The base holds the values that mapFieldOptions fills; the
// members here belong to the options this command adds in table().
struct MapValues : MapFieldValues {
    // --output of each format (tiff, png, csv), where given; "-" is CSV on standard output.
    std::array<std::optional<std::string>, 3> outputs;
    // Empty means the whole image, which rectOf fills in once the photograph's size is known.
    std::optional<PixelRect> crop;
    std::optional<std::string> histogram;
    // This and brightest are results of the fit to a stage series; runMap refuses them when no
    // stage angles were given.
    std::optional<std::string> extinction;
    std::optional<std::string> brightest;
    bool useCache = true;
};

// Indexed by MapFormat, so the names must stay in the order of the enum.
const char* const kFormatNames[] = {"TIFF", "PNG", "CSV"};

// Gives a reference into `values`, not a copy; runMap and layerFiles hold on to it, so `values`
// must outlive that use and its outputs must not change meanwhile.
const std::optional<std::string>& outputOf(const MapValues& values, MapFormat format) {
    return values.outputs[static_cast<std::size_t>(format)];
}

// Looks at --output alone. A run with just --histogram, --extinction or --brightest therefore
// still counts as having no output, and runMap refuses it.
bool anyOutput(const MapValues& values) {
    return std::any_of(values.outputs.begin(), values.outputs.end(),
                       [](const std::optional<std::string>& output) { return output.has_value(); });
}

// Decides by the name alone, without touching the file. It runs while the options are read, so a
// name with no known ending stops the run before any photograph is opened.
MapFormat mapFormatOf(const std::string& path) {
    if (hasExtension(path, ".tif") || hasExtension(path, ".tiff")) {
        return MapFormat::tiff;
    }
    if (hasExtension(path, ".png")) {
        return MapFormat::png;
    }
    if (path == "-" || hasExtension(path, ".csv")) {
        return MapFormat::csv;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) +
                     ": name it FILE.tif, FILE.png or FILE.csv");
}

// Reads "100,100,20,20" as column 100, row 100, width 20, height 20. Only the form and the lower
// limits are checked here; whether the rectangle lies inside the image is left to rectOf, since no
// image is open yet.
PixelRect cropOf(const std::string& text) {
    PixelRect rect{0, 0, 0, 0};
    int* fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    const std::vector<std::string> given = commaFields(text);
    // The count is tested first because the loop below indexes `given` up to 3; with any other
    // number of fields `read` is false and the loop does not start.
    bool read = given.size() == 4;
    for (int i = 0; read && i < 4; ++i) {
        // X and Y (i below 2) may be 0, the first column or row, while W and H must be at least 1,
        // so an accepted rectangle is never empty. The first bad field ends the loop.
        read = readWholeNumber(given[i], *fields[i]) && *fields[i] >= (i < 2 ? 0 : 1);
    }
    if (!read) {
        throw UsageError("--crop needs X,Y,W,H in pixels (W and H at least 1), not " +
                         quotedArgument(text));
    }
    return rect;
}

// Built once, on the first call, and shared by the parser in runMap and the help in mapOptions.
// The options common to map fields come first, then those of this command. Each setter stores into
// MapValues and may throw UsageError for a value it cannot take.
const std::vector<Option<MapValues>>& table() {
    static const std::vector<Option<MapValues>> options = joined(
        mapFieldOptions<MapValues>(),
        {{{"--output", nullptr, OptionKind::repeatable, "FILE",
           "FILE.tif: the value of every pixel as a 32-bit float TIFF, NaN where there is no "
           "answer; FILE.png: the map in false colours (viridis) with a legend, pixels without "
           "an answer black, ambiguous ones greyed, unlike ones grey; FILE.csv (or - for "
           "standard output): "
           "one line per pixel, for small images or a --crop. Give it once for each kind wanted: "
           "the photographs are read and answered once for all of them, and the files appear "
           "together or, when anything fails, none of them"},
          [](MapValues& v, const std::string& s) {
              // The slot is chosen by the format, not by the order given: "b.csv" lands in slot 2
              // even if it is the first --output.
              std::optional<std::string>& output =
                  v.outputs[static_cast<std::size_t>(mapFormatOf(s))];
              // One slot holds one path, so a second file of the same kind is refused instead of
              // silently replacing the first: "a.tif" followed by "b.tiff" fails, since both
              // belong to slot 0.
              if (output) {
                  throw UsageError("--output " + quotedArgument(s) + " is a second " +
                                   kFormatNames[static_cast<std::size_t>(mapFormatOf(s))] +
                                   " map after " + quotedArgument(*output) +
                                   ": give each kind of output once");
              }
              output = s;
          }},
         {{"--crop", nullptr, OptionKind::value, "X,Y,W,H",
           "for CSV: only the rectangle of W x H pixels from column X, row Y"},
          [](MapValues& v, const std::string& s) { v.crop = cropOf(s); }},
         {{"--histogram", nullptr, OptionKind::value, "FILE",
           "the histogram of the decided pixels' retardations (neither ambiguous nor unlike), "
           "10 nm bins: FILE.svg, FILE.png "
           "or FILE.csv (from_nm,to_nm,pixels)"},
          [](MapValues& v, const std::string& s) {
              // The returned format is dropped; the call matters here only if it refuses the name.
              // writeHistogram works the format out again from the same path, with the same
              // arguments.
              plotFileOf(s, "the histogram", false);
              v.histogram = s;
          }},
         {{"--extinction", nullptr, OptionKind::value, "FILE.tif",
           "with --stage: each pixel's extinction angle in degrees (0 to 90, counter-clockwise "
           "from the polariser at the first image's angle) as a 32-bit float TIFF, NaN where "
           "the grain stays dark or the images do not follow an extinction"},
          [](MapValues& v, const std::string& s) {
              if (!hasExtension(s, ".tif") && !hasExtension(s, ".tiff")) {
                  throw UsageError("--extinction writes a TIFF: name it FILE.tif, not " +
                                   quotedArgument(s));
              }
              v.extinction = s;
          }},
         {{"--brightest", nullptr, OptionKind::value, "FILE.png",
           "with --stage: the field as every grain looks at its brightest (on the diagonal), "
           "as an 8-bit sRGB PNG"},
          [](MapValues& v, const std::string& s) {
              if (!hasExtension(s, ".png")) {
                  throw UsageError("--brightest writes a PNG: name it FILE.png, not " +
                                   quotedArgument(s));
              }
              v.brightest = s;
          }},
         {{"--no-cache", nullptr, OptionKind::flag, nullptr,
           "neither read nor write the answers kept between runs (in $XDG_CACHE_HOME/mavo, else "
           "~/.cache/mavo): each single colour's answer depends only on the chart, the limits "
           "and the comparison, never on the photograph, so it is kept for the next map with "
           "the same setting"},
          [](MapValues& v, const std::string&) { v.useCache = false; }}});
    return options;
}

// The map's description, with what this command writes besides the map.
std::vector<std::string> mapHelpDescription() {
    // Text is appended to the third and fourth paragraphs by index, so mapDescription must give at
    // least four, and reordering them there would put these sentences under the wrong subject.
    std::vector<std::string> description = mapDescription();
    description[2] += " The summary on standard output counts them and gives the quartiles of the "
                      "answered retardations and the peaks of the decided ones (neither ambiguous "
                      "nor unlike). On a terminal, a map that runs longer than about two seconds "
                      "shows its progress on standard error.";
    description[3] += " --extinction and --brightest write the fit's other results.";
    return description;
}

std::string mapHelp() {
    return helpText(
        {{"mavo-chart map IMAGE --output FILE [OPTION]...",
          "mavo-chart map IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,... --output FILE [OPTION]..."},
         mapHelpDescription(),
         mapOptions(),
         {"mavo-chart map section.png --flat open.png --output section.tif",
          "mavo-chart map section.png --flat open.png --output map.png --histogram hist.svg",
          "mavo-chart map section.png --flat open.png --output map.tif --output map.png",
          "mavo-chart map a.png --with-plate b.png --plate 530 --flat open.png --output map.tif",
          "mavo-chart map section.tif --flat open.tif --crop 100,100,20,20 --output -",
          "mavo-chart map section-0.jpg section-22.5.jpg section-45.jpg section-67.5.jpg --stage "
          "0,22.5,45,67.5 --flat open.jpg --illuminant a --output map.tif --extinction ext.tif"},
         ""});
}

// A count estimated, rounded to three significant figures.
std::string estimateText(double count) {
    // Small counts are given to the nearest whole number. This branch also keeps 0 away from the
    // logarithm below, which would be minus infinity.
    if (count < 1000.0) {
        return std::to_string(std::llround(count));
    }
    // The step is the place value of the third significant figure. For 123456 the logarithm's
    // floor is 5, the step is 10^3, and 123.456 rounds to 123, giving 123000.
    const double step = std::pow(10.0, std::floor(std::log10(count)) - 2.0);
    return std::to_string(std::llround(std::round(count / step) * step));
}

// `answers` (single colours or pairs) and, for a stage series with the plate, the series alone.
void printSummary(const MapValues& values, const MapQuestion& question,
                  const std::optional<MapQuestion>& seriesAlone, const OpenedPhotos& photos,
                  const PixelRect& rect, const MapStatistics& statistics,
                  const MapAnswers& answers, const MapAnswers* alone) {
    // A stage series with the plate: the comparison of the series alone, and the pairs' own.
    const MapQuestion& compared = seriesAlone ? *seriesAlone : question;
    // The whole summary is gathered in one string and written by a single call at the end. Nothing
    // here checks that write; runMap flushes standard output straight afterwards, before it puts
    // any file in place.
    std::string text = "map of " + std::to_string(rect.width) + " x " +
                       std::to_string(rect.height) + " pixels, " +
                       comparisonLine(values, compared, photos) + "\n";
    text += "pixels " + std::to_string(statistics.pixels) + ", answered " +
            std::to_string(statistics.answered) + " (" +
            percentText(statistics.answered, statistics.pixels) + ")\n";
    // Only a stage series with the plate has both kinds of answer: pixels that could be paired,
    // and the rest, which fall back on the series alone. The remark on dimmed rows appears when
    // the pairs are compared differently from the series.
    if (seriesAlone) {
        text +=
            "paired with the plate " + std::to_string(statistics.paired) + " (" +
            percentText(statistics.paired, statistics.pixels) +
            "): near a diagonal at the first angle (sin^2 2t >= " + numberText(kPlateNearDiagonal) +
            ") and telling the order" +
            (question.comparison == compared.comparison ? "" : ", each row as it is or dimmed") +
            "; the others from the series alone\n";
    }
    text += "flagged: dark " + std::to_string(statistics.dark) + ", clipped " +
            std::to_string(statistics.clipped) + ", ambiguous " +
            std::to_string(statistics.ambiguous) + ", unlike " + std::to_string(statistics.unlike) +
            ", lower-bound " + std::to_string(statistics.lowerBound) + ", brighter " +
            std::to_string(statistics.brighter) + "\n";
    // When the ambiguous pixels are as many as the answered ones, no decided pixel is left to take
    // quartiles or peaks from. With no answered pixel at all, neither this branch nor the next
    // adds a line.
    if (statistics.answered > 0 && statistics.ambiguous >= statistics.answered) {
        text += "every answered pixel is ambiguous: no quartiles or peaks to tell (an open field, "
                "the lambda-plate or a stage series tells the orders apart)\n";
    } else if (statistics.answered > 0) {
        text += "retardation (nm): lower quartile " +
                numberText(retardationQuantileNm(statistics, 0.25)) + ", median " +
                numberText(retardationQuantileNm(statistics, 0.5)) + ", upper quartile " +
                numberText(retardationQuantileNm(statistics, 0.75)) + "\n";
        // The birefringence line follows whether a thickness is known, not which quantity the map
        // holds, so a retardation map with a thickness gets it too.
        if (values.thicknessUm) {
            text += "birefringence at " + numberText(*values.thicknessUm) + " um: median " +
                    significantText(birefringenceOf(retardationQuantileNm(statistics, 0.5),
                                                    *values.thicknessUm),
                                    3) +
                    "\n";
        }
        text += "peaks (nm):";
        for (const HistogramBin& peak : histogramPeaks(retardationHistogram(statistics), 5)) {
            // The share is of the answered pixels, ambiguous ones included, so the shares of the
            // peaks need not add up to 100 percent.
            text += " " + numberText(peak.fromNm) + "-" + numberText(peak.toNm) + " (" +
                    percentText(peak.pixels, statistics.answered) + ")";
        }
        text += "\n";
    }
    // Single colours were searched either by `answers` itself or, when that holds pairs, by the
    // series alone. Pairs without a series have no such count, and the line is left out.
    if (!answers.pairs() || alone != nullptr) {
        // `alone` is dereferenced only when `answers` holds pairs, and the condition above has
        // then already shown that it is not null.
        const MapAnswers& single = answers.pairs() ? *alone : answers;
        text += "distinct colours searched " + std::to_string(single.distinctColours()) + "\n";
        if (single.briefsTaken() > 0) {
            text += "colours answered in earlier runs, kept " +
                    std::to_string(single.briefsTaken()) + "\n";
        }
    }
    // The number of pairs is an estimate, hence "about" and the rounding by estimateText, unlike
    // the count of single colours above, which is printed in full.
    if (answers.pairs()) {
        text += "distinct colour pairs searched about " + estimateText(answers.distinctPairs()) +
                "\n";
    }
    std::fputs(text.c_str(), stdout);
}

// Needs finished statistics, so runMap calls it after the images and the CSV. The result is
// pending: the file at `path` is not replaced until the caller puts it in place.
PendingOutput writeHistogram(const std::string& path, const MapStatistics& statistics) {
    const std::vector<HistogramBin> bins = retardationHistogram(statistics);
    const PlotFile format = plotFileOf(path, "the histogram", false);
    // The lambda borrows the local bins and format by reference, so it has to run before this
    // function returns.
    return prepareOutput(path, [&](std::FILE* file) {
        if (format == PlotFile::csv) {
            writeHistogramCsv(bins, file);
        } else {
            writeHistogramPlot(bins, format == PlotFile::svg ? PlotFormat::svg : PlotFormat::png,
                               file);
        }
    });
}

// Gives the rectangle that a CSV covers and the summary reports, checked against the opened image.
// It can run only once the photograph is open, but before any pixel is answered, so a bad --crop
// costs little time.
PixelRect rectOf(const MapValues& values, const Photograph& image) {
    if (values.crop && (outputOf(values, MapFormat::tiff) || outputOf(values, MapFormat::png))) {
        throw UsageError("--crop is for CSV: a TIFF or PNG map is of the whole image");
    }
    const PixelRect whole{0, 0, image.width, image.height};
    const PixelRect rect = values.crop.value_or(whole);
    // Summed as double, because x + width could overflow an int. With an image 640 wide, a crop of
    // 20 columns from column 630 gives 650 and is refused; from column 620 it gives 640 and just
    // fits.
    if (static_cast<double>(rect.x) + rect.width > image.width ||
        static_cast<double>(rect.y) + rect.height > image.height) {
        throw UsageError("--crop reaches beyond the image of " + std::to_string(image.width) +
                         " x " + std::to_string(image.height) + " pixels");
    }
    // The product is taken as double for the same reason. 1000 x 1000 pixels are exactly the limit
    // and pass; 1001 x 1000 do not. The limit applies to the crop, not to the image, and a run
    // without a CSV is not held to it.
    if (outputOf(values, MapFormat::csv) &&
        static_cast<double>(rect.width) * rect.height > kLargestCsvPixels) {
        throw UsageError("a CSV of " + std::to_string(rect.width) + " x " +
                         std::to_string(rect.height) +
                         " pixels is too long to read: give a --crop of at most a million pixels, "
                         "or write a .tif");
    }
    return rect;
}

// Before any work: outputs that would replace each other or an input, and a TIFF for a target it
// cannot be written to (its directories are written last and point back into the file).
void refuseImpossibleOutputs(const MapValues& values, const std::vector<std::string>& imagePaths) {
    std::vector<NamedFile> outputs;
    for (const std::optional<std::string>& output : values.outputs) {
        // "-" is standard output, not a file, so it can neither clash with another output nor
        // overwrite an input.
        if (output && *output != "-") {
            outputs.push_back({"--output", *output});
        }
    }
    if (values.histogram) {
        outputs.push_back({"--histogram", *values.histogram});
    }
    if (values.extinction) {
        outputs.push_back({"--extinction", *values.extinction});
    }
    if (values.brightest) {
        outputs.push_back({"--brightest", *values.brightest});
    }
    // Called once the list is complete, so that the outputs are compared with one another as well
    // as with the photographs and the other input files.
    refuseClashingFiles(outputs, inputFiles(imagePaths, values, values.withPlate));
    // The pointers allow the two optional paths to be visited without copying them; the first star
    // reaches the optional, the second its path. An option that was not given is skipped.
    for (const std::optional<std::string>* tiff :
         {&outputOf(values, MapFormat::tiff), &values.extinction}) {
        if (*tiff && !canSeekIn(**tiff)) {
            throw UsageError("cannot write " + quotedArgument(**tiff) +
                             ": a TIFF needs a file it can seek in, not a FIFO, a pipe or a "
                             "terminal; write it to a file");
        }
    }
}

// An image of the map and the file it goes to.
struct LayerFile {
    MapLayer layer;
    std::string path;
};

// The images a run writes: --output's TIFF and PNG, --extinction and --brightest.
std::vector<LayerFile> layerFiles(const MapValues& values) {
    // The order of this list carries meaning: writeLayers asks for its layers in the same order
    // and later pairs layer i with files[i].
    std::vector<LayerFile> files;
    const std::pair<MapLayer, const std::optional<std::string>*> given[] = {
        {MapLayer::value, &outputOf(values, MapFormat::tiff)},
        {MapLayer::falseColour, &outputOf(values, MapFormat::png)},
        {MapLayer::extinction, &values.extinction},
        {MapLayer::brightest, &values.brightest}};
    for (const auto& [layer, path] : given) {
        if (*path) {
            files.push_back({layer, **path});
        }
    }
    return files;
}

// The images of `files`, from one pass over the photographs, each written whole and left pending
// in `outputs`. Gives what was counted on the way. `wholeAnswers`: the pixels a CSV answers
// afterwards.
MapStatistics writeLayers(const std::vector<LayerFile>& files, const MapValues& values,
                          const OpenedPhotos& photos, const MapAnswers& answers,
                          const MapAnswers* seriesAlone, const LookupLimits& limits,
                          const std::optional<PixelRect>& wholeAnswers, ProgressLine* progress,
                          std::vector<PendingOutput>& outputs) {
    MapPicture picture;
    picture.wholeAnswers = wholeAnswers;
    // Drops any layers a new MapPicture starts with, so that the indices in picture.layers match
    // those in `files`.
    picture.layers.clear();
    for (const LayerFile& file : files) {
        picture.layers.push_back(file.layer);
    }
    if (values.quantity == Quantity::birefringence) {
        // The factor from nanometres of retardation to birefringence, with the thickness in
        // micrometres: at 30 um it is 1/30000, so 300 nm become 0.01. The thickness must be set
        // whenever birefringence is asked, since it is dereferenced here without a test.
        picture.valuePerNm = 1.0 / (1000.0 * *values.thicknessUm);
    }
    // The span follows from the limits of the search, not from the values found, so maps made with
    // the same limits share one colour scale. The legend below is given the same two ends.
    const RetardationSpan span = spanWithin(limits);
    picture.lowestNm = span.lowestNm;
    picture.highestNm = span.highestNm;
    PhotoMap map(photos.sources(), answers, picture, seriesAlone);
    if (progress != nullptr) {
        map.reportProgress([progress](std::uint64_t pixels) { progress->advance(pixels); });
    }
    if (map.layered()) {
        // The map's answers go into a temporary image, from which the layers are then read. The
        // file's name has to be taken before the handle is moved into answerOnce, because `file`
        // no longer owns the image after that.
        VipsHandle file = newTemporaryImage();
        // Removed on an interrupting signal too; the name goes once the file is read back.
        const TemporaryName removed(fileNameOf(file));
        map.answerOnce(std::move(file));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The lambda captures `i`, `map` and `files` by reference, so each file has to be written
        // within this call, before the loop moves on.
        outputs.push_back(prepareOutput(files[i].path, [&](std::FILE* file) {
            try {
                const VipsHandle image = map.layer(i);
                switch (files[i].layer) {
                    case MapLayer::falseColour:
                        // Only the false-colour image gets a legend. It takes the ends and the
                        // factor from `picture`, so its scale agrees with the colours of the
                        // pixels.
                        saveImage(withLegend(image.get(),
                                             {picture.lowestNm, picture.highestNm,
                                              picture.valuePerNm,
                                              values.quantity == Quantity::birefringence
                                                  ? "birefringence"
                                                  : "retardation (nm)"})
                                      .get(),
                                  SavedFormat::png, file);
                        break;
                    case MapLayer::brightest:
                        saveImage(image.get(), SavedFormat::png, file);
                        break;
                    case MapLayer::value:
                    case MapLayer::extinction:
                    // layerFiles never asks for the flags or key layers; they are listed so that
                    // the switch covers them.
                    case MapLayer::flags:
                    case MapLayer::key:
                        saveImage(image.get(), SavedFormat::tiff, file);
                        break;
                }
            } catch (const std::runtime_error&) {
                map.requireSourcesRead();  // a source that failed is the reason, if one did
                throw;
            }
        }));
    }
    // Read last, after the loop has saved the images. The counts are then those of the whole
    // image, whatever --crop says.
    return map.statisticsAfterSave();
}

}  // namespace

// Taken from the same table that openCommand parses with, so an option added there appears in the
// help as well.
std::vector<OptionDescription> mapOptions() { return descriptionsOf(table()); }

// Gives 0 on success; failures leave as exceptions, which main turns into one line and status 2.
// The steps run from cheap to costly: the command line is checked before the photographs are
// opened, and the rectangle before any pixel is answered.
int runMap(const std::vector<std::string>& words) {
    MapValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart map", values, mapHelp);
    // No command line came back, so there is nothing to map, and the run counts as a success.
    if (!line) {
        return 0;
    }
    const std::vector<std::string> imagePaths = imagePathsOf(
        line->operands, values, "map needs an image: mavo-chart map IMAGE --output FILE");
    if ((values.extinction || values.brightest) && values.stageDeg.empty()) {
        throw UsageError(std::string(values.extinction ? "--extinction" : "--brightest") +
                         " needs a stage series: IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,...");
    }
    if (!anyOutput(values)) {
        throw UsageError("say where the map goes: --output FILE.tif, FILE.png or FILE.csv");
    }
    refuseUnfitMapValues(values);
    readCalibration(values);
    const PhotoCharts charts = chartsAsked(values, values.withPlate.has_value());
    refuseImpossibleOutputs(values, imagePaths);
    // Declared before the photographs, the answers and the pending outputs. Locals are destroyed
    // in reverse order, so the library outlasts everything below that uses it.
    const VipsLibrary library("mavo-chart");
    const FontCachesRelease fonts;  // the legend's and the plots' text
    OpenedPhotos photos = openPhotos(photoFilesOf(imagePaths, values, values.withPlate));
    // Has to come before the first pixel is answered. The white it leaves in `photos` is handed on
    // to the second opening for the CSV further down.
    findOpenField(imagePaths.front(), values.whiteLevels, charts.rows, charts.question, photos);
    const PixelRect rect = rectOf(values, photos.image);
    // The plate's rows are passed as a pointer into `charts`, null when there is no plate, so
    // `charts` must live as long as the answers.
    MapAnswers answers(charts.rows, charts.plate ? &*charts.plate : nullptr, charts.question);
    std::optional<MapAnswers> seriesAlone;
    if (charts.seriesAlone) {
        seriesAlone.emplace(charts.rows, nullptr, *charts.seriesAlone);
    }
    // Tied to the answers for single colours: those of the series when one stands beside the
    // pairs, otherwise `answers`. It is made before any pixel is answered, so that earlier runs'
    // answers can be used, and it writes only when keep() is called at the end.
    const KeptAnswers kept(seriesAlone ? *seriesAlone : answers, values.useCache);
    const MapAnswers* alone = seriesAlone ? &*seriesAlone : nullptr;
    const std::vector<LayerFile> layers = layerFiles(values);
    const std::optional<std::string>& csv = outputOf(values, MapFormat::csv);
    // Not while the CSV itself goes to the terminal.
    std::optional<ProgressLine> progress;
    if (!(csv == "-" && isatty(STDOUT_FILENO) == 1)) {
        const auto pixels = [](int width, int height) {
            // Both sides are widened before they are multiplied, since the product of two ints
            // could overflow for a large image.
            return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        };
        // The total counts the work, not the distinct pixels: one pass over the image for the
        // layers, however many there are, plus the CSV's rectangle. A 4000 x 3000 image with a 20
        // x 20 CSV makes 12000400.
        progress.emplace("map",
                         (layers.empty() ? 0 : pixels(photos.image.width, photos.image.height)) +
                             (csv ? pixels(rect.width, rect.height) : 0),
                         progressDelay());
    }
    // Every output is written whole and the summary told before any file takes its place:
    // a run that fails leaves the old files as they were.
    std::vector<PendingOutput> outputs;
    MapStatistics statistics;
    if (!layers.empty()) {
        statistics = writeLayers(layers, values, photos, answers, alone, charts.question.limits,
                                 csv ? std::optional<PixelRect>(rect) : std::nullopt,
                                 progress ? &*progress : nullptr, outputs);
    }
    if (csv) {
        // A photograph streams once: the CSV after the images reads its own.
        std::optional<OpenedPhotos> again;
        if (!layers.empty()) {
            PhotoFiles files = photoFilesOf(imagePaths, values, values.withPlate);
            // The same JPEGs were opened earlier in this run, so their check is marked as done.
            files.jpegsChecked = true;
            again = openPhotos(files);
            // Carried over instead of being looked for again, so that the CSV and the images rest
            // on the same white.
            again->white = photos.white;
        }
        const OpenedPhotos& csvPhotos = again ? *again : photos;
        // writeMapCsv counts into this object, so it starts afresh; otherwise pixels already
        // counted for the images would count twice. With a CSV, the summary, the histogram and the
        // warnings therefore describe the CSV's rectangle.
        statistics = MapStatistics();
        outputs.push_back(prepareOutput(*csv, [&](std::FILE* file) {
            writeMapCsv(csvPhotos.sources(), answers, alone, rect, file, statistics,
                        [&](std::uint64_t pixels) {
                            if (progress) {
                                progress->advance(pixels);
                            }
                        });
        }));
    }
    // Waits until the statistics are final, whichever of the two writers above filled them last.
    if (values.histogram) {
        outputs.push_back(writeHistogram(*values.histogram, statistics));
    }
    if (progress) {
        // Ends the progress line before the summary, so that the two do not mix on a terminal.
        progress->finish();
    }
    // A CSV on standard output must not have the summary's lines mixed into it, so none is
    // printed. Without any CSV the optional is empty, which differs from "-", and the summary is
    // told.
    if (csv != "-") {
        printSummary(values, charts.question, charts.seriesAlone, photos, rect, statistics,
                     answers, alone);
        // Flushed here and not left to the closing in main, so that a failed write is noticed
        // while the old files are still untouched.
        flushStandardOutput();
    }
    for (PendingOutput& output : outputs) {
        output.putInPlace();
    }
    // Reached only when the outputs are in place; a run that failed earlier does not store its
    // answers.
    kept.keep();
    notePhotographs(photos);
    // Warns from more than half: 51 of 100 brighter pixels do, 50 do not. This cause goes first,
    // and at most one of the two warnings is given. The second needs at least one pixel, since 0
    // of 0 would otherwise pass its test; 96 of 100 telling nothing is enough for it. Neither
    // changes the status, as the files are already written.
    if (2 * statistics.brighter > statistics.pixels) {
        writeWarning(percentText(statistics.brighter, statistics.pixels) +
                     " of the pixels are brighter than crossed polars pass any grain: is the "
                     "analyser in, and the open field taken with the same settings?");
    } else if (statistics.pixels > 0 &&
               static_cast<double>(pixelsTellingNothing(statistics)) >=
                   kNearlyEveryPixel * static_cast<double>(statistics.pixels)) {
        writeWarning(percentText(pixelsTellingNothing(statistics), statistics.pixels) +
                     " of the pixels are dark or unlike every colour of the chart: is the "
                     "photograph exposed, and are the open field (--flat, --white), the camera "
                     "and the stage angles those it was taken with?");
    }
    return 0;
}

}  // namespace mavo
