// The map of a photograph (or a stage series) as a libvips image that is computed tile by tile as
// it is saved: a custom generate function on every thread libvips runs, each pixel answered by the
// pixel pipeline through the shared table of answers, the statistics counted on the way. One pass
// gives every layer a run asks for (the value, false colours, extinction, brightest). A source
// that fails to read in any thread is remembered, so that the run fails with the file's name
// however the save goes on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imaging/photograph.h"
#include "imaging/vips_library.h"
#include "retardation/field_pixel.h"
#include "retardation/map_answers.h"
#include "retardation/map_statistics.h"

namespace mavo {

// The photographs of one field: the specimen (or the first of a stage series, and the others in
// `turned`, each at its stage angle), and optionally its open field and the same field with the
// plate in at the first angle (all of one size). Without a photograph of the open field, `white`
// is its light where it is known or estimated (each channel's linear light, 1 at full scale).
struct MapSources {
    const Photograph* image = nullptr;
    std::vector<const Photograph*> turned;
    std::vector<double> stageDeg;  // of image, then of each of turned; empty for one photograph
    std::optional<std::array<double, 2>> stageCentre;  // turned back about it; none: in register
    const Photograph* flat = nullptr;
    const Photograph* withPlate = nullptr;
    std::optional<Vector3> white;
    LevelCurve curve = LevelCurve::srgb;  // how the levels stand for light (--linear)
    // Where `flat` is a plane-polarised photograph of the field: each channel's light below which
    // a pixel of it is a grain boundary or an opaque grain, and has no answer; else 0.
    Vector3 leastFlat{0.0, 0.0, 0.0};
};

// The sources in the one order they are read in: image, turned, flat, withPlate.
std::vector<const Photograph*> readOrder(const MapSources& sources);
// The levels of the pixel (x, y), from rows read in readOrder from column x0, into `levels`
// (whose room is kept from pixel to pixel). A turned photograph that does not reach the pixel
// (it lay beyond that photograph's edge) has no levels there.
void levelsAt(const MapSources& sources, const std::vector<std::vector<unsigned>>& rows, int x0,
              int x, int y, FieldLevels& levels);

// The calibration that the sources' bit depths call for.
FieldCalibration calibrationOf(const MapSources& sources);

// What the map's image shows of each pixel.
enum class MapLayer {
    value,        // one float band: the value (NaN where there is no answer)
    falseColour,  // the value in false colours
    extinction,   // one float band: a stage series' extinction angle in degrees (NaN: none)
    brightest,    // the field's colour where each pixel is brightest (a stage series' diagonal;
                  // one photograph as it is)
    flags,        // one 8-bit band: the answer's flags (PixelFlag)
    key           // four bytes: the colour's key (ColourKey), whose whole answer MapAnswers gives
};

struct PixelRect {
    int x, y, width, height;

    bool holds(int px, int py) const {
        return px >= x && py >= y && px - x < width && py - y < height;
    }
};

// How the map's pixels look: the layers it shows, each in its own bands.
struct MapPicture {
    std::vector<MapLayer> layers{MapLayer::value};
    // Pixels whose whole answers are asked for afterwards (a CSV's): answered whole here, so that
    // each of their colours is searched once.
    std::optional<PixelRect> wholeAnswers;
    double valuePerNm = 1.0;   // the value of 1 nm: 1, or 1 / (1000 · thickness) for birefringence
    double lowestNm = 0.0;     // the false colours span these retardations
    double highestNm = 2500.0;
};

class PhotoMap {
public:
    // `seriesAlone`: the answers without the plate of a stage series' pixels that are not paired
    // (see PixelPipeline), given for a stage series with the plate photograph.
    PhotoMap(const MapSources& sources, const MapAnswers& answers, const MapPicture& picture,
             const MapAnswers* seriesAlone = nullptr);
    ~PhotoMap();
    PhotoMap(const PhotoMap&) = delete;
    PhotoMap& operator=(const PhotoMap&) = delete;

    // Whether the map shows several layers, answered once into a temporary file by answerOnce.
    bool layered() const;
    // For several layers: answers every pixel once into `file` (a newTemporaryImage), which each
    // layer is then read from through its open descriptor, so that the file's name may go as soon
    // as this returns. With one layer, nothing: that layer's save answers the pixels. Throws
    // ReadError when a source could not be read, std::runtime_error when the file cannot be
    // written.
    void answerOnce(VipsHandle file);
    // The `i`-th layer's image: one float band (value, extinction), three 8-bit sRGB bands
    // (false colour, brightest) or one 8-bit band (flags). With one layer, computed as whatever reads it asks for its
    // pixels; with several, read from what answerOnce wrote (each layer's bytes as they were).
    VipsHandle layer(std::size_t i) const;
    // For several layers: answers every pixel once into memory instead, each pixel's layers' bytes
    // one after the other (as layerOffset and pixelBytes tell), rows top to bottom. Throws
    // ReadError when a source could not be read, std::runtime_error.
    std::shared_ptr<const unsigned char> answerIntoMemory();
    std::size_t layerOffset(std::size_t i) const;
    std::size_t pixelBytes() const;
    // Told how many pixels more are answered, from the threads that answer them.
    void reportProgress(std::function<void(std::uint64_t pixels)> answered);
    // What was counted while the image was computed: there is nothing to count before its save
    // has read every pixel. Throws ReadError, naming the file, when a source could not be read or
    // not every pixel was computed.
    MapStatistics statisticsAfterSave() const;
    // Throws ReadError when a source could not be read: for a save that failed, whose reason
    // is then the input's, not the output's.
    void requireSourcesRead() const;

    struct Shared;

private:
    std::unique_ptr<Shared> shared_;
    VipsHandle image_;     // one layer's float or colour; several layers' bytes side by side
    VipsHandle answered_;  // image_ written once, for several layers
};

}  // namespace mavo
