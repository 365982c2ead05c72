// `mavo-chart profile IMAGE --from X,Y --to X,Y`: the retardations along a line drawn from the
// thin edge of a wedge or grain inwards, fitted as a path that never decreases.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "cli/usage_error.h"
#include "formats/profile_file.h"
#include "formats/michel_levy_page.h"
#include "imaging/photo_profile.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "cli/photo_question.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "retardation/profile_costs.h"
#include "retardation/retardation_lookup.h"
#include "retardation/interference_order.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

using Point = PixelPoint;

// Turns two pixels of a photograph into a fitted path of retardations and reports it as a summary,
// a file or both. runProfile first settles what the command line alone can decide, then opens the
// photographs, checks the line against their size, and passes its points with the charts to
// profileAlong. The samples that come back feed the CSV or plot writer, the printed summary and
// the closing warning. The output file is prepared before the summary but takes its place after
// it.
struct ProfileValues : PhotoValues {
    std::optional<Point> from;
    std::optional<Point> to;
    std::string output;
};

// Accepts exactly two whole numbers of 0 or more: "10,200" gives x 10 and y 200, while "10",
// "1,2,3" and "-1,5" are usage errors. The upper bounds cannot be tested here, since no image is
// open yet; runProfile compares both ends with the image's size later.
Point pointOf(const std::string& option, const std::string& text) {
    Point point;
    const std::vector<std::string> given = commaFields(text);
    if (given.size() != 2 || !readWholeNumber(given[0], point.x) ||
        !readWholeNumber(given[1], point.y) || point.x < 0 || point.y < 0) {
        throw UsageError(option + " needs a pixel X,Y (column, row from 0), not " +
                         quotedArgument(text));
    }
    return point;
}

// Built on the first call and shared afterwards. The handlers convert their text while the command
// line is read, so a malformed point is refused before any photograph is opened.
const std::vector<Option<ProfileValues>>& table() {
    static const std::vector<Option<ProfileValues>> options = joined(
        photoOptions<ProfileValues>(),
        {{{"--from", nullptr, OptionKind::value, "X,Y",
           "where the line starts: the thin edge, where the retardation is least"},
          [](ProfileValues& v, const std::string& s) { v.from = pointOf("--from", s); }},
         {{"--to", nullptr, OptionKind::value, "X,Y", "where the line ends"},
          [](ProfileValues& v, const std::string& s) { v.to = pointOf("--to", s); }},
         {{"--output", nullptr, OptionKind::value, "FILE",
           "FILE.svg or FILE.png: the colours seen and fitted along the line and the fitted "
           "retardation; FILE.csv (or -): one line per sample"},
          [](ProfileValues& v, const std::string& s) {
              // Called for its check, the result unused: a name it refuses fails here, before the
              // long work. runProfile calls it again for the format.
              plotFileOf(s, "the profile", true);
              v.output = s;
          }}});
    return options;
}

// The limits and costs in the text come from the constants themselves, so a changed constant
// changes the help with it.
std::string profileHelp() {
    return helpText(
        {{"mavo-chart profile IMAGE --from X,Y --to X,Y [OPTION]...",
          "mavo-chart profile IMAGE1 IMAGE2 IMAGE3... --stage A1,A2,A3,... --from X,Y --to X,Y "
          "[OPTION]..."},
         {"Samples the colours along a line, one sample per pixel step, and fits the path of "
          "retardations that never decreases along the line and best matches them (dynamic "
          "programming over the chart's rows, the sum of dE*ab least). Draw the line from the "
          "thin edge of a wedge or grain inwards: the orders are counted up from the edge, so the "
          "retardation at the far end, its order and the fit's mean dE*ab are told. A warning says "
          "when that mean is above dE*ab " +
              numberText(kLikeColourDistance) +
              ": the colours do not rise along the chart, as when the line starts at the thick "
              "end.",
          "A near-neutral grey that map reads by its brightness, as a grey of the first order, "
          "is read so here too: the fit weighs it against the first order's rows up to its "
          "white by the lightness between each and map's reading (0 there), against the rows "
          "past that white by dE*ab and " +
              numberText(kDisplacedRowCost) +
              " more, and the mean counts it so. A sample that map flags lower-bound and the fit "
              "reads in the first order is a lower bound here too: the CSV flags it (and clipped "
              "samples), the summary counts them.",
          "The image options are map's: --flat divides by the open field, --white gives its "
          "levels, without either they are estimated from the image. A line of at most " +
              std::to_string(kLargestProfileSamples) + " samples."},
         profileOptions(),
         {"mavo-chart profile wedge.png --flat open.png --from 10,200 --to 900,200",
          "mavo-chart profile grain.tif --from 40,12 --to 160,80 --output profile.svg"},
         ""});
}

}  // namespace

std::vector<OptionDescription> profileOptions() { return descriptionsOf(table()); }

int runProfile(const std::vector<std::string>& words) {
    ProfileValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart profile", values, profileHelp);
    // No line means openCommand has left nothing to run, which counts as success.
    if (!line) {
        return 0;
    }
    const std::vector<std::string> imagePaths = imagePathsOf(
        line->operands, values,
        "profile needs an image: mavo-chart profile IMAGE --from X,Y --to X,Y");
    // The ends are optionals so that a missing one can be told from the valid pixel 0,0.
    if (!values.from || !values.to) {
        throw UsageError("profile needs the line: --from X,Y and --to X,Y");
    }
    if (values.from->x == values.to->x && values.from->y == values.to->y) {
        throw UsageError("--from and --to are the same pixel: a profile needs a line, from the "
                         "thin edge inwards");
    }
    readCalibration(values);
    const PhotoCharts charts = chartsAsked(values, false);
    // "-" stands for standard output and an empty name for no file, so neither can overwrite an
    // input; a real name is compared with the inputs before anything is opened.
    if (!values.output.empty() && values.output != "-") {
        refuseClashingFiles({{"--output", values.output}},
                            inputFiles(imagePaths, values, std::nullopt));
    }
    // Declared before the photographs on purpose: locals are destroyed in reverse order, so the
    // opened images go first, then the font caches, and the library last.
    const VipsLibrary library("mavo-chart");
    const FontCachesRelease fonts;  // the plots' text
    OpenedPhotos photos = openPhotos(photoFilesOf(imagePaths, values, std::nullopt));
    // Comes before profileAlong, because the samples are read against the open field that is
    // settled here.
    findOpenField(imagePaths.front(), values.whiteLevels, charts.rows, charts.question, photos);
    // Testing the two ends is enough, as a straight line between two pixels inside a rectangle
    // stays inside it. Columns and rows count from 0, so in an image 1000 wide the last valid x is
    // 999 and x = 1000 is refused.
    for (const Point& end : {*values.from, *values.to}) {
        if (end.x >= photos.image.width || end.y >= photos.image.height) {
            throw UsageError("the line leaves the image of " + std::to_string(photos.image.width) +
                             " x " + std::to_string(photos.image.height) + " pixels at " +
                             std::to_string(end.x) + "," + std::to_string(end.y));
        }
    }
    std::vector<Point> along;
    // The message of pointsAlong is passed on as it is, now as a usage error; the fit's failure
    // below gets a message of its own instead.
    try {
        along = pointsAlong(*values.from, *values.to);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
    PhotoProfile profile;
    try {
        profile = profileAlong(photos.sources(), charts.rows, charts.question, along);
    } catch (const std::invalid_argument&) {
        throw UsageError("no retardation fits the line: every sample is too dark to carry a hue "
                         "or outside the limits");
    }
    // A reference into profile, not a copy: profile must stay alive and unchanged while the
    // writers and the summary use it.
    const std::vector<ProfileSample>& samples = profile.samples;
    const std::size_t dark = profile.dark;
    const std::size_t clipped = profile.clipped;
    const std::size_t lowerBound = profile.lowerBound;
    const double meanMisfit = profile.meanMisfit;
    // The summary is told before the file takes its place: a run that fails leaves it as it was.
    PendingOutput output;
    if (!values.output.empty()) {
        const PlotFile format = plotFileOf(values.output, "the profile", true);
        output = prepareOutput(values.output, [&](std::FILE* file) {
            if (format == PlotFile::csv) {
                writeProfileCsv(samples, file);
            } else {
                writeProfilePlot(samples, format == PlotFile::svg ? PlotFormat::svg : PlotFormat::png,
                                 file);
            }
        });
    }
    // With "-" the CSV itself goes to standard output, and a summary there would mix with its
    // lines.
    if (values.output != "-") {
        // The fitted path never decreases, so the last sample carries the largest retardation, and
        // its order is the highest reached. Both back() here and front() below need at least one
        // sample.
        const double endNm = samples.back().fittedNm;
        std::string flagged;
        // The counts appear together or not at all. Dark 3, clipped 0 and lower-bound 2 give "
        // (left out as dark 3; flagged clipped 0, lower-bound 2)"; three zeros leave the summary
        // with the plain sample count.
        if (dark > 0 || clipped > 0 || lowerBound > 0) {
            flagged = " (left out as dark " + std::to_string(dark) + "; flagged clipped " +
                      std::to_string(clipped) + ", lower-bound " + std::to_string(lowerBound) +
                      ")";
        }
        // The mean is rounded to two decimals for reading: 3.14159 becomes 314.159, then 314, then
        // 3.14.
        std::printf("profile of %zu samples%s, %s\nstart %s nm, end %s nm, %s order, mean dE*ab %s\n",
                    samples.size(), flagged.c_str(),
                    comparisonLine(values, charts.question, photos).c_str(),
                    numberText(samples.front().fittedNm).c_str(), numberText(endNm).c_str(),
                    ordinal(interferenceOrder(endNm)).c_str(),
                    numberText(std::round(100.0 * meanMisfit) / 100.0).c_str());
        flushStandardOutput();
    }
    // Must stay after the flush above, whose exception would otherwise come too late to spare the
    // old file. It also runs without --output, on the PendingOutput as first made.
    output.putInPlace();
    notePhotographs(photos);
    // Compares the unrounded mean, so a mean just over the limit can be printed as the limit
    // itself. A poor fit is a warning and not a failure: the file is in place by now and the
    // command still returns 0.
    if (meanMisfit > kLikeColourDistance) {
        writeWarning("the fit is poor: the colours along the line are dE*ab " +
                     numberText(std::round(100.0 * meanMisfit) / 100.0) +
                     " from the chart's on average (more than " +
                     numberText(kLikeColourDistance) +
                     "); the line may start at the thick end: draw it from the thin edge inwards "
                     "(swap --from and --to)");
    }
    return 0;
}

}  // namespace mavo
