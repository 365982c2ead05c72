// The map of a photograph as a libvips image that is computed tile by tile as it is saved: a
// custom generate function on every thread libvips runs, each pixel answered through the shared
// table of answers, the statistics counted on the way. A source that fails to read in any thread
// is remembered, so that the run fails with the file's name however the save goes on.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "formats/vips_image.h"
#include "retardation/map_answers.h"
#include "retardation/map_statistics.h"

namespace mavo {

// The photographs of one field: the specimen, and optionally its open field and the same field
// with the plate in (all of one size). Without a photograph of the open field, `white` is its
// light where it is known or estimated (each channel's linear light, 1 at full scale).
struct MapSources {
    const Photograph* image = nullptr;
    const Photograph* flat = nullptr;
    const Photograph* withPlate = nullptr;
    std::optional<Vector3> white;
    LevelCurve curve = LevelCurve::srgb;  // how the levels stand for light (--linear)
};

// The calibration that the sources' bit depths call for.
MapCalibration calibrationOf(const MapSources& sources);

// How the map's pixels look.
struct MapPicture {
    bool falseColour = false;  // false: one float band, the value (NaN where there is no answer)
    double valuePerNm = 1.0;   // the value of 1 nm: 1, or 1 / (1000 · thickness) for birefringence
    double lowestNm = 0.0;     // the false colours span these retardations
    double highestNm = 2500.0;
};

class PhotoMap {
public:
    PhotoMap(const MapSources& sources, const MapAnswers& answers, const MapPicture& picture);
    ~PhotoMap();
    PhotoMap(const PhotoMap&) = delete;
    PhotoMap& operator=(const PhotoMap&) = delete;

    // The map's image, computed as whatever reads it asks for its pixels.
    VipsImage* image() const { return image_.get(); }
    // What was counted once the whole image has been computed. Throws ReadError, naming the
    // file, when a source could not be read or not every pixel was computed.
    MapStatistics statistics() const;
    // Throws ReadError when a source could not be read: for a save that failed, whose reason
    // is then the input's, not the output's.
    void requireSourcesRead() const;

    struct Shared;

private:
    std::unique_ptr<Shared> shared_;
    VipsHandle image_;
};

}  // namespace mavo
