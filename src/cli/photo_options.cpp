// The shared photograph options' values and help, and the files of a run's photographs.
#include "cli/photo_options.h"

#include <cmath>

#include "cli/usage_error.h"
#include "output/output_file.h"
#include "retardation/field_pixel.h"
#include "text/file_name.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// A margin beyond this ΔE*ab would flag nearly every pixel.
constexpr double kLargestMarginDeltaE = 50.0;
// A stage's scale reads 0 to 360; a turn the other way counts down to -360.
constexpr double kLargestStageDeg = 360.0;

}  // namespace

// Both ends are accepted: 0 and 50 pass, 50.1 is refused. The message takes its limit from the
// constant that the test uses, so the two cannot drift apart.
double marginOf(const std::string& text) {
    double value = 0.0;
    if (!readNumber(text, value) || value < 0.0 || value > kLargestMarginDeltaE) {
        throw UsageError("--margin needs a dE*ab from 0 to " + numberText(kLargestMarginDeltaE) +
                         ", not " + quotedArgument(text));
    }
    return value;
}

// Cuts the text at its first two commas and reads the three pieces in the order R, G, B. Only the
// lower bound is checked: the upper one in the help depends on the image's bits, which are not
// known here.
Vector3 whiteLevelsOf(const std::string& text) {
    Vector3 levels{};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third piece runs to the end of the text instead of the next comma. "250,248,240" is
        // cut at 0-3, 4-7 and 8-11, while "1,2,3,4" hands "3,4" to readNumber as its last piece.
        const std::size_t end = i < 2 ? text.find(',', start) : text.size();
        // The missing comma is tested first, so a short list such as "1,2" is refused before npos
        // is used as an end. The negated comparison refuses zero and negative levels, and a NaN as
        // well, since a NaN compares false with everything.
        if (end == std::string::npos || !readNumber(text.substr(start, end - start), levels[i]) ||
            !(levels[i] > 0.0)) {
            throw UsageError("--white needs the open field's levels R,G,B, each above 0, not " +
                             quotedArgument(text));
        }
        start = end + 1;
    }
    return levels;
}

// Keeps the angles in the order given, since each belongs to the image at the same place on the
// command line. Their number is not judged here, because the images are not known yet:
// imagePathsOf does that.
std::vector<double> stageAnglesOf(const std::string& text) {
    std::vector<double> angles;
    for (const std::string& field : commaFields(text)) {
        double angle = 0.0;
        // Asking for the absolute value to be within the limit, and negating that, also refuses a
        // NaN, which a plain "greater than" would let through. Exactly -360 and 360 are accepted.
        if (!readNumber(field, angle) || !(std::abs(angle) <= kLargestStageDeg)) {
            throw UsageError("--stage needs the stage angle of each image in degrees, A1,A2,..., "
                             "each from -360 to 360, not " + quotedArgument(text));
        }
        angles.push_back(angle);
    }
    return angles;
}

// Reads X into the first element and Y into the second. Whether the pixel lies within the image
// cannot be told here, as no image is open.
std::array<double, 2> stageCentreOf(const std::string& text) {
    const std::vector<std::string> given = commaFields(text);
    std::array<double, 2> centre{};
    // The count is tested first, so that given[0] and given[1] exist when they are read. There is
    // no range to catch an infinity or a NaN, hence the explicit tests for finite values.
    if (given.size() != 2 || !readNumber(given[0], centre[0]) ||
        !readNumber(given[1], centre[1]) || !std::isfinite(centre[0]) ||
        !std::isfinite(centre[1])) {
        throw UsageError("--stage-centre needs the pixel X,Y the stage turns about, not " +
                         quotedArgument(text));
    }
    return centre;
}

// The descriptions are plain functions, so that photoOptions, a template built for each command's
// values, shares one copy of the texts. The range and the least number of angles are written out
// here: change them together with kLargestStageDeg and kLeastStageAngles.
OptionDescription stageDescription() {
    return {"--stage", nullptr, OptionKind::value, "A1,A2,...",
            "the stage angle of each image in degrees (-360 to 360), counter-clockwise as seen in "
            "the image, for "
            "several photographs of one field between crossed polars (at least three angles "
            "distinct modulo 90): each pixel's colour on the diagonal and its extinction angle "
            "are fitted, whatever its azimuth. The images must be in register (the polars turned "
            "together), or give --stage-centre"};
}

// The value means nothing without a series, so imagePathsOf refuses it when no stage angles were
// given.
OptionDescription stageCentreDescription() {
    return {"--stage-centre", nullptr, OptionKind::value, "X,Y",
            "with --stage, where the stage itself was turned: the pixel it turned about, within "
            "the image; each "
            "image is turned back about it into the first image's frame"};
}

OptionDescription flatDescription() {
    return {"--flat", nullptr, OptionKind::value, "IMAGE",
            "a photograph of the open field (no specimen, analyser out) with the same camera "
            "settings: each pixel is divided by it in linear light, which takes out exposure, "
            "white balance and uneven lighting. Without it (and --white), the open field's light "
            "is estimated from the image itself"};
}

// Stands in for the open field, so chartsAsked refuses it beside --flat or --white.
OptionDescription pplDescription() {
    return {"--ppl", nullptr, OptionKind::value, "IMAGE",
            "the plane-polarised photograph of the same field (analyser out, the specimen in) "
            "with the same camera settings, in place of --flat: each pixel is divided by its own "
            "light in it, which takes out exposure, white balance, uneven lighting and a "
            "coloured grain's own absorption; where it is dark (the boundaries between grains, "
            "opaque grains) a pixel has no answer"};
}

OptionDescription cameraDescription() {
    return {"--camera", nullptr, OptionKind::value, "FILE",
            "the camera's spectral sensitivities, a CSV file with the header "
            "wavelength_nm,red,green,blue (rising wavelengths within 360-830 nm, straight lines "
            "between them): the chart is computed through its channels under the illuminant, for "
            "images in the camera's own channels (no colour matrix), divided by the open field"};
}

// The calibration brings its own channels, tone curve and illuminant, so readCalibration refuses
// it beside options that would set them otherwise.
OptionDescription calibrationDescription() {
    return {"--calibration", nullptr, OptionKind::value, "FILE",
            "the camera's calibration (mavo-chart calibrate): its photographs, JPEGs with the "
            "camera's own colour matrix and picture style, are read through its tone curve and "
            "the chart computed as the camera records it, under the illuminant it was fitted "
            "under"};
}

// As a flag it has no value name, and its apply function in photoOptions ignores the empty value
// it is handed.
OptionDescription linearDescription() {
    return {"--linear", nullptr, OptionKind::flag, nullptr,
            "the levels are proportional to light (a raw converter's linear output, as a 16-bit "
            "TIFF), not on the sRGB curve"};
}

OptionDescription whiteDescription() {
    return {"--white", nullptr, OptionKind::value, "R,G,B",
            "the open field's levels with these camera settings, in the image's own levels "
            "(0 to 255, or 65535 for 16 bits; above full scale where the open field would clip, "
            "up to twice full scale), "
            "measured once: instead of --flat or the estimate"};
}

// The default is printed from the constant that initialises PhotoValues, so the help follows when
// it changes.
OptionDescription marginDescription() {
    return {"--margin", nullptr, OptionKind::value, "DE",
            "a place of another order at most DE farther (dE*ab) than the nearest makes a pixel "
            "ambiguous (default " + numberText(kDefaultMarginDeltaE) + ")"};
}

// Decides by the name alone; the file is neither opened nor looked at.
PlotFile plotFileOf(const std::string& path, const std::string& what, bool standardOutput) {
    if (hasExtension(path, ".svg")) {
        return PlotFile::svg;
    }
    if (hasExtension(path, ".png")) {
        return PlotFile::png;
    }
    // "-" has no extension to go by, so it counts as CSV only where the caller allows standard
    // output. Elsewhere it falls through to the refusal below, whose text then leaves out the hint
    // about "-".
    if (hasExtension(path, ".csv") || (standardOutput && path == "-")) {
        return PlotFile::csv;
    }
    throw UsageError("cannot tell the format of " + quotedArgument(path) + ": name " + what +
                     " FILE.svg, FILE.png or FILE.csv" +
                     (standardOutput ? " (- for CSV on standard output)" : ""));
}

// Checks the operands against the stage options and hands them back unchanged, in their order, so
// that image i keeps angle i. It needs the values with every option applied, since --stage may
// follow the images on the command line.
std::vector<std::string> imagePathsOf(const std::vector<std::string>& operands,
                                      const PhotoValues& values, const std::string& usage) {
    if (operands.empty()) {
        throw UsageError(usage);
    }
    // An empty list of angles is what marks a run without --stage. Such a run takes exactly one
    // image and no centre.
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
    if (values.stageDeg.size() != operands.size()) {
        throw UsageError("--stage gives " + countOf(values.stageDeg.size(), "angle", "angles") +
                         " for " + countOf(operands.size(), "image", "images") +
                         ": give one angle per image");
    }
    // Enough angles are not enough if they repeat an extinction: 0, 90 and 180 are one angle
    // modulo 90 and are refused, while 0, 30 and 60 are three. The message spells out "three", so
    // it must follow any change of kLeastStageAngles.
    const int distinct = distinctStageAngles(values.stageDeg);
    if (distinct < kLeastStageAngles) {
        throw UsageError("a stage series needs at least three stage angles distinct modulo 90 "
                         "degrees, not " + std::to_string(distinct) +
                         ": an extinction repeats every 90");
    }
    return operands;
}

// Passes on the level curve as it stands in the values, so readCalibration, which replaces that
// curve, has to run first.
PhotoFiles photoFilesOf(const std::vector<std::string>& imagePaths, const PhotoValues& values,
                        const std::optional<std::string>& withPlatePath) {
    // A photograph divided by itself is white everywhere, and one paired with itself shows no
    // plate: either would be answered in full, and mean nothing.
    const struct {
        // A reference to the caller's optional, not a copy; the table lives only within this call.
        // An option not given stays in the table as an empty optional and is skipped in the loop.
        const std::optional<std::string>& path;
        const char* option;
        const char* wanted;
    } others[] = {{values.flat, "--flat", "a photograph of the open field (no specimen, analyser "
                                          "out)"},
                  {values.ppl, "--ppl", "the photograph of the field with the analyser out"},
                  {withPlatePath, "--with-plate", "the photograph taken with the plate in"}};
    // Each given file is held against every image, so a series is refused even if only its last
    // image is the same file. leadToOneFile is asked rather than comparing the strings, since two
    // spellings of a path can name one file.
    for (const auto& other : others) {
        for (const std::string& image : imagePaths) {
            if (other.path && leadToOneFile(*other.path, image)) {
                throw UsageError(std::string(other.option) + " " + quotedArgument(*other.path) +
                                 " is the image " + quotedArgument(image) + " itself: give " +
                                 other.wanted);
            }
        }
    }
    // The members are filled by position. The flat, the plate and the plane-polarised paths share
    // one type, so the compiler would not notice two of them exchanged.
    return {imagePaths, values.stageDeg,   values.stageCentre, values.flat,
            withPlatePath, values.curve, values.ppl};
}

// Each path goes with the words that name it in a message. An option not given adds no entry. An
// option that reads a further file needs its entry here, or the check of the outputs will not know
// of that file.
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
    if (values.ppl) {
        inputs.push_back({"the --ppl image", *values.ppl});
    }
    if (withPlatePath) {
        inputs.push_back({"the --with-plate image", *withPlatePath});
    }
    if (values.camera) {
        inputs.push_back({"the --camera file", *values.camera});
    }
    if (values.calibration) {
        inputs.push_back({"the --calibration file", *values.calibration});
    }
    // The files behind the light options are listed by lightFiles, so this function need not know
    // which of those options read one.
    for (const NamedFile& light : lightFiles(values.light)) {
        inputs.push_back(light);
    }
    return inputs;
}

}  // namespace mavo
