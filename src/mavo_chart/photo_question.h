// What map and profile share: the options that say how a photograph's colours are compared
// (the light, the optics, the limits, --thickness, --any-brightness, --flat, --margin,
// --max-birefringence), the photographs opened and checked against each other, and the charts
// and question their pixels are answered with.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/common_options.h"
#include "imaging/photo_map.h"
#include "imaging/vips_image.h"
#include "retardation/map_answers.h"

namespace mavo {

// A command's values derive from this, so that the shared options reach their members.
struct PhotoValues : ColourComparisonValues {
    std::optional<std::string> flat;
    std::optional<Vector3> whiteLevels;  // --white: the open field's levels, R, G, B
    std::optional<std::string> camera;   // --camera: its sensitivities' file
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
OptionDescription whiteDescription();
OptionDescription cameraDescription();
OptionDescription linearDescription();
OptionDescription marginDescription();
OptionDescription stageDescription();
OptionDescription stageCentreDescription();

template <class Values>
std::vector<Option<Values>> photoOptions() {
    return joined(
        comparedColourOptions<Values>(),
        {{flatDescription(), [](Values& v, const std::string& s) { v.flat = s; }},
         {whiteDescription(),
          [](Values& v, const std::string& s) { v.whiteLevels = whiteLevelsOf(s); }},
         {cameraDescription(), [](Values& v, const std::string& s) { v.camera = s; }},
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

// The photographs of a field, opened and checked: the same size each. Without a photograph of
// the open field, `white` is its light, given or estimated (see findOpenField). A stage series'
// first photograph is `image`, the others `turned`, at the angles of `stageDeg`.
struct OpenedPhotos {
    Photograph image;
    std::vector<Photograph> turned;
    std::vector<double> stageDeg;
    std::optional<std::array<double, 2>> stageCentre;
    std::optional<Photograph> flat;
    std::optional<Photograph> withPlate;
    std::optional<Vector3> white;
    bool whiteEstimated = false;
    LevelCurve curve = LevelCurve::srgb;

    MapSources sources() const;
};

// The images of a command line: one, or a stage series with --stage (an angle for each image, at
// least three of them distinct modulo 90°). Throws UsageError; `command` names the command.
std::vector<std::string> imagePathsOf(const std::vector<std::string>& operands,
                                      const PhotoValues& values, const std::string& usage);

// Opens the images (one, or a stage series turned back about --stage-centre), the --flat and the
// field with the plate (`withPlatePath`, or none). Throws std::runtime_error.
OpenedPhotos openPhotos(const std::vector<std::string>& imagePaths, const PhotoValues& values,
                        const std::optional<std::string>& withPlatePath);


struct PhotoCharts;

// Without a photograph of the open field and unless compared at any brightness: the open field's
// light from --white, or estimated from IMAGE (opened once more to be sampled), kept in `photos`.
// Throws std::runtime_error.
void findOpenField(const std::string& imagePath, const PhotoValues& values,
                   const PhotoCharts& charts, OpenedPhotos& photos);

// Says on standard error that an alpha band was dropped, if one was: at the end of a run that
// succeeded, so that a failure's line stands alone.
void noteDroppedAlpha(const OpenedPhotos& photos);

// A file a run reads or writes, and the words that name it in a refusal ("--output", "the image").
struct NamedFile {
    std::string what;
    std::string path;
};

// Refuses two outputs that lead to one file and an output that leads to an input, through any
// links: the one would replace the other. Throws UsageError.
void refuseClashingFiles(const std::vector<NamedFile>& outputs,
                         const std::vector<NamedFile>& inputs);

// The inputs of a run, for refuseClashingFiles: the images, the --flat, the --with-plate.
std::vector<NamedFile> inputFiles(const std::vector<std::string>& imagePaths,
                                  const PhotoValues& values,
                                  const std::optional<std::string>& withPlatePath);

// The charts a photograph is compared with, and the question: the srgb colours unless --colours
// says otherwise; at any brightness without a --flat. Throws UsageError for values that do not go
// together.
struct PhotoCharts {
    std::vector<ChartRow> rows;
    std::optional<PlateCharts> plate;
    MapQuestion question;
};
PhotoCharts photoCharts(const PhotoValues& values, bool pairs);

// One line that says how the colours were compared, for the summary; a second with the open
// field's levels when they were estimated.
std::string comparisonLine(const PhotoValues& values, const MapQuestion& question,
                           const OpenedPhotos& photos);

}  // namespace mavo
