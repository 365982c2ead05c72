// The grains of a command's photographs.
#include "mavo_chart/grain_run.h"

#include <optional>

#include "cli/usage_error.h"
#include "cli/photo_question.h"
#include "output/progress_line.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Beyond this a grain is the field, not a speck.
constexpr int kLargestLeastAreaPx = 100000000;

}  // namespace

// The range is tested only once the parse has succeeded, and both failures end in the same
// message. A caller can count on a result from 1 to kLargestLeastAreaPx.
int leastAreaOf(const std::string& text) {
    int value = 0;
    if (!readWholeNumber(text, value) || value < 1 || value > kLargestLeastAreaPx) {
        throw UsageError("--min-area needs a whole number of pixels from 1 to " +
                         std::to_string(kLargestLeastAreaPx) + ", not " + quotedArgument(text));
    }
    return value;
}

OptionDescription minAreaDescription() {
    return {"--min-area", nullptr, OptionKind::value, "PX",
            "grains of fewer pixels are specks, left out (default " +
                std::to_string(kDefaultLeastAreaPx) + ")"};
}

void findGrains(const std::vector<std::string>& imagePaths, const GrainValues& given,
                const std::string& progressLabel,
                const std::function<void(const FoundGrains&)>& use) {
    // A copy, because readCalibration is given the values to change; the caller's own stay as they
    // were given.
    GrainValues values = given;
    readCalibration(values);
    const PhotoCharts charts = chartsAsked(values, false);
    const VipsLibrary library("mavo-chart");
    OpenedPhotos photos = openPhotos(photoFilesOf(imagePaths, values, std::nullopt));
    findOpenField(imagePaths.front(), values.whiteLevels, charts.rows, charts.question, photos);
    const MapAnswers answers(charts.rows, nullptr, charts.question);
    // The total is the photograph's pixel count, widened to 64 bits before the multiplication so
    // that a large image cannot overflow int.
    ProgressLine progress(progressLabel,
                          static_cast<std::uint64_t>(photos.image.width) * photos.image.height,
                          progressDelay());
    const GrainSurvey survey = surveyGrains(
        photos.sources(), answers, values.leastAreaPx,
        [&progress](std::uint64_t pixels) { progress.advance(pixels); });
    progress.finish();
    const std::string comparison = comparisonLine(values, charts.question, photos);
    // FoundGrains holds references to the three locals above, so `use` must finish with them
    // before it returns and must copy what it wants to keep. If it throws, notePhotographs is not
    // reached.
    use(FoundGrains{survey, answers, comparison});
    notePhotographs(photos);
}

}  // namespace mavo
