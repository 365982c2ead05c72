// The shared photograph options, the photographs opened together, and the charts they are
// compared with.
#include "mavo_chart/photo_question.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/srgb_space.h"
#include "formats/camera_file.h"
#include "imaging/photo_samples.h"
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

// Both ends are allowed. The value is compared only if the text was read as a number.
double marginOf(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || value < 0.0 || value > kLargestMarginDeltaE) {
        throw UsageError("--margin needs a dE*ab from 0 to " + numberText(kLargestMarginDeltaE) +
                         ", not " + quotedArgument(text));
    }
    return value;
}

// Cuts the text at its commas: in "200,210,190" the fields end at 3, 7 and 11, the last being the
// text's end. No upper limit is set, because an open field that would clip has levels above full
// scale.
Vector3 whiteLevelsOf(const std::string& text) {
    Vector3 levels{};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third field runs to the end of the text instead of the next comma, so "1,2,3,4"
        // hands "3,4" to readNumber as one piece and the extra value is not silently cut off.
        const std::size_t end = i < 2 ? text.find(',', start) : text.size();
        // A missing comma is tested first, before `end` is used as a position. Writing the last
        // test as !(x > 0) also refuses NaN, which x <= 0 would let through.
        if (end == std::string::npos || !readNumber(text.substr(start, end - start), levels[i]) ||
            !(levels[i] > 0.0)) {
            throw UsageError("--white needs the open field's levels R,G,B, each above 0, not " +
                             quotedArgument(text));
        }
        // Steps over the comma. After the third field it points past the end, but the loop is over
        // and it is not used again.
        start = end + 1;
    }
    return levels;
}

// Reads the angles in the order given, which is the order of the images. Negative angles and
// angles beyond a full turn are accepted. How many there must be, and how many must differ, is
// checked in imagePathsOf, where the images are known.
std::vector<double> stageAnglesOf(const std::string& text) {
    std::vector<double> angles;
    for (const std::string& field : commaFields(text)) {
        double angle = 0.0;
        // Infinity and NaN are refused because the angles are later subtracted from each other and
        // compared modulo 90, which has no meaning for them.
        if (!readNumber(field, angle) || !std::isfinite(angle)) {
            throw UsageError("--stage needs the stage angle of each image in degrees, A1,A2,..., "
                             "not " + quotedArgument(text));
        }
        angles.push_back(angle);
    }
    return angles;
}

// Needs exactly two finite numbers. Negative coordinates and fractions pass; the point is not
// compared with the image's size, which is not known while options are read.
std::array<double, 2> stageCentreOf(const std::string& text) {
    const std::vector<std::string> given = commaFields(text);
    std::array<double, 2> centre{};
    // The count is tested first, so given[0] and given[1] are read only when both exist.
    if (given.size() != 2 || !readNumber(given[0], centre[0]) ||
        !readNumber(given[1], centre[1]) || !std::isfinite(centre[0]) ||
        !std::isfinite(centre[1])) {
        throw UsageError("--stage-centre needs the pixel X,Y the stage turns about, not " +
                         quotedArgument(text));
    }
    return centre;
}

// This and the descriptions that follow are plain functions, so their texts exist once, while the
// photoOptions template pairs them with setters for each command's own type of values.
OptionDescription stageDescription() {
    return {"--stage", nullptr, OptionKind::value, "A1,A2,...",
            "the stage angle of each image in degrees, counter-clockwise as seen in the image, for "
            "several photographs of one field between crossed polars (at least three angles "
            "distinct modulo 90): each pixel's colour on the diagonal and its extinction angle "
            "are fitted, whatever its azimuth. The images must be in register (the polars turned "
            "together), or give --stage-centre"};
}

OptionDescription stageCentreDescription() {
    return {"--stage-centre", nullptr, OptionKind::value, "X,Y",
            "with --stage, where the stage itself was turned: the pixel it turned about; each "
            "image is turned back about it into the first image's frame"};
}

OptionDescription flatDescription() {
    return {"--flat", nullptr, OptionKind::value, "IMAGE",
            "a photograph of the open field (no specimen, analyser out) with the same camera "
            "settings: each pixel is divided by it in linear light, which takes out exposure, "
            "white balance and uneven lighting. Without it (and --white), the open field's light "
            "is estimated from the image itself"};
}

// The option stores only the path. photoCharts reads the file, and refuses it together with
// --colours, since the camera's channels take the place of a colour mode.
OptionDescription cameraDescription() {
    return {"--camera", nullptr, OptionKind::value, "FILE",
            "the camera's spectral sensitivities, a CSV file with the header "
            "wavelength_nm,red,green,blue (rising wavelengths within 360-830 nm, straight lines "
            "between them): the chart is computed through its channels under the illuminant, for "
            "images in the camera's own channels (no colour matrix), divided by the open field"};
}

// A flag takes no value, hence the null value name here and the unnamed string in its setter. The
// curve it selects applies to the --white levels as well as to the images.
OptionDescription linearDescription() {
    return {"--linear", nullptr, OptionKind::flag, nullptr,
            "the levels are proportional to light (a raw converter's linear output, as a 16-bit "
            "TIFF), not on the sRGB curve"};
}

// The levels are kept as typed. They can be turned into linear light only in findOpenField, when
// the image's bit depth is known.
OptionDescription whiteDescription() {
    return {"--white", nullptr, OptionKind::value, "R,G,B",
            "the open field's levels with these camera settings, in the image's own levels "
            "(0 to 255, or 65535 for 16 bits; above full scale where the open field would clip), "
            "measured once: instead of --flat or the estimate"};
}

// The default is printed from the constant that PhotoValues starts with, so the help follows if
// that constant changes.
OptionDescription marginDescription() {
    return {"--margin", nullptr, OptionKind::value, "DE",
            "a place of another order at most DE farther (dE*ab) than the nearest makes a pixel "
            "ambiguous (default " + numberText(kDefaultMarginDeltaE) + ")"};
}

PlotFile plotFileOf(const std::string& path, const std::string& what, bool standardOutput) {
    if (hasExtension(path, ".svg")) {
        return PlotFile::svg;
    }
    if (hasExtension(path, ".png")) {
        return PlotFile::png;
    }
    // "-" has no extension, so it needs a test of its own. Where standard output is not offered it
    // falls through to the refusal like any unknown name.
    if (hasExtension(path, ".csv") || (standardOutput && path == "-")) {
        return PlotFile::csv;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) + ": name " + what +
                     " FILE.svg, FILE.png or FILE.csv" +
                     (standardOutput ? " (- for CSV on standard output)" : ""));
}

// The result holds pointers into this object, so the OpenedPhotos must outlive it and must not be
// moved meanwhile. Adding to `turned` afterwards could move its photographs and leave those
// pointers dangling.
MapSources OpenedPhotos::sources() const {
    // An absent optional becomes a null pointer; &*flat is the address of the photograph inside
    // the optional, not of a copy.
    MapSources sources{&image,   {}, stageDeg, stageCentre, flat ? &*flat : nullptr,
                       withPlate ? &*withPlate : nullptr, white, curve};
    for (const Photograph& photo : turned) {
        sources.turned.push_back(&photo);
    }
    return sources;
}

// Returns the operands unchanged once they fit the stage options. openPhotos relies on these
// checks: it takes the first path without a test and indexes the angles by image.
std::vector<std::string> imagePathsOf(const std::vector<std::string>& operands,
                                      const PhotoValues& values, const std::string& usage) {
    if (operands.empty()) {
        throw UsageError(usage);
    }
    // No angles means no stage series, so a single image is the only valid case, and a centre to
    // turn about would have nothing to act on.
    if (values.stageDeg.empty()) {
        if (operands.size() > 1) {
            throw UsageError("several images are a stage series: give --stage A1,A2,... with the "
                             "stage angle of each, or one image");
        }
        if (values.stageCentre) {
            throw UsageError("--stage-centre goes with --stage");
        }
        return operands;
    }
    // One angle for each image is what lets openPhotos use the same index for both lists.
    if (values.stageDeg.size() != operands.size()) {
        throw UsageError("--stage gives " + std::to_string(values.stageDeg.size()) +
                         " angles for " + std::to_string(operands.size()) +
                         " images: give one angle per image");
    }
    // Angles 90 degrees apart count as one: 0, 30 and 90 are two distinct angles and are refused,
    // while 0, 30 and 60 are three and pass.
    const int distinct = distinctStageAngles(values.stageDeg);
    if (distinct < kLeastStageAngles) {
        throw UsageError("a stage series needs at least three stage angles distinct modulo 90 "
                         "degrees, not " + std::to_string(distinct) +
                         ": an extinction repeats every 90");
    }
    return operands;
}

// Expects paths that imagePathsOf has accepted. Every photograph must have the first image's width
// and height, because pixels are matched by position.
OpenedPhotos openPhotos(const std::vector<std::string>& imagePaths, const PhotoValues& values,
                        const std::optional<std::string>& withPlatePath) {
    // The values follow the order of the struct's members, so a member added or moved there must
    // be added or moved here. The three empty optionals are flat, withPlate and white; the first
    // two are filled below, white later by findOpenField.
    OpenedPhotos photos{openPhotograph(imagePaths.front(), "the image"),
                        {},
                        values.stageDeg,
                        values.stageCentre,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        false,
                        values.curve};
    // Starts at 1 because the first image is already open and is the frame the others are turned
    // into.
    for (std::size_t i = 1; i < imagePaths.size(); ++i) {
        photos.turned.push_back(openPhotograph(imagePaths[i], "the image"));
        // Taken anew in each round, since the next push_back may move the vector's elements and
        // end this reference.
        Photograph& photo = photos.turned.back();
        if (photo.width != photos.image.width || photo.height != photos.image.height) {
            throw std::runtime_error(
                "the image " + imagePaths[i] + " is " + std::to_string(photo.width) + " x " +
                std::to_string(photo.height) + " pixels, the first " +
                std::to_string(photos.image.width) + " x " + std::to_string(photos.image.height) +
                ": a stage series shows one field with one camera");
        }
        // Stage angles 10, 40 and 70 turn the second image by 30 and the third by 60. Without a
        // centre the images are used as they are, taken to be in register already.
        if (values.stageCentre) {
            // Into the first image's frame: turned back by the stage's turn since then.
            turnPhotograph(photo, values.stageDeg[i] - values.stageDeg.front(),
                           (*values.stageCentre)[0], (*values.stageCentre)[1]);
        }
    }
    // Only the open field is smoothed. Each pixel is divided by it, so its noise would otherwise
    // be carried into the result; the specimen's images keep their full detail.
    if (values.flat) {
        photos.flat = openPhotograph(*values.flat, "--flat");
        smoothPhotograph(*photos.flat, kOpenFieldSmoothingPixels);
    }
    if (withPlatePath) {
        photos.withPlate = openPhotograph(*withPlatePath, "--with-plate");
    }
    // The struct holds references, so no photograph is copied just to be measured. It lets one
    // loop check both optional images and name the right option in the message.
    const struct {
        const std::optional<Photograph>& photo;
        const char* option;
    } others[] = {{photos.flat, "--flat"}, {photos.withPlate, "--with-plate"}};
    for (const auto& other : others) {
        // An optional image that was not given is skipped; one that was must match in both width
        // and height.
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
    // Goes through the photographs in the order they are read and returns at the first that lost
    // its alpha band, so a series prints the note once, not once per image.
    for (const Photograph* photo : readOrder(photos.sources())) {
        if (photo->alphaDropped) {
            std::fputs("mavo-chart: note: an alpha band is dropped; the colours are read as "
                       "they are\n",
                       stderr);
            return;
        }
    }
}

// Compares where the paths lead and not their spelling, so two different names of one file still
// clash. Inputs are not compared with each other: reading one file twice replaces nothing.
void refuseClashingFiles(const std::vector<NamedFile>& outputs,
                         const std::vector<NamedFile>& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // k stays below i, so each pair of outputs is compared once and none with itself. Three
        // outputs give the pairs 1-0, 2-0 and 2-1.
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

// The `what` texts are fitted into the refusal after "is", as in "is the --flat image", so they
// need their article. An option that was not given adds no entry.
std::vector<NamedFile> inputFiles(const std::vector<std::string>& imagePaths,
                                  const PhotoValues& values,
                                  const std::optional<std::string>& withPlatePath) {
    std::vector<NamedFile> inputs;
    for (const std::string& path : imagePaths) {
        inputs.push_back({"the image", path});
    }
    if (values.flat) {
        inputs.push_back({"the --flat image", *values.flat});
    }
    if (withPlatePath) {
        inputs.push_back({"the --with-plate image", *withPlatePath});
    }
    return inputs;
}

// `pairs` says that a second photograph, taken with the plate in, goes with the image. The steps
// run from cheap to costly: clashing options and empty limits are refused before a camera file is
// read or a chart is computed.
PhotoCharts photoCharts(const PhotoValues& values, bool pairs) {
    requireChartDispersion(values.optics);
    if (values.flat && values.whiteLevels) {
        throw UsageError("--flat and --white both give the open field: give one");
    }
    PhotoCharts charts{
        {}, std::nullopt, {comparedLimits(values), values.comparison, values.marginDeltaE}};
    const bool circular = values.optics.optics.microscope.circular;
    // Only the dimmed comparison is replaced; a choice of any brightness stays. Four stage angles
    // without a plate photograph switch to asTheyAre, the same four with one stay dimmed, and
    // circular polars switch in both cases.
    if ((circular || (!values.stageDeg.empty() && !pairs)) &&
        values.comparison == Comparison::dimmed) {
        // Circular polars show every grain at its brightest: no row is dimmed.
        // A stage series' fit has undimmed each colour already: it is the grain's on the diagonal,
        // so it is compared as it is. Dimming it once more lets a bright colour of a higher order
        // pass for a dimmed lower one: on simulated sections of 150 grains (four angles, the open
        // field, eye rendering, noise 2-3, JPEG, vignette) the dimmed comparison put 93-98 % of the
        // grains above 50 nm within max(25 nm, 8 %), as they are 99-100 %. The plate photograph
        // is taken at the first angle, where the grain may be dimmed: a pair keeps the dimmed
        // comparison (70-78 % of 95 grains, as they are 64-68 %).
        charts.question.comparison = Comparison::asTheyAre;
    }
    // With no row inside the limits there would be nothing to match a pixel with, so the clash is
    // reported here.
    if (!anyRowWithin(charts.question.limits)) {
        throw UsageError("no retardation of the chart lies within the limits of --orders, "
                         "--range and --max-birefringence");
    }
    const ColourMode colours = values.light.coloursOr(ColourMode::srgb);
    const int illuminant = values.light.illuminantCode;
    const int observer = values.light.observerCode;
    std::optional<CameraChannels> camera;
    if (values.camera) {
        // This optional is filled only when --colours was given, so the srgb default does not trip
        // the refusal.
        if (values.light.colours) {
            throw UsageError("--camera gives the chart in the camera's channels: leave out "
                             "--colours");
        }
        camera = readCameraFile(*values.camera);
        // Set together with the camera's channels, so that the question and the rows it is asked
        // of describe the same kind of chart.
        charts.question.greys = ChartGreys::cameras;
    }
    // One function makes the rows for both the plate charts and the plain chart, so they share the
    // same illuminant and the same channels or colour mode and differ only in the optics passed
    // in.
    const RowsOfOptics rowsOf = [&](const Optics& optics) {
        try {
            return camera ? computeCameraRows(*camera, illuminant, optics)
                          : computeChartRows(colours, illuminant, observer, optics);
        } catch (const std::invalid_argument&) {
            throw UsageError("the camera of " + quotedArgument(*values.camera) +
                             " sees nothing of this illuminant in a channel");
        }
    };
    // A copy, because the plate is taken out of it below while `values` stays as the user gave it.
    Optics optics = values.optics.optics;
    if (pairs) {
        requirePlatePair(values.optics, "image");
        // Must come before the plate is set to zero. With --plate 530, plateCharts gets the 530 nm
        // plate, and the rows for the image are then computed with 0.
        charts.plate = plateCharts(rowsOf, optics);
        optics.microscope.plateNm = 0.0;  // the image itself is taken without the plate
    }
    // Without a pair, `optics` still holds the plate from the options, so a single image taken
    // through a plate is compared with the chart of that plate.
    charts.rows = rowsOf(optics);
    return charts;
}

// Needs the finished charts, since the estimate uses their rows and limits. The --flat photograph
// comes first, then --white, and only without either is the light estimated.
void findOpenField(const std::string& imagePath, const PhotoValues& values,
                   const PhotoCharts& charts, OpenedPhotos& photos) {
    // Leaves `white` empty: either a photograph supplies the open field pixel by pixel, or
    // brightness plays no part and no reference is needed.
    if (values.flat || charts.question.comparison == Comparison::anyBrightness) {
        return;
    }
    if (values.whiteLevels) {
        // The same number means different light at different depths: 51 is a fifth of full scale
        // in an 8-bit image but less than a thousandth in a 16-bit one. The levels go through the
        // same curve as the image, so the two can be divided.
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        Vector3 white{};
        for (int c = 0; c < 3; ++c) {
            white[c] = linearOfLevel((*values.whiteLevels)[c], fullScale, values.curve);
        }
        photos.white = white;
        return;
    }
    const LinearSamples samples =
        sampleLinearLight(openPhotograph(imagePath, "the image"), values.curve);
    try {
        photos.white = estimateOpenField(samples, rowsAsRendered(charts.rows),
                                         charts.question.limits)
                           .white;
        // Set only after the estimate has succeeded. It makes comparisonLine print the levels, and
        // it also tells that function that `white` holds a value.
        photos.whiteEstimated = true;
    } catch (const std::invalid_argument&) {
        // Thrown as a runtime_error and not a UsageError: the options were valid, it is the image
        // that offers nothing to estimate from.
        throw std::runtime_error("cannot estimate the open field: the image " + imagePath +
                                 " has no pixel bright enough to carry a hue and not clipped; "
                                 "give --flat or --white");
    }
}

// Takes the question as well as the values, because photoCharts may have replaced the comparison
// the user asked for, and the summary has to name the one in force.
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
            // At any brightness findOpenField returns early, so the --flat photograph is the only
            // open field that can have been applied, and `field` is not used.
            line = values.flat ? "compared at any brightness, after the open field (--flat)"
                               : "compared at any brightness (no --flat)";
            break;
    }
    // Turns the linear estimate back into the image's own levels, the reverse of what
    // findOpenField does with --white. The printed R,G,B can therefore be passed to --white for
    // other images taken with the same settings.
    if (photos.whiteEstimated) {
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        line += "\nopen field estimated at levels (--white) ";
        for (int c = 0; c < 3; ++c) {
            // Rounded to a tenth of a level: 201.26 becomes 2012.6, then 2013, then 201.3. The
            // comma goes before each value but the first, which gives the form whiteLevelsOf
            // reads.
            line += (c > 0 ? "," : "") +
                    numberText(std::round(10.0 * levelOfLinear((*photos.white)[c], fullScale,
                                                               photos.curve)) /
                               10.0);
        }
    }
    return line;
}

}  // namespace mavo
