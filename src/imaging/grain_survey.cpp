// The grains of a field: the map's layers answered into memory, parted, read, and the median
// pixels' colours answered whole.
#include "imaging/grain_survey.h"

#include <cstring>
#include <memory>

namespace mavo {
namespace {

// One layer of the map's interleaved bytes, taken apart.
template <class Sample, std::size_t kSamples = 1>
std::vector<Sample> layerOf(const unsigned char* bytes, std::size_t pixels, const PhotoMap& map,
                            std::size_t layer) {
    // The layers lie interleaved pixel by pixel, so one layer is read by starting at its offset
    // and stepping a whole pixel's bytes at a time.
    const std::size_t stride = map.pixelBytes();
    const unsigned char* at = bytes + map.layerOffset(layer);
    std::vector<Sample> values(pixels * kSamples);
    for (std::size_t i = 0; i < pixels; ++i, at += stride) {
        // Copied as bytes, since a sample inside an interleaved pixel need not be aligned for its
        // type. With three samples a pixel, pixel 2 fills values 6 to 8.
        std::memcpy(&values[i * kSamples], at, sizeof(Sample) * kSamples);
    }
    return values;
}

}  // namespace

GrainSurvey surveyGrains(const MapSources& sources, const MapAnswers& answers, int leastAreaPx,
                         const std::function<void(std::uint64_t pixels)>& answered) {
    const bool series = !sources.stageDeg.empty();
    MapPicture picture;
    // This order fixes the layer numbers 0 to 3 read below; extinction is appended last, so 4
    // exists for a series alone.
    picture.layers = {MapLayer::value, MapLayer::flags, MapLayer::brightest, MapLayer::key};
    if (series) {
        picture.layers.push_back(MapLayer::extinction);
    }
    PhotoMap map(sources, answers, picture);
    if (answered) {
        map.reportProgress(answered);
    }
    GrainSurvey survey;
    {
        const std::shared_ptr<const unsigned char> bytes = map.answerIntoMemory();
        survey.layers.width = sources.image->width;
        survey.layers.height = sources.image->height;
        // Widened before multiplying, so that a large field does not overflow int.
        const std::size_t pixels =
            static_cast<std::size_t>(survey.layers.width) * survey.layers.height;
        survey.layers.retardationNm = layerOf<float>(bytes.get(), pixels, map, 0);
        survey.flags = layerOf<std::uint8_t>(bytes.get(), pixels, map, 1);
        survey.layers.colour = layerOf<std::uint8_t, 3>(bytes.get(), pixels, map, 2);
        survey.keys = layerOf<ColourKey>(bytes.get(), pixels, map, 3);
        if (series) {
            survey.layers.extinctionDeg = layerOf<float>(bytes.get(), pixels, map, 4);
        }
    }
    survey.statistics = map.statisticsAfterSave();
    // For one photograph the extinction angles are still empty here, which makes the parting
    // smooth the colours first.
    survey.regions = findGrainRegions(survey.layers, leastAreaPx);
    // Holds pointers into the survey, whose vectors must stay in place until the readings are
    // made.
    GrainPixels pixels;
    pixels.width = survey.layers.width;
    pixels.count = survey.regions.count;
    pixels.labels = &survey.regions.labels;
    pixels.interior = &survey.regions.interior;
    pixels.retardationNm = &survey.layers.retardationNm;
    pixels.extinctionDeg = &survey.layers.extinctionDeg;
    pixels.flags = &survey.flags;
    survey.readings = readGrains(pixels);
    survey.wholeAnswers.resize(survey.readings.size());
    for (std::size_t g = 0; g < survey.readings.size(); ++g) {
        // The largest size_t marks a grain without a median pixel; used as an index it would run
        // far past the keys, so that grain keeps its default answer.
        if (survey.readings[g].medianPixel != static_cast<std::size_t>(-1)) {
            survey.wholeAnswers[g] = answers.answer(survey.keys[survey.readings[g].medianPixel]);
        }
    }
    return survey;
}

}  // namespace mavo
