// The shared photograph options, the photographs opened together, and the charts they are
// compared with.
#include "mavo_chart/photo_question.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cli/usage_error.h"
#include "output/output_file.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// A margin beyond this ΔE*ab would flag nearly every pixel.
constexpr double kLargestMarginDeltaE = 50.0;
// The open field's light changes over hundreds of pixels, its noise from pixel to pixel: a
// Gaussian of this σ averages some 50 pixels' noise away and leaves the lighting.
constexpr double kOpenFieldSmoothingPixels = 2.0;

}  // namespace

double marginOf(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || value < 0.0 || value > kLargestMarginDeltaE) {
        throw UsageError("--margin needs a dE*ab from 0 to " + numberText(kLargestMarginDeltaE) +
                         ", not " + quotedArgument(text));
    }
    return value;
}

double maxBirefringenceOf(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || value <= 0.0 || value > kLargestBirefringence) {
        throw UsageError("--max-birefringence needs a birefringence above 0 and at most " +
                         numberText(kLargestBirefringence) + ", not " + quotedArgument(text));
    }
    return value;
}

OptionDescription flatDescription() {
    return {"--flat", nullptr, OptionKind::value, "IMAGE",
            "a photograph of the open field (no specimen, analyser out) with the same camera "
            "settings: each pixel is divided by it in linear light, which takes out exposure, "
            "white balance and uneven lighting, and the colours are compared as they are. "
            "Without it, the comparison is at any brightness (--any-brightness)"};
}

OptionDescription marginDescription() {
    return {"--margin", nullptr, OptionKind::value, "DE",
            "a place of another order at most DE farther (dE*ab) than the nearest makes a pixel "
            "ambiguous (default " + numberText(kDefaultMarginDeltaE) + ")"};
}

OptionDescription maxBirefringenceDescription() {
    return {"--max-birefringence", nullptr, OptionKind::value, "DN",
            "with --thickness: the largest birefringence of the minerals in the section; "
            "retardations above 1000 x thickness x DN are not considered"};
}

PlotFile plotFileOf(const std::string& path, const std::string& what, bool standardOutput) {
    if (hasExtension(path, ".svg")) {
        return PlotFile::svg;
    }
    if (hasExtension(path, ".png")) {
        return PlotFile::png;
    }
    if (hasExtension(path, ".csv") || (standardOutput && path == "-")) {
        return PlotFile::csv;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) + ": name " + what +
                     " FILE.svg, FILE.png or FILE.csv" +
                     (standardOutput ? " (- for CSV on standard output)" : ""));
}

MapSources OpenedPhotos::sources() const {
    return {&image, flat ? &*flat : nullptr, withPlate ? &*withPlate : nullptr};
}

OpenedPhotos openPhotos(const std::string& imagePath, const PhotoValues& values,
                        const std::optional<std::string>& withPlatePath) {
    OpenedPhotos photos{openPhotograph(imagePath, "the image"), std::nullopt, std::nullopt};
    if (values.flat) {
        photos.flat = openPhotograph(*values.flat, "--flat");
        smoothPhotograph(*photos.flat, kOpenFieldSmoothingPixels);
    }
    if (withPlatePath) {
        photos.withPlate = openPhotograph(*withPlatePath, "--with-plate");
    }
    const struct {
        const std::optional<Photograph>& photo;
        const char* option;
    } others[] = {{photos.flat, "--flat"}, {photos.withPlate, "--with-plate"}};
    for (const auto& other : others) {
        if (other.photo && (other.photo->width != photos.image.width ||
                            other.photo->height != photos.image.height)) {
            throw std::runtime_error(
                std::string(other.option) + " image is " + std::to_string(other.photo->width) +
                " x " + std::to_string(other.photo->height) + " pixels, the image " +
                std::to_string(photos.image.width) + " x " + std::to_string(photos.image.height) +
                ": they must show the same field with the same camera");
        }
    }
    return photos;
}

void noteDroppedAlpha(const OpenedPhotos& photos) {
    for (const Photograph* photo : {&photos.image, photos.flat ? &*photos.flat : nullptr,
                                    photos.withPlate ? &*photos.withPlate : nullptr}) {
        if (photo != nullptr && photo->alphaDropped) {
            std::fputs("mavo-chart: note: an alpha band is dropped; the colours are read as "
                       "they are\n",
                       stderr);
            return;
        }
    }
}

void refuseClashingFiles(const std::vector<NamedFile>& outputs,
                         const std::vector<NamedFile>& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            if (leadToOneFile(outputs[i].path, outputs[k].path)) {
                throw UsageError(outputs[i].what + " " + quotedArgument(outputs[i].path) +
                                 " is the file of " + outputs[k].what +
                                 ": give each output a file of its own");
            }
        }
        for (const NamedFile& input : inputs) {
            if (leadToOneFile(outputs[i].path, input.path)) {
                throw UsageError(outputs[i].what + " " + quotedArgument(outputs[i].path) +
                                 " is " + input.what + ": an output must not replace an input");
            }
        }
    }
}

PhotoCharts photoCharts(const PhotoValues& values, bool pairs) {
    requireChartDispersion(values.optics);
    if (values.maxBirefringence && !values.thicknessUm) {
        throw UsageError("--max-birefringence needs --thickness UM: the largest retardation is "
                         "1000 x thickness x birefringence");
    }
    PhotoCharts charts{{}, std::nullopt, {values.limits, values.comparison, values.marginDeltaE}};
    if (!values.flat) {
        charts.question.comparison = Comparison::anyBrightness;
    }
    if (values.maxBirefringence) {
        charts.question.limits.highestNm = std::min(
            charts.question.limits.highestNm, 1000.0 * *values.thicknessUm * *values.maxBirefringence);
    }
    if (!anyRowWithin(charts.question.limits)) {
        throw UsageError("no retardation of the chart lies within the limits of --orders, "
                         "--range and --max-birefringence");
    }
    const ColourMode colours = values.light.coloursOr(ColourMode::srgb);
    Optics optics = values.optics.optics;
    if (pairs) {
        requirePlatePair(values.optics, "image");
        charts.plate = plateCharts(colours, values.light.illuminantCode,
                                   values.light.observerCode, optics);
        optics.microscope.plateNm = 0.0;  // the image itself is taken without the plate
    }
    charts.rows = computeChartRows(colours, values.light.illuminantCode,
                                   values.light.observerCode, optics);
    return charts;
}

std::string comparisonLine(const PhotoValues& values, const MapQuestion& question) {
    if (question.comparison == Comparison::asTheyAre) {
        return "compared as shares of the open field (--flat)";
    }
    return values.flat ? "compared at any brightness, after the open field (--flat)"
                       : "compared at any brightness (no --flat)";
}

}  // namespace mavo
