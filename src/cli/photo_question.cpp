// The charts a command's photographs are compared with, asked for by its values; the lines that
// tell how they were compared.
#include "cli/photo_question.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/srgb_space.h"
#include "formats/calibration_file.h"
#include "formats/camera_file.h"
#include "output/standard_streams.h"
#include "retardation/optics.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {

// Folds the calibration into the values: its illuminant, its tone curve and the calibration
// itself. Run it before chartsAsked, which takes the camera's channels from values.calibrated and
// the illuminant from values.light. The refusals come before the first assignment, so a throw
// leaves the values as they were.
void readCalibration(PhotoValues& values) {
    if (!values.calibration) {
        return;
    }
    const std::string named = "--calibration " + quotedArgument(*values.calibration);
    if (values.camera) {
        throw UsageError("--camera and " + named + " both tell how the camera records colours: "
                         "give one");
    }
    // Here the curve still tells whether --linear was given; once the calibrated curve is assigned
    // below, that can no longer be asked.
    if (values.curve.kind == LevelCurve::linear) {
        throw UsageError(named + " gives the camera's own tone curve: leave out --linear");
    }
    if (values.light.colours) {
        throw UsageError(named + " gives the chart as the camera records it: leave out --colours");
    }
    if (values.light.lamp) {
        throw UsageError(named + " holds the illuminant it was fitted under: leave out --lamp");
    }
    CameraCalibration calibration = readCalibrationFile(*values.calibration);
    // Only an illuminant the user named can contradict the calibration. A default that differs is
    // replaced without a word, and naming the very illuminant of the fit is accepted.
    if (values.light.illuminantNamed &&
        illuminantNameOf(values.light) != calibration.illuminant) {
        throw UsageError(named + " was fitted under --illuminant " + calibration.illuminant +
                         ", not " + illuminantNameOf(values.light) + ": calibrate under this "
                         "lamp, or leave out --illuminant");
    }
    values.light = withIlluminant(values.light, calibration.illuminant);
    values.curve = calibratedCurve(calibration);
    // Moved last, because the two lines above still read from it.
    values.calibrated = std::move(calibration);
}

// Refuses options that contradict each other, settles how colours are compared, then computes the
// charts. With `pairs`, each image is answered together with its photograph with the plate in.
PhotoCharts chartsAsked(const PhotoValues& values, bool pairs) {
    requireChartDispersion(values.optics);
    const int openFields = (values.flat ? 1 : 0) + (values.ppl ? 1 : 0) +
                           (values.whiteLevels ? 1 : 0);
    // The message names two options that were given: --ppl with --white gives "--ppl and --white",
    // and all three give "--flat and --white".
    if (openFields > 1) {
        throw UsageError(std::string(values.flat ? "--flat" : "--ppl") + " and " +
                         (values.whiteLevels ? "--white" : "--ppl") +
                         " both give the open field: give one");
    }
    // The angle is tested, not whether --azimuth was given, so naming a diagonal explicitly is
    // accepted.
    if (!values.stageDeg.empty() && !onDiagonal(values.optics.optics.microscope.azimuthDeg)) {
        // A series is answered by each grain's colour on the diagonal, fitted from its angles.
        throw UsageError("--azimuth: a stage series finds each grain's colour on the diagonal, "
                         "whatever its azimuth: leave out --azimuth");
    }
    MapQuestion question{comparedLimits(values), values.comparison, values.marginDeltaE};
    // The comparison asked for is only a starting point: the polars, a series and a pair each have
    // a say in the one used. The question holds the outcome, while values.comparison keeps what
    // was asked.
    question.comparison =
        photoComparison(question.comparison, values.optics.optics.microscope.circular,
                        !values.stageDeg.empty(), pairs);
    // A plateNm of 0 means no plate. This has to follow photoComparison, since it looks at the
    // comparison settled there.
    if (!pairs && values.stageDeg.empty() && values.optics.optics.microscope.plateNm != 0.0 &&
        !values.flat && !values.ppl && !values.whiteLevels &&
        question.comparison != Comparison::anyBrightness) {
        // With the plate in, a grain turned from the diagonal changes colour, not only
        // brightness: the open field cannot be told from the image.
        throw UsageError("a photograph with --plate needs its open field: give --flat FILE, "
                         "--ppl FILE or --white R,G,B (or the field without the plate, with "
                         "--with-plate)");
    }
    if (!anyRowWithin(question.limits)) {
        throw UsageError("no retardation of the chart lies within the limits of --orders, "
                         "--range and --max-birefringence");
    }
    // The default goes into a local and not into values.light, where an empty `colours` still has
    // to mean that --colours was not given; the --camera check below relies on that.
    const ColourMode colours = values.light.coloursOr(ColourMode::srgb);
    const Illuminant illuminant = illuminantOf(values.light);
    const int observer = values.light.observerCode;
    std::optional<CameraChannels> camera;
    if (values.camera) {
        if (values.light.colours) {
            throw UsageError("--camera gives the chart in the camera's channels: leave out "
                             "--colours");
        }
        camera = readCameraFile(*values.camera);
        question.greys = ChartGreys::cameras;
    }
    // Cannot overwrite channels read from --camera, as readCalibration refuses the two together.
    // It looks at the calibration already read, not at the path.
    if (values.calibrated) {
        camera = values.calibrated->channels;
        question.greys = ChartGreys::cameras;
    }
    // Computes the chart for whichever optics it is handed, through the camera if there is one;
    // colours and observer then play no part. It captures locals by reference, so it must not be
    // kept beyond this call.
    const RowsOfOptics rowsOf = [&](const Optics& optics) {
        try {
            return camera ? computeCameraRows(*camera, illuminant, optics)
                          : computeChartRows(colours, illuminant, observer, optics);
        } catch (const std::invalid_argument&) {
            throw UsageError("the camera of " +
                             quotedArgument(values.camera ? *values.camera : *values.calibration) +
                             " sees nothing of this illuminant in a channel");
        }
    };
    if (pairs) {
        requirePlatePair(values.optics, "image");
    }
    PhotoCharts charts = photoCharts(rowsOf, values.optics.optics, pairs, question);
    // Copied only now, when the question's limits, margin and greys are settled, so that both
    // answers differ in nothing but the comparison.
    if (pairs && !values.stageDeg.empty()) {
        // The series' pixels answered without the plate, as a series alone is.
        charts.seriesAlone = question;
        // Starts again from the comparison asked for, since the one in `question` was already
        // settled for a pair.
        charts.seriesAlone->comparison = photoComparison(
            values.comparison, values.optics.optics.microscope.circular, true, false);
    }
    return charts;
}

// Writes to standard error, which keeps the notes out of a CSV sent to standard output.
void notePhotographs(const OpenedPhotos& photos) {
    if (photos.alphaDropped()) {
        std::fputs("mavo-chart: note: an alpha band is dropped; the colours are read as they "
                   "are\n",
                   stderr);
    }
    for (const std::string& warning : photos.pictureWarnings) {
        writeWarning(warning);
    }
}

// Gives one line, or two when the open field was estimated, without a final newline. The order of
// the tests for the field's name does not matter after chartsAsked, which lets at most one of the
// three options through.
std::string comparisonLine(const PhotoValues& values, const MapQuestion& question,
                           const OpenedPhotos& photos) {
    const std::string field = values.flat  ? "the open field (--flat)"
                              : values.ppl ? "the plane-polarised photograph (--ppl)"
                              : values.whiteLevels ? "the open field's levels (--white)"
                                                   : "the open field estimated from the image";
    std::string line;
    switch (question.comparison) {
        case Comparison::asTheyAre:
            line = "compared as shares of " + field;
            break;
        case Comparison::dimmed:
            line = "compared as shares of " + field + ", each row as it is or dimmed";
            break;
        case Comparison::anyBrightness:
            line = values.flat  ? "compared at any brightness, after the open field (--flat)"
                   : values.ppl ? "compared at any brightness, after the plane-polarised "
                                  "photograph (--ppl)"
                                : "compared at any brightness (no --flat)";
            break;
    }
    if (photos.whiteEstimated) {
        // The levels are printed on the image's own scale, so that they can be given back as
        // --white.
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        // The factor scales light, not the level, so it is applied before the curve: half the
        // light of level 200 is level 100 on a linear curve, but about 146 on the sRGB curve.
        // Levels are rounded to one decimal, 243.26 to 243.3. It needs photos.white to be set.
        const auto levelsText = [&](double factor) {
            std::string text;
            for (int c = 0; c < 3; ++c) {
                text += (c > 0 ? "," : "") +
                        numberText(std::round(10.0 * levelOfLinear(factor * (*photos.white)[c],
                                                                   fullScale, photos.curve)) /
                                   10.0);
            }
            return text;
        };
        // A factor of 1 gives the estimate itself; the other two are the bounds as multiples of
        // its light.
        line += "\nopen field estimated at levels (--white) " + levelsText(1.0) +
                ", likely from " + levelsText(photos.leastWhite) + " to " +
                levelsText(photos.mostWhite);
    }
    return line;
}

}  // namespace mavo
