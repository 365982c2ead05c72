// The options that map and profile share, on top of those of every command that compares colours:
// the photographs of a field (--flat, --ppl, --white, --stage, --stage-centre), how their levels
// stand for light (--camera, --calibration, --linear) and --margin, with the readers of their
// values; the images of a command line checked against --stage; the format of a plot named by its file; and the files a
// run reads, for the check that no output replaces one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/clashing_files.h"
#include "cli/common_options.h"
#include "imaging/opened_photos.h"
#include "retardation/camera_calibration.h"
#include "retardation/map_answers.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

// A command's values derive from this, so that the shared options reach their members.
struct PhotoValues : ColourComparisonValues {
    std::optional<std::string> flat;
    std::optional<std::string> ppl;  // --ppl: the plane-polarised photograph of the field
    std::optional<Vector3> whiteLevels;  // --white: the open field's levels, R, G, B
    std::optional<std::string> camera;   // --camera: its sensitivities' file
    std::optional<std::string> calibration;       // --calibration: its file
    std::optional<CameraCalibration> calibrated;  // what that file holds, once read
    LevelCurve curve = LevelCurve::srgb;  // --linear
    double marginDeltaE = kDefaultMarginDeltaE;
    std::vector<double> stageDeg;                    // --stage: one angle per image
    std::optional<std::array<double, 2>> stageCentre;  // --stage-centre X,Y
};

double marginOf(const std::string& text);
Vector3 whiteLevelsOf(const std::string& text);
std::vector<double> stageAnglesOf(const std::string& text);
std::array<double, 2> stageCentreOf(const std::string& text);
OptionDescription flatDescription();
OptionDescription pplDescription();
OptionDescription whiteDescription();
OptionDescription cameraDescription();
OptionDescription calibrationDescription();
OptionDescription linearDescription();
OptionDescription marginDescription();
OptionDescription stageDescription();
OptionDescription stageCentreDescription();

template <class Values>
std::vector<Option<Values>> photoOptions() {
    return joined(
        comparedColourOptions<Values>(),
        {{flatDescription(), [](Values& v, const std::string& s) { v.flat = s; }},
         {pplDescription(), [](Values& v, const std::string& s) { v.ppl = s; }},
         {whiteDescription(),
          [](Values& v, const std::string& s) { v.whiteLevels = whiteLevelsOf(s); }},
         {cameraDescription(), [](Values& v, const std::string& s) { v.camera = s; }},
         {calibrationDescription(),
          [](Values& v, const std::string& s) { v.calibration = s; }},
         {linearDescription(),
          [](Values& v, const std::string&) { v.curve = LevelCurve::linear; }},
         {marginDescription(),
          [](Values& v, const std::string& s) { v.marginDeltaE = marginOf(s); }},
         {stageDescription(),
          [](Values& v, const std::string& s) { v.stageDeg = stageAnglesOf(s); }},
         {stageCentreDescription(),
          [](Values& v, const std::string& s) { v.stageCentre = stageCentreOf(s); }}});
}

// The format of a plot's file: FILE.svg or FILE.png (cairo), FILE.csv, or "-" (CSV on standard
// output) where `standardOutput`. `what` names the file in the refusal. Throws UsageError.
enum class PlotFile { svg, png, csv };
PlotFile plotFileOf(const std::string& path, const std::string& what, bool standardOutput);

// The images of a command line: one, or a stage series with --stage (an angle for each image, at
// least three of them distinct modulo 90°). Throws UsageError with `usage` when there is none.
std::vector<std::string> imagePathsOf(const std::vector<std::string>& operands,
                                      const PhotoValues& values, const std::string& usage);

// The files of the photographs to open: the images, the --flat and the field with the plate
// (`withPlatePath`, or none), with the stage angles and the level curve. Throws UsageError where
// the --flat or the field with the plate is one of the images itself.
PhotoFiles photoFilesOf(const std::vector<std::string>& imagePaths, const PhotoValues& values,
                        const std::optional<std::string>& withPlatePath);

// The inputs of a run, for refuseClashingFiles: the images, the --flat, the --with-plate, the
// --camera file, the --calibration file, the --lamp file.
std::vector<NamedFile> inputFiles(const std::vector<std::string>& imagePaths,
                                  const PhotoValues& values,
                                  const std::optional<std::string>& withPlatePath);

}  // namespace mavo
