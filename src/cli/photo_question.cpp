// The charts a command's photographs are compared with, asked for by its values; the lines that
// tell how they were compared.
#include "cli/photo_question.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/srgb_space.h"
#include "formats/camera_file.h"
#include "retardation/optics.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {

PhotoCharts chartsAsked(const PhotoValues& values, bool pairs) {
    requireChartDispersion(values.optics);
    if (values.flat && values.whiteLevels) {
        throw UsageError("--flat and --white both give the open field: give one");
    }
    if (!values.stageDeg.empty() && !onDiagonal(values.optics.optics.microscope.azimuthDeg)) {
        // A series is answered by each grain's colour on the diagonal, fitted from its angles.
        throw UsageError("--azimuth: a stage series finds each grain's colour on the diagonal, "
                         "whatever its azimuth: leave out --azimuth");
    }
    MapQuestion question{comparedLimits(values), values.comparison, values.marginDeltaE};
    question.comparison =
        photoComparison(question.comparison, values.optics.optics.microscope.circular,
                        !values.stageDeg.empty(), pairs);
    if (!anyRowWithin(question.limits)) {
        throw UsageError("no retardation of the chart lies within the limits of --orders, "
                         "--range and --max-birefringence");
    }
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
    const RowsOfOptics rowsOf = [&](const Optics& optics) {
        try {
            return camera ? computeCameraRows(*camera, illuminant, optics)
                          : computeChartRows(colours, illuminant, observer, optics);
        } catch (const std::invalid_argument&) {
            throw UsageError("the camera of " + quotedArgument(*values.camera) +
                             " sees nothing of this illuminant in a channel");
        }
    };
    if (pairs) {
        requirePlatePair(values.optics, "image");
    }
    PhotoCharts charts = photoCharts(rowsOf, values.optics.optics, pairs, question);
    if (pairs && !values.stageDeg.empty()) {
        // The series' pixels answered without the plate, as a series alone is.
        charts.seriesAlone = question;
        charts.seriesAlone->comparison = photoComparison(
            values.comparison, values.optics.optics.microscope.circular, true, false);
    }
    return charts;
}

void noteDroppedAlpha(const OpenedPhotos& photos) {
    if (photos.alphaDropped()) {
        std::fputs("mavo-chart: note: an alpha band is dropped; the colours are read as they "
                   "are\n",
                   stderr);
    }
}

std::string comparisonLine(const PhotoValues& values, const MapQuestion& question,
                           const OpenedPhotos& photos) {
    const std::string field = values.flat         ? "the open field (--flat)"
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
            line = values.flat ? "compared at any brightness, after the open field (--flat)"
                               : "compared at any brightness (no --flat)";
            break;
    }
    if (photos.whiteEstimated) {
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        line += "\nopen field estimated at levels (--white) ";
        for (int c = 0; c < 3; ++c) {
            line += (c > 0 ? "," : "") +
                    numberText(std::round(10.0 * levelOfLinear((*photos.white)[c], fullScale,
                                                               photos.curve)) /
                               10.0);
        }
    }
    return line;
}

}  // namespace mavo
