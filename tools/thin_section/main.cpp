// thin_section: a simulated thin section photographed through a polarising microscope and a
// camera, with the truth a test weighs a map against. See README.md beside this file.
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "camera_rendering.h"
#include "cli/common_options.h"
#include "cli/option_table.h"
#include "cli/usage_error.h"
#include "grain_field.h"
#include "photograph_plan.h"
#include "section_images.h"
#include "sensor.h"
#include "text/number_text.h"
#include "tool_main.h"
#include "truth_file.h"

namespace mavo {

namespace {

// Reads the options into one ToolValues, checks the rules that span several of them, then builds
// one GrainField and one Sensor and makes from these whatever outputs were given a path.
// Photographs go through writeShot, which joins a Shot with the recording settings into a
// PhotographPlan, while labels, cells and truth need the field but no sensor. Since one field
// serves the whole run, the photographs and the truth show the same grains. An empty path means
// that the output is not wanted.
struct ToolValues {
    SectionSettings section;
    int illuminantCode = 3;  // CIE A, the microscope's halogen lamp
    std::string camera;
    bool whiteBalanced = true;
    std::string style = "neutral";
    // Tells a style that was asked for from the default: run may replace the default without a
    // word, but not a choice of the user.
    bool styleGiven = false;
    std::optional<int> castCode;  // the white balance set for this lamp
    // Kept apart from castCode: the gains go on the diagonal of the processing matrix in sensorOf,
    // for the eye too, while the code changes the lamp that a camera is balanced and fitted for.
    Vector3 castGains{1.0, 1.0, 1.0};
    Recording recording;
    int quality = 90;
    // Must not be empty, as run takes the first angle for the plate, the plane-polarised
    // photograph and the truth.
    std::vector<double> stages{0.0};
    std::optional<StageTurn> turnCentre;
    double plateNm = 530.0;
    double wedgeTopNm = 2000.0;
    std::string photo, open, platePhoto, pplPhoto, wedgePhoto, truth, labels, cells;
};

// Both bounds are allowed values. The option's name serves the message alone.
double numberOf(const std::string& option, const std::string& text, double least, double most) {
    double number = 0.0;
    if (!readNumber(text, number) || number < least || number > most) {
        throw UsageError(option + " needs a number from " + numberText(least) + " to " +
                         numberText(most) + ", not '" + text + "'");
    }
    return number;
}

// The whole-number twin of numberOf, also with both bounds allowed; what it returns fits an int,
// so callers can narrow the range but not go beyond int.
int wholeOf(const std::string& option, const std::string& text, int least, int most) {
    int number = 0;
    if (!readWholeNumber(text, number) || number < least || number > most) {
        throw UsageError(option + " needs a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most) + ", not '" + text + "'");
    }
    return number;
}

// The table is built once, at the first call, and serves both parsing and the help. A handler
// checks its own value and no other option's, because options may come in any order; rules that
// join two options belong in run, after parsing.
const std::vector<Option<ToolValues>>& toolOptions() {
    static const std::vector<Option<ToolValues>> table = {
        {{"--size", nullptr, OptionKind::value, "WxH", "the image's size in pixels; default 640x480"},
         [](ToolValues& v, const std::string& text) {
             // Splits at the first x: 640x480 gives 640 and 480, and each side is checked on its
             // own.
             const std::size_t x = text.find('x');
             if (x == std::string::npos) {
                 throw UsageError("--size needs WIDTHxHEIGHT, not '" + text + "'");
             }
             v.section.width = wholeOf("--size", text.substr(0, x), 1, 100000);
             v.section.height = wholeOf("--size", text.substr(x + 1), 1, 100000);
         }},
        {{"--seed", nullptr, OptionKind::value, "N", "the seed of every random choice; default 1"},
         [](ToolValues& v, const std::string& text) {
             v.section.seed = static_cast<std::uint64_t>(wholeOf("--seed", text, 0, 1000000000));
         }},
        {{"--grains", nullptr, OptionKind::value, "N",
          "Voronoi cells, grains and empty ones; default 80"},
         [](ToolValues& v, const std::string& text) {
             // Grain ids run from 1 and are written to 16-bit images where 0 means no grain, so
             // 65535 is the highest id that fits. A larger limit would let ids wrap.
             v.section.cells = wholeOf("--grains", text, 1, 65535);
         }},
        {{"--thickness", nullptr, OptionKind::value, "UM", "the section's thickness; default 30"},
         [](ToolValues& v, const std::string& text) {
             v.section.thicknessUm = thicknessOf("--thickness", text);
         }},
        {{"--mineral", nullptr, OptionKind::value, "NAME",
          "every grain of one mineral (quartz for a quartzite); default the five mixed"},
         [](ToolValues& v, const std::string& text) {
             // The name must match exactly. A match returns from inside the loop, so reaching its
             // end means that no mineral has this name; the index stays -1, for mixed grains, when
             // the option is not given.
             for (int m = 0; m < kMineralCount; ++m) {
                 if (text == kMinerals[m].name) {
                     v.section.onlyMineral = m;
                     return;
                 }
             }
             throw UsageError("--mineral needs quartz, plagioclase, olivine, augite or "
                              "muscovite, not '" + text + "'");
         }},
        {{"--empty", nullptr, OptionKind::value, "SHARE",
          "the chance that a cell is mounting medium instead of a grain (black between crossed "
          "polars); default 0"},
         [](ToolValues& v, const std::string& text) {
             v.section.emptyShare = numberOf("--empty", text, 0.0, 1.0);
         }},
        {{"--illuminant", nullptr, OptionKind::value, "NAME",
          "the lamp: " + illuminantShortNameList() + "; default a (CIE A, a halogen lamp)"},
         [](ToolValues& v, const std::string& text) { v.illuminantCode = illuminantCodeOf(text); }},
        {{"--camera", nullptr, OptionKind::value, "FILE",
          "photograph through a camera's channels (CSV wavelength_nm,red,green,blue); without it, "
          "the sRGB colours an eye adapted to the lamp sees"},
         [](ToolValues& v, const std::string& text) { v.camera = text; }},
        {{"--no-white-balance", nullptr, OptionKind::flag, nullptr,
          "with --camera: the channels as they are, the brightest at the exposure, instead of "
          "balanced to the lamp"},
         [](ToolValues& v, const std::string&) { v.whiteBalanced = false; }},
        {{"--style", nullptr, OptionKind::value, "NAME",
          "what the camera makes of its channels: " + pictureStyleNames() +
              ". raw: the white-balanced channels as they are (no colour matrix); the others "
              "through the camera's colour matrix to sRGB (fitted by least squares on smooth "
              "spectra under the lamp), standard and vivid more saturated with an S-shaped tone "
              "curve, flat less; default neutral"},
         [](ToolValues& v, const std::string& text) {
             // Stores the name of the style that was looked up, so that later lookups by this name
             // find the same style.
             v.style = pictureStyleOf(text).name;
             v.styleGiven = true;
         }},
        {{"--cast", nullptr, OptionKind::value, "LAMP|R,G,B",
          "a colour cast: the white balance (and colour matrix) set for another lamp, one of the "
          "names of --illuminant, or gains on the balanced channels (1.12,1,0.88: warm)"},
         [](ToolValues& v, const std::string& text) {
             // The comma decides: a text without one is taken as a lamp's name, anything else as
             // gains.
             if (text.find(',') == std::string::npos) {
                 v.castCode = illuminantCodeOf(text);
                 return;
             }
             std::stringstream stream(text);
             std::string word;
             int c = 0;
             while (std::getline(stream, word, ',')) {
                 // Tested before the write, since castGains has three places: with 1,1,1,1 the
                 // fourth word stops here instead of landing outside the vector.
                 if (c == 3) {
                     throw UsageError("--cast needs three gains R,G,B, not '" + text + "'");
                 }
                 v.castGains[c++] = numberOf("--cast", word, 0.01, 100.0);
             }
             // Catches too few gains: 1.12,1 ends the loop with c at 2.
             if (c != 3) {
                 throw UsageError("--cast needs three gains R,G,B, not '" + text + "'");
             }
         }},
        {{"--exposure", nullptr, OptionKind::value, "E",
          "the open field's linear level at the centre, a share of full scale; default 0.85"},
         [](ToolValues& v, const std::string& text) {
             v.recording.exposure = numberOf("--exposure", text, 0.0, 4.0);
         }},
        {{"--noise", nullptr, OptionKind::value, "SIGMA",
          "Gaussian noise per channel, in levels of the output (8-bit or 16-bit); default 0"},
         [](ToolValues& v, const std::string& text) {
             v.recording.noiseLevels = numberOf("--noise", text, 0.0, 10000.0);
         }},
        {{"--vignette", nullptr, OptionKind::value, "V",
          "the light falls with the square of the distance from the centre to 1 - V at the "
          "corners; default 0"},
         [](ToolValues& v, const std::string& text) {
             v.recording.vignette = numberOf("--vignette", text, 0.0, 1.0);
         }},
        {{"--quality", nullptr, OptionKind::value, "Q",
          "JPEG quality, 1 to 100, with the colour at half resolution as cameras store it; default 90"},
         [](ToolValues& v, const std::string& text) { v.quality = wholeOf("--quality", text, 1, 100); }},
        {{"--stage", nullptr, OptionKind::value, "A1,A2,...",
          "the stage angles of the photographs in degrees (the polars turned counter-clockwise "
          "as seen in the image); default 0"},
         [](ToolValues& v, const std::string& text) {
             // The list given replaces the default angle 0 instead of adding to it, so --stage
             // 30,60 means two photographs, not three.
             v.stages.clear();
             std::stringstream stream(text);
             std::string word;
             while (std::getline(stream, word, ',')) {
                 v.stages.push_back(numberOf("--stage", word, -360.0, 360.0));
             }
             // An empty text gives getline no word, and the list would stay empty, which the calls
             // of front() in run cannot take.
             if (v.stages.empty()) {
                 throw UsageError("--stage needs at least one angle");
             }
         }},
        {{"--stage-centre", nullptr, OptionKind::value, "X,Y",
          "the stage itself turns, not the polars: each photograph shows the section turned "
          "clockwise by its stage angle about this point, in pixels (the first angle must be 0)"},
         [](ToolValues& v, const std::string& text) {
             const std::size_t comma = text.find(',');
             if (comma == std::string::npos) {
                 throw UsageError("--stage-centre needs X,Y, not '" + text + "'");
             }
             // The centre may lie outside the image, so negative coordinates and ones beyond its
             // size are accepted.
             v.turnCentre = StageTurn{numberOf("--stage-centre", text.substr(0, comma), -1e6, 1e6),
                                      numberOf("--stage-centre", text.substr(comma + 1), -1e6, 1e6)};
         }},
        {{"--plate", nullptr, OptionKind::value, "NM",
          "the accessory plate of --plate-photo, slow direction at +45°; default 530"},
         [](ToolValues& v, const std::string& text) { v.plateNm = plateOf(text); }},
        {{"--photo", nullptr, OptionKind::value, "FILE",
          "the photograph between crossed polars; with several stage angles one per angle, "
          "named FILE with -ANGLE before the extension"},
         [](ToolValues& v, const std::string& text) { v.photo = text; }},
        {{"--open", nullptr, OptionKind::value, "FILE", "the open field (the lamp itself)"},
         [](ToolValues& v, const std::string& text) { v.open = text; }},
        {{"--plate-photo", nullptr, OptionKind::value, "FILE",
          "the photograph with the plate in, at the first stage angle"},
         [](ToolValues& v, const std::string& text) { v.platePhoto = text; }},
        {{"--ppl-photo", nullptr, OptionKind::value, "FILE",
          "the field in plane-polarised light (the analyser out) at the first stage angle: each "
          "grain passes the lamp, its boundaries dark"},
         [](ToolValues& v, const std::string& text) { v.pplPhoto = text; }},
        {{"--wedge-photo", nullptr, OptionKind::value, "FILE",
          "a quartz wedge on the diagonal between crossed polars, with the same camera: a band "
          "across the middle, its retardation rising from 0 at the left to --wedge-top at the "
          "right; the line along it is printed"},
         [](ToolValues& v, const std::string& text) { v.wedgePhoto = text; }},
        {{"--wedge-top", nullptr, OptionKind::value, "NM",
          "the wedge's retardation at its thick end; default 2000"},
         [](ToolValues& v, const std::string& text) {
             v.wedgeTopNm = numberOf("--wedge-top", text, 1.0, 10000.0);
         }},
        {{"--truth", nullptr, OptionKind::value, "FILE.csv",
          "per grain: id,mineral,retardation_nm,azimuth_deg,sin2_2tau,interior_pixels, as the "
          "first stage angle shows it"},
         [](ToolValues& v, const std::string& text) { v.truth = text; }},
        {{"--labels", nullptr, OptionKind::value, "FILE.png",
          "16-bit grey: each grain's id over its interior, 0 on boundaries and empty cells"},
         [](ToolValues& v, const std::string& text) { v.labels = text; }},
        {{"--cells", nullptr, OptionKind::value, "FILE.png",
          "16-bit grey: each grain's id over its whole cell off the dark boundary line"},
         [](ToolValues& v, const std::string& text) { v.cells = text; }},
    };
    return table;
}

// FILE with -ANGLE before its extension.
std::string stageName(const std::string& path, double angle) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory, not to an extension: in out.d/photo the
    // angle goes at the end, giving out.d/photo-45, while out.d/photo.tif becomes
    // out.d/photo-45.tif.
    const std::size_t cut = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                                ? path.size()
                                : dot;
    return path.substr(0, cut) + "-" + numberText(angle) + path.substr(cut);
}

// Works on a copy of the recording settings, because the seed, the contrast and the depth are
// filled in for this one file and must not leak into the next shot. The section's seed serves here
// as well, so the same options give the same seed again, and shotIndex tells the shots of one run
// apart.
void writeShot(const GrainField& field, const Sensor& sensor, const Shot& shot,
               const ToolValues& values, int shotIndex, const std::string& path) {
    Recording recording = values.recording;
    recording.seed = values.section.seed;
    recording.contrast = pictureStyleOf(values.style).contrast;
    // Set from the file's format for each shot, so one run can write one photograph as TIFF and
    // another as JPEG.
    recording.linear16 = imageFormatOf(path) == ImageFormat::tiff;
    writePhotograph(PhotographPlan(field, sensor, shot, recording, shotIndex), path, values.quality);
}

// The eye or the camera, with the style's processing: the colour matrix (fitted for the lamp the
// white balance is set for), the saturation and any gains of a cast.
Sensor sensorOf(const ToolValues& values) {
    const PictureStyle& style = pictureStyleOf(values.style);
    // With no cast this is the identity and leaves the channels unchanged.
    Matrix3 processing = {{{values.castGains[0], 0.0, 0.0},
                           {0.0, values.castGains[1], 0.0},
                           {0.0, 0.0, values.castGains[2]}}};
    // The eye takes the gains and the style's saturation but no colour matrix, and castCode is not
    // looked at, which is why run refuses it without a camera.
    if (values.camera.empty()) {
        Sensor eye = Sensor::eye(values.illuminantCode);
        eye.process(multiply(saturationMatrix(style.saturation), processing));
        return eye;
    }
    const CameraChannels channels = readCameraFile(values.camera);
    Sensor camera =
        Sensor::camera(channels, values.illuminantCode, values.whiteBalanced, values.castCode);
    // A style without a matrix skips the saturation too, leaving just the gains on the channels.
    if (style.matrix) {
        // With --cast the matrix is fitted for the lamp of the cast, not the one that lights the
        // section. Balance and matrix then agree with each other but not with the light, and that
        // mismatch is the cast.
        const SpectralTable* balanced = cieIlluminantTable(values.castCode.value_or(values.illuminantCode));
        // The products read from the right: gains first, then the camera's matrix to sRGB, then
        // the saturation. The order matters, as the gains are meant for the camera's channels and
        // the saturation for sRGB colours.
        processing = multiply(saturationMatrix(style.saturation),
                              multiply(fittedColourMatrix(channels, *balanced), processing));
    }
    camera.process(processing);
    return camera;
}

// The checks on combined options stand before the field is built, so a bad combination stops the
// run with nothing written.
int run(const std::vector<std::string>& words) {
    ToolValues values;
    const ReadCommandLine line = applyCommandLine(toolOptions(), words, "thin_section", values);
    if (line.request == Request::help) {
        std::printf("usage: thin_section [OPTION...]\n\n"
                    "A simulated thin section (Voronoi grains of quartz, plagioclase, olivine,\n"
                    "augite and muscovite) photographed through a polarising microscope.\n\n%s",
                    optionsHelp(descriptionsOf(toolOptions())).c_str());
        return 0;
    }
    if (line.request == Request::version) {
        std::printf("thin_section (mavo %s)\n", MAVO_VERSION);
        return 0;
    }
    if (!line.operands.empty()) {
        throw UsageError("thin_section takes no operands: '" + line.operands.front() + "'");
    }
    for (const std::string* path :
         {&values.photo, &values.open, &values.platePhoto, &values.pplPhoto, &values.wedgePhoto}) {
        // The result is dropped; the call is here so that a name it refuses ends the run now and
        // not after other photographs have been written. Labels, cells and truth are left out, as
        // their formats are fixed.
        if (!path->empty()) {
            imageFormatOf(*path);
        }
    }
    // writeLabels and writeCells get no angle, so they fit the first photograph only if the
    // section is not turned in it. When the polars turn instead, the grains stay in place and any
    // first angle will do.
    if (values.turnCentre && values.stages.front() != 0.0) {
        throw UsageError("with --stage-centre the first stage angle must be 0, where the labels are");
    }
    // Raw channels have no balance for a colour matrix to build on. The default neutral therefore
    // becomes raw, an explicit --style raw passes, and any other explicit style is an error.
    if (!values.whiteBalanced && values.style != "raw") {
        if (values.styleGiven) {
            throw UsageError("--no-white-balance records the raw channels: it takes no --style but raw");
        }
        values.style = "raw";
    }
    // Gains such as 1.12,1,0.88 leave castCode empty and pass, because sensorOf applies them to
    // the eye as well.
    if (values.castCode && values.camera.empty()) {
        throw UsageError("--cast with a lamp needs --camera (an eye has no white balance to set)");
    }
    const GrainField field(values.section);
    const Sensor sensor = sensorOf(values);
    if (!values.photo.empty()) {
        // Sets just the angle and the centre; the other members of Shot keep their defaults.
        for (std::size_t k = 0; k < values.stages.size(); ++k) {
            Shot shot;
            shot.stageDeg = values.stages[k];
            shot.turnCentre = values.turnCentre;
            // Stage photographs count from 10, clear of the 1 to 4 used for the shots below, so no
            // two shots of a run share an index. Keep a new kind of shot below 10. A single angle
            // leaves the file's name as given.
            writeShot(field, sensor, shot, values, 10 + static_cast<int>(k),
                      values.stages.size() == 1 ? values.photo
                                                : stageName(values.photo, values.stages[k]));
        }
    }
    // No angle and no turn: the lamp is photographed without the section.
    if (!values.open.empty()) {
        writeShot(field, sensor, Shot{ShotKind::open, 0.0, 0.0, std::nullopt}, values, 1, values.open);
    }
    if (!values.platePhoto.empty()) {
        // The third member is a retardation in nm: the plate's here, the thick end's for the
        // wedge, 0 for the open field and plane-polarised light. Angle and centre are those of the
        // first stage photograph, so the two can be compared pixel by pixel.
        writeShot(field, sensor,
                  Shot{ShotKind::plate, values.stages.front(), values.plateNm, values.turnCentre},
                  values, 2, values.platePhoto);
    }
    if (!values.pplPhoto.empty()) {
        writeShot(field, sensor,
                  Shot{ShotKind::ppl, values.stages.front(), 0.0, values.turnCentre}, values, 3,
                  values.pplPhoto);
    }
    if (!values.wedgePhoto.empty()) {
        writeShot(field, sensor, Shot{ShotKind::wedge, 0.0, values.wedgeTopNm, std::nullopt},
                  values, 4, values.wedgePhoto);
        // The line runs along the band's middle from column 0 to the last column, 639 for a width
        // of 640, and is printed in the form of an option so that it can be copied to a command
        // line.
        const int row = wedgeRow(values.section.height);
        std::printf("wedge %s: --wedge 0,%d,%d,%d from 0 to %s nm\n", values.wedgePhoto.c_str(),
                    row, values.section.width - 1, row, numberText(values.wedgeTopNm).c_str());
    }
    if (!values.labels.empty()) {
        writeLabels(field, values.labels);
    }
    if (!values.cells.empty()) {
        writeCells(field, values.cells);
    }
    if (!values.truth.empty()) {
        // Uses the first stage angle, the same as the plate and plane-polarised photographs, since
        // the azimuths and what follows from them depend on it. Later angles have no truth of
        // their own.
        writeTruth(values.truth, truthOf(field, values.stages.front(), interiorCounts(field)));
    }
    return 0;
}

}  // namespace

}  // namespace mavo

int main(int argc, char* argv[]) { return mavo::toolMain("thin_section", argc, argv, mavo::run); }
