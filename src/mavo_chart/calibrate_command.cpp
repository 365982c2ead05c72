// `mavo-chart calibrate WEDGE --wedge X0,Y0,X1,Y1 --output FILE`: how a camera records the chart's
// colours, fitted from one photograph of a quartz wedge between crossed polars, written as a
// calibration that map and profile read photographs through (--calibration).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/clashing_files.h"
#include "cli/common_options.h"
#include "cli/usage_error.h"
#include "formats/calibration_file.h"
#include "imaging/vips_image.h"
#include "mavo_chart/command_help.h"
#include "mavo_chart/command_opening.h"
#include "mavo_chart/command_table.h"
#include "output/output_file.h"
#include "output/standard_streams.h"
#include "retardation/interference_order.h"
#include "retardation/wedge_fit.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// The most dE*ab left on average by a fit that is taken: beyond it the photograph along the line
// is no wedge (or the camera's levels are not its light's by any curve and matrix).
constexpr double kMostWedgeMeanDeltaE = 6.0;
// Each sample is the mean of the pixels this far either side of the line, across it.
constexpr int kAcrossPx = 8;
// The most samples fitted; a longer line is sampled evenly.
constexpr int kMostWedgeSamples = 800;

// Both ends of the sampled line, as column and row of the photograph. lineOf only lets through
// whole numbers from 0, yet they are kept as doubles because levelsAlong places samples between
// them. The order of the ends carries meaning: x0,y0 is the thin end, and runCalibrate refuses a
// line that does not begin dark there.
struct Line {
    double x0, y0, x1, y1;
};

// Filled by the setters in table() while openCommand reads the command line. An empty wedge or
// output tells runCalibrate that a required option is still wanting, whereas an empty flat is a
// normal run without the open field.
struct CalibrateValues {
    Light light;
    std::optional<Line> wedge;
    std::optional<std::string> flat;
    std::string output;
};

// Reads exactly four whole numbers from 0. The loop is not entered unless there are four fields,
// and it stops at the first bad one, so "0,192,511" and "0,-1,511,192" are both refused. How large
// the numbers may be depends on the photograph, so runCalibrate tests that once the image is open.
Line lineOf(const std::string& text) {
    const std::vector<std::string> given = commaFields(text);
    int numbers[4] = {0, 0, 0, 0};
    bool read = given.size() == 4;
    for (std::size_t i = 0; read && i < 4; ++i) {
        read = readWholeNumber(given[i], numbers[i]) && numbers[i] >= 0;
    }
    if (!read) {
        throw UsageError("--wedge needs the line X0,Y0,X1,Y1 (pixels, column and row from 0), "
                         "not " + quotedArgument(text));
    }
    return {static_cast<double>(numbers[0]), static_cast<double>(numbers[1]),
            static_cast<double>(numbers[2]), static_cast<double>(numbers[3])};
}

// Built on the first call and then shared: openCommand applies the setters, calibrateOptions
// passes on the descriptions. The --wedge setter parses its value at once, so a malformed line is
// refused before any photograph is opened.
const std::vector<Option<CalibrateValues>>& table() {
    static const std::vector<Option<CalibrateValues>> options = {
        {{"--wedge", nullptr, OptionKind::value, "X0,Y0,X1,Y1",
          "the line along the wedge, from its thin end (black between crossed polars) to its "
          "thick end, in pixels"},
         [](CalibrateValues& v, const std::string& s) { v.wedge = lineOf(s); }},
        {{"--flat", nullptr, OptionKind::value, "IMAGE",
          "a photograph of the open field (no specimen, analyser out) with the same camera "
          "settings: the wedge's levels are divided by its in the fitted light, which takes out "
          "uneven lighting; without it they are taken as they are"},
         [](CalibrateValues& v, const std::string& s) { v.flat = s; }},
        {illuminantDescription(),
         [](CalibrateValues& v, const std::string& s) { v.light = withIlluminant(v.light, s); }},
        {{"--output", nullptr, OptionKind::value, "FILE",
          "the calibration, a plain text file that map and profile take with --calibration"},
         [](CalibrateValues& v, const std::string& s) { v.output = s; }},
    };
    return options;
}

// The sample width and the limit on the colour difference are put in from kAcrossPx and
// kMostWedgeMeanDeltaE, so the help keeps up when either constant is changed.
std::string calibrateHelp() {
    return helpText(
        {{"mavo-chart calibrate IMAGE --wedge X0,Y0,X1,Y1 --output FILE [OPTION]..."},
         {"Fits how a camera records the chart's colours from one photograph of a quartz wedge "
          "on the diagonal between crossed polars, taken with the camera settings of the "
          "photographs to be read (the same white balance, picture style and exposure). Along "
          "the line the retardation rises evenly from 0 at the thin end to a top that is found: "
          "a search over the top, and for each top the sensitivities the camera's linear channels "
          "act as if they had (after its white balance and colour matrix; smooth, of Gaussian "
          "bumps over the visible) and one rising tone curve from the camera's levels to light, "
          "shared by the channels, fitted in turn by least squares. "
          "Each sample is the mean of the pixels " +
              std::to_string(kAcrossPx) +
              " either side of the line. With --flat the levels are divided by the open field's "
              "in the fitted light.",
          "It prints the top retardation found and the colour difference dE*ab left between "
          "the photograph and the calibration's colours (mean and largest), and writes the "
          "calibration (--output): a plain text file that says how to read it. map and profile "
          "read a photograph of this camera through it with --calibration FILE. A line whose "
          "first end is not dark, or a fit that leaves more than dE*ab " +
              numberText(kMostWedgeMeanDeltaE) +
              " on average, is refused with status 2 and no file: the line runs from the thick "
              "end, or the photograph is no wedge."},
         calibrateOptions(),
         {"mavo-chart calibrate wedge.jpg --wedge 0,192,511,192 --illuminant a --output "
          "camera.cal"},
         ""});
}

// The photograph's levels (0..1 of full scale) at `count` evenly spaced places along the line,
// each the mean across it.
std::vector<Vector3> levelsAlong(const Photograph& photograph, const Line& line, int count) {
    // Precondition: the line has some length and count is at least 2, since length and count - 1
    // are both divisors below.
    const double length = std::hypot(line.x1 - line.x0, line.y1 - line.y0);
    // The unit vector at right angles to the line. For 0,192,511,192 it is (0, 1), so the steps
    // across that line go straight down the image.
    const double nx = -(line.y1 - line.y0) / length, ny = (line.x1 - line.x0) / length;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(line.x0, line.x1))) - kAcrossPx);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(line.y0, line.y1))) - kAcrossPx);
    const int x1 = std::min(photograph.width - 1,
                            static_cast<int>(std::ceil(std::max(line.x0, line.x1))) + kAcrossPx);
    const int y1 = std::min(photograph.height - 1,
                            static_cast<int>(std::ceil(std::max(line.y0, line.y1))) + kAcrossPx);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Three channel values for each pixel, row after row. The cast comes first so that the product
    // is worked out in std::size_t and not in int.
    std::vector<unsigned> box(static_cast<std::size_t>(w) * h * 3);
    // Rows arrive numbered as in the photograph, so y0 is taken off to find their place in the
    // box; rows[0] belongs to the one photograph asked for.
    readRows({&photograph}, x0, y0, w, h, [&](int y, const std::vector<std::vector<unsigned>>& rows) {
        std::copy(rows[0].begin(), rows[0].end(),
                  box.begin() + static_cast<std::ptrdiff_t>(y - y0) * w * 3);
    });
    // Dividing by the full scale puts 8-bit and 16-bit photographs on the same 0 to 1 range, so a
    // wedge and its open field can be compared even if their depths differ.
    const double fullScale = photograph.bits == 16 ? 65535.0 : 255.0;
    std::vector<Vector3> levels;
    for (int i = 0; i < count; ++i) {
        // Runs from 0 to 1 with both ends included: 512 samples from column 0 to column 511 fall
        // on one column each.
        const double t = static_cast<double>(i) / (count - 1);
        const double px = line.x0 + t * (line.x1 - line.x0), py = line.y0 + t * (line.y1 - line.y0);
        Vector3 sum{};
        int pixels = 0;
        for (int across = -kAcrossPx; across <= kAcrossPx; ++across) {
            const int x = static_cast<int>(std::lround(px + across * nx)) - x0;
            const int y = static_cast<int>(std::lround(py + across * ny)) - y0;
            // Places beyond the box are left out, not replaced by an edge pixel, and the mean is
            // taken over those that remain. A horizontal line at row 3 loses the five rows above
            // the image and averages 12 pixels instead of 17.
            if (x < 0 || y < 0 || x >= w || y >= h) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                sum[c] += box[(static_cast<std::size_t>(y) * w + x) * 3 + c] / fullScale;
            }
            ++pixels;
        }
        for (double& channel : sum) {
            // With no pixel counted the sum is 0, and the divisor of 1 leaves it at 0 instead of
            // dividing by zero.
            channel /= std::max(pixels, 1);
        }
        levels.push_back(sum);
    }
    return levels;
}

}  // namespace

std::vector<OptionDescription> calibrateOptions() { return descriptionsOf(table()); }

// The checks that need only the command line come first, then those that need the photograph's
// size, then those on its levels, and last the one on the fit. Each refusal is a UsageError thrown
// ahead of writeOutput, so a refused photograph leaves no calibration behind.
int runCalibrate(const std::vector<std::string>& words) {
    CalibrateValues values;
    const std::optional<ReadCommandLine> line =
        openCommand(table(), words, "mavo-chart calibrate", values, calibrateHelp);
    // Help or the version has been printed. This has to come before the checks on required
    // options, or --help alone would be refused for lacking an image.
    if (!line) {
        return 0;
    }
    const std::string usage =
        "calibrate needs one photograph of a wedge: mavo-chart calibrate IMAGE --wedge "
        "X0,Y0,X1,Y1 --output FILE";
    if (line->operands.size() != 1) {
        throw UsageError(usage);
    }
    if (!values.wedge) {
        throw UsageError("calibrate needs the line along the wedge: --wedge X0,Y0,X1,Y1, from "
                         "its thin end to its thick end");
    }
    // Standard output is taken by the report printed at the end, so "-" is refused along with an
    // empty name.
    if (values.output.empty() || values.output == "-") {
        throw UsageError("calibrate needs --output FILE, the calibration's file");
    }
    const std::string& imagePath = line->operands.front();
    // The open field counts as an input too, so --output is held against both photographs, and
    // this is done before either is opened.
    std::vector<NamedFile> inputs = {{"the image", imagePath}};
    if (values.flat) {
        inputs.push_back({"the --flat image", *values.flat});
    }
    refuseClashingFiles({{"--output", values.output}}, inputs);
    const Line wedge = *values.wedge;
    const double length = std::hypot(wedge.x1 - wedge.x0, wedge.y1 - wedge.y0);
    // A line of length 511 from column 0 to column 511 touches 512 pixels, hence the 1 added
    // before comparing with the least number of samples.
    if (length + 1.0 < kLeastWedgeSamples) {
        throw UsageError("the line along the wedge is " + numberText(std::round(length)) +
                         " pixels: give at least " + std::to_string(kLeastWedgeSamples));
    }
    // About one sample for each pixel of length, up to the cap: a length of 511 gives 512 samples,
    // while 2000 gives 800, about 2.5 pixels apart.
    const int count = std::min(kMostWedgeSamples, static_cast<int>(std::floor(length)) + 1);
    // Declared ahead of the photographs so that it is destroyed after them.
    const VipsLibrary library("mavo-chart");
    const Photograph photograph = openPhotograph(imagePath, "the image");
    // The pointer tells which end is being tested and so which row goes with it. Only the upper
    // bounds matter here because lineOf has refused negative numbers; in an image 512 pixels wide,
    // column 511 passes and 512 does not.
    for (const double* end : {&wedge.x0, &wedge.x1}) {
        const double y = end == &wedge.x0 ? wedge.y0 : wedge.y1;
        if (*end >= photograph.width || y >= photograph.height) {
            throw UsageError("the line leaves the image of " + std::to_string(photograph.width) +
                             " x " + std::to_string(photograph.height) + " pixels at " +
                             numberText(*end) + "," + numberText(y));
        }
    }
    const std::vector<Vector3> levels = levelsAlong(photograph, wedge, count);
    std::vector<Vector3> flatLevels;
    if (values.flat) {
        const Photograph flat = openPhotograph(*values.flat, "--flat");
        // The open field is sampled along the same line with the same count, so sample i of one is
        // the same place as sample i of the other. That pairing holds only if the two images are
        // of one size.
        if (flat.width != photograph.width || flat.height != photograph.height) {
            throw UsageError("--flat " + quotedArgument(*values.flat) + " is not of the image's "
                             "size: give the open field taken with the same camera");
        }
        flatLevels = levelsAlong(flat, wedge, count);
    }
    // Has to precede the test for a dark first end: a line that is dark throughout also begins
    // dark and would pass that one.
    if (!anyLight(levels)) {
        throw UsageError("the line is dark all along: it misses the wedge; give --wedge along "
                         "its coloured band");
    }
    if (!beginsDark(levels)) {
        throw UsageError("the line's first end " + numberText(wedge.x0) + "," +
                         numberText(wedge.y0) + " is not dark: a wedge is black at its thin end "
                         "between crossed polars; give --wedge from the thin end to the thick "
                         "end (or the photograph is no wedge)");
    }
    const WedgeFit fit = fitWedge(levels, flatLevels, *cieTableOf(illuminantOf(values.light)));
    // Rounded to two decimals for reading only, and used both in the refusal and in the report.
    // The limit is tested on the unrounded mean, so 6.004 is refused although it is shown as 6.
    const std::string left = "mean dE*ab " + numberText(std::round(100.0 * fit.meanDeltaE) / 100.0) +
                             ", largest " +
                             numberText(std::round(100.0 * fit.largestDeltaE) / 100.0);
    // Written as a negated comparison so that a mean that is not a number is refused as well; with
    // a plain "greater than" it would pass.
    if (!(fit.meanDeltaE <= kMostWedgeMeanDeltaE)) {
        throw UsageError("the photograph does not fit a wedge along the line: the best fit "
                         "leaves " + left + " (a wedge leaves at most " +
                         numberText(kMostWedgeMeanDeltaE) + " on average); no calibration written");
    }
    CameraCalibration calibration;
    calibration.illuminant = illuminantNameOf(values.light);
    calibration.channels = fit.channels;
    calibration.toneKnots = fit.toneKnots;
    calibration.source = "wedge";
    // The top retardation and both differences are handed on as the fit gave them; only the
    // printed report rounds them.
    calibration.wedgeTopNm = fit.topNm;
    calibration.meanDeltaE = fit.meanDeltaE;
    calibration.largestDeltaE = fit.largestDeltaE;
    calibration.samples = count;
    // The report below is printed after the file is written, so an exception from the writing
    // leaves no report of success.
    writeOutput(values.output, [&](std::FILE* file) { writeCalibration(file, calibration); });
    std::printf("calibration from a wedge of %d samples under %s\n"
                "top retardation %s nm (%s order)\nleft: %s\n",
                count, calibration.illuminant.c_str(),
                numberText(std::round(10.0 * fit.topNm) / 10.0).c_str(),
                ordinal(interferenceOrder(fit.topNm)).c_str(), left.c_str());
    flushStandardOutput();
    return 0;
}

}  // namespace mavo
