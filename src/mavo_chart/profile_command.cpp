// `mavo-chart profile IMAGE --from X,Y --to X,Y`: the retardations along a line drawn from the
// thin edge of a wedge or grain inwards, fitted as a path that never decreases.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "formats/profile_file.h"
#include "formats/michel_levy_page.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "mavo_chart/photo_question.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "retardation/interference_order.h"
#include "retardation/profile_costs.h"
#include "retardation/retardation_lookup.h"
#include "retardation/retardation_profile.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// The fit keeps one choice per row and sample (4 bytes each: 20000 samples are 80 MB) and the
// costs at every row (8 bytes each: 160 MB more), 240 MB in all.
constexpr int kLargestProfileSamples = 20000;

struct Point {
    int x = -1;
    int y = -1;
};

struct ProfileValues : PhotoValues {
    std::optional<Point> from;
    std::optional<Point> to;
    std::string output;
};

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
              plotFileOf(s, "the profile", true);
              v.output = s;
          }}});
    return options;
}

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

std::vector<Point> pointsAlong(const Point& from, const Point& to) {
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    if (steps + 1 > kLargestProfileSamples) {
        throw UsageError("the line has " + std::to_string(steps + 1) + " samples; at most " +
                         std::to_string(kLargestProfileSamples) + " are fitted");
    }
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        points.push_back({static_cast<int>(std::lround(from.x + (to.x - from.x) * t)),
                          static_cast<int>(std::lround(from.y + (to.y - from.y) * t))});
    }
    return points;
}

// Each point answered as map answers its pixel, read row by row down the points' rows.
std::vector<FieldPixel> pixelsAt(const OpenedPhotos& photos, const MapAnswers& answers,
                                 const std::vector<Point>& points) {
    int left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const MapSources sources = photos.sources();
    const FieldCalibration calibration = calibrationOf(sources);
    PixelPipeline pipeline(calibration, answers);
    FieldLevels levels;
    std::vector<FieldPixel> pixels(points.size());
    readRows(readOrder(sources), left, top, right - left + 1, bottom - top + 1,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 for (std::size_t i = 0; i < points.size(); ++i) {
                     if (points[i].y == y) {
                         levelsAt(sources, rows, left, points[i].x, y, levels);
                         pixels[i] = pipeline.answer(levels, AnswerDetail::whole);
                     }
                 }
             });
    return pixels;
}

}  // namespace

std::vector<OptionDescription> profileOptions() { return descriptionsOf(table()); }

int runProfile(const std::vector<std::string>& words) {
    ProfileValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart profile", values, profileHelp);
    if (!line) {
        return 0;
    }
    const std::vector<std::string> imagePaths = imagePathsOf(
        line->operands, values,
        "profile needs an image: mavo-chart profile IMAGE --from X,Y --to X,Y");
    if (!values.from || !values.to) {
        throw UsageError("profile needs the line: --from X,Y and --to X,Y");
    }
    if (values.from->x == values.to->x && values.from->y == values.to->y) {
        throw UsageError("--from and --to are the same pixel: a profile needs a line, from the "
                         "thin edge inwards");
    }
    readCalibration(values);
    const PhotoCharts charts = chartsAsked(values, false);
    if (!values.output.empty() && values.output != "-") {
        refuseClashingFiles({{"--output", values.output}},
                            inputFiles(imagePaths, values, std::nullopt));
    }
    const VipsLibrary library("mavo-chart");
    const FontCachesRelease fonts;  // the plots' text
    OpenedPhotos photos = openPhotos(photoFilesOf(imagePaths, values, std::nullopt));
    findOpenField(imagePaths.front(), values.whiteLevels, charts.rows, charts.question, photos);
    for (const Point& end : {*values.from, *values.to}) {
        if (end.x >= photos.image.width || end.y >= photos.image.height) {
            throw UsageError("the line leaves the image of " + std::to_string(photos.image.width) +
                             " x " + std::to_string(photos.image.height) + " pixels at " +
                             std::to_string(end.x) + "," + std::to_string(end.y));
        }
    }
    const std::vector<Point> along = pointsAlong(*values.from, *values.to);
    const MapAnswers answers(charts.rows, nullptr, charts.question);
    const std::vector<FieldPixel> pixels = pixelsAt(photos, answers, along);
    // Each sample's colour is the one map answers at its pixel (its key's); a dark sample has no
    // hue to read and is left out of the fit, as map leaves it unanswered. A grey that map reads
    // by its brightness is weighed so that the fit reads it so too (ProfileCosts).
    const ComparedRows rows = rowsAsShown(charts.rows);
    const ProfileCosts weigh(rows, charts.question);
    std::vector<std::size_t> kept;  // the samples fitted, by their place in `along`
    std::vector<Vector3> colours;
    std::vector<int> greyRows;
    std::vector<std::vector<double>> costs;
    std::size_t dark = 0;
    std::size_t clipped = 0;
    for (std::size_t i = 0; i < along.size(); ++i) {
        clipped += (pixels[i].answer.flags & kClippedPixel) != 0 ? 1 : 0;
        if ((pixels[i].answer.flags & kDarkPixel) != 0) {
            ++dark;
            continue;
        }
        kept.push_back(i);
        colours.push_back(linearOfKey(pixels[i].keys.plain));
        SampleCosts sample = weigh.of(colours.back());
        greyRows.push_back(sample.greyRow);
        costs.push_back(std::move(sample.perRow));
    }
    ProfileFit fit;
    try {
        if (costs.empty()) {
            throw std::invalid_argument("every sample is dark");
        }
        fit = fitRisingProfile(costs);
    } catch (const std::invalid_argument&) {
        throw UsageError("no retardation fits the line: every sample is too dark to carry a hue "
                         "or outside the limits");
    }
    std::vector<ProfileSample> samples;
    std::size_t lowerBound = 0;
    double meanMisfit = 0.0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::size_t i = kept[k];
        const int row = fit.rows[k];
        // The sample's own distance from its row, as map tells it for that row.
        const double distance =
            rowDistance(labFromLinearSrgb(colours[k]), luminanceOfLinearSrgb(colours[k]), rows,
                        static_cast<std::size_t>(row), charts.question.limits,
                        charts.question.comparison);
        // Lower-bound where map says so and the fit, too, reads a grey of the first order.
        unsigned flags = pixels[i].answer.flags & kClippedPixel;
        if ((pixels[i].answer.flags & kLowerBoundPixel) != 0 &&
            interferenceOrder(rows.retardationNm[row]) == 1) {
            flags |= kLowerBoundPixel;
            ++lowerBound;
        }
        samples.push_back({along[i].x, along[i].y, eightBitSrgb(colours[k]),
                           rows.retardationNm[row], charts.rows[row].shown, distance, flags});
        meanMisfit += weigh.misfit(fit.distance[k], greyRows[k], row) /
                      static_cast<double>(kept.size());
    }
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
    if (values.output != "-") {
        const double endNm = samples.back().fittedNm;
        std::string flagged;
        if (dark > 0 || clipped > 0 || lowerBound > 0) {
            flagged = " (left out as dark " + std::to_string(dark) + "; flagged clipped " +
                      std::to_string(clipped) + ", lower-bound " + std::to_string(lowerBound) +
                      ")";
        }
        std::printf("profile of %zu samples%s, %s\nstart %s nm, end %s nm, %s order, mean dE*ab %s\n",
                    samples.size(), flagged.c_str(),
                    comparisonLine(values, charts.question, photos).c_str(),
                    numberText(samples.front().fittedNm).c_str(), numberText(endNm).c_str(),
                    ordinal(interferenceOrder(endNm)).c_str(),
                    numberText(std::round(100.0 * meanMisfit) / 100.0).c_str());
        flushStandardOutput();
    }
    output.putInPlace();
    notePhotographs(photos);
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
