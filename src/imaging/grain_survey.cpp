// The grains of a field: the map's layers read into memory, parted, read, and the median pixels
// answered whole.
#include "imaging/grain_survey.h"

#include <vips/vips.h>

#include <cstring>
#include <stdexcept>

#include "imaging/photograph_rows.h"

namespace mavo {
namespace {

template <class Sample>
std::vector<Sample> layerSamples(const PhotoMap& map, std::size_t layer) {
    const VipsHandle image = map.layer(layer);
    std::size_t bytes = 0;
    void* memory = vips_image_write_to_memory(image.get(), &bytes);
    if (memory == nullptr) {
        map.requireSourcesRead();
        throw std::runtime_error(vipsFailure("cannot read the map's temporary file"));
    }
    std::vector<Sample> samples(bytes / sizeof(Sample));
    std::memcpy(samples.data(), memory, samples.size() * sizeof(Sample));
    g_free(memory);
    return samples;
}

// The whole answer of each grain's median pixel, read from the photographs once more.
std::vector<PixelAnswer> wholeAnswersOf(const std::vector<GrainReading>& readings,
                                        const MapSources& sources, const MapAnswers& answers,
                                        const MapAnswers* seriesAlone) {
    const int width = sources.image->width;
    std::vector<std::vector<std::size_t>> grainsOfRow(
        static_cast<std::size_t>(sources.image->height));
    int lastRow = -1;
    for (std::size_t g = 0; g < readings.size(); ++g) {
        if (readings[g].medianPixel != static_cast<std::size_t>(-1)) {
            const int y = static_cast<int>(readings[g].medianPixel / width);
            grainsOfRow[y].push_back(g);
            lastRow = std::max(lastRow, y);
        }
    }
    std::vector<PixelAnswer> whole(readings.size());
    if (lastRow < 0) {
        return whole;
    }
    const FieldCalibration calibration = calibrationOf(sources);
    PixelPipeline pipeline(calibration, answers, seriesAlone);
    FieldLevels levels;
    readRows(readOrder(sources), 0, 0, width, lastRow + 1,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 for (const std::size_t g : grainsOfRow[y]) {
                     const int x = static_cast<int>(readings[g].medianPixel % width);
                     levelsAt(sources, rows, 0, x, y, levels);
                     whole[g] = pipeline.answer(levels, AnswerDetail::whole).answer;
                 }
             });
    return whole;
}

}  // namespace

GrainSurvey surveyGrains(const MapSources& first, const MapSources& again,
                         const MapAnswers& answers, const MapAnswers* seriesAlone,
                         VipsHandle file, int leastAreaPx,
                         const std::function<void(std::uint64_t pixels)>& answered) {
    const bool series = !first.stageDeg.empty();
    MapPicture picture;
    picture.layers = {MapLayer::value, MapLayer::flags, MapLayer::brightest};
    if (series) {
        picture.layers.push_back(MapLayer::extinction);
    }
    PhotoMap map(first, answers, picture, seriesAlone);
    if (answered) {
        map.reportProgress(answered);
    }
    map.answerOnce(std::move(file));
    GrainSurvey survey;
    survey.layers.width = first.image->width;
    survey.layers.height = first.image->height;
    survey.layers.retardationNm = layerSamples<float>(map, 0);
    const std::vector<std::uint8_t> flags = layerSamples<std::uint8_t>(map, 1);
    survey.layers.colour = layerSamples<std::uint8_t>(map, 2);
    if (series) {
        survey.layers.extinctionDeg = layerSamples<float>(map, 3);
    }
    survey.statistics = map.statisticsAfterSave();
    survey.regions = findGrainRegions(survey.layers, leastAreaPx);
    GrainPixels pixels;
    pixels.width = survey.layers.width;
    pixels.count = survey.regions.count;
    pixels.labels = &survey.regions.labels;
    pixels.interior = &survey.regions.interior;
    pixels.retardationNm = &survey.layers.retardationNm;
    pixels.extinctionDeg = &survey.layers.extinctionDeg;
    pixels.flags = &flags;
    survey.readings = readGrains(pixels);
    survey.wholeAnswers = wholeAnswersOf(survey.readings, again, answers, seriesAlone);
    return survey;
}

}  // namespace mavo
